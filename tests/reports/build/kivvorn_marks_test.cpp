/*
 * Checks marks, the rules that style cells and hide or delete rows according to a formula's value.
 * The first tests cover the parsing of case values, field arguments, row modes and sides. The
 * VornMarks fixture then builds rules by hand, binds them to columns and runs RunMarkFormulas and
 * ApplyMarkStyles, reading the outcome from each column's CurCellProp and from the environment's
 * RowVisibility. The last fixture sends MARK text through the key loop and inspects the rules it
 * leaves in the part. Rules must be complete before they are bound, and bound before they are run.
 */
#include "env/trootenv.h"
#include "keytextrun.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvorn_marks.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornstyles.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kiv;
using namespace Qt::StringLiterals;

namespace vornmarkstest {

TEST(VornMarkKeys, CaseValuesAndFieldArguments)
{
    // One record serves all the parses below, so each parse must replace what the previous one
    // left behind.
    TMarkCaseRec rec;
    ParseMarkCaseValues("1, 2.5,'x',NULL,TRUE", rec);
    ASSERT_EQ(rec.ValueCount, 5);
    EXPECT_EQ(rec.Values[0], Variant(1));
    EXPECT_EQ(rec.Values[1], Variant(2.5));
    EXPECT_EQ(rec.Values[2], Variant(u"x"_s));
    EXPECT_TRUE(rec.Values[3].isNull());
    EXPECT_EQ(rec.Values[4], Variant(true));
    // An empty text is one empty string value, not an empty list; CASE "" can therefore match an
    // empty value.
    ParseMarkCaseValues("", rec);
    ASSERT_EQ(rec.ValueCount, 1);
    EXPECT_EQ(rec.Values[0], Variant(u""_s));
    AnsiString many;
    // A record holds at most 20 values: of the 25 written here, 21 to 25 are dropped without an
    // error.
    for (int i = 1; i <= 25; ++i) {
        if (i > 1)
            many.push_back(',');
        many.append(std::to_string(i));
    }
    ParseMarkCaseValues(many, rec);
    EXPECT_EQ(rec.ValueCount, 20);
    EXPECT_EQ(rec.Values[19], Variant(20));
    // A backslash keeps the comma inside the value, so this is two values and not three.
    ParseMarkCaseValues("a\\,b,c", rec);
    ASSERT_EQ(rec.ValueCount, 2);
    EXPECT_EQ(rec.Values[0], Variant(u"a,b"_s));

    const std::uint32_t body = MarkLayerBit(glBody);
    // An argument mixes field lists with LAYERS: and LEVELS: parts, separated by semicolons.
    // Without LEVELS: the case takes the rule's own level, and without LAYERS: the default layers,
    // which leave out the body. In "LAYERS:*,-Body" the star adds the body and -Body removes it
    // again, which gives the default. Unknown layer names, non-numeric levels and negative levels
    // are skipped, so "2,x,-1,0" becomes 2 and 0 in the order written.
    const struct
    {
        const char *arg;
        int ruleLevel;
        const char *fields;
        std::vector<int> levels;
        std::uint32_t layers;
    } cases[] = {
        {"A.QTY", 1, "A.QTY", {1}, kDefaultMarkLayers},
        {"A.QTY", -1, "A.QTY", {-1}, kDefaultMarkLayers}, // CASE before FORLEVEL
        {"A.QTY;LAYERS:*,-Body", 0, "A.QTY", {0}, kDefaultMarkLayers},
        {"LAYERS:*", 0, "", {0}, kDefaultMarkLayers | body},
        {"layers:Body; A.X", 0, "A.X", {0}, body},
        {"LAYERS:HHead,TTotal+1,Nonsense", 0, "", {0},
            MarkLayerBit(glHHead) | MarkLayerBit(glTTotal)},
        {"LEVELS:*;A.X", 0, "A.X", {0, 1, 2}, kDefaultMarkLayers},
        {"LEVELS:2,x,-1,0;LAYERS:Body", 0, "", {2, 0}, body},
        {"A.X;A.Y", 0, "A.Y", {0}, kDefaultMarkLayers}, // the last field list wins
    };
    for (const auto &c : cases) {
        // The 3 is the number of levels, which is why LEVELS:* expands to 0, 1 and 2.
        ParseMarkFieldArg(c.arg, c.ruleLevel, 3, rec);
        EXPECT_EQ(rec.Fields, c.fields) << c.arg;
        EXPECT_EQ(rec.Levels, c.levels) << c.arg;
        EXPECT_EQ(rec.Layers, c.layers) << c.arg;
    }
}

TEST(VornMarkKeys, RowModesSidesAndFlags)
{
    // DelIfCantHide depends on the output: it becomes 1, like Hide, for rtHExcel and rtFlatODS,
    // but 3, like Del, for text. Words match in any letter case, and an unknown word counts as
    // None.
    const struct
    {
        const char *word;
        int reportType;
        int mode;
    } modes[] = {{"Hide", rtText, 1}, {"DelIfCantHide", rtText, 3}, {"DelIfCantHide", rtHExcel, 1},
        {"delifcanthide", rtFlatODS, 1}, {"Del", rtHTML, 3}, {"Show", rtText, 4},
        {"None", rtText, 0}, {"Other", rtText, 0}};
    for (const auto &m : modes)
        EXPECT_EQ(MarkRowMode(m.word, m.reportType), m.mode) << m.word << m.reportType;

    // Bits 8, 16, 32 and 64 select left, top, right and bottom, and 0 selects all four. A plain
    // number is multiplied by 20, so "2" gives 40, while the TW suffix takes the number as
    // written. Sides not selected stay at -1, unset.
    const struct
    {
        TMarkSides kind;
        const char *value;
        int bits;
        std::array<int, 4> sides; // left, top, right, bottom
    } sides[] = {
        {TMarkSides::BorderWidths, "2", 0, {40, 40, 40, 40}},
        {TMarkSides::BorderWidths, "1", 8, {20, -1, -1, -1}},
        {TMarkSides::BorderWidths, "1", 16 | 64, {-1, 20, -1, 20}},
        {TMarkSides::Margins, "3", 32, {-1, -1, 60, -1}},
        {TMarkSides::BorderWidths, "10TW", 0, {10, 10, 10, 10}},
    };
    for (const auto &s : sides) {
        TCellProp prop;
        ApplyMarkSides(prop, s.kind, s.value, s.bits, 89);
        // BorderWidths and Margins fill different members of the same property, so the kind
        // decides which one to read.
        const TMargs &m = s.kind == TMarkSides::Margins ? prop.Margins : prop.Borders.Widths;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.Side(i), s.sides[std::size_t(i)]) << s.value << " side " << i;
    }
    TCellProp colours;
    ApplyMarkSides(colours, TMarkSides::BorderColors, "255", 8 | 32, 89);
    // Colours use the same side order as widths: bits 8 and 32 reach indexes 0 and 2, and the top
    // at index 1 keeps its unset value.
    EXPECT_EQ(colours.Borders.Colors[0], 255);
    EXPECT_EQ(colours.Borders.Colors[2], 255);
    EXPECT_NE(colours.Borders.Colors[1], 255);

    // A negative level makes a rule a row mark, and a level from 0 up makes it a level mark. The
    // NoFor flags are raised for rules without a FOR list.
    const struct
    {
        int level;
        const char *forFields;
        bool rows, rowsNoFor, levelsNoFor;
    } flags[] = {{-1, "", true, true, false}, {-1, "A.X", true, false, false},
        {1, "", false, false, true}, {1, "A.X", false, false, false}};
    for (const auto &f : flags) {
        TMark mark;
        mark.Level = f.level;
        mark.ForFields = f.forFields;
        TMarkFlags result;
        EndMarkKey(mark, result);
        EXPECT_EQ(result.HasRowMarks, f.rows);
        EXPECT_EQ(result.HasRowMarksNoFor, f.rowsNoFor);
        EXPECT_EQ(result.HasLevelMarksNoFor, f.levelsNoFor);
    }
}

// Columns NAME, QTY, AMOUNT and a hidden NOTE; rules evaluated by hand-made formulas.
class VornMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        run.RepFormat = rtHTML;
        for (const char *field : {"NAME", "QTY", "AMOUNT", "NOTE"}) {
            TCol *col = cols.Add();
            col->Alias = AnsiString("A");
            col->FieldName = AnsiString(field);
            col->BodyCellProp.FontName = "Body";
        }
        // NOTE stays hidden so that the tests can name it in a case and see that it gets no style.
        cols.GetItem(3)->Shown = false;
        // The build state is global: formulas and FOR rules reach the current column through it.
        // TearDown clears it, so no pointer to this fixture's columns outlives them.
        VornBuildState() = {nullptr, nullptr, &cols, nullptr};
    }
    void TearDown() override { VornBuildState() = {}; }

    // Sets by hand the flags that show a rule exists, has a FOR list or has a level; EndMarkKey
    // adds the finer ones in prepare(). The formulas map is keyed by the rule's address, so
    // register the formula under the returned reference.
    TMark &rule(const char *forFields = "", int level = -1)
    {
        TMark *mark = marks.Add();
        mark->ForFields = forFields;
        mark->Level = level;
        flags.HasMarks = true;
        if (*forFields)
            flags.HasForMarks = true;
        if (level >= 0)
            flags.HasLevelMarks = true;
        return *mark;
    }
    // The field argument is parsed with the rule's level at this moment, so a level changed later
    // does not reach cases already added. Finish with the returned record before adding another
    // case to the same rule, because growing the list may move it.
    TMarkCaseRec &addCase(TMark &mark, const char *values, const char *fieldArg)
    {
        TMarkCaseRec &rec = mark.Cases.emplace_back().Rec;
        ParseMarkCaseValues(values, rec);
        ParseMarkFieldArg(fieldArg, mark.Level, 2, rec);
        // Every case gets a property object of its own; sharing one would let a colour set for one
        // case show up in another.
        rec.CellProp = std::make_shared<TCellProp>();
        return rec;
    }
    // ELSE has no values to match, so just the field argument is parsed; the record is replaced
    // first to start from defaults.
    TMarkCaseRec &addElse(TMark &mark, const char *fieldArg)
    {
        mark.HasElse = true;
        mark.ElseCase = TMarkCaseRec();
        ParseMarkFieldArg(fieldArg, mark.Level, 2, mark.ElseCase);
        mark.ElseCase.CellProp = std::make_shared<TCellProp>();
        return mark.ElseCase;
    }
    // Call this after the last rule and case: the flags are completed first, then each column is
    // bound to the rules that concern it.
    void prepare()
    {
        for (int m = 0; m < marks.Count(); ++m)
            EndMarkKey(*marks.GetItem(m), flags);
        for (int i = 0; i < cols.Count(); ++i)
            BindColumnMarks(marks, *cols.GetItem(i));
    }
    // Take a new environment for each row, since RowVisibility starts afresh with it, whereas
    // flags and columns are shared and carry over. A rule without an entry in formulas makes at()
    // throw, so a forgotten formula cannot pass unnoticed.
    TMarkEnv env()
    {
        TMarkEnv e {&run, marks, cols, flags};
        e.Evaluate = [this](TMark &mark) { return formulas.at(&mark)(); };
        return e;
    }
    // Each column's font colour, background and style in force for the row ("-" unset).
    std::string styles() const
    {
        const auto number
            = [](int value) { return value == -1 ? std::string("-") : std::to_string(value); };
        std::string text;
        for (int i = 0; i < cols.Count(); ++i) {
            // Reads through CurCellProp, so a run must have set that pointer, or the test itself.
            const TCellProp &p = *cols.GetItem(i)->CurCellProp;
            if (i)
                text.push_back(' ');
            text.append(number(p.FontColor));
            text.push_back('/');
            text.append(number(p.BgColor));
            // The style is added only when set, so "-/-/1" is bold without colours and "-/-" has
            // nothing set.
            if (p.StyleSet) {
                text.push_back('/');
                text.append(std::to_string(p.FontStyle));
            }
        }
        return text;
    }
    Variant value(int col) const { return cols.GetItem(col)->Value; }

    TRF run;
    // Built from the address of run, so run has to be declared before it.
    TCols cols {&run, 2};
    TMarks marks;
    TMarkFlags flags;
    std::map<TMark *, std::function<Variant()>> formulas;
};

// Every matching case applies in order (the later wins property by property), ROW Del ends the
// rule, ELSE applies when nothing matched, a later rule may set another visibility, and hidden
// columns take no style.
TEST_F(VornMarks, RowMarksStyleMatchingCasesAndSetVisibility)
{
    // For QTY 0 the first case colours NAME, the second deletes the row and ends the rule, and the
    // colour 2 is never reached. For -1 two cases match: AMOUNT gets 3 on 4, then 5 replaces the 3
    // and the background 4 stays, giving "5/4".
    TMark &sign = rule();
    formulas[&sign] = [this] { return value(1); };
    CellPropSetColor(*addCase(sign, "0", "A.NAME").CellProp, "1");
    addCase(sign, "0", "A.NAME").RowMode = rhtDel;
    CellPropSetColor(*addCase(sign, "0", "A.NAME").CellProp, "2"); // after Del: never applied
    TMarkCaseRec &negative = addCase(sign, "-1,-2", "A.AMOUNT, A.NOTE");
    CellPropSetColor(*negative.CellProp, "3");
    CellPropSetBgColor(*negative.CellProp, "4");
    CellPropSetColor(*addCase(sign, "-1", "A.AMOUNT").CellProp, "5");
    CellPropSetStyle(*addElse(sign, "A.QTY").CellProp, "B");
    // A second rule still runs after Del has ended the first one, so for the name "keep" its Show
    // replaces the deletion.
    TMark &show = rule();
    formulas[&show] = [this] { return value(0); };
    addCase(show, "'keep'", "").RowMode = rhtShow;
    prepare();

    const struct
    {
        const char16_t *name;
        int qty;
        const char *styles;
        TRowHideType visibility;
    } rows[] = {
        {u"a", 0, "1/- -/- -/- -/-", rhtDel},
        {u"keep", 0, "1/- -/- -/- -/-", rhtShow},
        {u"b", -1, "-/- -/- 5/4 -/-", rhtNone},
        {u"c", -2, "-/- -/- 3/4 -/-", rhtNone},
        {u"d", 7, "-/- -/-/1 -/- -/-", rhtNone},
    };
    for (const auto &row : rows) {
        cols.GetItem(0)->Value = Variant(QString::fromUtf16(row.name));
        cols.GetItem(1)->Value = Variant(row.qty);
        TMarkEnv e = env();
        RunMarkFormulas(e);
        EXPECT_EQ(styles(), row.styles) << row.qty;
        EXPECT_EQ(e.RowVisibility, row.visibility) << row.qty;
        for (int i = 0; i < cols.Count(); ++i)
            EXPECT_EQ(cols.GetItem(i)->CurCellProp->FontName, "Body") << "merged over the body";
    }
}

// A FOR rule runs once per listed column with that column current; a CURCOL case styles only
// the column for which the formula matched.
TEST_F(VornMarks, ForRulesStyleTheCurrentColumnOnly)
{
    TMark &ones = rule("A.QTY, A.AMOUNT");
    // Reads the column made current by the FOR loop; outside that loop the pointer is null and
    // this formula could not run.
    formulas[&ones] = [] { return *VornBuildState().CurrentColumn->ValueRef; };
    CellPropSetColor(*addCase(ones, "1", "CURCOL").CellProp, "9");
    TMark &all = rule("A.QTY");
    // Matches in every row and names NAME instead of CURCOL, so NAME has background 8 throughout
    // although the rule runs for QTY.
    formulas[&all] = [] { return Variant(true); };
    CellPropSetBgColor(*addCase(all, "TRUE", "A.NAME").CellProp, "8");
    prepare();
    // QTY is listed by both rules and AMOUNT by the first alone, hence 2 and 1.
    EXPECT_EQ(cols.GetItem(1)->RowForMarks.size(), 2u);
    EXPECT_EQ(cols.GetItem(2)->RowForMarks.size(), 1u);

    const struct
    {
        int qty, amount;
        const char *styles;
    } rows[] = {
        {1, 5, "-/8 9/- -/- -/-"},
        {5, 1, "-/8 -/- 9/- -/-"},
        {1, 1, "-/8 9/- 9/- -/-"},
    };
    for (const auto &row : rows) {
        cols.GetItem(1)->Value = Variant(row.qty);
        cols.GetItem(2)->Value = Variant(row.amount);
        TMarkEnv e = env();
        RunMarkFormulas(e);
        EXPECT_EQ(styles(), row.styles) << row.qty << " " << row.amount;
        // The current column is cleared after the loop, so a later formula cannot pick up a column
        // left over from a FOR rule.
        EXPECT_EQ(VornBuildState().CurrentColumn, nullptr);
    }
}

// A level-1 mark chooses its case at each change of level 1 or 0; its body-layer case styles
// every body row of the group, its head and totals cases the rows of the levels they list.
TEST_F(VornMarks, LevelMarksStyleGroupsBodiesHeadsAndTotals)
{
    // Both cases match "x", but they differ in layers: the first includes the body, while the
    // second has the default layers without it. QTY therefore stays plain in body rows and turns 7
    // in the group head.
    TMark &group = rule("", 1);
    formulas[&group] = [this] { return value(0); };
    CellPropSetBgColor(*addCase(group, "'x'", "A.NAME;LAYERS:*").CellProp, "6");
    CellPropSetColor(*addCase(group, "'x'", "A.QTY").CellProp, "7");
    TMark &early = rule("", -1);
    early.Level = -1;
    // Parsed while the level is still -1, so this case lists level -1 and no head or body of level
    // 1 takes its colour.
    CellPropSetColor(*addCase(early, "'x'", "A.QTY").CellProp, "2"); // written before FORLEVEL
    early.Level = 1;
    formulas[&early] = [this] { return value(0); };
    prepare();

    // -1 means that no level changed, so the case chosen for the group stays in force for its
    // second row. The change to "y" at level 1 makes the choice again, finds no match and clears
    // the style.
    const struct
    {
        const char16_t *key;
        int changed;
        const char *body;
    } rows[] = {
        {u"x", 0, "-/6 -/- -/- -/-"},
        {u"x", -1, "-/6 -/- -/- -/-"},
        {u"y", 1, "-/- -/- -/- -/-"},
        {u"x", 1, "-/6 -/- -/- -/-"},
    };
    for (const auto &row : rows) {
        cols.GetItem(0)->Value = Variant(QString::fromUtf16(row.key));
        TMarkEnv e = env();
        e.ChangedLevel = row.changed;
        RunMarkFormulas(e);
        EXPECT_EQ(styles(), row.body) << row.changed;
    }
    // The changes were 0, -1, 1 and 1; the -1 does not count, which leaves 0 as the smallest.
    EXPECT_EQ(flags.BodyMarkLevel, 0) << "the smallest changed level since its reset";
    // The group head of level 1 (x now): both cases of the rule, not the one before FORLEVEL.
    TMarkEnv e = env();
    // The caller points each column at the head properties of its level first; ApplyMarkStyles
    // merges the case over them into LevelMarkCellProp and moves the pointer there, so the head
    // properties are not altered.
    for (int i = 0; i < cols.Count(); ++i)
        cols.GetItem(i)->CurCellProp = &cols.GetItem(i)->HeadCellProps[1];
    ApplyMarkStyles(e, 1, glHHead);
    EXPECT_EQ(styles(), "-/6 7/- -/- -/-");
    EXPECT_EQ(cols.GetItem(0)->CurCellProp, &cols.GetItem(0)->LevelMarkCellProp);
    // Resets the pointers from the previous call; otherwise the merged style of level 1 would
    // still be in force and hide the result for level 0.
    for (int i = 0; i < cols.Count(); ++i)
        cols.GetItem(i)->CurCellProp = &cols.GetItem(i)->HeadCellProps[0];
    ApplyMarkStyles(e, 0, glHHead);
    EXPECT_EQ(styles(), "-/- -/- -/- -/-") << "the cases list level 1 only";
    ApplyMarkStyles(e, 1, glHText1);
    EXPECT_EQ(styles(), "-/- -/- -/- -/-") << "a layer the cases do not list";
}

// A formula value that cannot be compared with a case value ends the run as the engine's error.
TEST_F(VornMarks, AnIncomparableValueIsTheConversionError)
{
    TMark &mark = rule();
    formulas[&mark] = [] { return Variant(u"text"_s); };
    addCase(mark, "1", "A.NAME");
    prepare();
    TMarkEnv e = env();
    EXPECT_THROW(RunMarkFormulas(e), EVariantError);
}

TEST(VornMarkKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration marks[] = {RegisterMarkKeys};
    // An empty list of faults means that the table rows and the registered procedures agree.
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(marks), MarkKeyRows()), std::vector<std::string>());
}

// The MARK keys read by the key loop into the part's rules.
class VornMarkKeyText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Formulas in the key text are really compiled, so the root environment, the declaration
        // model and the compiler class must exist before a run. TearDown releases them in the
        // opposite order.
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
        const TKeyProcRegistration families[]
            // the style keys own the side sub-keys LEFT ... BOTTOM that MARK's borders use
            = {RegisterRunControlKeys, RegisterVariableKeys, RegisterFlowKeys, RegisterStyleKeys,
                RegisterMarkKeys};
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
    }
    void TearDown() override
    {
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
        // This flag is global, and a run that ends on an error may leave it set, which would stop
        // the runs of later tests.
        VornStopped = false;
    }
    // The rules belong to the run, so checks on them go into inspect, which gets the run while it
    // still exists.
    bool run(const std::string &text, const std::function<void(TRF &)> &inspect = {})
    {
        return reporttest::RunKeyText(m_procs, text, messages, inspect);
    }

    QStringList messages;

private:
    TKeyProcArray m_procs {};
};

TEST_F(VornMarkKeyText, SubKeysFillTheRuleAndItsCases)
{
    // One text covers the sub-keys in a single pass. Sides after BORDER, MARG, BORDERSTYLE or
    // BORDERCOLOR limit that property, and without sides it applies to all four.
    const std::string text = "-MARK \"1 + 1\" FOR \"A.QTY\" FORLEVEL 1"
                             " CASE \"1,2\" \"A.QTY;LAYERS:Body\" COLOR 255 BORDER 2"
                             " MARG 1 LEFT ROTATE x ROW Del"
                             " CASE \"\" \"A.NAME\" BORDERSTYLE Dotted BOTTOM RIGHT SIZE 12"
                             " ELSE \"A.NAME\" BGCOLOR 65280 ROW Hide BORDERCOLOR 255 TOP"
                             " -MARK \"2\" CASE 5 \"*\" ROW DelIfCantHide";
    bool inspected = false;
    EXPECT_TRUE(run(text, [&inspected](TRF &rf) {
        // A failed ASSERT leaves just this lambda, and a lambda that never ran would check
        // nothing; the flag tells the test that the checks were at least started.
        inspected = true;
        TMarks &marks = PartMarks(rf);
        ASSERT_EQ(marks.Count(), 2);
        const TMark &mark = *marks.GetItem(0);
        EXPECT_NE(mark.Formula, nullptr);
        EXPECT_EQ(mark.Level, 1);
        EXPECT_EQ(mark.ForFields, "A.QTY");
        ASSERT_EQ(mark.Cases.size(), 2u);
        const TMarkCaseRec &first = mark.Cases[0].Rec;
        EXPECT_EQ(first.ValueCount, 2);
        EXPECT_EQ(first.Values[1], Variant(2));
        EXPECT_EQ(first.Fields, "A.QTY");
        EXPECT_EQ(first.Levels, std::vector<int> {1});
        EXPECT_EQ(first.Layers, MarkLayerBit(glBody));
        EXPECT_EQ(first.CellProp->FontColor, 255);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(first.CellProp->Borders.Widths.Side(i), 40) << i;
        EXPECT_EQ(first.CellProp->Margins.Side(0), 20);
        EXPECT_EQ(first.CellProp->Margins.Side(1), -1);
        // "ROTATE x" is not a number and gives 0, with no error and no end to the run.
        EXPECT_EQ(first.CellProp->Rotation, 0);
        EXPECT_EQ(first.RowMode, rhtDel);
        const TMarkCaseRec &second = mark.Cases[1].Rec;
        EXPECT_EQ(second.ValueCount, 1);
        EXPECT_EQ(second.Values[0], Variant(u""_s));
        EXPECT_EQ(second.CellProp->Borders.LineStyles[3], lsDotted);
        EXPECT_EQ(second.CellProp->Borders.LineStyles[2], lsDotted);
        EXPECT_EQ(second.CellProp->Borders.LineStyles[0], lsNone);
        // SIZE 12 is stored as 24, twice the written number.
        EXPECT_EQ(second.CellProp->FontSize, 24);
        EXPECT_EQ(second.RowMode, 0) << "ROW under ELSE changes no case";
        ASSERT_TRUE(mark.HasElse);
        EXPECT_EQ(mark.ElseCase.Fields, "A.NAME");
        EXPECT_EQ(mark.ElseCase.CellProp->BgColor, 65280);
        // The ROW Hide written under ELSE is dropped altogether: neither the ELSE record nor the
        // case before it takes it.
        EXPECT_EQ(mark.ElseCase.RowMode, 0);
        EXPECT_EQ(mark.ElseCase.CellProp->Borders.Colors[1], 255);
        EXPECT_NE(mark.ElseCase.CellProp->Borders.Colors[0], 255);
        const TMark &row = *marks.GetItem(1);
        EXPECT_EQ(row.Level, -1);
        EXPECT_EQ(row.Cases[0].Rec.RowMode, rhtDel) << "text output cannot hide rows";
        // The flags sum up both rules: the first has a level and a FOR list, the second is a row
        // mark without FOR. No level mark lacks a FOR list, so that one flag stays false.
        EXPECT_TRUE(marks.Flags.HasMarks);
        EXPECT_TRUE(marks.Flags.HasForMarks);
        EXPECT_TRUE(marks.Flags.HasLevelMarks);
        EXPECT_FALSE(marks.Flags.HasLevelMarksNoFor);
        EXPECT_TRUE(marks.Flags.HasRowMarks);
        EXPECT_TRUE(marks.Flags.HasRowMarksNoFor);
        EXPECT_TRUE(CurPart(rf).Marking) << "the column set-up binds the rules";
    })) << messages.join(u'|').toStdString();
    EXPECT_TRUE(inspected);
}

TEST_F(VornMarkKeyText, ANonIntegerLevelOrABrokenFormulaEndsTheRun)
{
    // The -MES key after the bad part is a probe: its text would be among the messages if the key
    // loop had gone on.
    const struct
    {
        const char *text;
        const char16_t *message;
    } cases[] = {
        {"-MARK \"1\" FORLEVEL x -MES after", u"Параметр: "},
        {"-MARK \"1 +\" CASE 1 \"A.X\" -MES after", u"Ошибка в формуле"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(run(c.text)) << c.text;
        const QString all = messages.join(u'|');
        EXPECT_TRUE(all.contains(QString::fromUtf16(c.message))) << all.toStdString();
        EXPECT_FALSE(all.contains(u"after"_s)) << "the run ended: " << all.toStdString();
    }
}

} // namespace vornmarkstest
