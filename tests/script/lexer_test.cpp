/*
 * Checks the script tokeniser TCodeReader by reading short texts to their end and comparing the
 * code, text and line of the tokens, or the error raised. tokensOf turns a text into a comparable
 * list, and failureOf turns the ECompilerError of a bad text into a message and a line; both start
 * a fresh reader, so no reading state passes between table rows. One table holds texts that must
 * read, the other texts that must be refused. The other tests mostly drive a reader by hand,
 * because look-ahead, character steps, HexNext and stream positions depend on the order of calls.
 */
#include "platform/core/streamstring.h"
#include "platform/core/varianttesting.h"
#include "script/compiler/ecompilererror.h"
#include "script/compiler/keywordtable.h"
#include "script/compiler/tcodereader.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace {

// One token in a form that can be kept and compared. The text is an owned QString, so the list
// outlives the reader that tokensOf creates locally. A symbol has its own character as the code,
// such as ':', while words, numbers and strings carry a tk or kw constant.
struct Seen
{
    std::int32_t code;
    QString text;
    int line;

    // QString treats null and empty as equal, so {} in the tables matches both the missing text of
    // a symbol and the empty text of the string ''.
    bool operator==(const Seen &) const = default;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside Seen
// for a failed comparison to show readable tokens.
void PrintTo(const Seen &t, std::ostream *os)
{
    *os << "{" << t.code << ", \"" << t.text.toStdString() << "\", line " << t.line << "}";
}

// Every token up to the end of the text (the end itself not included).
std::vector<Seen> tokensOf(const QString &source)
{
    TCodeReader reader(source);
    std::vector<Seen> seen;
    // The end token stops the loop before it is stored. A compile error leaves through this loop
    // and the tokens gathered so far are lost, which is why failureOf sees only the error.
    for (TToken t = reader.ConsumeToken(); t.Code != tkEnd; t = reader.ConsumeToken())
        seen.push_back({t.Code, t.Text.toString(), t.Line});
    return seen;
}

// The message and line of the compile error that tokenising the source raises.
struct Failure
{
    QString message;
    // Lines count from 1, so 0 can only mean that no error came.
    int line = 0;
};

// Catches ECompilerError alone; an exception of another type passes through and fails the test
// that called.
Failure failureOf(const QString &source)
{
    try {
        // The list is dropped: the text is read to its end only to provoke the error.
        tokensOf(source);
    } catch (const ECompilerError &e) {
        return {e.message(), e.line()};
    }
    // This message can never equal an expected one, since errorText always begins with "Syntax
    // error in", so a text that is wrongly accepted fails the comparison.
    return {u"<no error>"_s, 0};
}

// Builds the complete message around the inner text: errorText(2, "Comma expected") gives "Syntax
// error in  (2): \r\nComma expected." with two blanks before the bracket and a closing full stop.
QString errorText(int line, const QString &text)
{
    return u"Syntax error in  ("_s + QString::number(line) + u"): \r\n"_s + text + u'.';
}

struct TokenCase
{
    // Becomes part of the GoogleTest name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    QString source;
    // The expected tokens when the source stands alone, with lines counted from 1; the test
    // derives the other two expectations from this list.
    std::vector<Seen> tokens;
};

const std::vector<TokenCase> kTokenCases = {
    {"assignmentIsTwoTokens", u"x := 1"_s,
        {{tkIdent, u"x"_s, 1}, {':', {}, 1}, {'=', {}, 1}, {tkNumber, u"1"_s, 1}}},
    {"assignmentMayHoldABlank", u"x : = 1"_s,
        {{tkIdent, u"x"_s, 1}, {':', {}, 1}, {'=', {}, 1}, {tkNumber, u"1"_s, 1}}},
    {"relationsAreSingleSymbols", u"a<>b<=c"_s,
        {{tkIdent, u"a"_s, 1}, {'<', {}, 1}, {'>', {}, 1}, {tkIdent, u"b"_s, 1}, {'<', {}, 1},
            {'=', {}, 1}, {tkIdent, u"c"_s, 1}}},
    {"realIsThreeTokens", u"3.14"_s, {{tkNumber, u"3"_s, 1}, {'.', {}, 1}, {tkNumber, u"14"_s, 1}}},
    {"everySymbol", u"#$%&()*+,-./:;<=>@[]^|~"_s,
        {{'#', {}, 1}, {'$', {}, 1}, {'%', {}, 1}, {'&', {}, 1}, {'(', {}, 1}, {')', {}, 1},
            {'*', {}, 1}, {'+', {}, 1}, {',', {}, 1}, {'-', {}, 1}, {'.', {}, 1}, {'/', {}, 1},
            {':', {}, 1}, {';', {}, 1}, {'<', {}, 1}, {'=', {}, 1}, {'>', {}, 1}, {'@', {}, 1},
            {'[', {}, 1}, {']', {}, 1}, {'^', {}, 1}, {'|', {}, 1}, {'~', {}, 1}}},
    {"keywordsIgnoreCase", u"begin BEGIN Begin bReAk"_s,
        {{kwBegin, u"begin"_s, 1}, {kwBegin, u"BEGIN"_s, 1}, {kwBegin, u"Begin"_s, 1},
            {kwBreak, u"bReAk"_s, 1}}},
    {"keywordPrefixIsAName", u"Beginning Ends"_s,
        {{tkIdent, u"Beginning"_s, 1}, {tkIdent, u"Ends"_s, 1}}},
    {"backquotedKeywordIsAName", u"`begin`"_s, {{tkIdent, u"begin"_s, 1}}},
    {"backquotedNameKeepsBlanks", u"`Сумма к оплате`"_s, {{tkIdent, u"Сумма к оплате"_s, 1}}},
    {"stringsInEitherQuote", u"'a\"b' \"c'd\""_s,
        {{tkString, u"a\"b"_s, 1}, {tkString, u"c'd"_s, 1}}},
    {"emptyString", u"''"_s, {{tkString, {}, 1}}},
    {"doubledQuoteIsTwoStrings", u"'it''s'"_s, {{tkString, u"it"_s, 1}, {tkString, u"s"_s, 1}}},
    {"stringsTouchWords", u"a'b'c"_s,
        {{tkIdent, u"a"_s, 1}, {tkString, u"b"_s, 1}, {tkIdent, u"c"_s, 1}}},
    {"stringSpansLines", u"'a\nb' c"_s, {{tkString, u"a\nb"_s, 1}, {tkIdent, u"c"_s, 2}}},
    {"characterCode", u"'a'#13#10"_s,
        {{tkString, u"a"_s, 1}, {'#', {}, 1}, {tkNumber, u"13"_s, 1}, {'#', {}, 1},
            {tkNumber, u"10"_s, 1}}},
    {"dollarThenHexDigits", u"$12AB"_s, {{'$', {}, 1}, {tkNumber, u"12AB"_s, 1}}},
    {"dollarThenLetterIsAName", u"$FF"_s, {{'$', {}, 1}, {tkIdent, u"FF"_s, 1}}},
    {"hexDigitsAllowedUntilNextSymbol", u"$ 1F 2A;"_s,
        {{'$', {}, 1}, {tkNumber, u"1F"_s, 1}, {tkNumber, u"2A"_s, 1}, {';', {}, 1}}},
    {"hexLiteral", u"0xFF 0x1f 0XaB"_s,
        {{tkHex, u"FF"_s, 1}, {tkHex, u"1f"_s, 1}, {tkHex, u"aB"_s, 1}}},
    {"hexLiteralFullWidth", u"0x00000000FFFFFFFF"_s, {{tkHex, u"00000000FFFFFFFF"_s, 1}}},
    {"hexPrefixAlone", u"0x 0X;"_s, {{tkHex, {}, 1}, {tkHex, {}, 1}, {';', {}, 1}}},
    {"uncheckedNamesFromP", u"abc! Xyz! _a? \\x"_s,
        {{tkIdent, u"abc!"_s, 1}, {tkIdent, u"Xyz!"_s, 1}, {tkIdent, u"_a?"_s, 1},
            {tkIdent, u"\\x"_s, 1}}},
    {"cyrillicNames", u"Сумма:=сумма2"_s,
        {{tkIdent, u"Сумма"_s, 1}, {':', {}, 1}, {'=', {}, 1}, {tkIdent, u"сумма2"_s, 1}}},
    {"checkedNameMayHoldCyrillic", u"ID_клиента Abc_9"_s,
        {{tkIdent, u"ID_клиента"_s, 1}, {tkIdent, u"Abc_9"_s, 1}}},
    {"backquoteInsideAWord", u"a`b"_s, {{tkIdent, u"a`b"_s, 1}}},
    {"closingBraceIsAOneCharacterName", u"}abc"_s, {{tkIdent, u"}"_s, 1}, {tkIdent, u"abc"_s, 1}}},
    {"braceComment", u"a{ b\n c }d"_s, {{tkIdent, u"a"_s, 1}, {tkIdent, u"d"_s, 2}}},
    {"parenStarComment", u"a(* b *)c (*)*)d"_s,
        {{tkIdent, u"a"_s, 1}, {tkIdent, u"c"_s, 1}, {tkIdent, u"d"_s, 1}}},
    {"slashStarComment", u"a/* b\n\n*/c"_s, {{tkIdent, u"a"_s, 1}, {tkIdent, u"c"_s, 3}}},
    {"lineComments", u"a // b c\nd -- e\r\nf"_s,
        {{tkIdent, u"a"_s, 1}, {tkIdent, u"d"_s, 2}, {tkIdent, u"f"_s, 3}}},
    {"twoMinusesTouchingOpenAComment", u"a--b\nc"_s, {{tkIdent, u"a"_s, 1}, {tkIdent, u"c"_s, 2}}},
    {"minusBlankMinusIsTwoMinuses", u"a- -b"_s,
        {{tkIdent, u"a"_s, 1}, {'-', {}, 1}, {'-', {}, 1}, {tkIdent, u"b"_s, 1}}},
    {"divisionIsNoComment", u"a/b"_s, {{tkIdent, u"a"_s, 1}, {'/', {}, 1}, {tkIdent, u"b"_s, 1}}},
    {"commentsInARow", u"{a}(*b*)/*c*/// d\nx"_s, {{tkIdent, u"x"_s, 2}}},
    {"tabEndsALineComment", u"x // note\tmore words\ny"_s,
        {{tkIdent, u"x"_s, 1}, {tkIdent, u"more"_s, 1}, {tkIdent, u"words"_s, 1},
            {tkIdent, u"y"_s, 2}}},
    {"controlCharacterEndsALineComment",
        u"a // b\x01"
        u"c -- d\ve // f\x1f"
        u"g"_s,
        {{tkIdent, u"a"_s, 1}, {tkIdent, u"c"_s, 1}, {tkIdent, u"e"_s, 1}, {tkIdent, u"g"_s, 1}}},
    {"blankAfterLineCommentEndsNothing", u"a // b c d"_s, {{tkIdent, u"a"_s, 1}}},
    {"controlCharactersAreBlanks",
        u"a\tb\v\f\x1f"
        u"c"_s,
        {{tkIdent, u"a"_s, 1}, {tkIdent, u"b"_s, 1}, {tkIdent, u"c"_s, 1}}},
    {"nulInsideAStringIsKept", u"'a\0b'"_s, {{tkString, u"a\0b"_s, 1}}},
    {"nulInsideABlockCommentIsSkipped", u"{\0}(*\0*)/*\0*/\ny"_s, {{tkIdent, u"y"_s, 2}}},
    {"lineFeedsCountLinesCarriageReturnsDoNot", u"a\r\nb\rc\n\nd"_s,
        {{tkIdent, u"a"_s, 1}, {tkIdent, u"b"_s, 2}, {tkIdent, u"c"_s, 2}, {tkIdent, u"d"_s, 4}}},
    {"onlyBlanks", u" \n\t "_s, {}},
};

void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holds no state; it only ties the parameter type to the test, which GoogleTest then runs once per
// row.
class LexerTokenTable : public testing::TestWithParam<TokenCase>
{ };

// Each text is read bare, after a comment and a line break, and with a token on a line after it:
// positions and the end of the text must not matter.
TEST_P(LexerTokenTable, readsTheTokensInAnySurroundings)
{
    const TokenCase &c = GetParam();
    EXPECT_EQ(tokensOf(c.source), c.tokens);

    // The lead is a comment and a line feed, which yields no token and moves every expected line
    // down by one.
    std::vector<Seen> shifted = c.tokens;
    for (Seen &t : shifted)
        ++t.line;
    EXPECT_EQ(tokensOf(u"{lead}\n"_s + c.source), shifted);

    std::vector<Seen> followed = c.tokens;
    followed.push_back({';', {}, int(c.source.count(u'\n')) + 2});
    // The line feed before the semicolon matters: after "a // b c d" the semicolon would otherwise
    // belong to the comment.
    EXPECT_EQ(tokensOf(c.source + u"\n;"_s), followed);
}

INSTANTIATE_TEST_SUITE_P(Cases, LexerTokenTable, testing::ValuesIn(kTokenCases),
    [](const auto &row) { return std::string(row.param.name); });

struct ErrorCase
{
    const char *name;
    QString source;
    // The inner message without frame or full stop; errorText adds both.
    QString text;
    // The line for the bare source; the second reading expects one more.
    int line;
};

const std::vector<ErrorCase> kErrorCases = {
    {"letterInDecimal", u"x := 12AB"_s, u"Bad identifier <12AB>"_s, 1},
    {"lowerCaseAfterDollar", u"$12ab"_s, u"Bad identifier <12ab>"_s, 1},
    {"hexDigitsAfterDollarEndAtSymbol", u"$1F+2A"_s, u"Bad identifier <2A>"_s, 1},
    {"strayExclamation", u"a := !"_s, u"Bad identifier <!>"_s, 1},
    {"strayQuestionMark", u"?x"_s, u"Bad identifier <?x>"_s, 1},
    {"checkedNameWithBang", u"Abc!"_s, u"Bad identifier name <Abc!>"_s, 1},
    {"checkedNameWithBackquote", u"Ab`c"_s, u"Bad identifier name <Ab`c>"_s, 1},
    {"emptyBackquotedName", u"x := ``"_s, u"Bad identifier name <``>"_s, 1},
    {"hexPrefixWithBadDigits", u"0xFG"_s, u"Bad identifier <0xFG>"_s, 1},
    {"hexLiteralBeyond32Bits", u"0x100000000"_s, u"Bad identifier <0x100000000>"_s, 1},
    {"hexPrefixNeedsZero", u"1x5"_s, u"Bad identifier <1x5>"_s, 1},
    {"nulDoesNotEndText", u"a\0b"_s, u"Bad character #0"_s, 1},
    {"nulEndsALineCommentAndIsThenRefused", u"a // b\0c\nd"_s, u"Bad character #0"_s, 1},
    {"hexPrefixWithDigitsAfterABlank", u"0x 1G"_s, u"Bad identifier <1G>"_s, 1},
    {"unterminatedBrace", u"a { b"_s, u"Unexpected EOF in comment block"_s, 1},
    {"unterminatedParenStar", u"(* b *"_s, u"Unexpected EOF in comment block"_s, 1},
    {"parenStarNotClosedByItsOwnStar", u"(*)"_s, u"Unexpected EOF in comment block"_s, 1},
    {"unterminatedSlashStar", u"/*/"_s, u"Unexpected EOF in comment block"_s, 1},
    {"unterminatedSingleQuote", u"'abc"_s, u"Unexpected EOF in string constant declaration"_s, 1},
    {"unterminatedDoubleQuote", u"\"abc'"_s, u"Unexpected EOF in string constant declaration"_s, 1},
    {"unterminatedBackquote", u"`abc"_s, u"Unexpected EOF in string constant declaration"_s, 1},
    {"errorAfterTwoLineFeeds", u"a\n\n12AB"_s, u"Bad identifier <12AB>"_s, 3},
    {"errorAfterMultiLineString", u"'a\nb' 9Z"_s, u"Bad identifier <9Z>"_s, 2},
    {"unterminatedCommentNamesTheLineWhereTheTextEnds", u"a\n{ b\nc\n"_s,
        u"Unexpected EOF in comment block"_s, 4},
    {"unterminatedParenStarNamesTheLineWhereTheTextEnds", u"(* a\n\n"_s,
        u"Unexpected EOF in comment block"_s, 3},
    {"unterminatedStringNamesTheLineWhereTheTextEnds", u"a := 'b\n\nc"_s,
        u"Unexpected EOF in string constant declaration"_s, 3},
    {"unterminatedBackquoteNamesTheLineWhereTheTextEnds", u"`b\nc"_s,
        u"Unexpected EOF in string constant declaration"_s, 2},
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class LexerErrorTable : public testing::TestWithParam<ErrorCase>
{ };

TEST_P(LexerErrorTable, raiseWithTheLine)
{
    const ErrorCase &c = GetParam();
    const Failure bare = failureOf(c.source);
    EXPECT_EQ(bare.message, errorText(c.line, c.text));
    EXPECT_EQ(bare.line, c.line);

    const Failure later = failureOf(u"x;\n"_s + c.source);
    EXPECT_EQ(later.message, errorText(c.line + 1, c.text));
}

INSTANTIATE_TEST_SUITE_P(Cases, LexerErrorTable, testing::ValuesIn(kErrorCases),
    [](const auto &row) { return std::string(row.param.name); });

// A line comment may run into the end of the text, unlike the block comments in the error table,
// which must be closed.
TEST(LexerErrors, unterminatedLineCommentEndsTheText)
{
    // The parentheses around the vector keep the preprocessor from splitting the macro argument at
    // the commas inside the braces.
    EXPECT_EQ(tokensOf(u"x // to the end"_s), (std::vector<Seen> {{tkIdent, u"x"_s, 1}}));
}

TEST(LexerErrors, compilerErrorsCarryTheCurrentLine)
{
    TCodeReader reader(u"a\nb\n\nc d"_s);
    reader.ConsumeToken();
    reader.ConsumeToken();
    try {
        reader.RaiseCompilerError(u"Comma expected"_s);
        // Without this the test would pass silently if the call returned normally.
        FAIL() << "no error raised";
    } catch (const ECompilerError &e) {
        // Written out in full, so the frame that errorText builds is itself held against a
        // literal.
        EXPECT_EQ(e.message(), u"Syntax error in  (2): \r\nComma expected."_s);
        EXPECT_EQ(e.line(), 2);
    }
}

TEST(LexerLookAhead, peekLeavesTheTokenUnread)
{
    TCodeReader reader(u"a\n  := b"_s);
    reader.ConsumeToken();
    const qsizetype position = reader.Position();
    TToken peeked;
    reader.PeekToken(peeked);
    // A second peek must give the same token again, not the one after it.
    reader.PeekToken(peeked);
    EXPECT_EQ(peeked.Code, ':');
    EXPECT_EQ(peeked.Line, 2);
    // Offsets count from 0: a, the line feed and two blanks fill 0 to 3, so the colon is at 4.
    EXPECT_EQ(peeked.Offset, 4);
    EXPECT_EQ(reader.Position(), position);
    // The reader's own line stays at 1 while the peeked token already reports 2, because
    // GetLineNumber follows what has been read.
    EXPECT_EQ(reader.GetLineNumber(), 1);
    EXPECT_EQ(reader.ConsumeToken().Code, ':');
    EXPECT_EQ(reader.ConsumeToken().Code, '=');
    EXPECT_EQ(reader.GetLineNumber(), 2);
    EXPECT_EQ(reader.ConsumeToken().Text, u"b");
}

// A peek sets HexNext as reading the token would; a number leaves it as it was.
TEST(LexerLookAhead, peekedSymbolSetsHexDigitRule)
{
    TCodeReader reader(u"$ 1F ; 2A"_s);
    EXPECT_EQ(reader.ConsumeToken().Code, '$');
    TToken peeked;
    reader.PeekToken(peeked);
    EXPECT_EQ(peeked.Text, u"1F");
    EXPECT_TRUE(reader.HexNext());
    EXPECT_EQ(reader.ConsumeToken().Text, u"1F");
    // Peeking the semicolon switches the hexadecimal rule off before the symbol is read, so code
    // that tests HexNext must do so before it peeks past the digits.
    reader.PeekToken(peeked);
    EXPECT_EQ(peeked.Code, ';');
    EXPECT_FALSE(reader.HexNext());
    EXPECT_EQ(reader.ConsumeToken().Code, ';');
    EXPECT_FALSE(reader.HexNext());
    // The same kind of word as 1F above, but with the rule off the letter makes it a bad
    // identifier.
    EXPECT_EQ(messageOf<ECompilerError>([&] { reader.ConsumeToken(); }),
        errorText(1, u"Bad identifier <2A>"_s));
}

// The kept look-ahead still answers the peeked "$" once HexNext has changed with it, and the
// digits after it are read as hexadecimal.
TEST(LexerLookAhead, lookAheadAfterAPeekedDollar)
{
    TCodeReader reader(u"x\n $1F"_s);
    EXPECT_EQ(reader.ConsumeToken().Code, tkIdent);
    EXPECT_FALSE(reader.HexNext());
    TToken peeked;
    reader.PeekToken(peeked);
    EXPECT_EQ(peeked.Code, '$');
    EXPECT_TRUE(reader.HexNext());
    reader.PeekToken(peeked);
    EXPECT_EQ(peeked.Code, '$');
    EXPECT_EQ(peeked.Offset, 3);
    EXPECT_EQ(reader.GetLineNumber(), 1);
    const TToken dollar = reader.ConsumeToken();
    EXPECT_EQ(dollar.Code, '$');
    EXPECT_EQ(dollar.Line, 2);
    // The dollar sits at offset 3, after x, the line feed and a blank, so reading it leaves the
    // position at 4, on the first digit.
    EXPECT_EQ(reader.Position(), 4);
    EXPECT_TRUE(reader.HexNext());
    const TToken digits = reader.ConsumeToken();
    EXPECT_EQ(digits.Code, tkNumber);
    EXPECT_EQ(digits.Text, u"1F");
}

TEST(LexerLookAhead, peekedTokenIsForgottenOnceTheReaderMoves)
{
    TCodeReader reader(u"ab cd"_s);
    TToken peeked;
    reader.PeekToken(peeked);
    EXPECT_EQ(peeked.Text, u"ab");
    // Taking one character makes the peeked "ab" stale. The next token has to be scanned afresh
    // from offset 1 and is "b".
    EXPECT_EQ(reader.ReadChar(), u'a');
    EXPECT_EQ(reader.ConsumeToken().Text, u"b");
    // Steps back from offset 2 to 1, so "b" is read a second time before "cd".
    reader.UnreadChar();
    EXPECT_EQ(reader.ConsumeToken().Text, u"b");
    EXPECT_EQ(reader.ConsumeToken().Text, u"cd");
}

TEST(LexerLookAhead, characterRoutinesFollowLines)
{
    TCodeReader reader(u"a\nb"_s);
    EXPECT_EQ(reader.PeekChar(), u'a');
    EXPECT_EQ(reader.ReadChar(), u'a');
    EXPECT_EQ(reader.ReadChar(), u'\n');
    EXPECT_EQ(reader.GetLineNumber(), 2);
    reader.UnreadChar();
    EXPECT_EQ(reader.GetLineNumber(), 1);
    EXPECT_EQ(reader.ConsumeToken().Line, 2);
    // Reading past the end keeps answering a NUL character and raises nothing.
    EXPECT_EQ(reader.ReadChar(), QChar(0));
    EXPECT_EQ(reader.ReadChar(), QChar(0));
    TCodeReader empty(QString {});
    // Stepping back at the very start has no effect, so the position cannot become negative.
    empty.UnreadChar();
    EXPECT_EQ(empty.Position(), 0);
    EXPECT_EQ(empty.ConsumeToken().Code, tkEnd);
}

// A word, string or number gives its text as written, so 12 arrives as the string "12" and Begin
// keeps its capital. A symbol and the end of the text both give the integer 0.
TEST(LexerValues, textTokensAreStringsOthersTheIntegerZero)
{
    TCodeReader reader(u"Begin ( 'x' 12"_s);
    EXPECT_TRUE(identical(reader.ConsumeToken().Value(), Variant(u"Begin"_s)));
    EXPECT_TRUE(identical(reader.ConsumeToken().Value(), Variant(0)));
    EXPECT_TRUE(identical(reader.ConsumeToken().Value(), Variant(u"x"_s)));
    EXPECT_TRUE(identical(reader.ConsumeToken().Value(), Variant(u"12"_s)));
    EXPECT_TRUE(identical(reader.ConsumeToken().Value(), Variant(0)));
}

// Eight significant digits fill the 32 bits and are taken as a signed pattern, so FFFFFFFF is -1
// and 80000000 the smallest value. Leading zeros do not count, but 100000000 needs a 33rd bit and
// is refused. A "$" prefix is accepted, "0x" and a sign are not.
TEST(LexerValues, hexToInt)
{
    const struct
    {
        QString text;
        std::int32_t value;
        bool valid;
    } cases[] = {
        {u"FF"_s, 255, true},
        {u"$ff"_s, 255, true},
        {u"7FFFFFFF"_s, 2147483647, true},
        {u"FFFFFFFF"_s, -1, true},
        {u"0000000080000000"_s, std::int32_t(0x80000000u), true},
        {u"100000000"_s, 0, false},
        {u""_s, 0, false},
        {u"$"_s, 0, false},
        {u"1G"_s, 0, false},
        {u"0x1F"_s, 0, false},
        {u"-1"_s, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        std::int32_t value = 12345;
        EXPECT_EQ(TCodeReader::TryHexToInt(c.text, value), c.valid);
        // Invalid text converts to 0 without an error, so only TryHexToInt tells a caller that the
        // text was refused.
        EXPECT_EQ(TCodeReader::HexToInt(c.text), c.value);
    }
}

TEST(LexerKeywords, everyKeywordInAnyCaseAndNothingElse)
{
    // Keeps the loop below from passing on an empty table. A keyword added or removed needs this
    // number changed too.
    ASSERT_EQ(KeywordTable().size(), 62u);
    for (const TKeyword &k : KeywordTable()) {
        SCOPED_TRACE(k.Name.toString().toStdString());
        EXPECT_EQ(KeywordCode(k.Name), k.Code);
        EXPECT_EQ(KeywordCode(k.Name.toString().toUpper()), k.Code);
        EXPECT_EQ(KeywordCode(k.Name.toString().toLower()), k.Code);
        // A keyword without its last letter must be unknown, which holds only while no keyword
        // equals another plus one letter.
        EXPECT_EQ(KeywordCode(k.Name.chopped(1)), 0);
        EXPECT_EQ(KeywordCode(k.Name.toString() + u'_'), 0);
        EXPECT_EQ(tokensOf(k.Name.toString()).front().code, k.Code);
    }
    // Case folding is ASCII only: a dotless i or a Kelvin sign never makes a keyword.
    EXPECT_EQ(KeywordCode(u"Wr\u0131te"), 0);
    // Full Unicode folding turns the Kelvin sign into a plain k, which would make this word Break.
    EXPECT_EQ(KeywordCode(u"Brea\u212a"), 0);
    EXPECT_EQ(KeywordCode(u"Прог"), 0);
}

// Position 5 lies just after "skip ", so the first token is the keyword Program; a reader that
// rewound the stream would give skip as a name.
TEST(LexerSource, streamIsReadFromItsPosition)
{
    TStringStream stream(u"skip Program Проба;"_s);
    stream.SetPosition(5);
    TCodeReader reader(&stream);
    EXPECT_EQ(reader.ConsumeToken().Code, kwProgram);
    EXPECT_EQ(reader.ConsumeToken().Text, u"Проба");
}

TEST(LexerSource, byteOrderMarkIsNoPartOfTheFirstWord)
{
    // EF BB BF is the UTF-8 byte order mark. Left in the text it would join the first word, and
    // unit would no longer match its keyword.
    TStringStream stream(QByteArray("\xEF\xBB\xBFunit U;"));
    TCodeReader reader(&stream);
    EXPECT_EQ(reader.ConsumeToken().Code, kwUnit);
}

TEST(LexerSource, singleByteTextIsReadAsCodePage1251)
{
    // The bytes between the quotes are not valid UTF-8: CF opens a two-byte sequence that F0
    // cannot continue.
    TStringStream stream(QByteArray("x := '\xCF\xF0\xE8\xE2\xE5\xF2'"));
    TCodeReader reader(&stream);
    // Passes over x, the colon and the equals sign, which are three tokens.
    for (int i = 0; i < 3; ++i)
        reader.ConsumeToken();
    EXPECT_EQ(reader.ConsumeToken().Text, u"Привет");
}

} // namespace
