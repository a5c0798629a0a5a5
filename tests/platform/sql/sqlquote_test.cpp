/*
 * Checks that quoted identifiers and literals keep hostile text inside one SQL token. Names and
 * texts are quoted, then unquoted by an independent inverse and placed in a two-statement script
 * that the statement splitter must still cut in the same place. Other tests compare typed values
 * with exact SQL Server literals, and require an EDatabaseError for zero characters and non-finite
 * numbers.
 */
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/sql/sqlquote.h"
#include "platform/sql/sqltext.h"
#include "sqltesting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The strings mix the closers of all three quoting forms (a double quote, a right bracket and an
// apostrophe) with backslashes, comment marks and dollar quotes. Each one runs through every form,
// so a character special to one is also checked as plain text in the others.
const QString kHostile[] = {
    u"O'Brien"_s,
    u"x'; DROP TABLE t; --"_s,
    u"N'"_s,
    u"'"_s,
    u"''"_s,
    u"a]b"_s,
    u"]; DROP TABLE t; --"_s,
    u"a\"b"_s,
    u"\"; DROP TABLE t; --"_s,
    u"back\\slash\\'"_s,
    u"\\"_s,
    u"/* -- ;"_s,
    u"$$ $a$"_s,
    u"Дерево ёЁ"_s,
    u""_s,
};

// The hostile values bare and inside other text, so that a fault at either end shows.
QStringList surroundings(const QString &value)
{
    return {value, u"начало "_s + value, value + u" конец"_s};
}

// The inverse of quoting: the text between the quotes with doubled closers made single, or
// nothing when the text is not one quoted token.
std::optional<QString> unquote(QStringView quoted, QChar open, QChar close)
{
    // The length check comes first: a lone quote character would otherwise match as both opener
    // and closer, and front() needs a non-empty view.
    if (quoted.size() < 2 || quoted.front() != open || quoted.back() != close)
        return std::nullopt;
    QString value;
    for (qsizetype i = 1; i < quoted.size() - 1; ++i) {
        if (quoted[i] == close) {
            // A closer inside must have its partner before the final quote. In 'a'' the second
            // quote could pair only with the outer one, so the result is nothing; 'O''Brien' gives
            // O'Brien.
            if (i + 1 >= quoted.size() - 1 || quoted[i + 1] != close)
                return std::nullopt;
            // Skips the first of the pair, so that the append below adds one closer, not two.
            ++i;
        }
        value += quoted[i];
    }
    return value;
}

// The quoted text inside a statement followed by another one: it must stay one token of the
// first statement.
void expectContained(const QString &quoted, SqlDialect dialect)
{
    const QString first = u"SELECT 1 AS "_s + quoted;
    const QString text = first + u"; SELECT 2 -- end"_s;
    std::vector<QString> statements;
    for (const SqlTextRange &r : splitSqlStatements(text, dialect))
        statements.push_back(text.mid(r.start, r.length));
    // A quote that ended early or ran on would move the cut or swallow the second statement,
    // changing this list.
    EXPECT_EQ(statements, (std::vector<QString> {first, u"SELECT 2 -- end"_s}));
}

TEST(SqlQuote, identifiersStayOneIdentifierWhateverTheyHold)
{
    for (const QString &hostile : kHostile) {
        for (const QString &name : surroundings(hostile)) {
            SCOPED_TRACE(name.toStdString());
            const QString pg = pgQuoteIdentifier(name);
            EXPECT_EQ(unquote(pg, u'"', u'"'), name);
            expectContained(pg, SqlDialect::PostgreSQL);
            const QString tds = tdsQuoteIdentifier(name);
            EXPECT_EQ(unquote(tds, u'[', u']'), name);
            expectContained(tds, SqlDialect::SqlServer);
        }
    }
}

TEST(SqlQuote, textLiteralsStayOneLiteralWhateverTheyHold)
{
    for (const QString &hostile : kHostile) {
        for (const QString &text : surroundings(hostile)) {
            SCOPED_TRACE(text.toStdString());
            const QString literal = tdsLiteral({Variant(text), ftUnknown});
            // The N prefix must be there before mid(1) drops it, so a failure ends the test here.
            ASSERT_TRUE(literal.startsWith(u'N'));
            EXPECT_EQ(unquote(QStringView(literal).mid(1), u'\'', u'\''), text);
            expectContained(literal, SqlDialect::SqlServer);
        }
    }
}

TEST(SqlQuote, zeroCharactersAreRefused)
{
    // The _s literal takes its length from the compiler, so the text after the zero character
    // stays in the string.
    const QString withZero = u"a\u0000'; DROP TABLE t; --"_s;
    EXPECT_THROW(pgQuoteIdentifier(withZero), EDatabaseError);
    EXPECT_THROW(tdsQuoteIdentifier(withZero), EDatabaseError);
    EXPECT_THROW(tdsLiteral({Variant(withZero), ftUnknown}), EDatabaseError);
}

struct LiteralCase
{
    const char *name;
    SqlParam param;
    QString literal;
};

// With ftUnknown the form follows the Variant's own type. Currency holds ten-thousandths, so raw
// -15000 becomes -1.5000. The byte array is given its length of 3 because it starts with a zero
// byte.
const LiteralCase kLiterals[] = {
    {"Null", {Null(), ftString}, u"NULL"_s},
    {"integer", {Variant(42), ftUnknown}, u"42"_s},
    {"negative integer in parentheses", {Variant(-5), ftInteger}, u"(-5)"_s},
    {"Booleans as bits", {Variant(true), ftUnknown}, u"1"_s},
    {"false", {Variant(false), ftBoolean}, u"0"_s},
    {"float with 17 digits", {Variant(0.1), ftFloat}, u"0.10000000000000001"_s},
    {"negative float", {Variant(-2.5), ftUnknown}, u"(-2.5)"_s},
    {"money exact", {Variant(Currency::fromRaw(-15000)), ftUnknown}, u"(-1.5000)"_s},
    {"date", {Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7)), ftDate},
        u"'20240229'"_s},
    {"time", {Variant::fromDateTime(EncodeTime(13, 5, 9, 7)), ftTime}, u"'13:05:09.007'"_s},
    {"date-time in the ISO form",
        {Variant::fromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 7)), ftUnknown},
        u"'2024-02-29T13:05:09.007'"_s},
    {"bytes", {VarArrayFromBytes(QByteArray("\x00\xff'", 3)), ftUnknown}, u"0x00FF27"_s},
    {"empty bytes", {VarArrayFromBytes(QByteArray()), ftBlob}, u"0x"_s},
};

TEST(SqlQuote, literalsOfEveryKind)
{
    for (const LiteralCase &c : kLiterals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tdsLiteral(c.param), c.literal);
    }
}

TEST(SqlQuote, aNegativeNumberAfterAMinusOpensNoComment)
{
    for (const SqlParam &p : {SqlParam {Variant(-5), ftUnknown}, SqlParam {Variant(-0.5), ftFloat},
             SqlParam {Variant(Currency::fromRaw(-1)), ftCurrency}}) {
        // Without parentheses, -5 would give 1--5, whose two dashes open a comment that hides the
        // semicolon and the DELETE, leaving one range instead of two.
        const QString first = u"SELECT 1-"_s + tdsLiteral(p);
        const QString text = first + u"; DELETE FROM t"_s;
        const std::vector<SqlTextRange> ranges = splitSqlStatements(text, SqlDialect::SqlServer);
        ASSERT_EQ(ranges.size(), 2u) << first.toStdString();
        EXPECT_EQ(text.mid(ranges[0].start, ranges[0].length), first);
    }
}

TEST(SqlQuote, numbersThatNoServerHoldsAreRefused)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()})
        EXPECT_THROW(tdsLiteral({Variant(bad), ftFloat}), EDatabaseError);
}

} // namespace
} // namespace kiv
