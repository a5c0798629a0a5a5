/*
 * Exercises packing, which gathers the values of several records into one cell or variable, either
 * glued as text or added up. A pack is reset, takes the values one after another, has its average
 * divided once at the end and is then formatted into its target text. The tests start with single
 * packs, go on to how columns and cross columns get theirs, and end with group variables and whole
 * rows. The build state is global and points into the fixture, so it is set before each test and
 * cleared after it.
 */
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_layout.h"
#include "reports/build/kivvorn_packs.h"
#include "reports/language/kivvorndefs.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace vornpackstest {

// Holds the run and the columns that the packing functions work on. Columns added in a test stay
// in cols until the test ends, also those made by earlier packRow calls.
class VornPacks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.RepFormat = rtText;
        // The packing code reaches the columns through this global state, so it must point at this
        // fixture's cols before a test body runs.
        VornBuildState() = {nullptr, nullptr, &cols, nullptr};
    }
    // Clears the pointer to cols before the fixture is destroyed; otherwise the global state would
    // keep a dangling address.
    void TearDown() override { VornBuildState() = {}; }

    // One row packing the values into a column of the type, as the build's row steps do.
    std::string packRow(
        const TPackField &def, const std::vector<Variant> &values, TFieldType type = ftString)
    {
        TCol *col = cols.Add();
        col->DataType = type;
        col->Numeric = type == ftInteger || type == ftFloat;
        col->Packed = true;
        // The column works on its own copy, so the counters and the target set below do not change
        // the definition passed in.
        col->OwnPack = std::make_unique<TPackField>(def);
        col->Pack = col->OwnPack.get();
        col->Pack->Target = &col->CellText;
        ResetPackCounters(*col->Pack);
        // Starts from null, so that a sum begins with nothing and a row without values shows an
        // empty cell.
        col->Value = Variant::null();
        for (const Variant &value : values) {
            // Both steps run for each value: the first keeps the running value in col->Value, the
            // second counts the value and glues its text.
            AccumulatePackValue(*col->Pack, col->Value, value);
            PackOneValue(run, *col->Pack, col, value, INT_MAX);
        }
        // Must follow the last value and come before the formatting: 2 and 4 add up to 6, and only
        // the division by the count gives the 3 that is shown.
        DividePackAverages(cols);
        FormatPackedCell(run, *col, INT_MAX);
        EXPECT_TRUE(col->PackTextMade);
        return col->CellText;
    }

    // Lets a table row start from a default pack and name just the settings it changes.
    static TPackField pack(const std::function<void(TPackField &)> &setUp)
    {
        TPackField field;
        setUp(field);
        return field;
    }
    // A separator with count 1 stands after every value. Without a run there is nobody to take a
    // message.
    static void comma(TPackField &p) { AddPackBetween(nullptr, p, 1, ", "); }

    // Declared before cols, whose constructor takes its address: members are built in this order
    // and destroyed in reverse.
    TRF run;
    TCols cols {&run, 1};
};

std::vector<Variant> ints(std::initializer_list<int> values)
{
    std::vector<Variant> result;
    for (int v : values)
        result.emplace_back(v);
    return result;
}

// Takes UTF-16 literals, so the values are text variants and follow the text rules, unlike those
// made by ints.
std::vector<Variant> texts(std::initializer_list<const char16_t *> values)
{
    std::vector<Variant> result;
    for (const char16_t *v : values)
        result.emplace_back(QString::fromUtf16(v));
    return result;
}

TEST_F(VornPacks, GluedTextsFollowEveryRule)
{
    // Every entry is packed into a new column and compared as text. The type sets the column's
    // data type and whether it counts as numeric.
    const struct
    {
        const char *what;
        TPackField def;
        std::vector<Variant> values;
        TFieldType type;
        const char *expected;
    } cases[] = {
        {"ranges", pack([](TPackField &p) {
             comma(p);
             p.RangeMode = true;
             // RangeMax is the largest step that continues a range. From 1 to 3 the steps are 1,
             // while 3 to 7 is 4, so a separator is written and a new range starts.
             p.RangeMax = 1;
         }),
            ints({1, 2, 3, 7, 8}), ftInteger, "1-3, 7-8"},
        {"descending only", pack([](TPackField &p) {
             comma(p);
             p.RangeMode = true;
             // The sign gives the direction: with -1 a rising list forms no range, and the next
             // entry shows the same limit joining 9 and 8.
             p.RangeMax = -1;
         }),
            ints({1, 2, 3, 7, 8}), ftInteger, "1, 2, 3, 7, 8"},
        {"descending ranges", pack([](TPackField &p) {
             comma(p);
             p.RangeMode = true;
             p.RangeMax = -1;
         }),
            ints({9, 8, 5, 4}), ftInteger, "9-8, 5-4"},
        {"first and last", pack([](TPackField &p) {
             comma(p);
             // Both flags together join the first and the last value whatever lies between them.
             // With a single value no dash is written, as the next entry shows.
             p.FirstAndLast = p.RangeMode = true;
         }),
            texts({u"A", u"B", u"C"}), ftString, "A-C"},
        {"first and last of one", pack([](TPackField &p) {
             comma(p);
             p.FirstAndLast = p.RangeMode = true;
         }),
            texts({u"A"}), ftString, "A"},
        {"equal near", pack([](TPackField &p) {
             comma(p);
             // Compares with the previous value alone, so the last A returns after B. With ehAll
             // in the next entry it stays hidden.
             p.EqualHide = ehNear;
         }),
            texts({u"A", u"A", u"B", u"A"}), ftString, "A, B, A"},
        {"equal all", pack([](TPackField &p) {
             comma(p);
             p.EqualHide = ehAll;
         }),
            texts({u"A", u"A", u"B", u"A"}), ftString, "A, B"},
        {"equal all over kinds", pack([](TPackField &p) {
             comma(p);
             // Equality crosses types: the number 1 hides the text "1" and 2.0 hides 2. Letter
             // case still counts, so "b" and "B" are both shown.
             p.EqualHide = ehAll;
         }),
            {Variant(1), Variant(u"1"_s), Variant(2.0), Variant(2), Variant(u"b"_s),
                Variant(u"B"_s), Variant(u"b"_s)},
            ftString, "1, 2, b, B"},
        {"equal all numbers", pack([](TPackField &p) {
             comma(p);
             // The value 3 is found again as a double and as a 64-bit integer. Negative zero is
             // shown as "0" and hides the plain 0 after it.
             p.EqualHide = ehAll;
         }),
            {Variant(3), Variant(7.0), Variant(3.0), Variant(std::int64_t(3)), Variant(-0.0),
                Variant(0)},
            ftFloat, "3, 7, 0"},
        {"empty hidden", pack([](TPackField &p) {
             comma(p);
             // A hidden empty value takes its separator with it. Without this flag, the next entry
             // but one shows a leading ", ".
             p.EmptyHide = true;
         }),
            texts({u"", u"A", u"", u"B"}), ftString, "A, B"},
        {"empties kept", pack(comma), texts({u"", u"A", u"B"}), ftString, ", A, B"},
        {"inverse", pack([](TPackField &p) {
             comma(p);
             p.Inverse = true;
         }),
            texts({u"A", u"B", u"C"}), ftString, "C, B, A"},
        {"inverse ranges", pack([](TPackField &p) {
             comma(p);
             p.Inverse = p.RangeMode = true;
             // The limit is still checked in the order of arrival, so 1 and 2 form a range, but
             // new values go in front: the result is "2-1" with "5, " before it.
             p.RangeMax = 1;
         }),
            ints({1, 2, 5}), ftInteger, "5, 2-1"},
        {"every second", pack([](TPackField &p) { AddPackBetween(nullptr, p, 2, "; "); }),
            texts({u"A", u"B", u"C", u"D", u"E"}), ftString, "AB; CD; E"},
        {"every fifth another", pack([](TPackField &p) {
             comma(p);
             // After the third value this separator replaces the comma; it is not added to it.
             AddPackBetween(nullptr, p, 3, " | ");
         }),
            ints({1, 2, 3, 4, 5}), ftInteger, "1, 2, 3 | 4, 5"},
        {"nothing glues", pack([](TPackField &p) {
             // With no separator registered the texts are not glued, and the cell keeps the first
             // value whatever the range and hiding flags say.
             p.RangeMode = p.FirstAndLast = p.EmptyHide = true;
             p.EqualHide = ehAll;
         }),
            texts({u"A", u"B", u"C"}), ftString, "A"},
        {"texts of other lengths", pack([](TPackField &p) {
             // "9" and "10" differ in length and so form no range as texts, although their numbers
             // are one apart. "10" and "11" do.
             comma(p);
             p.RangeMode = true;
             p.RangeMax = 1;
         }),
            texts({u"9", u"10", u"11"}), ftString, "9, 10-11"},
        {"letters in a range", pack([](TPackField &p) {
             comma(p);
             p.RangeMode = true;
             p.RangeMax = 1;
         }),
            texts({u"a", u"b", u"c", u"e"}), ftString, "a-c, e"},
        {"sum", pack([](TPackField &p) { p.Aggregate = ftSum; }),
            {Variant(2), Variant(3), Variant::null()}, ftInteger, "5"},
        {"sum leaves texts out", pack([](TPackField &p) { p.Aggregate = ftSum; }),
            {Variant(u"x"_s), Variant(2), Variant(3)}, ftInteger, "5"},
        {"average", pack([](TPackField &p) { p.Aggregate = ftAverage; }), ints({2, 4}), ftFloat,
            "3"},
        {"a zero count never separates", pack([](TPackField &p) {
             // Counts of 0 and -1 are stored but match no position, so the comma between them does
             // all the separating.
             AddPackBetween(nullptr, p, 0, "x");
             comma(p);
             AddPackBetween(nullptr, p, -1, "y");
         }),
            texts({u"A", u"B"}), ftString, "A, B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(packRow(c.def, c.values, c.type), c.expected) << c.what;
}

TEST_F(VornPacks, StartAndFinalTextsFramePackedText)
{
    TPackField def;
    comma(def);
    // The two texts frame the finished cell once, not each value.
    def.StartFormat = CompileFormatString("(", &run, false);
    def.FinalFormat = CompileFormatString(")", &run, false);
    EXPECT_EQ(packRow(def, texts({u"A", u"B"})), "(A, B)");
    // Without values nothing was glued: the cell shows the column's value.
    EXPECT_EQ(packRow(def, {}), "");
}

// A record holds three separators; a fourth is left out with a message, not written past them.
TEST_F(VornPacks, AFourthBetweenIsLeftOutWithAMessage)
{
    std::vector<std::string> messages;
    // Collects the messages, so the test can tell a reported refusal from a silent one.
    run.OnMessage = [&messages](const AnsiString &text) { messages.push_back(text); };
    TPackField def;
    EXPECT_TRUE(AddPackBetween(&run, def, 1, ", "));
    EXPECT_TRUE(AddPackBetween(&run, def, 2, "; "));
    EXPECT_TRUE(AddPackBetween(&run, def, 3, "/ "));
    EXPECT_TRUE(messages.empty());
    // The refused separator returns false, leaves the count at 3 and sends exactly one message.
    EXPECT_FALSE(AddPackBetween(&run, def, 4, "# "));
    EXPECT_EQ(def.BetweenCount, 3);
    EXPECT_EQ(messages.size(), 1u);
    // A separator fits a position that its count divides. Position 4 fits counts 1 and 2 and takes
    // "; ", position 6 fits 1, 2 and 3 and takes "/ ", and position 5 fits just 1. Here the
    // largest fitting count is also the last one added. The refused "# " would have claimed
    // position 4.
    EXPECT_EQ(BetweenTextFor(def, 4), "; ");
    EXPECT_EQ(BetweenTextFor(def, 6), "/ ");
    EXPECT_EQ(BetweenTextFor(def, 5), ", ");
}

TEST_F(VornPacks, RangesOfValues)
{
    // The sign of max is the direction and its size the largest step; an equal value is in range
    // too. Texts need equal length: "19" to "20" is compared as numbers, while "2x" is not a
    // number and fails. For letters "ab" to "ac" is one step and "ad" is two. A null is in range
    // before the number 1 but not before a text.
    const struct
    {
        Variant last, value;
        double max;
        bool in;
    } cases[] = {
        {Variant(1), Variant(2), 1, true},
        {Variant(1), Variant(3), 1, false},
        {Variant(3), Variant(2), 1, false},
        {Variant(3), Variant(2), -1, true},
        {Variant(2), Variant(2), 1, true},
        {Variant(1.5), Variant(2.0), 0.5, true},
        {Variant(u"9"_s), Variant(u"10"_s), 5, false},
        {Variant(u"19"_s), Variant(u"20"_s), 1, true},
        {Variant(u"19"_s), Variant(u"2x"_s), 1, false},
        {Variant(u"ab"_s), Variant(u"ac"_s), 1, true},
        {Variant(u"ab"_s), Variant(u"ad"_s), 1, false},
        {Variant(u"az"_s), Variant(u"ba"_s), 1, true}, // a carry: the later letter steps back
        {Variant(u"ba"_s), Variant(u"az"_s), 1, false},
        {Variant::null(), Variant(u"a"_s), 1, false},
        {Variant::null(), Variant(1), 1, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsInPackRange(c.last, c.value, c.max), c.in)
            << c.last.toString().toStdString() << " " << c.value.toString().toStdString();
}

// The prepare stage: the last PACK naming a column packs it (a "-" item excludes); numeric cross
// body columns add up; a copied column glues into its own text.
TEST_F(VornPacks, ColumnsTakeTheirPacks)
{
    // QTY is named by all three packs and takes the last, the average. NAME is in the first pack,
    // but the "*" of the second comes later and wins, so it gets the sum. CODE matches the star
    // and is taken out again by "-A.CODE", which leaves it without a pack.
    std::vector<TPackField> defs(3);
    defs[0].Fields = "NAME, QTY";
    defs[1].Fields = "*, -A.CODE";
    defs[1].Aggregate = ftSum;
    defs[2].Fields = "QTY";
    defs[2].Aggregate = ftAverage;
    const struct
    {
        const char *field;
        bool packed;
        TPackFormType aggregate;
    } cases[] = {{"QTY", true, ftAverage}, {"NAME", true, ftSum}, {"CODE", false, ftFirst}};
    for (const auto &c : cases) {
        TCol *col = cols.Add();
        // The alias is what lets the qualified item "A.CODE" match the column.
        col->Alias = "A";
        col->FieldName = c.field;
        EXPECT_EQ(InitColumnPack(*col, defs), c.packed) << c.field;
        EXPECT_EQ(col->Packed, c.packed) << c.field;
        if (c.packed) {
            EXPECT_EQ(col->Pack->Aggregate, c.aggregate) << c.field;
            EXPECT_EQ(col->Pack->Target, &col->CellText) << c.field;
        }
    }
    TCol *copy = cols.Add();
    // The copy needs a pack of its own whose target is its own text. If Target were copied as it
    // is, the copy would glue into the text of the source column.
    copy->Assign(*cols.GetItem(0));
    ASSERT_NE(copy->Pack, nullptr);
    EXPECT_NE(copy->Pack, cols.GetItem(0)->Pack);
    EXPECT_EQ(copy->Pack->Target, &copy->CellText);

    THors cross;
    THor *hor = cross.Add();
    // Of these four types the first two get a summing pack; the string and the 64-bit integer stay
    // unpacked.
    const TFieldType types[] = {ftInteger, ftFloat, ftString, ftLargeint};
    for (TFieldType type : types) {
        TCol *col = cols.Add();
        col->DataType = type;
        hor->BodyCols.push_back(col);
    }
    EXPECT_TRUE(InitCrossPacks(cross));
    EXPECT_TRUE(hor->BodyCols[0]->Packed);
    EXPECT_EQ(hor->BodyCols[1]->Pack->Aggregate, ftSum);
    EXPECT_FALSE(hor->BodyCols[2]->Packed);
    EXPECT_FALSE(hor->BodyCols[3]->Packed) << "only the 32-bit integer and the float type";
}

// PACKVAR with CLEARBY 1: the preview pass packs and saves per group, the build pass shows each
// group's whole text (and with SUM the group's own sum) from the group's start.
TEST_F(VornPacks, PackVarsShowTheWholeGroupAtItsHead)
{
    TVornPars pars(nullptr, &run);
    // The run only borrows pars, a local of this test, so the pointer is set back to null at the
    // end, before pars is destroyed.
    run.Pars = &pars;
    TCol *name = cols.Add();
    name->FieldName = "NAME";
    TCol *qty = cols.Add();
    qty->FieldName = "QTY";
    qty->DataType = ftInteger;
    // Sized once and not grown later, because the group level below keeps the addresses of its
    // elements.
    std::vector<TPackField> vars(2);
    const char *names[] = {"NAMES", "TOTAL"};
    for (int i = 0; i < 2; ++i) {
        vars[std::size_t(i)].VarName = names[i];
        vars[std::size_t(i)].Def = &pars.Defs.SetVar(names[i], "", vkUser, true);
        // The pack writes straight into the variable's value, which is where GetVar reads it in
        // the second pass. The address of the first variable is kept while the second is being
        // added.
        vars[std::size_t(i)].Target = &vars[std::size_t(i)].Def->Value;
        vars[std::size_t(i)].Fields = "1";
    }
    comma(vars[0]);
    vars[0].Col = name;
    vars[1].Aggregate = ftSum;
    vars[1].Col = qty;
    TGroupBys groups(&run);
    groups.Add()->PackVarCount = 2;
    // The first Add made level 0, so this is level 1, the level that owns both variables.
    TGroupBy *level1 = groups.Add();
    level1->PackVarCount = 2;
    level1->LevelPackVars = {&vars[0], &vars[1]};
    const int maxLevel = 1;

    // Groups of level 1: (a 1, b 2) and (c 5).
    const struct
    {
        const char16_t *name;
        int qty;
        bool starts;
    } rows[] = {{u"a", 1, true}, {u"b", 2, false}, {u"c", 5, true}};
    // Filled group after group by the first pass and read back in the same order by the second,
    // with cursor marking the next entry.
    TSavePackVars saved;
    int cursor = 0;
    LoadSavedPackVars(groups, maxLevel, saved, cursor, 0);
    for (const auto &row : rows) {
        // A group ends when the next one starts, so it is saved before the new row's values are
        // packed. The very first row has no group before it to save.
        if (row.starts && &row != &rows[0])
            SavePackVarsForGroup(run, groups, maxLevel, saved, 1);
        name->Value = Variant(QString::fromUtf16(row.name));
        qty->Value = Variant(row.qty);
        PackVarRowValues(run, vars);
    }
    // No further row closes the last group, so it is saved here. The two groups of level 1 then
    // give two entries.
    SavePackVarsForGroup(run, groups, maxLevel, saved, 0);
    ASSERT_EQ(saved.size(), 2u);

    // The second pass reads the saved entries from the beginning and packs nothing itself.
    cursor = 0;
    std::vector<std::string> heads;
    LoadSavedPackVars(groups, maxLevel, saved, cursor, 0);
    for (const auto &row : rows) {
        // Moves on to the next saved group, mirroring the save condition of the first pass. If the
        // two differed, a group would show another group's text.
        if (row.starts && &row != &rows[0])
            LoadSavedPackVars(groups, maxLevel, saved, cursor, 1);
        // Read at the first row of a group, yet already complete: the sum is 1 + 2 = 3 for the
        // first group and 5 for the second.
        if (row.starts)
            heads.push_back(pars.Defs.GetVar("NAMES") + "=" + pars.Defs.GetVar("TOTAL"));
    }
    EXPECT_EQ(heads, (std::vector<std::string> {"a, b=3", "c=5"}));
    run.Pars = nullptr;
}

// Further records of a row: an unpacked column keeps the first record's value, a packed one
// packs each value its record gave; columns the record did not give are left alone. Then the
// row's texts: packed cells from their packs, the others from their values.
TEST_F(VornPacks, RowsGatherRecordsAndMakeTheirTexts)
{
    TCol *name = cols.Add();
    name->FieldName = AnsiString("NAME");
    TPackField namePack;
    // The column has a pack but is not marked as packed. The pack then serves to count records.
    name->Pack = &namePack;
    TCol *qty = cols.Add();
    qty->FieldName = AnsiString("QTY");
    qty->DataType = ftInteger;
    qty->Packed = true;
    qty->OwnPack = std::make_unique<TPackField>();
    qty->Pack = qty->OwnPack.get();
    comma(*qty->Pack);
    qty->Pack->Target = &qty->CellText;
    TCol *other = cols.Add();
    other->FieldName = AnsiString("OTHER");
    other->Packed = true;
    other->OwnPack = std::make_unique<TPackField>();
    other->Pack = other->OwnPack.get();
    other->Pack->Aggregate = ftSum;
    other->Pack->Target = &other->CellText;
    other->DataType = ftInteger;

    // The first record, as the build starts a row.
    name->Value = Variant(u"first"_s);
    // Says that one record has already been taken, so the values of later records must not replace
    // "first".
    namePack.Count = 1;
    ResetPackCounters(*qty->Pack);
    qty->Value = Variant::null();
    AccumulatePackValue(*qty->Pack, qty->Value, Variant(1));
    PackOneValue(run, *qty->Pack, qty, Variant(1), INT_MAX);
    ResetPackCounters(*other->Pack);
    // The value is set without being packed, so the pack's count stays 0 and the cell falls back
    // to the plain value.
    other->Value = Variant(7);

    TPackRow row {run, cols};
    // Tells which columns the current record gave a value for; OTHER is refused each time.
    row.FromRecord = [](const TCol &col, void *) { return col.FieldName != "OTHER"; };
    for (const int value : {2, 3}) {
        for (TCol *col : {name, qty, other}) {
            // OTHER is loaded with 2 and 3 like the rest, so nothing but FromRecord keeps these
            // values out of its sum.
            col->Loaded = true;
            col->PackValue = Variant(value);
        }
        name->PackValue = Variant(u"later"_s);
        PackRowValues(row);
    }
    EXPECT_EQ(name->Value, Variant(u"first"_s));
    // One value from the first record and two from the loop.
    EXPECT_EQ(qty->Pack->Count, 3);
    EXPECT_EQ(other->Pack->Count, 0) << "its record gave no value";

    FormatRowTexts(run, cols, false, true);
    EXPECT_EQ(name->CellText, "first");
    EXPECT_EQ(qty->CellText, "1, 2, 3");
    EXPECT_TRUE(qty->PackTextMade);
    EXPECT_EQ(other->CellText, "7") << "nothing packed: the value's text";
    // The packed text answers the column's body text from now on.
    AnsiString text;
    // The 99 differs from what was packed on purpose: if it showed up, the value would have won
    // over the packed text.
    ValueToCellText(text, run, *qty, -1, Variant(99), -1, 10, false);
    EXPECT_EQ(text, "1, 2, 3");
}

// Many values glued in front of each other stay one pass over the text.
TEST_F(VornPacks, InverseGluesManyValuesInOrder)
{
    TPackField def;
    AddPackBetween(nullptr, def, 1, ",");
    def.Inverse = true;
    std::vector<Variant> values;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        values.emplace_back(i);
        // Built by putting each number in front, with no comma after the first one: three values
        // would give "2,1,0".
        expected = std::to_string(i) + (i ? "," : "") + expected;
    }
    EXPECT_EQ(packRow(def, values, ftInteger), expected);
}

} // namespace vornpackstest
