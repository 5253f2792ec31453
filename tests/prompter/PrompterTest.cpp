/*
 * Checks how error boxes are worded and captioned. A full stop is added only when the message's
 * last byte, compared as unsigned, sorts after '.', and each box takes the application title set
 * at the moment it is shown.
 */
#include "FakePrompter.h"
#include "prompter/Prompter.h"

#include <gtest/gtest.h>

using namespace korvane;

TEST(ErrorBox, AppendsAFullStopWhenTheLastByteSortsAfterIt)
{
    struct Case {
        std::string message, shown;
    } const cases[] = {
        {"Bad schedule file format", "Bad schedule file format."},
        {"Done.", "Done."},
        {"Really!", "Really!"},       // '!' sorts before '.'
        {"path/", "path/."},          // '/' sorts after '.'
        {"ends in -", "ends in -"},   // '-' sorts before '.'
        {"caf\xC3\xA9", "caf\xC3\xA9."}, // bytes above 0x7F compare unsigned
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST(ErrorBox, CarriesTheApplicationTitleOnceItIsSet)
{
    // The fake records every box shown while it lives; the title is cleared at the end so it does
    // not carry into later tests.
    test::FakePrompter prompter;
    SetApplicationTitle("");
    ShowErrorBox("early");
    SetApplicationTitle("Korvane");
    ShowErrorBox("later");
    SetApplicationTitle("");
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[0].caption, "");
    EXPECT_EQ(prompter.shown[0].text, "early.");
    EXPECT_EQ(prompter.shown[1].caption, "Korvane");
}
