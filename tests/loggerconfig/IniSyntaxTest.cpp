/*
 * Tests TIniParser, the tokenizer and section model behind logger.ini. Parse turns text into
 * sections of ordered key/value entries, or returns one message and leaves the model empty.
 * GetToken scans words and the single characters '[', ']' and '='. BuildText writes a model back
 * in a CRLF layout, and FindSection and SetValue edit the first match. A randomised test checks
 * that every text that parses gives a model that BuildText and Parse reproduce unchanged.
 */
#include "loggerconfig/IniParser.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace korvane {

// Readable failures: sections as name and entries, bytes escaped.
void PrintTo(const TIniParser::tSect& sect, std::ostream* os)
{
    *os << "[" << ::testing::PrintToString(sect.Name) << "]";
    // Each entry is printed as key=value with gtest's escaping, so CR, LF, NUL and high bytes are
    // visible in a failure.
    for (const auto& entry : sect.Data)
        *os << " " << ::testing::PrintToString(entry.Key) << "=" << ::testing::PrintToString(entry.Value);
}

namespace {

using namespace std::string_literals;
using Sections = std::vector<TIniParser::tSect>;

// These are the exact messages Parse returns, one for each point where the grammar can fail.
const std::string kBracketExpected = "Bad ini file expression: '[' expected";
const std::string kNameExpected = "Bad ini file expression: Section name expected";
const std::string kCloseExpected = "Bad ini file expression: ']' expected";
const std::string kEqualsExpected = "Bad ini file expression: '=' expected";
const std::string kDataExpected = "Bad ini file expression: data expected";

struct ParseCase {
    const char* what;
    std::string text;
    Sections model;      // expected when `error` is empty
    std::string error;   // the message returned, or empty
};

class IniSyntaxTest : public ::testing::Test {
protected:
    // One parser is reused across all cases of a test, which is why each case first parses a known
    // text.
    TIniParser parser;
};

TEST_F(IniSyntaxTest, ParseGivesTheModelOrOneMessageAndAnEmptyModel)
{
    // Words end at CR, TAB, NUL, '[', ']' and '='; spaces and LF inside a word stay in it. Leading
    // blanks are skipped. An empty value therefore takes the next word, and the '=' after that
    // word is then out of place. "[]" takes ']' as the name, so the following word is where ']'
    // was expected.
    const std::vector<ParseCase> cases = {
        {"empty text", "", {}, ""},
        {"blanks only", " \r\n\t\n ", {}, ""},
        {"header only", "[line01]\r\n", {{"line01", {}}}, ""},
        {"inner and trailing blanks of a name kept", "[ line01 ]\r\n", {{"line01 ", {}}}, ""},
        {"blank before '=' belongs to the key", "[s]\r\nMode = disable\r\n", {{"s", {{"Mode ", "disable"}}}}, ""},
        {"trailing blanks of a value kept", "[s]\r\nMode=disable  \r\n", {{"s", {{"Mode", "disable  "}}}}, ""},
        {"no line structure, TAB separates entries", "[s]k=1\tj=2[t]", {{"s", {{"k", "1"}, {"j", "2"}}}, {"t", {}}}, ""},
        {"single characters as name and value", "[]]\r\n[[]\r\nk==\r\nj=[\r\n[=]",
         {{"]", {}}, {"[", {{"k", "="}, {"j", "["}}}, {"=", {}}}, ""},
        {"high bytes are ordinary", "[\xE4\xF6]\r\nK\x80=\xFF\xFE", {{"\xE4\xF6", {{"K\x80", "\xFF\xFE"}}}}, ""},
        {"duplicates stay", "[s]\r\nk=1\r\nk=2\r\n[s]\r\n", {{"s", {{"k", "1"}, {"k", "2"}}}, {"s", {}}}, ""},
        {"a key may begin with ';'", "[s]\r\n;c=1\r\n", {{"s", {{";c", "1"}}}}, ""},
        {"LF ends no word: one entry per section", "[a]\nk=1\n[b]\nj=2\n", {{"a", {{"k", "1\n"}}}, {"b", {{"j", "2\n"}}}}, ""},
        {"NUL ends the text", "[s]\r\nk=1\0[t]\r\nj=2"s, {{"s", {{"k", "1"}}}}, ""},
        {"NUL hides a fault behind it", "[s]\r\nk=1\0garbage"s, {{"s", {{"k", "1"}}}}, ""},

        {"text before the first section", "k=1\r\n[s]", {}, kBracketExpected},
        {"stray '='", "=", {}, kBracketExpected},
        {"stray ']'", "[s]\r\n]", {}, kBracketExpected},
        {"'=' inside a value", "[s]\r\nKey=a=b", {}, kBracketExpected},
        {"empty value takes the next key", "[s]\r\nKey=\r\nNext=1", {}, kBracketExpected},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[s]\r\n", {}, kBracketExpected},
        {"UTF-16 byte-order mark", "\xFF\xFE[s]\r\n", {}, kBracketExpected},
        {"comment before the first section", ";comment\r\n[s]\r\n", {}, kBracketExpected},
        {"LF line ends, two entries", "[a]\nk=1\nj=2\n", {}, kBracketExpected},
        {"text ends after '['", "[s]\r\n[ \r\n", {}, kNameExpected},
        {"empty brackets take ']' as the name", "[]\r\nKey=1", {}, kCloseExpected},
        {"text ends after the name", "[s", {}, kCloseExpected},
        {"comment inside a section", "[s]\r\n;comment\r\n", {}, kEqualsExpected},
        {"text ends after a key", "[s]\r\nKey", {}, kEqualsExpected},
        {"text ends after '='", "[s]\r\nKey=", {}, kDataExpected},
    };

    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A good parse comes first, so each failing case also shows that an error clears the model
        // left by the previous parse.
        ASSERT_EQ(parser.Parse("[previous]\r\nk=v\r\n"), std::nullopt); // an error must not leave an old model behind

        // Passing c_str() means a NUL inside the string ends the text, and anything after it is
        // never seen.
        const std::optional<std::string> error = parser.Parse(c.text.c_str());

        if (c.error.empty()) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(parser.Sections(), c.model);
        } else {
            ASSERT_EQ(error, c.error);
            EXPECT_TRUE(parser.Sections().empty());
        }
    }
}

TEST_F(IniSyntaxTest, GetTokenScansWordsAndSingleCharacters)
{
    // The byte-order-mark bytes form an ordinary word, because only the listed characters end a
    // word.
    const std::string text = "  ab c \r=x\ty\n z[\xEF\xBB\xBF]\n ";
    const std::vector<std::string> expected = {"ab c ", "=", "x", "y\n z", "[", "\xEF\xBB\xBF", "]"};

    std::vector<std::string> tokens;
    const char* beg = text.c_str();
    const char* end = beg;
    while (parser.GetToken(&beg, &end)) {
        tokens.emplace_back(beg, end);
        beg = end;
    }
    EXPECT_EQ(tokens, expected);
    EXPECT_EQ(*beg, '\0');
    // After the last token the begin cursor has skipped the trailing blanks to the NUL, while the
    // end cursor stays after "]", two bytes before the end.
    EXPECT_EQ(end, text.c_str() + text.size() - 2) << "the end cursor stays behind the last token";
}

TEST_F(IniSyntaxTest, GetTokenWithALiteralLeavesTheCursorsOnTheScannedToken)
{
    const char* text = " key=";
    const char* beg = text;
    const char* end = nullptr;

    // The literal is compared with the whole scanned word, not a prefix: "ke" fails, yet the
    // cursors still surround "key".
    EXPECT_FALSE(parser.GetToken(&beg, &end, "ke"));
    EXPECT_EQ(beg, text + 1);
    EXPECT_EQ(end, text + 4);

    beg = text;
    EXPECT_TRUE(parser.GetToken(&beg, &end, "key"));
    beg = end;
    EXPECT_TRUE(parser.GetToken(&beg, &end, "="));
    beg = end;
    // At the end of the text no token is found, and both cursors stop on the terminating NUL.
    EXPECT_FALSE(parser.GetToken(&beg, &end, "="));
    EXPECT_EQ(beg, text + 5);
    EXPECT_EQ(end, text + 5);
}

// Passing a null cursor throws an Error whose text names the missing parameter.
TEST_F(IniSyntaxTest, GetTokenNamesAMissingCursor)
{
    const char* cursor = "x";
    const auto messageOf = [&](const char** ppBeg, const char** ppEnd) {
        try {
            parser.GetToken(ppBeg, ppEnd);
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(messageOf(nullptr, &cursor).find("ppBegToken"), std::string::npos);
    EXPECT_NE(messageOf(&cursor, nullptr).find("ppEndToken"), std::string::npos);
}

TEST_F(IniSyntaxTest, BuildTextNormalisesTheLayoutAndKeepsEveryEntry)
{
    // An empty model builds empty text.
    EXPECT_EQ(parser.BuildText(), "");

    parser.Parse("\r\n  [a]  k = v \r\n\r\n\tother=x\tk=dup\n[b]\r\n[a]\r\n");
    // Each section becomes "[name]\r\n" and each entry "key=value\r\n". The key's trailing blank,
    // the value's trailing blank and the LF inside "dup\n" are kept, as are the duplicate key and
    // the repeated section [a].
    EXPECT_EQ(parser.BuildText(), "[a]\r\nk =v \r\nother=x\r\nk=dup\n\r\n[b]\r\n[a]\r\n");
}

TEST_F(IniSyntaxTest, LookupAndSetValueTakeTheFirstMatch)
{
    parser.Parse("[s]\r\nk=1\r\nk=2\r\n[t]\r\n[s]\r\nk=3\r\n");

    // FindSection matches the name exactly and with case, and returns the first of the repeated
    // [s] sections.
    TIniParser::tSect* sect = parser.FindSection("s");
    ASSERT_EQ(sect, &parser.Sections()[0]);
    EXPECT_EQ(parser.FindSection("S"), nullptr);
    EXPECT_EQ(parser.FindSection("s "), nullptr);

    // SetValue changes only the first "k" in that section. "K" differs in case, so it is appended
    // as a new entry.
    TIniParser::SetValue(*sect, "k", "new");
    TIniParser::SetValue(*sect, "K", "added");
    EXPECT_EQ(parser.BuildText(), "[s]\r\nk=new\r\nk=2\r\nK=added\r\n[t]\r\n[s]\r\nk=3\r\n");
}

// Texts from a small alphabet that holds every byte the syntax treats
// specially. Half are shaped like sections and entries so that many parse.
std::string RandomText(std::mt19937& rng)
{
    // The alphabet holds every byte the syntax treats specially, plus NUL, a high byte and a few
    // letters.
    static const std::vector<std::string> alphabet = {
        "[", "]", "=", "\r", "\n", "\t", " ", "\0"s, "\xEF", "a", "b", "k"};
    static const std::vector<std::string> blanks = {"", " ", "\t", "\r\n", "\n", "\r"};
    // Space, LF and the byte-order-mark bytes stay inside words, so the shaped texts also carry
    // them.
    static const std::vector<std::string> wordBytes = {"a", "b", " ", "\n", "\xEF", "\xBB", "k"};
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    // below(n) draws uniformly from 0 to n-1.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto word = [&] {
        std::string w;
        // below(4) is at most 3 and the loop runs down to 0, so a word is one to four bytes.
        for (int i = below(4); i >= 0; --i)
            w += pick(wordBytes);
        return w;
    };

    std::string text;
    // Half the texts are up to 29 random alphabet bytes, and most of them do not parse.
    if (below(2) == 0) {
        for (int i = below(30); i > 0; --i)
            text += pick(alphabet);
        return text;
    }
    // Zero to three sections, each with zero to three entries. One name or value in eight is a
    // single alphabet byte.
    for (int s = below(4); s > 0; --s) {
        text += pick(blanks) + "[" + pick(blanks) + (below(8) == 0 ? pick(alphabet) : word()) + "]" + pick(blanks);
        for (int e = below(4); e > 0; --e)
            text += word() + pick(blanks) + "=" + pick(blanks) + (below(8) == 0 ? pick(alphabet) : word())
                    + pick(blanks);
    }
    // One shaped text in five gets one byte overwritten, which may break it or insert a NUL.
    if (!text.empty() && below(5) == 0)
        text[below(static_cast<int>(text.size()))] = pick(alphabet)[0];
    return text;
}

TEST_F(IniSyntaxTest, EveryParsedModelSurvivesBuildTextAndParse)
{
    // A fixed seed makes every run test the same texts, so a failure can be repeated.
    std::mt19937 rng(20240611);
    int nonEmptyModels = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomText(rng);
        // Parse returns a message on failure, so texts that do not parse are skipped.
        if (parser.Parse(text.c_str()))
            continue;
        const Sections model = parser.Sections();
        nonEmptyModels += !model.empty();

        const std::string built = parser.BuildText();
        // The built text must parse, give the same model, and build to the same text again.
        ASSERT_EQ(parser.Parse(built.c_str()), std::nullopt) << ::testing::PrintToString(text);
        ASSERT_EQ(parser.Sections(), model) << ::testing::PrintToString(text);
        ASSERT_EQ(parser.BuildText(), built);
    }
    // The generator must keep producing parseable texts, or the loop proves nothing.
    EXPECT_GT(nonEmptyModels, 1000);
}

} // namespace
} // namespace korvane
