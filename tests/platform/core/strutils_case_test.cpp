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
    EXPECT_EQ(AnsiCompareText(u"а"_s, u"Б"_s), -1);
    EXPECT_EQ(AnsiCompareText(u"Б"_s, u"а"_s), 1);
    EXPECT_EQ(CompareText(u"B"_s, u"a"_s), 1);
    EXPECT_EQ(CompareText(u"a"_s, u"ab"_s), -1);
    EXPECT_EQ(AnsiCompareStr(u"a"_s, u"A"_s), 1);
    EXPECT_EQ(CompareStr(u"10"_s, u"9"_s), -1);
}

TEST(StrUtilsCase, sortedListOrderBreaksCaseTiesByCodePoints)
{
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
