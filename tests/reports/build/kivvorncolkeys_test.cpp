/*
 * Runs column keys of report scripts and compares the state they leave behind with expected
 * one-line texts. The first tests call the formula, range and width helpers directly. The later
 * ones hand a key text and a list of key registrations to run(), whose callback reads the run, the
 * current part or the column key state and copies what it needs into locals. The expectations
 * follow once run() has returned, and the collected messages explain a failure or are checked
 * themselves.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvorncolkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornrepclasses.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;
using namespace Qt::StringLiterals;

namespace colkeystest {

// Registers the column keys alone. A test whose text also uses keys of another family passes its
// own list to run().
const std::vector<TKeyProcRegistration> kFamilies {RegisterColumnKeys};

// Writes a list as "from-to:value" items with a blank between them, both bounds included, so that
// a whole list can be compared in one expectation, for example "1-3:0 4-5:1".
std::string ranges(const TValOnDiaps *list)
{
    if (!list)
        return "<none>";
    std::string out;
    for (int i = 0; i < list->Count(); ++i) {
        const TValOnDiap &r = list->GetItem(i);
        if (i)
            out += ' ';
        out += std::to_string(r.RangeFrom) + "-" + std::to_string(r.RangeTo) + ":"
            + std::to_string(r.RangeValue);
    }
    return out;
}

// Every calculated field of the run and every number column, one line each.
std::string describeColumns(TRF &rf)
{
    // Enum values are printed as their integers, so the expected texts depend on the numeric order
    // of the enums. Reordering one changes them without any change in the keys.
    TBuildRun &build = BuildRun(rf);
    std::string out;
    // A field prints as name, type, formula and source, so -PP 0 gives "PP0|3|ExistPP(0)|1;".
    for (const TCalcFieldDef &def : build.CalcFields)
        out += AnsiText(def.Name) + "|" + std::to_string(int(def.Type)) + "|"
            + AnsiText(def.Formula) + "|" + std::to_string(int(def.Source)) + ";";
    for (const TNumberColumn &column : build.NumberColumns)
        out += AnsiText(column.Ref) + "|" + AnsiText(column.Caption) + "|"
            + std::to_string(int(column.HAlign)) + "|" + std::to_string(int(column.VAlign)) + ";";
    // PPColumns follows without a separator of its own. It holds the references with a comma after
    // each, such as "@.PP1,@.GP2,", and adds nothing when the text created no number column.
    return out + AnsiText(ColumnKeys(rf).PPColumns);
}

TEST(ColumnKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterColumnKeys};
    // Comparing with an empty vector instead of testing for emptiness makes a failure print the
    // faults that were found.
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), ColumnKeyRows()), std::vector<std::string>());
}

TEST(NumberColumns, FormulasAreBuiltFromTheLevelsTheRowsKindAndTheLeadZeros)
{
    // The rows kind picks the function prefix: 1 gives plain PP and GP, 2 gives ExistPP and
    // ExistGP, 3 gives VisiblePP and VisibleGP. In a group formula the last level goes to the PP
    // function and the levels before it go to GP, joined by dots.
    const struct
    {
        bool group;
        const char *levels;
        const char *leadZero;
        int rows;
        const char *formula;
        const char *type;
    } cases[] = {
        {false, "0", "", 2, "ExistPP(0)", "INTEGER"},
        {false, "1", "3", 2, "LeadZero(3,ExistPP(1))", "STRING"},
        {false, "2", " 4 ", 1, "LeadZero(4,PP(2))", "STRING"},
        {false, "1", "", 3, "VisiblePP(1)", "INTEGER"},
        {true, "1,2", "", 1, "IntToStr(GP(1))+'.'+IntToStr(PP(2))", "STRING"},
        {true, "1,2", "", 2, "IntToStr(ExistGP(1))+'.'+IntToStr(ExistPP(2))", "STRING"},
        // A single level is used for the group piece as well.
        {true, "1", "", 3, "IntToStr(VisibleGP(1))+'.'+IntToStr(VisiblePP(1))", "STRING"},
        // One width per level; the last width is reused when the list runs out.
        {true, "1,2,3", "2,3", 2,
            "LeadZero(2,ExistGP(1))+'.'+LeadZero(3,ExistGP(2))+'.'+LeadZero(3,ExistPP(3))",
            "STRING"},
    };
    for (const auto &c : cases) {
        // The type is passed in and may be changed by the call. A plain number starts as INTEGER
        // and becomes STRING once a lead zero width is given, because LeadZero yields text; a
        // group number starts as STRING and stays so.
        AnsiString type = c.group ? "STRING" : "INTEGER";
        EXPECT_EQ(
            AnsiText(NumberColumnFormula(c.group, c.levels, c.leadZero, c.rows, type)), c.formula)
            << c.levels << " " << c.leadZero;
        // This has to come after the formula check, since it is that call which settles the type.
        EXPECT_EQ(AnsiText(type), c.type) << c.levels;
    }
    AnsiString type;
    // Blanks around a width are accepted, as " 4 " above shows, but a width that is no number
    // throws instead of being dropped.
    EXPECT_THROW(NumberColumnFormula(false, "1", "x", 2, type), EConvertError);
}

TEST(MaskRanges, ANewRangeOverridesTheColumnsItCovers)
{
    // Each triple is from, to and value, merged in the order written. In the third case 2-8 cuts
    // 1-3 down to 1-1 and 7-9 down to 9-9, which leaves "1-1:1 2-8:3 9-9:2". The result is sorted
    // by column even when the ranges arrive in another order.
    const struct
    {
        std::vector<std::array<int, 3>> merged;
        const char *expected;
    } cases[] = {
        {{{1, 10, 0}, {4, 5, 1}}, "1-3:0 4-5:1 6-10:0"},
        {{{4, 5, 1}, {1, 10, 0}}, "1-10:0"},
        {{{1, 3, 1}, {7, 9, 2}, {2, 8, 3}}, "1-1:1 2-8:3 9-9:2"},
        {{{5, 6, 1}, {1, 2, 2}}, "1-2:2 5-6:1"},
        {{{1, 10, 1}, {1, 4, 2}}, "1-4:2 5-10:1"},
        {{{1, 10, 1}, {7, 10, 2}}, "1-6:1 7-10:2"},
        {{{3, 3, 1}, {3, 3, 0}}, "3-3:0"},
    };
    for (const auto &c : cases) {
        // A fresh list for each case, because merging builds on whatever the list already holds.
        TValOnDiaps list;
        for (const auto &r : c.merged)
            EXPECT_TRUE(MergeValueRange(list, r[0], r[1], r[2]));
        EXPECT_EQ(ranges(&list), c.expected);
    }
    TValOnDiaps list;
    ASSERT_TRUE(MergeValueRange(list, 1, 10, 1));
    EXPECT_FALSE(MergeValueRange(list, 8, 3, 0)); // reversed: nothing changes
    EXPECT_EQ(ranges(&list), "1-10:1");
}

TEST(MaskWidths, WidthsAreConvertedRepeatedAndEmptyItemsAreNotGiven)
{
    // Without a unit an item is in millimetres: 10 mm is 10 * 1440 / 25.4 = 566.9 twips and 20 mm
    // is 1133.9, cut to 566 and 1133. A count in brackets repeats the item, and an empty item
    // becomes -1 so that the items after it keep their column positions.
    const struct
    {
        const char *list;
        bool textOutput;
        std::vector<int> widths;
    } cases[] = {
        {"10,,20 (3)", false, {566, -1, 1133, 1133, 1133}}, // millimetres in twips, truncated
        {"1cm(2)", false, {566, 566}},
        {"10,,20 (3)", true, {10, -1, 20, 20, 20}}, // characters for text output
        {"2(x)", true, {2}}, // a count that is no number is 1
        {"", true, {-1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseMaskWidths(c.list, c.textOutput, 89.0), c.widths) << c.list;
    EXPECT_THROW(ParseMaskWidths("1,abc", false, 89.0), EConvertError);
    // Widths beyond the integers are refused, not cast.
    EXPECT_THROW(ParseMaskWidths("1,1e30", false, 89.0), EConvertError);
    // Text output takes the number unconverted, and -3000000000 is below -2147483648, the smallest
    // 32-bit integer.
    EXPECT_THROW(ParseMaskWidths("-3e9", true, 89.0), EConvertError);
    // An escaped comma stays inside its item.
    EXPECT_THROW(ParseMaskWidths("1\\,5", true, 89.0), EConvertError);
}

// The trailing underscore matters: a class named ColumnKeys would hide the function
// ColumnKeys(rf), which a test below calls to reach the key state.
class ColumnKeys_ : public LayoutKeysTest
{ };

TEST_F(ColumnKeys_, NumberColumnsBecomeCalculatedFieldsWithTheirCaptions)
{
    // Without NAME the field is called PP or GP plus its levels with the commas removed, so "1,2"
    // gives GP12. ALIGN serves both directions: right sets the horizontal value and Bottom the
    // vertical one, while the unknown word Sideways changes neither. An unknown FORROWS word
    // leaves the default rows kind, which a given FORMULA replaces anyway, as PP1 with RecNo
    // shows.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"-PP 0", "PP0|3|ExistPP(0)|1;@.PP0|П/п|2|2;@.PP0,"},
        {"-PP 1 LEADZERO 3", "PP1|1|LeadZero(3,ExistPP(1))|1;@.PP1|П/п|2|2;@.PP1,"},
        // Rows kind 1 (ALL) is the mode of calculation after grouping.
        {"-GP 1,2 FORROWS ALL",
            "GP12|1|IntToStr(GP(1))+'.'+IntToStr(PP(2))|2;@.GP12|П/п|2|2;@.GP12,"},
        {"-PP 1 NAME N CAP \"№\" ALIGN right ALIGN Bottom ALIGN Sideways FORROWS Visible",
            "N|3|VisiblePP(1)|1;@.N|№|4|4;@.N,"},
        {"-PP 1 FORROWS Some FORMULA \"RecNo\" TYPE Float -GP 2 ALIGN CENTER ALIGN MIDDLE",
            "PP1|6|RecNo|1;GP2|1|IntToStr(ExistGP(2))+'.'+IntToStr(ExistPP(2))|1;"
            "@.PP1|П/п|2|2;@.GP2|П/п|3|3;@.PP1,@.GP2,"},
    };
    for (const auto &c : cases) {
        std::string seen;
        bool last = false;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                seen = describeColumns(rf);
                // Read next to the texts because the source of a field and this flag of the part
                // have to agree: source 1 goes with a set flag, source 2 with a clear one.
                last = CurPart(rf).HasCalcLast;
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
        // The expectation is derived from the key text. The case with FORROWS ALL puts its field
        // at source 2 and must leave the flag clear; ALIGN does not contain "ALL", so the other
        // cases are not caught by the search.
        EXPECT_EQ(last, std::string(c.text).find("ALL") == std::string::npos) << c.text;
    }
}

TEST_F(ColumnKeys_, CalcFieldSubKeysMoveTheFieldToTheirSource)
{
    // A field starts at source 2. AFTERALL moves it to 1, FORALLROW to 3 and FOREACHREC to 4, and
    // the three flags show which calculation the part then needs. Type words are read without
    // regard to case, and the "@." before a field name is dropped.
    const struct
    {
        const char *text;
        const char *fields;
        bool last, internal, before;
    } cases[] = {
        {"-CALCFIELD S string \"1+1\"", "S|1|1+1|2;", false, false, false},
        {"-CALCFIELD @.S Date \"CONST:'2020/01/02'\" FOREACHREC", "S|11|CONST:'2020/01/02'|4;",
            false, true, false},
        {"-CALCFIELD S integer \"1\" FORALLROW", "S|3|1|3;", false, false, true},
        {"-CALCFIELD S boolean \"1\" AFTERALL -CALCFIELD T FLOAT \"2\"", "S|5|1|1;T|6|2|2;", true,
            false, false},
    };
    for (const auto &c : cases) {
        std::string seen;
        bool last = false, internal = false, before = false, after = false;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                seen = describeColumns(rf);
                TReportPart &part = CurPart(rf);
                last = part.HasCalcLast;
                internal = part.HasCalcInternal;
                before = part.Grouping.HasCalcBeforeGroup;
                after = part.Grouping.HasCalcAfterGroup;
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.fields) << c.text;
        EXPECT_EQ(last, c.last) << c.text;
        EXPECT_EQ(internal, c.internal) << c.text;
        EXPECT_EQ(before, c.before) << c.text;
        // Expected in each case, including those where a sub-key has moved the field away from
        // source 2.
        EXPECT_TRUE(after) << c.text;
    }
}

TEST_F(ColumnKeys_, AnUnknownFieldTypeEndsTheRunWithError21)
{
    // The callback is reached although the run fails, so seen ends up with the state at the point
    // where the run stopped and not with this start value.
    std::string seen = "<not run>";
    EXPECT_FALSE(run(
        kFamilies, "-CALCFIELD S Money \"1\" -PP 1", [&](TRF &rf) { seen = describeColumns(rf); }));
    EXPECT_TRUE(messages.join(u'|').contains(u"Не верный тип поля: Money"_s))
        << messages.join(u'|').toStdString();
    // The field is already in the list when its type is refused, and it carries type 6, the same
    // number FLOAT gives.
    EXPECT_EQ(seen, "S|6|1|2;"); // the PP after it never ran
}

TEST_F(ColumnKeys_, MaskKeysMergeTheirRangesAndWidths)
{
    // MASKCOLS and MASKLEVELS fill separate lists of the part, so both are read in one run to show
    // that neither key touches the ranges of the other.
    std::string visible, levels;
    std::vector<int> widths;
    ASSERT_TRUE(run(kFamilies,
        "-MASKCOLS 1-10 Off -MASKCOLS \"4-5,x,12\" On -MASKLEVELS 2-20 1 -MASKLEVELS 6 2 "
        "-MASKCOLS 9-7 On -MASKWIDTHES \"3,,4(2)\"",
        [&](TRF &rf) {
            TReportPart &part = CurPart(rf);
            visible = ranges(part.List<TValOnDiaps>(TPartList::MaskCols));
            levels = ranges(part.List<TValOnDiaps>(TPartList::MaskLevels));
            widths = part.MaskWidths;
        }))
        << messages.join(u'|').toStdString();
    // 1-10 is switched off first, then 4-5 on, which splits it in three. The item x adds no range,
    // the single number 12 becomes 12-12, and the reversed 9-7 changes nothing.
    EXPECT_EQ(visible, "1-3:0 4-5:1 6-10:0 12-12:1");
    // Level 2 for column 6 cuts the earlier 2-20 into 2-5 and 7-20, which both keep level 1.
    EXPECT_EQ(levels, "2-5:1 6-6:2 7-20:1");
    // No output format is chosen in this text, so the widths stay plain character counts: 3, none
    // given, then 4 twice.
    EXPECT_EQ(widths, (std::vector<int> {3, -1, 4, 4}));
    // The reversed range is reported with its own text, yet the run goes on and succeeds.
    EXPECT_TRUE(messages.join(u'|').contains(u"9-7"_s)) << messages.join(u'|').toStdString();

    // A level that is not a number ends the key with the conversion error.
    EXPECT_FALSE(run(kFamilies, "-MASKLEVELS 1-2 deep", [](TRF &) {}));
}

TEST_F(ColumnKeys_, MaskWidthsAreTwipsForMarkupOutput)
{
    std::vector<int> widths;
    // The output family is registered as well because -REPFORMAT is not a column key. The format
    // stands before the widths in the text, so it is known when they are converted.
    ASSERT_TRUE(
        run({RegisterOutputKeys, RegisterColumnKeys}, "-REPFORMAT HTML -MASKWIDTHES \"10,,20 (3)\"",
            [&](TRF &rf) { widths = CurPart(rf).MaskWidths; }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(widths, (std::vector<int> {566, -1, 1133, 1133, 1133}));
}

TEST_F(ColumnKeys_, AutoWidthFlagsFollowExcludeAndStyle)
{
    // Bit 1 stands for the head and bit 2 for the total, both set at the start. EXCLUDE flips the
    // bits it names, so naming Total twice gives 3, then 1, then 3 again. STYLE ChangeMaskSpan
    // adds 4, and a later ChangeWidth takes it away.
    const struct
    {
        const char *text;
        std::int32_t flags;
    } cases[] = {
        {"-AUTOWIDTH \"A,B\" 90", 3},
        {"-AUTOWIDTH \"A,B\" 90 EXCLUDE Head", 2},
        {"-AUTOWIDTH A 90 EXCLUDE \"Head,Total\"", 0},
        {"-AUTOWIDTH A 90 EXCLUDE Total EXCLUDE Total", 3}, // toggled twice
        {"-AUTOWIDTH A 90 STYLE ChangeMaskSpan", 7},
        {"-AUTOWIDTH A 90 STYLE ChangeMaskSpan STYLE ChangeWidth", 3},
    };
    for (const auto &c : cases) {
        std::int32_t flags = -1;
        ASSERT_TRUE(run(kFamilies, c.text, [&](TRF &rf) {
            // The text holds a single top-level key, so the last executed entry carries its flags.
            // An empty list gives -1, which matches no expected value.
            flags = rf.Pars->Executed.empty() ? -1 : rf.Pars->Executed.back().Flags;
        })) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
    }
}

TEST_F(ColumnKeys_, RunAndPartSettingsOfTheOtherKeys)
{
    std::string order, newHeadBy, partHeadBy;
    // Each flag starts as the opposite of what is expected, so a value that is not copied out
    // fails its check.
    bool keyFields = false, noKeyFields = false, addCols = true, addWidth = false, colsIf = false;
    int prepared = 0;
    ASSERT_TRUE(run({RegisterTotalKeys, RegisterColumnKeys},
        "-COLORDER \"B,A\" ADDCOLS No -KEYFIELDS A -NOKEYFIELDS B -ADDWIDTH A 2 "
        "-NEWHEADBY name -COLSIF A 1 0 -HIDE \"C\" -COLS \"D\" 1 -NOVISIBLE E",
        [&](TRF &rf) {
            TColumnKeyState &state = ColumnKeys(rf);
            order = AnsiText(state.ColOrder);
            newHeadBy = AnsiText(state.NewHeadBy);
            keyFields = state.KeyFieldsGiven;
            noKeyFields = state.NoKeyFieldsGiven;
            TReportPart &part = CurPart(rf);
            partHeadBy = AnsiText(part.Grouping.NewHeadBy);
            addCols = part.AddCols;
            addWidth = part.AddWidth;
            colsIf = part.ColsIf;
            prepared = BuildRun(rf).PrepArgs.Count();
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(order, "B,A");
    // The name is stored in capitals, and the same text must arrive in both the key state and the
    // grouping of the part.
    EXPECT_EQ(newHeadBy, "NAME");
    EXPECT_EQ(partHeadBy, "NAME");
    EXPECT_TRUE(keyFields);
    EXPECT_TRUE(noKeyFields);
    EXPECT_FALSE(addCols);
    EXPECT_TRUE(addWidth);
    EXPECT_TRUE(colsIf);
    EXPECT_EQ(prepared, 1); // COLSIF only
}

TEST_F(ColumnKeys_, TildeItemsBecomeReferencesWithTheirPrecedingItem)
{
    // An item with a tilde splits into selector, table and field; without a table name, A is used.
    // In "C,1~B.Y,L~Z,D" the first reference remembers the plain item C before it. The second
    // follows another reference, so its preceding item is empty and after is 1. Plain items record
    // nothing, which is why "A,B" expects an empty text.
    const struct
    {
        const char *text;
        const char *refs;
    } cases[] = {
        {"-HIDE \"True~X,B\"", "HIDE:True~A.X prev= after=0 type=3"},
        {"-HIDE \"C,1~B.Y,L~Z,D\"",
            "HIDE:1~B.Y prev=C after=0 type=1|HIDE:L~A.Z prev= after=1 type=2"},
        {"-COLS \"=5~Q\" 1", "COLS:=5~A.Q prev= after=0 type=0 head=5 args=1"},
        {"-HIDE \"A,B\"", ""},
        {"-COLORDER \"P,2~V\"", "COLORDER:2~A.V prev=P after=0 type=1"},
    };
    for (const auto &c : cases) {
        std::string seen;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                for (const TSpecFieldData &ref : CurPart(rf).HotRefs.Items) {
                    if (!seen.empty())
                        seen += "|";
                    // Whatever is neither HIDE nor COLS is labelled COLORDER, so a text with a
                    // further key needs its own branch here.
                    seen += std::string(ref.KeyNo == keyHide ? "HIDE"
                                    : ref.KeyNo == keyCols   ? "COLS"
                                                             : "COLORDER")
                        + ":" + AnsiText(ref.Selector) + "~" + AnsiText(ref.RefTable) + "."
                        + AnsiText(ref.RefField) + " prev=" + AnsiText(ref.PrevItem)
                        + " after=" + std::to_string(ref.AfterRef)
                        + " type=" + std::to_string(int(ref.RefType));
                    // The head value is printed just for the "=" selector: "=5~Q" gives head=5.
                    if (ref.RefType == sftByHeadVal)
                        seen += " head=" + VarToStr(ref.HeadValue).toStdString();
                    if (!ref.KeyArgs.empty())
                        seen += " args=" + AnsiText(ref.KeyArgs[0]);
                    // Adds a word that no expected text contains, so a formula selector such as
                    // True that was left without its compiled formula fails the comparison.
                    if (ref.RefType == sftByFormula && !ref.SelFormula)
                        seen += " uncompiled";
                }
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.refs) << c.text;
    }
}

TEST_F(ColumnKeys_, ReferencesTakeTheFlagsOfTheirKeyAtItsEnd)
{
    // The style keys share the recording: BORDER's side sub-keys set the flags stamped.
    std::vector<int> scopes;
    // HIDE records one reference and BORDER two, while COLOR names a plain column and records
    // none. LEFT stands after the column list, so its flag can reach L~X and 2~Y only if they are
    // stamped when the key ends.
    ASSERT_TRUE(run({RegisterStyleKeys, RegisterColumnKeys},
        "-HIDE \"1~X\" -BORDER \"A,L~X,2~Y\" 1 LEFT -COLOR \"B\" Red",
        [&](TRF &rf) {
            for (const TSpecFieldData &ref : CurPart(rf).HotRefs.Items)
                scopes.push_back(ref.Scope);
        }))
        << messages.join(u'|').toStdString();
    // Must stop the test on a mismatch, because the lines below index the vector without a check.
    ASSERT_EQ(scopes.size(), 3u);
    EXPECT_EQ(scopes[0], 0);
    EXPECT_NE(scopes[1] & kStyleLeft, 0);
    EXPECT_EQ(scopes[1] & kStyleRight, 0);
    EXPECT_EQ(scopes[1], scopes[2]);
}

} // namespace colkeystest
