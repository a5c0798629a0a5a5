/*
 * Checks two families of case-insensitive functions: those with the Ansi prefix fold Cyrillic and
 * other Unicode letters, the rest fold ASCII letters only. Tables of text pairs are run through
 * the equality and ordering functions together, so that the two cannot disagree about which texts
 * are equal. AnsiCompareText is also held against QString::compare, and AnsiCompareTextOrder adds
 * a tie-break for texts that differ in case alone.
 */
#include "platform/core/strutils.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

struct CaseRow
{
    const char *name;
    QString a;
    QString b;
    bool unicodeSame;
    bool asciiSame;
};

TEST(StrUtilsCase, familiesFoldWhatTheyShould)
{
    // The columns part where a non-ASCII letter changes case: "mixed" is the same under Unicode
    // folding, but its П and п stay different for the ASCII family.
    const CaseRow rows[] = {
        {"latin", u"Form1"_s, u"FORM1"_s, true, true},
        {"cyrillic", u"дерево_корни"_s, u"ДЕРЕВО_КОРНИ"_s, true, false},
        {"yo", u"ёлка"_s, u"ЁЛКА"_s, true, false},
        {"digits", u"a1b2"_s, u"A1B2"_s, true, true},
        {"different", u"abc"_s, u"abd"_s, false, false},
        {"prefix", u"ab"_s, u"abc"_s, false, false},
        {"mixed", u"Поле_ID"_s, u"поле_id"_s, true, false},
    };
    for (const CaseRow &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AnsiSameText(r.a, r.b), r.unicodeSame);
        EXPECT_EQ(AnsiCompareText(r.a, r.b) == 0, r.unicodeSame);
        EXPECT_EQ(SameText(r.a, r.b), r.asciiSame);
        EXPECT_EQ(CompareText(r.a, r.b) == 0, r.asciiSame);
    }
}

TEST(StrUtilsCase, asciiFamilyLeavesCyrillicAlone)
{
    EXPECT_EQ(UpperCase(u"field жук"_s), u"FIELD жук"_s);
    EXPECT_EQ(LowerCase(u"FIELD ЖУК"_s), u"field ЖУК"_s);
    EXPECT_EQ(AnsiUpperCase(u"field жук ё"_s), u"FIELD ЖУК Ё"_s);
    EXPECT_EQ(AnsiLowerCase(u"FIELD ЖУК Ё"_s), u"field жук ё"_s);
}

TEST(StrUtilsCase, comparisonsAnswerMinusOneZeroOrOne)
{
    // By code point а (U+0430) comes after Б (U+0411); only folding puts it first.
    EXPECT_EQ(AnsiCompareText(u"а"_s, u"Б"_s), -1);
    EXPECT_EQ(AnsiCompareText(u"Б"_s, u"а"_s), 1);
    EXPECT_EQ(CompareText(u"B"_s, u"a"_s), 1);
    EXPECT_EQ(CompareText(u"a"_s, u"ab"_s), -1);
    EXPECT_EQ(AnsiCompareStr(u"a"_s, u"A"_s), 1);
    // Digits compare as characters, so "10" sorts before "9" because 1 is less than 9.
    EXPECT_EQ(CompareStr(u"10"_s, u"9"_s), -1);
}

// The walk over an agreeing prefix answers as Unicode folding of the whole texts would: ASCII
// case, Cyrillic, a prefix, the first difference after a long shared part, and surrogate pairs
// (Deseret capital and small letters fold to each other and differ in the low half only).
TEST(StrUtilsCase, caseInsensitiveComparisonAnswersAsFoldingTheWholeTexts)
{
    // In UTF-16 these begin with D801 DC00, D801 DC28 and D801 DC01. Folding single units would
    // miss that the first two match, so a difference in the low half must be judged on the whole
    // pair.
    const QString deseretCapital = QString::fromUcs4(U"\U00010400x");
    const QString deseretSmall = QString::fromUcs4(U"\U00010428x");
    const QString deseretOther = QString::fromUcs4(U"\U00010401x");
    // The underscore (0x5F) lies between the ASCII capitals and small letters, so "x_" against
    // "XA" shows the direction of folding: it comes before a (0x61) but after A (0x41). ß is not
    // expanded to ss, which leaves the Straße pair different.
    const QString rows[][2] = {
        {u"список_10"_s, u"СПИСОК_10"_s},
        {u"список_10"_s, u"список_9"_s},
        {u"СПИСОК_A"_s, u"список_b"_s},
        {u"field_Z"_s, u"FIELD_a"_s},
        {u"Abc"_s, u"aBcD"_s},
        {u"abc_"_s, u"ABC["_s},
        {u"x_"_s, u"XA"_s},
        {u"id"_s, u"IDé"_s},
        {u"ёж"_s, u"ЁЖИК"_s},
        {u"xЁ"_s, u"Xя"_s},
        {u"Straße"_s, u"STRASSE"_s},
        {u"Éa"_s, u"éB"_s},
        {u""_s, u"a"_s},
        {u"p"_s + deseretCapital, u"P"_s + deseretSmall},
        {u"p"_s + deseretCapital, u"p"_s + deseretOther},
        {deseretSmall + u"z"_s, deseretCapital + u"Y"_s},
    };
    for (const auto &row : rows) {
        // Both orders are tried, since the sign must flip when the arguments are exchanged.
        for (const bool swapped : {false, true}) {
            const QString &a = swapped ? row[1] : row[0];
            const QString &b = swapped ? row[0] : row[1];
            SCOPED_TRACE((a + u" / "_s + b).toStdString());
            const int folded = QString::compare(a, b, Qt::CaseInsensitive);
            // QString::compare promises only a sign, so the result is reduced to -1, 0 or 1: a
            // folded value of -5 gives 0 - 1 = -1.
            EXPECT_EQ(AnsiCompareText(a, b), (folded > 0) - (folded < 0));
            EXPECT_EQ(AnsiSameText(a, b), folded == 0);
        }
    }
}

TEST(StrUtilsCase, sortedListOrderBreaksCaseTiesByCodePoints)
{
    // Zero is expected only for identical texts. "B" and "b" are equal to AnsiCompareText, but
    // here they get a fixed order, so sorting does not depend on the order of input.
    const struct
    {
        const char16_t *a;
        const char16_t *b;
        int order;
    } rows[] = {
        {u"a", u"B", -1}, // folded first: a < b whatever the case
        {u"B", u"b", -1}, // then code points: "B" (U+0042) before "b"
        {u"b", u"B", 1}, {u"Ёж", u"ёж", -1}, {u"ёж", u"ёж", 0},
        {u"Я", u"ё", -1}, // "ё" folds after "я"
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.a).toStdString());
        EXPECT_EQ(
            AnsiCompareTextOrder(QString::fromUtf16(row.a), QString::fromUtf16(row.b)), row.order);
    }
}

} // namespace
} // namespace kiv
