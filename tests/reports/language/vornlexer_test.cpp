/*
 * Checks how a key text is cut into tokens, how a token's text is rewritten, and how plain text is
 * escaped so that it survives both. The lexer reports a slice of the text and some flags; reading
 * the slice and running the character pass, which drops quotes and comments and decodes number
 * codes, are separate steps. The helper lex joins them for the token table, the large inputs and
 * the escape round trip. The slice and strip tests call single steps directly, so a failure there
 * points to one step.
 */
#include "reports/language/kivvornlexer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// A token as the tests write it: its text after the character pass, and its flags as letters
// (S has-special, P has-percent, Q quoted).
struct Lexed
{
    std::string text;
    std::string flags;
    bool operator==(const Lexed &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Lexed.
// PrintToString escapes control characters and NUL bytes in the failure message.
void PrintTo(const Lexed &token, std::ostream *out)
{
    *out << '{' << testing::PrintToString(token.text) << ' ' << token.flags << '}';
}

std::vector<Lexed> lex(std::string_view text)
{
    std::vector<Lexed> tokens;
    TVornLexer lexer(text);
    TVornToken token;
    while (lexer.Next(token)) {
        AnsiString copy(RawTokenText(text, token));
        if (token.HasSpecial)
            StripKeyTextComments(copy);
        // The letters are added in the fixed order S, P, Q, so expected values must be written
        // "SQ", not "QS".
        std::string flags;
        if (token.HasSpecial)
            flags += 'S';
        if (token.HasPercent)
            flags += 'P';
        if (token.Quoted)
            flags += 'Q';
        tokens.push_back({copy, flags});
    }
    return tokens;
}

struct LexCase
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters and digits.
    const char *name;
    std::string text;
    std::vector<Lexed> tokens;
};

class VornLexerTokens : public testing::TestWithParam<LexCase>
{ };

TEST_P(VornLexerTokens, CutsAndReadsAsWritten)
{
    EXPECT_EQ(lex(GetParam().text), GetParam().tokens);
}

// A code is "#" with exactly three digits: "#0650" gives "A" and then a plain "0", and 300 wraps
// to 300 - 256 = 44, a comma. Decoded characters are not read again, so "#047#047" yields two
// slashes and no comment. A comment with more token text right behind it is cut out of the token
// and sets S; one followed by a blank or the end of the text lies outside the token, and S stays
// off.
INSTANTIATE_TEST_SUITE_P(VornLexer, VornLexerTokens,
    testing::Values(LexCase {"Empty", "", {}},
        LexCase {"BlanksAndComments", " \t\r\n// x\n/* y */ \x01\x1f", {}},
        LexCase {"UnclosedBlockComment", "/* never closed -A", {}},
        LexCase {"QuotedKeepsBlanks", "-MES \"a  b\"", {{"-MES", ""}, {"a  b", "Q"}}},
        LexCase {"QuotesInsideRemoved", "ab\"c d\"ef", {{"abc def", "S"}}},
        LexCase {"LastTwoQuotesNotAtEnds", "\"a\"b\"c\"", {{"abc", "S"}}},
        LexCase {"EmptyQuoted", "\"\" x", {{"", "Q"}, {"x", ""}}},
        LexCase {"CommentInsideToken", "x/*note*/y", {{"xy", "S"}}},
        LexCase {"CommentBetweenTokens", "x /*note*/ y", {{"x", ""}, {"y", ""}}},
        LexCase {"CommentEndsTokenBeforeBlank", "x/*note*/ y", {{"x", ""}, {"y", ""}}},
        LexCase {"CommentEndsTokenAtEnd", "x/*note", {{"x", ""}}},
        LexCase {"LineCommentEndsToken", "ab// rest\ncd", {{"ab", ""}, {"cd", ""}}},
        // The comment takes the closing quote; the token runs to the next quote.
        LexCase {"LineCommentInQuotes", "\"a//b c\"\nd e\" f", {{"a\nd e", "SQ"}, {"f", ""}}},
        LexCase {"EscapedSlashes", "\"a#047#047b c\"", {{"a//b c", "SQ"}}},
        LexCase {"BlockCommentInQuotes", "\"a/* x */b\"", {{"ab", "SQ"}}},
        LexCase {"CharacterCodes", "#065##B#0650", {{"A#BA0", "S"}}},
        LexCase {"ShortCodesStay", "#1 #12x #", {{"#1", "S"}, {"#12x", "S"}, {"#", "S"}}},
        LexCase {"CodeModulo256", "#300", {{",", "S"}}},
        LexCase {"DoubleHashNotReread", "##065", {{"#065", "S"}}},
        LexCase {"LineMark", "a~`b", {{"a\r\nb", "S"}}},
        LexCase {"TildeAlone", "a~b a~", {{"a~b", ""}, {"a~", ""}}},
        LexCase {"SlashAtEndStays", "a#/", {{"a#/", "S"}}},
        LexCase {"PercentFlag", "%A x#037", {{"%A", "P"}, {"x%", "S"}}},
        // A lone quote makes the rest of the text one token.
        LexCase {"LoneQuote", "-MES \"a b\nc", {{"-MES", ""}, {"a b\nc", "S"}}},
        LexCase {"NulBytes", std::string("a\0b", 3), {{"a", ""}, {"b", ""}}},
        LexCase {"NulInQuotes", std::string("\"a\0b\"", 5), {{std::string("a\0b", 3), "Q"}}}),
    [](const testing::TestParamInfo<LexCase> &row) { return std::string(row.param.name); });

// Positions count from 1 and both ends are inclusive. The opening quote of "ab" is at 2, so its
// slice is 3 to 4. For the empty pair at 7 and 8 the slice starts at 8 and ends at 7, which still
// has to read as an empty text.
TEST(VornLexerSlices, QuotedSliceLeavesTheQuotesOutAndEmptyEndsBeforeStart)
{
    const std::string_view text = " \"ab\" \"\"";
    TVornLexer lexer(text);
    TVornToken token;
    ASSERT_TRUE(lexer.Next(token));
    EXPECT_EQ(token.StartPos, 3);
    EXPECT_EQ(token.EndPos, 4);
    ASSERT_TRUE(lexer.Next(token));
    EXPECT_EQ(token.StartPos, 8);
    EXPECT_EQ(token.EndPos, 7);
    EXPECT_EQ(RawTokenText(text, token), "");
    EXPECT_FALSE(lexer.Next(token));
    EXPECT_FALSE(lexer.Next(token));
}

// A slice that reaches outside the text on either side reads as empty; it is not cut down to the
// part that exists.
TEST(VornLexerSlices, OutsideTheTextIsEmpty)
{
    EXPECT_EQ(RawTokenText("abc", {0, 2}), "");
    EXPECT_EQ(RawTokenText("abc", {2, 4}), "");
    EXPECT_EQ(RawTokenText("abc", {2, 3}), "bc");
}

TEST(VornLexerLarge, LongLinesAndManyCommentsGiveTheirTokens)
{
    // Sizes at which a scan that restarts per token or per comment would not finish.
    std::string line(1 << 20, 'x');
    EXPECT_EQ(lex(line).size(), 1u);
    std::string comments;
    for (int i = 0; i < 100000; ++i)
        comments += "a/*c*/b ";
    const std::vector<Lexed> tokens = lex(comments);
    ASSERT_EQ(tokens.size(), 100000u);
    EXPECT_EQ(tokens.back().text, "ab");
    std::string unclosed = "\"" + std::string(1 << 20, '/');
    EXPECT_EQ(lex(unclosed).size(), 1u);
}

struct StripCase
{
    std::string raw;
    std::string stripped;
};

TEST(VornLexerStrip, CharacterPassTable)
{
    // In the last row the quote between the slashes is removed, yet the two slashes that then meet
    // do not start a comment.
    const StripCase cases[] = {
        {"a\"b\"", "ab"},
        {"#0651", "A1"},
        {"#255#256", std::string("\xff\0", 2)},
        {"x/*y", "x"},
        {"x/*y*/z/*", "xz"},
        {"a//b\r\nc", "a\r\nc"},
        {"a//b", "a"},
        {"~`~`", "\r\n\r\n"},
        {"~", "~"},
        {"/", "/"},
        {"#", "#"},
        {"#12", "#12"},
        {"#a12", "#a12"},
        {"\"/\"/", "//"},
    };
    for (const StripCase &c : cases) {
        AnsiString text = c.raw;
        StripKeyTextComments(text);
        EXPECT_EQ(text, c.stripped) << c.raw;
    }
}

// The "#" of the text is doubled while the "#" of an inserted code such as #034 stays single, so
// doubling has to come before the codes go in.
TEST(VornLexerEscape, ReplacementsInOrderAndReadBack)
{
    EXPECT_EQ(EscapeKeyText("50% [x] \"q\""), "50% \\[x\\] #034q#034");
    EXPECT_EQ(EscapeKeyText("a\\b#"), "a\\\\b##");
    EXPECT_EQ(EscapeKeyText("/*/"), "#047*#047");
    EXPECT_EQ(EscapeKeyText("x//y*/"), "x#047#047y*#047");
    // Through the lexer and the character pass the escaped text of one token is the text again
    // (the format strings' own "\" escapes aside).
    for (const std::string text : {"a//b c", "/* x */", "\"q\" #1 ##", "~a~"}) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely on the chained operator+.
        std::string written = "\"";
        // The outer quotes keep blanks inside one token. Quotes within the text have become #034,
        // so they cannot close it early.
        written += EscapeKeyText(text);
        written += '"';
        const std::vector<Lexed> tokens = lex(written);
        // Stops the test before tokens[0] is read from an empty result.
        ASSERT_EQ(tokens.size(), 1u) << written;
        EXPECT_EQ(tokens[0].text, text) << written;
    }
}

} // namespace
