#include "platform/FixedText.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvane;

TEST(FixedText, StoresCutAndZeroFilledWithoutSplittingUtf8)
{
    struct Case {
        std::string text;
        std::string stored; // all 5 bytes of the field
    };
    const Case cases[] = {
        {"", std::string(5, '\0')},
        {"abc", std::string("abc\0\0", 5)},
        {"abcde", "abcde"},                                    // fills the field, no zero
        {"abcdefg", "abcde"},                                  // cut to the width
        {"abc\xC3\xA4", "abc\xC3\xA4"},                        // a two-byte letter that just fits
        {"abcd\xC3\xA4", std::string("abcd\0", 5)},            // ... or is cut before
        {"abc\xE2\x82\xAC", std::string("abc\0\0", 5)},        // a three-byte sign cut after one byte
        {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},
        {"ab\xF0\x9F\x98\x80", std::string("ab\0\0\0", 5)},    // a four-byte sign cut after three bytes
        {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
        {"abcd\x80\x80", "abcd\x80"},                          // not UTF-8: cut where it falls
        {"a\x80\x80\x80\x80\x80", "a\x80\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        std::array<char, 5> field;
        field.fill('z'); // the old content must not survive
        SetFixedText(field, c.text);
        EXPECT_EQ(std::string(field.data(), field.size()), c.stored) << c.text;
        EXPECT_EQ(GetFixedText(field), c.stored.substr(0, c.stored.find('\0'))) << c.text;
    }
}
