/*
 * Drives cross tables through the calls they need, in order: the table's texts and options are
 * set, fields are resolved, cases are built, and records are then fed one at a time. Crossed
 * supplies the surroundings: its callbacks read the current record from a map and log errors, head
 * columns and entries made from data. Most checks then compare a compact text of the body columns
 * or the record counts with an expected one. The rest call the parser, the condition test, the
 * block layout and the lookups directly.
 */
#include "crosstestsupport.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace crosstest {

// The columns REGION, MONTH, YEAR, QTY and AMOUNT of data set A, a cross table over them and
// the current record the table reads.
struct Crossed
{
    // The callbacks capture this and Env keeps a pointer to Tables, so a Crossed must stay where
    // it was built; copying or moving one would leave its callbacks working on the old object.
    Crossed()
        : Cols(nullptr, 1)
        , Tables(nullptr)
        , Env(Cols)
    {
        // The order counts: REGION, MONTH, YEAR, QTY and AMOUNT take positions 0 to 4, and later
        // checks on column positions and on moved columns rely on it.
        for (const char *name : {"REGION", "MONTH", "YEAR", "QTY", "AMOUNT"})
            add(name);
        Env.Tables = &Tables;
        Env.ReadField = [this](const TCol &column, Variant &value) {
            // The lookup goes by field name alone, without the alias. A field absent from the
            // record gives false and leaves value as it was, which differs from a field that is
            // present with a null value.
            const auto found = Record.find(column.FieldName);
            if (found == Record.end())
                return false;
            value = found->second;
            return true;
        };
        Env.AddToHead = [this](TCol &column) { Head.push_back(&column); };
        Env.Error = [this](TVornErrCode code, const AnsiString &text) {
            // An error is logged as code, colon, text and semicolon, so one string shows both
            // which errors came and in what order, such as "6:NOPE;5:NOPE;".
            Errors.append(std::to_string(int(code)));
            Errors.push_back(':');
            Errors.append(text);
            Errors.push_back(';');
        };
        Env.EntryAdded = [this](THors &, THor &) { ++DataEntries; };
    }
    void add(const char *name)
    {
        TCol *column = Cols.Add();
        column->Alias.append("A");
        column->FieldName.append(name);
        // REGION keeps the default data type because its values are texts; the other four columns
        // hold integers.
        if (std::string_view(name) != "REGION")
            column->DataType = ftInteger;
    }
    // The table with its key text as CROSS leaves it (no limits: one line, no fillers).
    THors &Table(const char *heads = "MONTH", const char *bodies = "QTY,AMOUNT")
    {
        // The texts are appended, not assigned, so call this once per Crossed: a second call would
        // run the field lists together. Options and saved cases go in after it and before Prepare.
        THors &t = *Tables.GetItem(0);
        t.HeadText.append(heads);
        t.BodyText.append(bodies);
        t.FillEmpty = false;
        t.SingleLine = true;
        return t;
    }
    void Prepare(THors &t)
    {
        // The fields come first because the cases are built on the resolved head and body fields.
        ResolveCrossFields(Env, t);
        BuildCrossCases(Env, t);
    }
    // One record per value of MONTH (QTY the record's number from 1).
    void Feed(THors &t, const std::vector<Variant> &months)
    {
        int n = 0;
        for (const Variant &month : months) {
            // The elements of a braced list are evaluated from left to right, so AMOUNT sees n
            // already raised by QTY: the first record holds 1 and 10, the second 2 and 20. The
            // numbering restarts with each call, and YEAR and REGION are not in the record.
            Record = {{"MONTH", month}, {"QTY", Variant(++n)}, {"AMOUNT", Variant(n * 10)}};
            CrossRecordStep(Env, t);
        }
    }
    // The body columns in column order: the entry's first condition value, the field and the
    // value the entry last received ("-" for a filler's column).
    std::string Body() const
    {
        return reporttest::DescribeBodyColumns(Cols, [](const TCol &column) {
            const THor *entry = column.CrossCase;
            // Fillers have to be told apart first, since they stand for no value of the data and
            // would otherwise print like an entry.
            if (!entry->Active)
                return std::string("-");
            std::string text = entry->Conds.empty()
                ? std::string("?")
                : fromAnsi(VariantToText(entry->Conds[0].Value1)).toStdString();
            text.push_back(':');
            text.append(column.FieldName.substr(0, 1));
            text.push_back('=');
            text.append(fromAnsi(VariantToText(column.PackValue)).toStdString());
            return text;
        });
    }
    // The entries' record counts.
    static std::string Counts(const THors &t)
    {
        // The counts are joined without a separator, so the text is clear only while each count is
        // a single digit: "121" means one, two and one records.
        std::string text;
        for (const auto &entry : t.Items)
            text += std::to_string(entry->RecordCount);
        return text;
    }

    // Cols has to be declared before Env, because members are built in declaration order and Env's
    // constructor is given Cols.
    TCols Cols;
    TCrossTables Tables;
    TCrossEnv Env;
    std::map<AnsiString, Variant> Record;
    // Borrowed pointers to the columns passed to AddToHead, in call order; a column passed twice
    // would appear twice.
    std::vector<TCol *> Head;
    std::string Errors;
    int DataEntries = 0;
};

std::vector<Variant> ints(std::initializer_list<int> values)
{
    std::vector<Variant> list;
    for (const int v : values)
        list.emplace_back(v);
    return list;
}

TEST(VornCrossAuto, EntriesComeFromTheDataInOrderWhateverTheRecordOrder)
{
    const struct
    {
        bool asc, xyxy, fillEmpty; // FillEmpty off: found by halving; on: by walking
        // With xyxy on, the fields alternate within an entry (1:Q 1:A 2:Q 2:A); with it off, the
        // QTY columns of the entries come first and the AMOUNT columns follow.
        const char *body;
    } cases[] = {
        {true, true, false, "1:Q=4 1:A=40 2:Q=3 2:A=30 3:Q=1 3:A=10"},
        {true, true, true, "1:Q=4 1:A=40 2:Q=3 2:A=30 3:Q=1 3:A=10"},
        {false, true, false, "3:Q=1 3:A=10 2:Q=3 2:A=30 1:Q=4 1:A=40"},
        {false, true, true, "3:Q=1 3:A=10 2:Q=3 2:A=30 1:Q=4 1:A=40"},
        {true, false, false, "1:Q=4 2:Q=3 3:Q=1 1:A=40 2:A=30 3:A=10"},
        {false, false, true, "3:Q=1 2:Q=3 1:Q=4 3:A=10 2:A=30 1:A=40"},
    };
    for (const auto &c : cases) {
        Crossed x;
        THors &t = x.Table();
        t.OrderAsc = c.asc;
        t.ArrangeXYXY = c.xyxy;
        t.FillEmpty = c.fillEmpty;
        x.Prepare(t);
        EXPECT_TRUE(t.TemplatePending);
        EXPECT_EQ(t.BinarySearch, !c.fillEmpty);
        // The value 1 arrives in records 2 and 4, so its entry ends with the later numbers, Q=4
        // and A=40. Value 3 holds record 1 and value 2 holds record 3.
        x.Feed(t, ints({3, 1, 2, 1}));
        EXPECT_EQ(x.Body(), c.body) << c.asc << c.xyxy << c.fillEmpty;
        EXPECT_EQ(t.Count(), 3);
        EXPECT_EQ(x.DataEntries, 3) << "each entry made from the data gets its unions";
        // The head column is hidden; body columns of the entries are shown from the start.
        EXPECT_FALSE(x.Cols.FindByRef("MONTH")->Shown);
        // The last record fed has the value 1, whose entry is first in ascending order and last,
        // at index 2, in descending order.
        EXPECT_EQ(t.LastHor, t.Items[std::size_t(c.asc ? 0 : 2)].get());
    }
}

TEST(VornCrossAuto, ThousandsOfShuffledValuesEndSortedAndEachRecordFindsItsEntry)
{
    for (const bool fillEmpty : {false, true}) {
        Crossed x;
        THors &t = x.Table("MONTH", "QTY");
        t.FillEmpty = fillEmpty;
        x.Prepare(t);
        std::vector<int> values;
        // Gives the values 0 to 499 three times each, hence 500 entries with a record count of 3.
        // The fixed seed keeps the shuffled order the same from run to run with one library.
        for (int i = 0; i < 1500; ++i)
            values.push_back(i % 500);
        std::shuffle(values.begin(), values.end(), std::mt19937(7));
        for (const int v : values) {
            x.Record = {{"MONTH", Variant(v)}, {"QTY", Variant(v)}};
            CrossRecordStep(x.Env, t);
            // Checked after each record, because an insertion that upset the order could send a
            // later record to the wrong entry while the final list still looked sorted.
            ASSERT_EQ(t.LastHor->BodyCols[0]->PackValue, Variant(v));
        }
        ASSERT_EQ(t.Count(), 500);
        for (int i = 0; i < t.Count(); ++i) {
            EXPECT_EQ(t.GetItem(i)->Conds[0].Value1, Variant(i));
            EXPECT_EQ(t.GetItem(i)->RecordCount, 3);
            // REGION, MONTH and YEAR stand before the first body column, so entry i has its column
            // at position 3 + i.
            EXPECT_EQ(x.Cols.IndexOf(t.GetItem(i)->BodyCols[0]), 3 + i)
                << "the columns follow the entries";
        }
    }
}

TEST(VornCrossAuto, NullAndMixedHeadValuesAreOrderedWithoutFailing)
{
    Crossed x;
    THors &t = x.Table("MONTH", "QTY");
    x.Prepare(t);
    x.Feed(t,
        {Variant(u"b"_s), Variant(2), Variant::null(), Variant(1), Variant(u"a"_s), Variant(2),
            Variant()});
    // Null sorts before numbers and numbers before texts. The explicit null and the default
    // Variant are records 3 and 7 and share one entry, which prints an empty value and Q=7.
    EXPECT_EQ(x.Body(), ":Q=7 1:Q=4 2:Q=6 a:Q=5 b:Q=1");
    EXPECT_EQ(Crossed::Counts(t), "21211");
    // Compared as numbers 10 is above 9; compared as texts "10" would come before "9" and the
    // result would be -1.
    EXPECT_EQ(CrossCompare(Variant(u"10"_s), Variant(9)), 1) << "a number text still compares";
    EXPECT_EQ(CrossCompare(Variant(u"x"_s), Variant(9)), 1);
    // The mirror of the line above. Swapping the operands has to flip the sign, or sorting and
    // halving over mixed values would contradict themselves.
    EXPECT_EQ(CrossCompare(Variant(9), Variant(u"x"_s)), -1);
}

TEST(VornCrossAuto, MainHeadCountDecidesWithTheFirstFieldsOnly)
{
    Crossed x;
    THors &t = x.Table("YEAR,MONTH,REGION", "QTY");
    t.MainHeadCount = 2;
    x.Prepare(t);
    EXPECT_EQ(t.HeadCount, 2);
    EXPECT_FALSE(x.Cols.FindByRef("REGION")->Shown) << "named, so hidden";
    EXPECT_EQ(x.Cols.FindByRef("REGION")->CrossRole, htHorHead);
    const struct
    {
        int year, month;
        const char *region;
    } records[] = {{2024, 1, "N"}, {2024, 1, "S"}, {2023, 5, "N"}, {2024, 2, "N"}};
    int n = 0;
    for (const auto &r : records) {
        x.Record = {{"YEAR", Variant(r.year)}, {"MONTH", Variant(r.month)},
            {"REGION", Variant(QString::fromLatin1(r.region))}, {"QTY", Variant(++n)}};
        CrossRecordStep(x.Env, t);
    }
    ASSERT_EQ(t.Count(), 3) << "the region is not compared";
    // The entries in order are 2023/5, 2024/1 and 2024/2. The first two records differ in region
    // alone and so share the middle entry, which gives 1, 2 and 1.
    EXPECT_EQ(Crossed::Counts(t), "121");
    EXPECT_EQ(t.GetItem(1)->Conds.size(), 2U);
    EXPECT_EQ(t.GetItem(1)->Conds[1].Value1, Variant(1));
}

TEST(VornCrossFixed, CasesTakeTheirRecordsAndTheElseTheRest)
{
    Crossed x;
    THors &t = x.Table("MONTH", "QTY");
    t.AutoDetect = false;
    for (const char *conds : {"<:100", "[]:100,500"}) {
        TSaveDetermineCrossCase &saved = t.SavedCases.emplace_back();
        ASSERT_TRUE(ParseCrossConditions(conds, saved.Conds));
        saved.Captions = conds;
    }
    // The else case has no bounds of its own; it takes what the cases before it leave over.
    t.SavedCases.push_back({{{hsElse, {}, {}}}, "rest"});
    x.Prepare(t);
    ASSERT_EQ(t.Count(), 3);
    EXPECT_TRUE(t.Initialized);
    EXPECT_FALSE(t.FirstMatchOnly) << "the first case is no equality";
    EXPECT_FALSE(t.BinarySearch);
    EXPECT_EQ(x.DataEntries, 0) << "fixed entries get no unions";
    EXPECT_TRUE(t.SavedCases.empty());
    // 50 is below 100 and goes to the first case. 100 and 500 are the included bounds of the
    // second, and 700 and 501 fall to the else. The last record numbers are therefore 3, 4 and 5.
    x.Feed(t, ints({100, 700, 50, 500, 501}));
    EXPECT_EQ(Crossed::Counts(t), "122");
    EXPECT_EQ(t.GetItem(0)->BodyCols[0]->PackValue, Variant(3));
    EXPECT_EQ(t.GetItem(1)->BodyCols[0]->PackValue, Variant(4));
    EXPECT_EQ(t.GetItem(2)->BodyCols[0]->PackValue, Variant(5));
    EXPECT_EQ(t.Count(), 3) << "no entry is added for a fixed table";
    for (int i = 0; i < 3; ++i) {
        const TCol &column = *t.GetItem(i)->BodyCols[0];
        EXPECT_TRUE(column.InFixedCase);
        EXPECT_TRUE(column.Shown);
    }
    EXPECT_EQ(t.GetItem(2)->BodyCols[0]->Caption, "rest");
}

TEST(VornCrossFixed, OverlappingCasesShareRecordsAndDisjointOnesStopAtTheFirst)
{
    const struct
    {
        const char *first, *second;
        // Stopping at the first match is allowed only when both cases are equalities without a
        // common value. "=:1,2" and "=:2,3" share the 2, which must count in both: 1 and 2 go to
        // the first, 2 and 3 to the second, giving "22". In "=:1" with "=:2" the value 3 matches
        // neither and is counted nowhere.
        bool firstOnly;
        const char *counts; // after the values 1, 2, 3
    } cases[] = {
        {"=:1,2", "=:2,3", false, "22"},
        {"=:1", "=:2", true, "11"},
        {"=:1,2", "=:3", true, "21"},
        {"=:1", ">:0", false, "13"},
    };
    for (const auto &c : cases) {
        Crossed x;
        THors &t = x.Table("MONTH", "QTY");
        t.AutoDetect = false;
        for (const char *conds : {c.first, c.second}) {
            TSaveDetermineCrossCase &saved = t.SavedCases.emplace_back();
            ASSERT_TRUE(ParseCrossConditions(conds, saved.Conds));
        }
        x.Prepare(t);
        EXPECT_EQ(t.FirstMatchOnly, c.firstOnly) << c.first << " " << c.second;
        x.Feed(t, ints({1, 2, 3}));
        EXPECT_EQ(Crossed::Counts(t), c.counts) << c.first << " " << c.second;
    }
}

TEST(VornCrossFixed, AutoCrossAmongCasesAddsEntriesAfterTheFixedOnes)
{
    Crossed x;
    THors &t = x.Table("MONTH", "QTY");
    t.AutoDetect = false;
    TSaveDetermineCrossCase &fixed = t.SavedCases.emplace_back();
    ASSERT_TRUE(ParseCrossConditions("=:0", fixed.Conds));
    // This else does not collect the remaining records in one entry but makes an entry for each
    // new value, so Prepare turns AutoDetect back on although it was switched off above.
    t.SavedCases.push_back({{{hsElseAuto, {}, {}}}, {}});
    x.Prepare(t);
    EXPECT_TRUE(t.AutoDetect);
    EXPECT_TRUE(t.MixedAuto);
    EXPECT_TRUE(t.HeadFormatsUsed);
    EXPECT_FALSE(t.BinarySearch);
    x.Feed(t, ints({5, 0, 3, 5}));
    // The fixed 0 keeps its place in front, and the new values 5 and 3 are sorted behind it. Only
    // those two raise DataEntries.
    EXPECT_EQ(x.Body(), "0:Q=2 3:Q=3 5:Q=4");
    EXPECT_EQ(x.DataEntries, 2);
}

TEST(VornCrossConditions, SignsAreReadInTheirOrder)
{
    std::vector<TCrossCaseStringCond> conds;
    // "<=" begins with the sign "<", so the longer sign has to be tried first; otherwise the "="
    // would be left over before the colon.
    EXPECT_TRUE(ParseCrossConditions("<=:5;>:0", conds));
    ASSERT_EQ(conds.size(), 2U);
    EXPECT_EQ(conds[0].Sign, hsLess1);
    EXPECT_EQ(conds[0].Value1, "5");
    EXPECT_EQ(conds[1].Sign, hsMore0);
    conds.clear();
    EXPECT_TRUE(ParseCrossConditions("[]:1,9;)(:a,b;<>:1,2", conds));
    ASSERT_EQ(conds.size(), 3U);
    EXPECT_EQ(conds[0].Sign, hsInt11);
    EXPECT_EQ(conds[0].Value2, "9");
    EXPECT_EQ(conds[1].Sign, hsInvInt00);
    EXPECT_EQ(conds[1].Value1, "a");
    EXPECT_EQ(conds[2].Sign, hsNoEqual);
    EXPECT_EQ(conds[2].Value1, "1,2") << "a list stays one text until the prepare stage";
    conds.clear();
    // The "5" has no sign, so the parse returns false. The list still grows to two conditions,
    // which means a caller must go by the return value and not by the size.
    EXPECT_FALSE(ParseCrossConditions("=:1;5", conds));
    ASSERT_EQ(conds.size(), 2U) << "the bad condition is kept";
    EXPECT_EQ(conds[1].Sign, hsAutoEqual);
}

TEST(VornCrossConditions, EachSignTestsTheValue)
{
    const struct
    {
        THorSigns sign;
        // In the sign names 1 includes a bound and 0 excludes it, lower bound first. hsInt10 thus
        // takes 2 and 3, while hsInvInt10 takes what lies outside, with 2 still included: 1, 2 and
        // 5. The two else signs match nothing here, so an else has to be handled by the caller.
        const char *truths; // for the values 1 to 5 with the bounds 2 and 4
    } cases[] = {
        {hsAutoEqual, "01000"},
        {hsMore1, "01111"},
        {hsMore0, "00111"},
        {hsLess1, "11000"},
        {hsLess0, "10000"},
        {hsInt11, "01110"},
        {hsInt00, "00100"},
        {hsInt10, "01100"},
        {hsInt01, "00110"},
        {hsInvInt11, "11011"},
        {hsInvInt00, "10001"},
        {hsInvInt10, "11001"},
        {hsInvInt01, "10011"},
        {hsElse, "00000"},
        {hsElseAuto, "00000"},
    };
    THors t;
    for (const auto &c : cases) {
        TCrossCaseCond cond;
        cond.Sign = c.sign;
        cond.Value1 = Variant(2);
        cond.Value2 = Variant(4);
        std::string truths;
        for (int v = 1; v <= 5; ++v)
            truths.push_back(CrossCondMatches(t, Variant(v), cond) ? '1' : '0');
        EXPECT_EQ(truths, c.truths) << int(c.sign);
    }
    TCrossCaseCond list;
    list.Sign = hsEqual;
    list.ValueList = ints({1, 3});
    TCrossCaseCond notList = list;
    notList.Sign = hsNoEqual;
    std::string truths;
    for (int v = 1; v <= 4; ++v) {
        truths.push_back(CrossCondMatches(t, Variant(v), list) ? '1' : '0');
        truths.push_back(CrossCondMatches(t, Variant(v), notList) ? '1' : '0');
    }
    // Two digits per value, the list first and its negation second: 1 and 3 give "10", 2 and 4
    // give "01".
    EXPECT_EQ(truths, "10011001");
    TCrossCaseCond equal;
    equal.Value1 = Variant(3);
    // A failed equality also leaves its direction in LastLess: 1 is below 3 and sets it, 5 is
    // above and clears it. The flag starts out false so that the first check proves it was
    // written.
    t.LastLess = false;
    EXPECT_FALSE(CrossCondMatches(t, Variant(1), equal));
    EXPECT_TRUE(t.LastLess);
    EXPECT_FALSE(CrossCondMatches(t, Variant(5), equal));
    EXPECT_FALSE(t.LastLess);
}

TEST(VornCrossBlock, RowsAndColumnsOfTheBlock)
{
    const struct
    {
        // -1 means no limit. With at most 5 columns, 12 entries need 3 rows, and 3 rows need only
        // 4 columns. Limits win over the entry count: at most 2 by 2 stays 2 by 2 for 7 entries,
        // and at least 4 rows gives 4 for 5 entries. No entries still give a block of 1 by 1.
        int minCols, maxCols, minRows, maxRows, n, cols, rows;
    } cases[] = {
        {-1, 5, -1, -1, 12, 4, 3},
        {3, 3, -1, -1, 7, 3, 3},
        {-1, -1, 2, 2, 7, 4, 2},
        {-1, -1, -1, -1, 7, 7, 1},
        {-1, -1, -1, -1, 0, 1, 1},
        {-1, 2, -1, 2, 7, 2, 2},
        {3, 3, 4, -1, 5, 3, 4},
        // Rows of at most three hold seven entries in three rows, and eleven entries under
        // five columns in three rows of four, not in one column.
        {-1, 3, -1, -1, 7, 3, 3},
        {-1, 5, -1, -1, 11, 4, 3},
    };
    for (const auto &c : cases) {
        THors t;
        t.MinCols = c.minCols;
        t.MaxCols = c.maxCols;
        t.MinRows = c.minRows;
        t.MaxRows = c.maxRows;
        int cols = 0, rows = 0;
        CalcCrossRowsCols(t, c.n, cols, rows);
        EXPECT_EQ(std::make_pair(cols, rows), std::make_pair(c.cols, c.rows))
            << c.minCols << "," << c.maxCols << "," << c.minRows << "," << c.maxRows
            << " n=" << c.n;
    }
}

TEST(VornCrossBlock, FillersCompleteTheLastRowOfAMultiRowBlock)
{
    for (const bool singleLine : {false, true}) {
        Crossed x;
        THors &t = x.Table("MONTH", "QTY");
        t.MinCols = t.MaxCols = 3;
        t.FillEmpty = true;
        t.SingleLine = singleLine;
        x.Prepare(t);
        x.Feed(t, ints({1, 2, 3, 4, 5, 6, 7}));
        // Emptied so that the size checked below counts just the columns added by
        // FillCrossRectangle.
        x.Head.clear();
        FillCrossRectangle(x.Env, t, t.Count());
        if (singleLine) {
            EXPECT_EQ(t.Count(), 7);
            continue;
        }
        // Seven entries in rows of three need three rows, or nine places, so two fillers are
        // added. A single-line table has no last row to complete and keeps its seven.
        ASSERT_EQ(t.Count(), 9);
        EXPECT_EQ(x.Body(), "1:Q=1 2:Q=2 3:Q=3 4:Q=4 5:Q=5 6:Q=6 7:Q=7 - -");
        EXPECT_EQ(x.Head.size(), 2U) << "the fillers' columns join the saved head";
        const TCol &filler = *t.GetItem(8)->BodyCols[0];
        // A filler's column is a constant null, so it prints nothing and reads no field.
        EXPECT_EQ(filler.CalcProps.Source, tsCalcConst);
        EXPECT_TRUE(filler.CalcProps.ConstValue.isNull());
        // A filler takes no record; a new value goes after the last entry.
        x.Feed(t, ints({9}));
        EXPECT_EQ(t.GetItem(8)->RecordCount, 0);
        ASSERT_EQ(t.Count(), 10);
        EXPECT_EQ(t.GetItem(9)->Conds[0].Value1, Variant(9));
    }
}

TEST(VornCrossRows, UsedEntriesAreShownAndListedOncePerRow)
{
    Crossed x;
    THors &t = x.Table("MONTH", "QTY,AMOUNT");
    x.Prepare(t);
    x.Feed(t, ints({1, 2}));
    for (const auto &entry : t.Items) {
        // Counts and visibility are cleared by hand, so what is shown afterwards stems from the
        // one record for 2 fed next.
        entry->RecordCount = 0;
        for (TCol *column : entry->BodyCols)
            column->Shown = false;
    }
    x.Feed(t, ints({2}));
    ShowUsedHors(x.Env, t);
    // Only the entry for 2 has a record, and its QTY and AMOUNT columns are each listed once; the
    // entry for 1 stays hidden.
    ASSERT_EQ(x.Head.size(), 2U);
    EXPECT_EQ(x.Head[0]->CrossCase, t.GetItem(1));
    EXPECT_FALSE(t.GetItem(0)->BodyCols[0]->Shown);
    EXPECT_TRUE(t.GetItem(1)->BodyCols[1]->Shown);
    // Both members are given values that differ from the reset state, so the checks below prove
    // that ResetCrossTables clears them.
    t.LastHor = t.GetItem(0);
    t.RecordPending = true;
    ResetCrossTables(x.Tables);
    EXPECT_EQ(t.LastHor, nullptr);
    EXPECT_FALSE(t.RecordPending);
}

TEST(VornCrossFields, UnknownFieldsAreReportedAndSkipped)
{
    const struct
    {
        // The errors contain the numeric codes, so renumbering TVornErrCode changes these texts.
        // In the first row no head field is left, which brings a second error and a body count of
        // 0 although QTY exists. In the second row MONTH remains, and GONE alone is dropped from
        // the body.
        const char *heads, *bodies, *orderBy, *errors;
        int bodyCount;
    } cases[] = {
        {"NOPE", "QTY", "", "6:NOPE;5:NOPE;", 0},
        {"NOPE,MONTH", "QTY,GONE,AMOUNT", "", "6:NOPE;6:GONE;", 2},
        {"MONTH", "QTY", "WHERE", "7:WHERE;", 1},
        {"MONTH", "QTY", "REGION", "8:REGION;", 1},
    };
    for (const auto &c : cases) {
        Crossed x;
        THors &t = x.Table(c.heads, c.bodies);
        t.OrderByText.append(c.orderBy);
        ResolveCrossFields(x.Env, t);
        EXPECT_EQ(x.Errors, c.errors) << c.heads << " " << c.bodies << " " << c.orderBy;
        EXPECT_EQ(t.BodyCount, c.bodyCount);
    }
}

TEST(VornCrossFields, OrderByAHeadFieldBeyondTheMainOnesOrdersTheEntries)
{
    Crossed x;
    // The month decides the entry; the year orders the entries.
    THors &t = x.Table("MONTH,YEAR", "QTY");
    t.OrderByText.append("YEAR");
    x.Prepare(t);
    EXPECT_EQ(t.HeadCount, 2);
    // The index counts within the head fields, from 0, so YEAR is 1.
    EXPECT_EQ(t.OrderByIdx, std::vector<int>({1}));
    EXPECT_TRUE(t.HasOrderBy);
    const std::pair<int, int> records[] = {{5, 2024}, {1, 2025}, {9, 2023}};
    int n = 0;
    for (const auto &[month, year] : records) {
        x.Record = {{"MONTH", Variant(month)}, {"YEAR", Variant(year)}, {"QTY", Variant(++n)}};
        CrossRecordStep(x.Env, t);
    }
    // The years 2023, 2024 and 2025 put the months in the order 9, 5, 1; ordering by month would
    // give 1, 5, 9.
    EXPECT_EQ(x.Body(), "9:Q=3 5:Q=1 1:Q=2");
}

TEST(VornCrossLookups, EntriesByValuesAndTheBlockOfColumns)
{
    Crossed x;
    THors &t = x.Table("MONTH", "QTY,AMOUNT");
    x.Prepare(t);
    x.Feed(t, ints({2, 4}));
    EXPECT_EQ(FindHorByValues(t, ints({4})), t.GetItem(1));
    // 3 lies between the two entries and 1 before the first. Both must give null and not the
    // neighbour at which the search ends.
    EXPECT_EQ(FindHorByValues(t, ints({3})), nullptr);
    EXPECT_EQ(FindHorByValues(t, ints({1})), nullptr);
    t.BlockCols = 2;
    t.GetItem(0)->BodyCols[0]->BaseMaskSpan = 3;
    t.GetItem(0)->BodyCols[1]->BaseMaskSpan = 2;
    // The span of one field is its mask span times the block's columns, 3 * 2 = 6. With -1 the
    // body fields are added up first, (3 + 2) * 2 = 10, and a field whose ShownInit is off drops
    // out, which leaves 6 again.
    EXPECT_EQ(CrossBlockMaskSpan(t, 0), 6);
    EXPECT_EQ(CrossBlockMaskSpan(t, -1), 10);
    t.GetItem(0)->BodyCols[1]->ShownInit = false;
    EXPECT_EQ(CrossBlockMaskSpan(t, -1), 6);
    EXPECT_TRUE(IsCrossHeadField(x.Tables, "A.MONTH"));
    EXPECT_FALSE(IsCrossHeadField(x.Tables, "QTY"));
    // AMOUNT is the second body field, yet the result is 0, so the index is not a position within
    // the body.
    EXPECT_EQ(CrossIndexOfBodyField(x.Tables, "AMOUNT"), 0);
    EXPECT_EQ(CrossIndexOfBodyField(x.Tables, "MONTH"), -1);
}

TEST(VornCrossLookups, BodyColumnsMoveToTheTargetInBodyOrder)
{
    Crossed x;
    THors &t = x.Table("MONTH", "AMOUNT,QTY");
    x.Prepare(t);
    int target = 1;
    MoveCrossBodyCols(x.Cols, t, target);
    std::string order;
    for (int i = 0; i < x.Cols.Count(); ++i)
        order += x.Cols.GetItem(i)->FieldName.substr(0, 2) + " ";
    // The columns start as REGION, MONTH, YEAR, QTY, AMOUNT. The body text names AMOUNT first, so
    // it lands at position 1 and QTY at 2. The target is passed by reference and ends at 3, just
    // behind the moved columns.
    EXPECT_EQ(order, "RE AM QT MO YE ");
    EXPECT_EQ(target, 3);
}

} // namespace crosstest
