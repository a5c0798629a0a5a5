/*
 * Tests how a report part gets its columns and is made ready for the build: the settings a column
 * takes from keys, prepared arguments and defaults, the checks that stop a bad part, and the
 * passing on of several parts. The first fixture makes a run by hand, with one part, a record
 * store and parsed keys, and calls the column functions directly; a second derives from it and
 * runs the whole preparation on the same part. The last fixture runs complete key texts through
 * RunReportByKey and records what the build hook receives. Factories and hooks live outside the
 * run, so they are installed before a run is made and cleared once it is gone.
 */
#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvorntotalkeys.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorncolsetuptest {

// The Russian error messages further down are compared as the bytes this conversion gives, so
// their literals must stay in the same encoding.
std::string text(const AnsiString &value)
{
    return fromAnsi(value).toStdString();
}

// A run with one part over a record store A (ID integer, NAME string, SUM float, DAY date) and,
// when asked, B (X float); the part's keys as the key loop leaves them, closed by the running
// REPBUILD.
class VornColumnSetup : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Comes before the TRF is made, because the state that BuildRun returns hangs on the run
        // through the extension factory that TearDown clears.
        InstallBuildRun();
        run = std::make_unique<TRF>();
        // Messages are kept in the order they are raised. The exception that ends a preparation is
        // not asked for its text, so this list is where the tests read it.
        run->OnError = [this](const TVornErr *error) { errors.push_back(text(error->Text)); };
        part = &CurPart(*run);
        TVornData *a = PartDatas(*part).AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("ID", ftInteger, 6);
        a->Fields.AddHField("NAME", ftString, 20);
        a->Fields.AddHField("SUM", ftFloat, 12);
        a->Fields.AddHField("DAY", ftDateTime, 10);
        // The fourth value is left blank, so DAY has a column and a width of 10 but no date in the
        // record.
        a->AddRecordText("1, one, 2.5, ");
        a->Open();
        // Has to agree with the number of data sets added: with 2 declared and one present,
        // PrepareReport ends with an error. addB raises it for the same reason.
        part->MainQueryCount = 1;
        // Even a test without column keys needs a parsed text behind run->Pars, here one that
        // holds nothing but the closing REPBUILD.
        keys("");
    }
    void TearDown() override
    {
        // The run holds a plain pointer to the parsed keys, which the fixture owns. It is detached
        // before the run is destroyed, while the keys object lives on until the next keys() call
        // or the end of the fixture.
        run->Pars = nullptr;
        run.reset();
        SetPrepareHooks({});
        SetRunExtensionFactory(nullptr);
        // This flag is global, so a value left by one test would otherwise reach the next.
        VornStopped = false;
    }

    // Each top key gets the next flag word (7: head, total and body when none is left).
    void keys(const std::string &keyText, const std::vector<std::int32_t> &flags = {})
    {
        // Detached first, because the assignment below destroys the old keys object and the run
        // must not be left pointing at it.
        run->Pars = nullptr;
        pars = std::make_unique<TVornPars>(nullptr, run.get());
        // A failed ASSERT returns from this helper but not from the test that called it; the run
        // then stays without keys.
        ASSERT_TRUE(pars->ParseText("", "keys", keyText + " -REPBUILD"));
        // Flag words are dealt out in the order of the keys. With {1, 4} and "-COLOR ID 255
        // -BGCOLOR ID 65280", COLOR gets 1 (head), BGCOLOR gets 4 (body), and a top key after them
        // gets 7.
        std::size_t next = 0;
        for (int i = 0; i < pars->Count(); ++i)
            if (pars->GetItem(i)->Kind == kVornTopKey)
                pars->Executed.push_back({i, next < flags.size() ? flags[next++] : 7});
        run->Pars = pars.get();
        run->ResetKeyIndex = 0;
    }

    // B is opened without a record: it supplies a column and a LINK partner but no rows. Being the
    // second data set of the part, it is addressed as B.
    TVornData *addB()
    {
        TVornData *b = PartDatas(*part).AddNew("Q2", rdtHandle, false);
        b->Fields.AddHField("X", ftFloat, 8);
        b->Open();
        part->MainQueryCount = 2;
        return b;
    }

    // The linked data set B joined to the main one by LINK's two field lists.
    void link(std::vector<AnsiString> main, std::vector<AnsiString> linked)
    {
        // B must exist before a link to it can be resolved, so it is added here and callers must
        // not add it again.
        addB();
        TPartLink pair;
        // The size is read before the list is moved into the pair. Both lists are expected to have
        // the same length, since the one count serves for both.
        pair.FieldCount = int(linked.size());
        pair.Fields1 = std::move(main);
        pair.Fields2 = std::move(linked);
        part->Links = {pair};
    }

    TCols &cols() { return *part->List<TCols>(TPartList::Cols); }
    // Looks at the field name without the alias and returns the first match, so field names have
    // to differ between A, B and the calculated fields. A missing column throws rather than giving
    // a null reference, which ends the test with the name in the message.
    TCol &column(const char *name)
    {
        for (int i = 0; i < cols().Count(); ++i)
            if (cols().GetItem(i)->FieldName == name)
                return *cols().GetItem(i);
        throw std::logic_error(std::string("no column ") + name);
    }

    // The columns of A made again; whether some column received a total kind.
    bool create(bool totalsOn = true)
    {
        // Columns are appended to the part's list, so without this a second call would leave the
        // old ones in front and column() would return those.
        cols().Clear();
        part->TotalsOn = totalsOn;
        // Starts as false on each call, so the result tells about this set of columns alone.
        bool given = false;
        CreateColumnsOfData(*run, *part, 0, PartDatas(*part).GetItem(0), given);
        return given;
    }

    std::unique_ptr<TRF> run;
    std::unique_ptr<TVornPars> pars;
    TReportPart *part = nullptr;
    std::vector<std::string> errors;
};

TEST_F(VornColumnSetup, ColumnsComeFromEachDataSetInTurnThenFromTheCalculatedFields)
{
    addB();
    TBuildRun &state = BuildRun(*run);
    // The two fields are written differently on purpose of coverage: "const: 12.5" in small
    // letters with a space, "CONST:'a b'" in capitals with quotes. Both must be read as constants,
    // the first as a number, the second without its quotes.
    state.CalcFields.push_back({"PRICE", ftFloat, "const: 12.5", tsCalcLast});
    state.CalcFields.push_back({"LABEL", ftString, "CONST:'a b'", tsCalcLast});
    bool given = false;
    part->TotalsOn = true;
    CreateColumnsOfData(*run, *part, 0, PartDatas(*part).GetItem(0), given);
    CreateColumnsOfData(*run, *part, 1, PartDatas(*part).GetItem(1), given);
    // Index -1 with no data set stands for the calculated fields. It comes last, which puts their
    // columns behind those of A and B.
    CreateColumnsOfData(*run, *part, -1, nullptr, given);
    EXPECT_TRUE(given);

    std::vector<std::string> made;
    for (int i = 0; i < cols().Count(); ++i) {
        const TCol &c = *cols().GetItem(i);
        made.push_back(text(c.Alias) + "." + text(c.FieldName) + " " + std::to_string(c.DataIndex)
            + " " + std::to_string(c.FieldIndex) + " source " + std::to_string(c.CalcProps.Source));
    }
    // A data column carries the index of its data set and of the field in it: B.X is data set 1,
    // field 0. Calculated columns have the alias @, data index -1 and their place in CalcFields,
    // so LABEL gives "-1 1".
    EXPECT_EQ(made,
        std::vector<std::string>(
            {"A.ID 0 0 source 0", "A.NAME 0 1 source 0", "A.SUM 0 2 source 0", "A.DAY 0 3 source 0",
                "B.X 1 0 source 0", "@.PRICE -1 0 source 6", "@.LABEL -1 1 source 6"}));
    // Compares addresses: the column must refer to the field object of its own data set, not to
    // one of the same shape.
    EXPECT_EQ(column("X").ValueField, PartDatas(*part).GetItem(1)->Fields.GetItem(0));
    EXPECT_EQ(column("DAY").DataType, ftDateTime);
    EXPECT_EQ(column("ID").DefaultWidth, 6);
    EXPECT_EQ(column("PRICE").DefaultWidth, 5); // the length of the name
    EXPECT_DOUBLE_EQ(column("PRICE").CalcProps.ConstValue.toDouble(), 12.5);
    EXPECT_EQ(text(VariantToText(column("LABEL").CalcProps.ConstValue)), "a b");
    EXPECT_TRUE(part->HasCalcConst);
    ASSERT_NE(part->CalcCols, nullptr);
    ASSERT_EQ(part->CalcCols->Count(), 2);
    // CalcCols lists the same column objects as the part's column list, so a change made through
    // one is seen through the other.
    EXPECT_EQ(part->CalcCols->GetItem(1), &column("LABEL"));
}

TEST_F(VornColumnSetup, WithoutKeysEachColumnTakesTheDefaults)
{
    // ID and SUM receive a sum by default, which is enough for the flag to come back true.
    EXPECT_TRUE(create());
    const struct
    {
        const char *field;
        TTtlType total;
        bool red;
        THAlign body;
    } cases[] = {
        {"ID", ttSum, true, haRight},
        {"NAME", ttNone, false, haLeft},
        {"SUM", ttSum, true, haRight},
        {"DAY", ttNone, false, haLeft},
    };
    // Fonts are copied from the run when a column is made, so the columns are created again after
    // these are set. The size is kept doubled: SIZE 12 is expected as 24 in the key test, so 18
    // here corresponds to a size of 9.
    run->FontName = "Arial";
    run->FontSize = 18;
    run->FontStyle = 2;
    create();
    for (const auto &c : cases) {
        const TCol &col = column(c.field);
        SCOPED_TRACE(c.field);
        EXPECT_EQ(col.TotalType, c.total);
        EXPECT_EQ(col.TotalLevel, -1);
        EXPECT_EQ(col.RedNegatives, c.red);
        EXPECT_EQ(text(col.NullText), "Null");
        EXPECT_EQ(text(col.TrueText), "True");
        EXPECT_EQ(text(col.FalseText), "False");
        // -1 marks a width, a limit or a level that no key has set; zero would be a real value, as
        // total level 0 is.
        EXPECT_EQ(col.Width, -1);
        EXPECT_EQ(col.MinWidth, -1);
        EXPECT_EQ(col.MaxWidth, -1);
        EXPECT_FALSE(col.AutoFit);
        EXPECT_EQ(col.MaskSpan, 1);
        EXPECT_EQ(col.BaseMaskSpan, 1);
        EXPECT_EQ(col.MaxLines, -1);
        EXPECT_EQ(col.AddWidth, 0);
        EXPECT_EQ(col.SideSepLines, 32000);
        EXPECT_EQ(col.VertSepLines, 32000);
        EXPECT_TRUE(col.Shown);
        EXPECT_FALSE(col.Hidden);
        EXPECT_TRUE(col.ShownInit);
        EXPECT_EQ(col.OutlineLevel, -1);
        EXPECT_FALSE(col.SkipNull);
        EXPECT_EQ(col.RowSpan.Mode, rstNoSet);
        EXPECT_EQ(col.BodyFormat, nullptr);
        EXPECT_EQ(col.HeadCellProps[0].HAlign, haCenter);
        EXPECT_EQ(col.BodyCellProp.HAlign, c.body);
        // The total follows the body's alignment, right for numbers and left for texts and dates,
        // while the head is centred whatever the data type.
        EXPECT_EQ(col.TotalCellProps[0].HAlign, c.body);
        for (const TCellProp *p :
            {&col.HeadCellProps[0], &col.BodyCellProp, &col.TotalCellProps[0]}) {
            EXPECT_EQ(p->VAlign, vaTop);
            EXPECT_EQ(p->FontColor, kCellNoColor);
            EXPECT_EQ(p->BgColor, kCellNoColor);
            EXPECT_EQ(text(p->FontName), "Arial");
            EXPECT_EQ(p->FontSize, 18);
            EXPECT_TRUE(p->StyleSet);
            EXPECT_EQ(p->FontStyle, 2);
            for (int side = 0; side < 4; ++side) {
                EXPECT_EQ(p->Borders.Widths.Side(side), 10);
                EXPECT_EQ(p->Margins.Side(side), 10);
                EXPECT_EQ(p->Borders.Colors[std::size_t(side)], kCellNoColor);
                EXPECT_EQ(p->Borders.LineStyles[std::size_t(side)], lsNone);
            }
        }
    }
    // No totals at all while the part shows none.
    EXPECT_FALSE(create(false));
    EXPECT_EQ(column("SUM").TotalType, ttNone);
}

// One key text and what it makes of a column.
struct KeyCase
{
    // Parsed by keys(), which adds the closing REPBUILD itself.
    const char *keys;
    // One word per top key, in order. An empty list gives each key 7, so that it reaches head,
    // total and body.
    std::vector<std::int32_t> flags;
    const char *field;
    // Turns the setting under test into text, often several joined together, so that one
    // comparison also shows that neighbouring settings kept their defaults.
    std::function<std::string(const TCol &)> probe;
    const char *expected;
};

TEST_F(VornColumnSetup, EachColumnKeyFillsItsSetting)
{
    const auto width = [](const TCol &c) { return std::to_string(c.Width); };
    const auto bodyFont = [](const TCol &c) { return text(c.BodyCellProp.FontName); };
    // The WIDTH rows fix the order rules. A later key wins, so 8 then 9 gives 9. An exclusion such
    // as -A.NAME takes part in that order too: "*,-A.NAME 7" before "NAME 5" leaves 5, but after
    // it cancels the 5 and NAME falls back to -1, while ID gets 7 from the star.
    const KeyCase cases[] = {
        {"-WIDTH NAME 12%", {}, "NAME", width, "12"},
        {"-WIDTH NAME 8 -WIDTH NAME 9 -WIDTH ID 4", {}, "NAME", width, "9"},
        {"-WIDTH *,-A.NAME 7 -WIDTH NAME 5", {}, "NAME", width, "5"},
        {"-WIDTH NAME 5 -WIDTH *,-A.NAME 7", {}, "NAME", width, "-1"},
        {"-WIDTH NAME 5 -WIDTH *,-A.NAME 7", {}, "ID", width, "7"},
        {"-MINWIDTH NAME 3 -MAXWIDTH NAME 9", {}, "NAME",
            [](const TCol &c) {
                return std::to_string(c.MinWidth) + "-" + std::to_string(c.MaxWidth);
            },
            "3-9"},
        {"-AUTOWIDTH NAME 90.5 EXCLUDE Head", {}, "NAME",
            [](const TCol &c) {
                // The percentage is multiplied by ten to keep its decimal in an integer: 90.5
                // gives 905. EXCLUDE Head turns off measuring of the head and leaves the total on,
                // hence "01". The row after this shows that a WIDTH given for the same column
                // switches the automatic width off.
                return std::to_string(c.AutoFit) + " " + std::to_string(int(c.AutoFitPercent * 10))
                    + " " + std::to_string(c.MeasureHead) + std::to_string(c.MeasureTotal);
            },
            "1 905 01"},
        {"-WIDTH NAME 8 -AUTOWIDTH NAME 90", {}, "NAME",
            [](const TCol &c) { return std::to_string(c.AutoFit) + " " + std::to_string(c.Width); },
            "0 8"},
        {"-NOTOTAL ID", {}, "ID", [](const TCol &c) { return std::to_string(c.TotalType); }, "0"},
        {"-NULL * nil", {1}, "NAME", [](const TCol &c) { return text(c.NullText); }, "nil"},
        {"-NULL * nil", {1}, "ID", [](const TCol &c) { return text(c.NullText); }, "Null"},
        {"-NULL * none", {4}, "ID", [](const TCol &c) { return text(c.NullText); }, "none"},
        {"-REPLACE ID 1 one -REPLACE NAME x y -REPLACE ID 2 two", {}, "ID",
            [](const TCol &c) {
                // Later REPLACE keys come first, so 2 precedes 1 although it was written second.
                // In the next row an exclusion of ID stands between the two keys and one pair is
                // left instead of two. The DATE and FLOAT rows below show that a star reaches
                // fitting data types: FLOAT sets SUM but leaves the integer ID empty.
                std::string s;
                for (const auto &[value, shown] : c.ValueTexts)
                    s += text(VariantToText(value)) + "=" + text(shown) + ";";
                return s;
            },
            "2=two;1=one;"},
        {"-REPLACE ID 1 one -REPLACE -A.ID x y -REPLACE ID 2 two", {}, "ID",
            [](const TCol &c) { return std::to_string(c.ValueTexts.size()); }, "1"},
        {"-DATE * dd.mm -FLOAT * 0.00", {}, "DAY",
            [](const TCol &c) { return text(c.FloatFormat); }, "dd.mm"},
        {"-DATE * dd.mm -FLOAT * 0.00", {}, "SUM",
            [](const TCol &c) { return text(c.FloatFormat); }, "0.00"},
        {"-FLOAT * 0.00", {}, "ID", [](const TCol &c) { return text(c.FloatFormat); }, ""},
        {"-TRUE * Y -FALSE NAME N", {}, "NAME",
            [](const TCol &c) { return text(c.TrueText) + text(c.FalseText); }, "YN"},
        {"-FONT ID Courier", {4}, "ID", bodyFont, "Courier"},
        {"-FONT ID Courier", {1}, "ID", bodyFont, "Times"},
        {"-SIZE ID 12 -STYLE ID BU", {2, 2}, "ID",
            [](const TCol &c) {
                // Both words are 2, so the total changes and the body does not: SIZE 12 is stored
                // as 24, BU as 9, and the body keeps its default of 20.
                const TCellProp &t = c.TotalCellProps[0];
                return std::to_string(t.FontSize) + " " + std::to_string(t.FontStyle) + " "
                    + std::to_string(c.BodyCellProp.FontSize);
            },
            "24 9 20"},
        {"-COLOR ID 255 -BGCOLOR ID 65280", {1, 4}, "ID",
            [](const TCol &c) {
                // COLOR has word 1 and BGCOLOR word 4, so the colours land on different cells. The
                // last digit checks that the body's font colour is still unset.
                return std::to_string(c.HeadCellProps[0].FontColor) + " "
                    + std::to_string(c.BodyCellProp.BgColor) + " "
                    + std::to_string(c.BodyCellProp.FontColor == kCellNoColor);
            },
            "255 65280 1"},
        {"-ROTATE ID 90 -ROTATE NAME x", {}, "NAME",
            [](const TCol &c) { return std::to_string(c.BodyCellProp.Rotation); }, "0"},
        {"-BORDER ID 2 -BORDERSTYLE ID Double -MARG ID \"\"", {4 | 8, 4 | 64, 4 | 16}, "ID",
            [](const TCol &c) {
                // Bits above the low three choose the side. Word 4 | 8 sets the left border of the
                // body: 2 is stored as 40, while the top stays at 10. Word 4 | 64 sets the line
                // style at index 3. The head's left border also stays 10, as bit 1 is in none of
                // the words.
                const TCellProp &b = c.BodyCellProp;
                return std::to_string(b.Borders.Widths.Left) + " "
                    + std::to_string(b.Borders.Widths.Top) + " "
                    + std::to_string(b.Borders.LineStyles[3]) + " " + std::to_string(b.Margins.Top)
                    + " " + std::to_string(c.HeadCellProps[0].Borders.Widths.Left);
            },
            "40 10 8 10 10"},
        {"-ADDWIDTH ID 2 -MAXLINES ID 3 -MASKSPAN ID 4", {}, "ID",
            [](const TCol &c) {
                // One digit per setting: AddWidth 2, MaxLines 3, then 4 twice, because MASKSPAN
                // fills both the current and the base span.
                return std::to_string(c.AddWidth) + std::to_string(c.MaxLines)
                    + std::to_string(c.MaskSpan) + std::to_string(c.BaseMaskSpan);
            },
            "2344"},
        {"-HIDE NAME", {}, "NAME",
            [](const TCol &c) { return std::to_string(c.Shown) + std::to_string(c.ShownInit); },
            "00"},
        {"-NOVISIBLE NAME", {}, "NAME", [](const TCol &c) { return std::to_string(c.Shown); }, "0"},
        {"-COLSLEVEL ID 2 -COLSLEVEL NAME x", {}, "ID",
            [](const TCol &c) {
                // COLSLEVEL fills the working level and its initial copy. A text that is no number
                // is passed over, so in the next row NAME keeps -1; MASKSPAN and MAXLINES are
                // stricter and throw.
                return std::to_string(c.OutlineLevel) + std::to_string(c.OutlineLevelInit);
            },
            "22"},
        {"-COLSLEVEL NAME x", {}, "NAME",
            [](const TCol &c) { return std::to_string(c.OutlineLevel); }, "-1"},
        {"-NORED SUM", {}, "SUM", [](const TCol &c) { return std::to_string(c.RedNegatives); },
            "0"},
        {"-SKIPNULL DAY", {}, "DAY", [](const TCol &c) { return std::to_string(c.SkipNull); }, "1"},
        {"-ALIGN NAME", {1 | 8}, "NAME",
            [](const TCol &c) { return std::to_string(c.HeadCellProps[0].HAlign); }, "2"},
        {"-ALIGN ID -ALIGN ID", {4 | 128, 4 | 256}, "ID",
            [](const TCol &c) {
                // ALIGN has no value of its own, its flag word says everything. Two keys with word
                // 4 act on the body alone; the total keeps 4, which is what the body of this
                // number column would have without them.
                return std::to_string(c.BodyCellProp.HAlign) + std::to_string(c.BodyCellProp.VAlign)
                    + std::to_string(c.TotalCellProps[0].HAlign);
            },
            "334"},
        {"-ALIGN ID", {2 | 32 | 64}, "ID",
            [](const TCol &c) {
                return std::to_string(c.TotalCellProps[0].HAlign)
                    + std::to_string(c.TotalCellProps[0].VAlign);
            },
            "44"},
        {"-FORMAT ID abc -FORMAT NAME x", {4, 2}, "ID",
            [](const TCol &c) {
                // The two keys differ in both column and cell: ID gets a body format, NAME a total
                // format. ID must therefore show "10", a body format and no total format.
                return std::to_string(c.BodyFormat != nullptr)
                    + std::to_string(c.TotalFormat != nullptr);
            },
            "10"},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " / " + c.field);
        // keys() has to come before create(), which reads the run's current keys. Since each row
        // replaces the keys and the columns, nothing carries over from the row before.
        keys(c.keys, c.flags);
        create();
        EXPECT_EQ(c.probe(column(c.field)), c.expected);
    }
}

TEST_F(VornColumnSetup, PreparedTotalKeysDecideTheTotalKind)
{
    // Total kinds and levels are read from these prepared arguments, not from the parsed key text,
    // which is empty in this test.
    TprepArgsKeys &prepared = BuildRun(*run).PrepArgs;
    prepared.AddKey2(keyTotal, "NAME", "Sum");
    prepared.AddKey2(keyTotal, "DAY", "Count");
    prepared.AddKey2(keyTotal, "SUM", "Average");
    prepared.AddKey2(keyTotalLevel, "SUM", "2");
    // A level that is no number is ignored, so ID stays at -1 and still gets its default sum.
    prepared.AddKey2(keyTotalLevel, "ID", "x");
    create();
    EXPECT_EQ(column("NAME").TotalType, ttNone); // a sum of texts is none
    EXPECT_EQ(column("DAY").TotalType, ttCount);
    EXPECT_EQ(column("SUM").TotalType, ttAverage);
    EXPECT_EQ(column("ID").TotalType, ttSum);
    EXPECT_EQ(column("SUM").TotalLevel, 2);
    EXPECT_EQ(column("ID").TotalLevel, -1);
    EXPECT_FALSE(part->HasTotalFormat);
    // The prepared keys are still there, but with totals switched off neither the kind nor the
    // level is taken from them.
    create(false);
    EXPECT_EQ(column("DAY").TotalType, ttNone);
    EXPECT_EQ(column("SUM").TotalLevel, -1);

    // COLSIF with a condition: the column takes part in the totals without showing one.
    prepared.AddKey3(keyColsIf, "NAME", "AllNull", "Hide");
    // Totals are off here as well: COLSIF alone is enough to give the column a kind that is
    // calculated but not shown. No level was given, and it counts as 0.
    create(false);
    EXPECT_EQ(column("NAME").TotalType, ttCalcNotShow);
    EXPECT_EQ(column("NAME").ColsIfCondition, hicAllNullVal);
    EXPECT_EQ(column("NAME").ColsIfLevel, 0);
    EXPECT_TRUE(part->ColsIf);
}

TEST_F(VornColumnSetup, ColsHideKeepsAHiddenColumnWhereTheFormatHidesAndRemovesItElsewhere)
{
    // Shown tells whether the column stays in the report, Hidden whether it stays there unseen. A
    // hidden column therefore has both set, and a removed one neither. DelIfCantHide is the word
    // whose result depends on the format: it hides in rtHExcel and removes in rtText. An unknown
    // word acts like Show.
    const struct
    {
        int reportType;
        const char *word;
        bool shown, hidden;
    } cases[] = {
        {rtHExcel, "Hide", true, true},
        {rtText, "Hide", true, true},
        {rtHExcel, "DelIfCantHide", true, true},
        {rtText, "DelIfCantHide", false, false},
        {rtHTML, "Del", false, false},
        {rtText, "Show", true, false},
        {rtText, "nonsense", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.word) + " in " + std::to_string(c.reportType));
        // Set before the columns are made, since the choice between hiding and removing is taken
        // at that moment.
        run->ReportType = c.reportType;
        keys(std::string("-COLS NAME ") + c.word);
        create();
        EXPECT_EQ(column("NAME").Shown, c.shown);
        EXPECT_EQ(column("NAME").Hidden, c.hidden);
        EXPECT_EQ(column("NAME").HiddenInit, c.hidden);
    }
}

TEST_F(VornColumnSetup, AWholeNumberKeyWithAnotherTextEndsTheSetUp)
{
    // Unlike ROTATE or COLSLEVEL, which pass over a bad number, these two must stop. The value 1.5
    // shows that a fraction is refused as well as plain text.
    for (const char *keyText : {"-MASKSPAN ID x", "-MAXLINES NAME 1.5"}) {
        keys(keyText);
        EXPECT_THROW(create(), EConvertError) << keyText;
    }
}

TEST_F(VornColumnSetup, LevelZeroHeadAndTotalPropertiesBecomeCellStyles)
{
    TRepStyles &styles = OutputOf(*run)->Styles;
    // Taken before create(), so that the count at the end covers what this one call adds to the
    // styles already present.
    const int before = styles.Count();
    create();
    // Finds a style by comparing cell properties. The "-" for no match cannot pass the checks for
    // a name starting with r, so a missing style fails there and is not mistaken for two equal
    // names.
    const auto styleOf = [&styles](const TCellProp &p) -> std::string {
        for (int i = 0; i < styles.Count(); ++i)
            if (CellPropsEqual(styles.GetStyle(i).CellProp, p))
                return text(styles.GetStyle(i).Name);
        return "-";
    };
    // Numbers and texts differ in the total's alignment only; every head is centred.
    const std::string head = styleOf(column("ID").HeadCellProps[0]);
    const std::string numberTotal = styleOf(column("ID").TotalCellProps[0]);
    const std::string textTotal = styleOf(column("NAME").TotalCellProps[0]);
    EXPECT_EQ(head.substr(0, 1), "r");
    EXPECT_EQ(numberTotal.substr(0, 1), "r");
    EXPECT_EQ(textTotal.substr(0, 1), "r");
    EXPECT_NE(numberTotal, textTotal);
    EXPECT_NE(head, numberTotal);
    EXPECT_EQ(styleOf(column("NAME").HeadCellProps[0]), head);
    EXPECT_EQ(styleOf(column("SUM").TotalCellProps[0]), numberTotal);
    EXPECT_EQ(styleOf(column("DAY").TotalCellProps[0]), textTotal);
    // Four heads and four totals make eight sets of properties but three styles: one centred head,
    // one right-aligned total for ID and SUM, and one left-aligned total for NAME and DAY. Equal
    // properties must share a style rather than add another.
    EXPECT_EQ(styles.Count(), before + 3);
}

TEST_F(VornColumnSetup, CaptionsComeFromCapThenColtitleThenNumberColumnsThenTheFieldName)
{
    addB();
    // Tied to the calculated field below by the alias @ and the name NO; both entries are needed
    // for the column to exist and to count as a number column.
    BuildRun(*run).NumberColumns.push_back({"@.NO", "No.", haCenter, vaBottom});
    BuildRun(*run).CalcFields.push_back({"NO", ftInteger, "CONST:1", tsCalcLast});
    // The first CAP gives "All" to what it does not exclude, which leaves DAY with it. ID has a
    // CAP and a COLTITLE, and CAP wins. NAME is excluded from CAP and takes its COLTITLE; SUM is
    // excluded too, has no title, and falls back to its field name. X gets "All" first and then
    // the later "Ex".
    keys("-CAP *,-A.NAME,-A.SUM,-@.NO All -COLTITLE ID Title -CAP ID Caption -COLTITLE NAME Named "
         "-CAP B.X Ex");
    bool given = false;
    for (int i = 0; i < 2; ++i)
        CreateColumnsOfData(*run, *part, i, PartDatas(*part).GetItem(i), given);
    CreateColumnsOfData(*run, *part, -1, nullptr, given);
    // Runs after the columns of both data sets and the calculated ones exist, because it works on
    // the part's finished column list.
    CompileColumnCaptions(*run, *part);
    const struct
    {
        const char *field, *caption;
    } cases[] = {{"ID", "Caption"}, {"NAME", "Named"}, {"SUM", "SUM"}, {"X", "Ex"}, {"DAY", "All"},
        {"NO", "No."}};
    for (const auto &c : cases) {
        EXPECT_EQ(text(column(c.field).Caption), c.caption) << c.field;
        EXPECT_NE(column(c.field).CaptionFormat, nullptr) << c.field;
    }
    // A number column neither sums nor aligns as other numbers do.
    EXPECT_EQ(column("NO").TotalType, ttNone);
    EXPECT_EQ(column("NO").BodyCellProp.HAlign, haCenter);
    // The alignment given with the number column applies to the body; the head keeps the default
    // top.
    EXPECT_EQ(column("NO").BodyCellProp.VAlign, vaBottom);
    EXPECT_EQ(column("NO").HeadCellProps[0].VAlign, vaTop);

    // A cross body column shows the head values of its cross column.
    THors cross;
    // The head columns come from different data sets, which shows that the caption names each with
    // its alias. They are put in the order of HeadCols, in brackets and parted by a space.
    cross.HeadCols = {&column("ID"), &column("X")};
    THor *entry = cross.Add();
    TCol &body = column("SUM");
    body.CrossRole = htHorBody;
    body.CrossCase = entry;
    EXPECT_EQ(text(ColumnCaptionText(*run, body)), "[*A.ID] [*B.X]");
}

TEST(VornColumnMarks, CurColNamesTheColumnsOfTheMarksForListOnly)
{
    // CURCOL must be a whole entry of the list, parted by a comma or a semicolon. CURCOLS and
    // XCURCOL merely contain the word, and A.CURCOL is taken as a field of A.
    const struct
    {
        const char *fields;
        bool named;
    } items[] = {{"CURCOL", true}, {"A.X,CURCOL", true}, {"A;CURCOL;B", true}, {"CURCOLS", false},
        {"XCURCOL", false}, {"A.CURCOL", false}, {"", false}};
    for (const auto &item : items)
        EXPECT_EQ(NamesCurCol(item.fields), item.named) << item.fields;

    // Two marks are bound: one without a level set, for ID and NAME, and one of level 1, for SUM.
    // The small and mixed letters in "curcol" and "CurCol" check that case does not matter here.
    TMarks marks;
    TMark &row = *marks.Add();
    row.ForFields = "ID,NAME";
    row.Cases.resize(2);
    row.Cases[0].Rec.Fields = "curcol";
    row.Cases[1].Rec.Fields = "SUM";
    row.HasElse = true;
    row.ElseCase.Fields = "NAME";
    TMark &level = *marks.Add();
    level.Level = 1;
    level.ForFields = "SUM";
    level.Cases.resize(1);
    level.Cases[0].Rec.Fields = "CurCol";

    const struct
    {
        const char *field;
        std::size_t rowFor, levelFor, rowTargets, levelTargets;
    } cases[] = {
        {"ID", 1, 0, 1, 0}, // CURCOL of the row mark
        {"NAME", 1, 0, 2, 0}, // CURCOL and the ELSE branch
        {"SUM", 0, 1, 1, 1}, // the row mark's second case; CURCOL of the level mark
        {"DAY", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Made without an owner: binding needs no more than the alias and the field name.
        TCol column(nullptr);
        column.Alias = "A";
        column.FieldName = c.field;
        // Works in both directions: the column collects pointers to the marks, and the marks' own
        // records are filled in, as the checks for SUM show.
        BindColumnMarks(marks, column);
        EXPECT_EQ(column.RowForMarks.size(), c.rowFor) << c.field;
        EXPECT_EQ(column.LevelForMarks.size(), c.levelFor) << c.field;
        EXPECT_EQ(column.RowMarkTargets.size(), c.rowTargets) << c.field;
        EXPECT_EQ(column.LevelMarkTargets.size(), c.levelTargets) << c.field;
        if (std::string(c.field) == "SUM") {
            // The target is the record inside the mark, not a copy. The row mark names SUM
            // outright, so it is not bound to the current column alone, whereas the level mark
            // reaches SUM through CURCOL and is; its record also receives the level 1.
            EXPECT_EQ(column.RowMarkTargets[0], &row.Cases[1].Rec);
            EXPECT_FALSE(row.Cases[1].Rec.CurColOnly);
            EXPECT_EQ(column.LevelMarkTargets[0].first, &level.Cases[0].Rec);
            EXPECT_TRUE(level.Cases[0].Rec.CurColOnly);
            EXPECT_EQ(level.Cases[0].Rec.MarkLevel, 1);
        }
    }
}

// The part's lists: made with each part, level 0 kept and the rest emptied with each report.
TEST(VornPrepareLists, EveryPartHasItsColumnsLevelsAndSavedLists)
{
    InstallBuildRun();
    {
        // The inner block destroys the run before the extension factory is cleared at the end of
        // the test.
        TRF run;
        TBuildRun &state = BuildRun(run);
        // A new run already has its first part; the second one is added without becoming the
        // current one.
        TReportPart &first = CurPart(run);
        TReportPart &second = state.Parts.Add();
        for (TReportPart *part : {&first, &second}) {
            ASSERT_NE(part->List<TCols>(TPartList::Cols), nullptr);
            ASSERT_NE(part->List<TGroupBys>(TPartList::Groups), nullptr);
            ASSERT_NE(part->List<TSaveTtls>(TPartList::SavedTotals), nullptr);
            ASSERT_NE(part->List<TSaveHeads>(TPartList::SavedHeads), nullptr);
            // Level 0 is there from the start, before any grouping is added.
            EXPECT_EQ(part->List<TGroupBys>(TPartList::Groups)->Count(), 1);
        }
        EXPECT_NE(
            first.List<TGroupBys>(TPartList::Groups), second.List<TGroupBys>(TPartList::Groups));
        // The state's Cols still points at the first part's list, which also shows that adding a
        // part did not switch the current one.
        EXPECT_EQ(state.Cols, first.Lists[std::size_t(TPartList::Cols)].get());

        TGroupOutput out;
        // Gives access to the part's own lists. The checks after EmptyForReport look through this
        // same env, so the lists must be emptied in place and not replaced by new ones.
        TGroupEnv env = PartGroupEnv(run, first, out);
        // Level 0 survives the emptying, but its settings must not, so one of them is changed
        // here.
        env.Groups.GetItem(0)->ShowTail = true;
        env.Groups.Add()->FieldsText = "NAME";
        env.Groups.EachRowLevel = 1;
        env.Cols.Add();
        env.SavedTotals.Add(1, 2, 2, 2, 0);
        env.SavedHeads.Add();
        first.Grouping.BreakCount = 5;
        first.TotalsOn = true;

        first.EmptyForReport();
        EXPECT_EQ(env.Groups.Count(), 1);
        EXPECT_FALSE(env.Groups.GetItem(0)->ShowTail);
        EXPECT_EQ(env.Groups.EachRowLevel, -1);
        EXPECT_EQ(env.Cols.Count(), 0);
        EXPECT_EQ(env.SavedTotals.Count(), 0);
        EXPECT_EQ(env.SavedHeads.Count(), 0);
        EXPECT_EQ(first.Grouping.BreakCount, 0);
        EXPECT_FALSE(first.TotalsOn);
    }
    SetRunExtensionFactory(nullptr);
}

// Adds the full preparation to the column fixture. Its tests start from the same part and keys,
// but go through PrepareReport instead of calling the column functions one by one.
class VornPrepareReport : public VornColumnSetup
{
public:
    TGroupBys &groups() { return *part->List<TGroupBys>(TPartList::Groups); }

    // The error text PrepareReport ended with, "" when it went through.
    std::string prepare()
    {
        // Emptied first, so that back() below cannot return the message of an earlier call.
        errors.clear();
        try {
            PrepareReport(*run);
        } catch (const EAbort &) {
            // An abort without a message gets a text of its own, because the empty string means
            // success. Exceptions other than EAbort pass through and fail the test.
            return errors.empty() ? "<no message>" : errors.back();
        }
        return "";
    }
};

TEST_F(VornPrepareReport, APreparedPartHasItsColumnsFlagsAndNoPreparedArgumentsLeft)
{
    keys("-WIDTH NAME 7 -WIDTH ID 9 -MAXWIDTH ID 3");
    TprepArgsKeys &prepared = BuildRun(*run).PrepArgs;
    prepared.AddKey2(keyTotal, "DAY", "Count");
    // A tail on level 0 is what turns the totals on here, as no total row and no COLSIF is given.
    groups().GetItem(0)->ShowTail = true;
    ASSERT_EQ(prepare(), "");

    ASSERT_EQ(cols().Count(), 4);
    EXPECT_EQ(column("NAME").Width, 7);
    EXPECT_EQ(column("ID").Width, 3); // WIDTH limited by MAXWIDTH
    EXPECT_EQ(column("DAY").Width, 10); // the data's width
    EXPECT_EQ(column("SUM").TotalType, ttSum);
    EXPECT_EQ(column("DAY").TotalType, ttCount);
    EXPECT_TRUE(column("SUM").Value.isNull());
    EXPECT_TRUE(part->TotalsOn);
    EXPECT_EQ(part->MainData, PartDatas(*part).GetItem(0));
    EXPECT_EQ(part->RecordCount, 1);
    EXPECT_EQ(BuildRun(*run).RecordTotal, 1);
    EXPECT_FALSE(part->EmptyMain);
    EXPECT_TRUE(part->WritesTable);
    EXPECT_FALSE(part->Grouped);
    EXPECT_EQ(part->Grouping.NewTableLevel, -1);
    EXPECT_EQ(part->Grouping.LastLevel, 0);
    EXPECT_EQ(run->ProgressState, rpsPrepare);
    EXPECT_EQ(prepared.Count(), 0); // they served this part only
    EXPECT_NE(column("DAY").CaptionFormat, nullptr);

    // Without a tail, a total row or a COLSIF there are no totals.
    groups().GetItem(0)->ShowTail = false;
    // The first preparation set this flag, so it is reset by hand and can be true again through
    // this second call alone.
    part->TotalsOn = false;
    ASSERT_EQ(prepare(), "");
    // Four again and not eight: preparing a part twice makes its columns anew.
    EXPECT_EQ(cols().Count(), 4);
    EXPECT_EQ(column("SUM").TotalType, ttNone);
    EXPECT_FALSE(part->TotalsOn);

    // A main data set that no REPQ counted still gives the part its columns.
    part->MainQueryCount = 0;
    ASSERT_EQ(prepare(), "");
    EXPECT_EQ(cols().Count(), 4);
}

TEST_F(VornPrepareReport, TheTableIsWrittenUnlessASampleOrAnEmptyReplacedReport)
{
    const struct
    {
        const char *sample;
        bool replaceEmpty, empty, writes;
    } cases[] = {
        {"", false, false, true},
        {"TRUE", false, false, false},
        {"true", false, true, false},
        {"FALSE", false, false, true},
        {"", true, false, true},
        {"", true, true, false},
        {"", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + " " + std::to_string(c.replaceEmpty) + " "
            + std::to_string(c.empty));
        TVornData *main = PartDatas(*part).GetItem(0);
        // The record store is rebuilt for each row: closed, its records dropped, and filled again
        // before opening. Otherwise rows of earlier cases would add up and the empty cases would
        // not be empty.
        main->Close();
        main->Records.reset();
        if (!c.empty)
            main->AddRecordText("1, one, 2.5, ");
        main->Open();
        // Set in every round, also for the rows without a value, because the definitions belong to
        // the keys object, which is kept through the whole loop.
        pars->Defs.SetVar("SampleReport", c.sample, vkUser, true);
        BuildRun(*run).ReplaceEmptyReport = c.replaceEmpty;
        ASSERT_EQ(prepare(), "");
        EXPECT_EQ(part->EmptyMain, c.empty);
        // A sample suppresses the table whether or not there is data. ReplaceEmptyReport does so
        // just when the main data is empty: with it set and one record present, the table is
        // written.
        EXPECT_EQ(part->WritesTable, c.writes);
    }
}

TEST_F(VornPrepareReport, ThePreviewPassRunsForMeasuringFormatsAndAutomaticWidths)
{
    // Two separate reasons lead to a preview pass: a format that measures, such as rtHTML, or an
    // automatic width in rtText. rtRTF counts as markup but needs no preview, so the two flags
    // cannot be merged. A fixed WIDTH cancels the AUTOWIDTH and with it the preview.
    const struct
    {
        int type;
        const char *keyText;
        bool markup, preview;
    } cases[] = {
        {rtText, "", false, false},
        {rtRTF, "", true, false},
        {rtHTML, "", true, true},
        {rtHExcel, "", true, true},
        {rtFlatODS, "", true, true},
        {rtText, "-AUTOWIDTH NAME 100", false, true},
        {rtText, "-WIDTH NAME 5 -AUTOWIDTH NAME 100", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.keyText);
        run->ReportType = c.type;
        keys(c.keyText);
        // The row before may have set this, so it is cleared to show what the present keys do.
        part->AutoWidth = false;
        ASSERT_EQ(prepare(), "");
        EXPECT_EQ(part->Grouping.MarkupOutput, c.markup);
        EXPECT_EQ(part->Grouping.NeedsPreview, c.preview);
        // AutoWidth reports the key and not the format, so the markup formats that need a preview
        // still have it false.
        EXPECT_EQ(part->AutoWidth, c.preview && c.type == rtText);
    }
}

TEST_F(VornPrepareReport, BadPartsEndThePreparationWithTheirErrors)
{
    int format = 0; // a refresh string: only its presence counts
    // The setups take the fixture as an argument and run later in the loop, because the part they
    // change is made anew for each row.
    const struct
    {
        const char *name;
        std::function<void(VornPrepareReport &)> setup;
        const char *error;
    } cases[] = {
        {"no data set",
            [](VornPrepareReport &t) { t.part->Lists[std::size_t(TPartList::Datas)].reset(); },
            "Ошибка -RepBuild. Не указана основная SQL-таблица отчета!"},
        {"a declared data set missing", [](VornPrepareReport &t) { t.part->MainQueryCount = 2; },
            "Ошибка: Не открыт запрос отчета!"},
        {"a data set closed", [](VornPrepareReport &t) { t.addB()->Close(); },
            "Ошибка: Не открыт запрос отчета!"},
        {"an unknown GROUPBY field",
            [](VornPrepareReport &t) { t.groups().Add()->FieldsText = "A.NAME,NOPE"; },
            "В -GroupBy задано неизвестное имя поля: NOPE"},
        {"REFRESHBY beyond the levels",
            [&format](VornPrepareReport &t) {
                // The part has level 0 and no other, so a refresh level of 1 is the first one
                // beyond the end, and the message quotes that number.
                TVornData *main = PartDatas(*t.part).GetItem(0);
                main->RefreshFormat = &format;
                main->RefreshLevel = 1;
            },
            "Индекс номера группировки 1 в RefreshBy выходит за пределы массива"},
        {"a LINK field the linked data set lacks",
            [](VornPrepareReport &t) {
                // Both main fields and X can be found, so NOSUCH is the one name left to fail. The
                // message repeats a name as it was written, which is why A.NOPE keeps its alias in
                // the next case.
                t.link({"ID", "A.NAME"}, {"X", "NOSUCH"});
            },
            "Ошибка: Не найдено поле в ключе -Link: NOSUCH"},
        {"a LINK field the main data set lacks",
            [](VornPrepareReport &t) { t.link({"A.NOPE"}, {"B.X"}); },
            "Ошибка: Не найдено поле в ключе -Link: A.NOPE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed preparation leaves the part half done, so each case gets a fresh run. SetUp
        // must follow at once: TearDown uses the run, and gtest calls it once more after the test.
        TearDown();
        SetUp();
        c.setup(*this);
        EXPECT_EQ(prepare(), c.error);
    }
    // Nothing was read from the data that was not there.
    TearDown();
    SetUp();
    part->Lists[std::size_t(TPartList::Datas)].reset();
    // The result is left unchecked, as the first case covers the message; what matters here is the
    // state of the part after the abort.
    prepare();
    EXPECT_EQ(part->RecordCount, 0);
    EXPECT_EQ(part->MainData, nullptr);
    EXPECT_EQ(cols().Count(), 0);
}

TEST_F(VornPrepareReport, LinkFieldsAreFoundInTheMainAndTheLinkedDataSet)
{
    addB();
    TPartLink link;
    // Names are found in small or capital letters, with or without an alias. An unknown one gives
    // -1 without an error at this stage; it is PrepareReport that turns it into a message.
    link.Fields1 = {"a.name", "ID", "NOPE"};
    link.Fields2 = {"B.X", "x", "X"};
    link.FieldCount = 3;
    part->Links = {link};
    ResolveLinkFields(*part);
    EXPECT_EQ(part->Links[0].MainIndex, std::vector<int>({1, 0, -1}));
    EXPECT_EQ(part->Links[0].LinkIndex, std::vector<int>({0, 0, 0}));
    // FieldCount stays 3 while one name is left, and that name is unknown. The result still has
    // three entries, and a name that is not there counts as not found. The old indexes are
    // replaced, not extended.
    part->Links[0].Fields2 = {"Y"};
    ResolveLinkFields(*part);
    EXPECT_EQ(part->Links[0].LinkIndex, std::vector<int>({-1, -1, -1}));
}

TEST_F(VornPrepareReport, DataSetsWithPackedOrCrossedColumnsAreMarked)
{
    TVornData *b = addB();
    // The columns must exist before they can be marked, and the preparation makes them for both
    // data sets.
    ASSERT_EQ(prepare(), "");
    TVornData *a = PartDatas(*part).GetItem(0);
    const struct
    {
        const char *packed, *crossed;
        bool a, b;
    } cases[] = {
        {"", "", false, false},
        {"X", "", false, true},
        {"", "ID", true, false},
        {"NAME", "X", true, true},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < cols().Count(); ++i) {
            TCol &col = *cols().GetItem(i);
            // Both properties are written for every column, so a mark from the previous row is
            // taken back as well as a new one set.
            col.Packed = col.FieldName == c.packed;
            col.CrossRole = col.FieldName == c.crossed ? htHorBody : htSimpleField;
        }
        // Must also clear what it set before: the second row marks B, and the third expects B
        // unmarked again while A is marked through its crossed column.
        MarkPackData(*part);
        EXPECT_EQ(a->Packed, c.a) << c.packed << c.crossed;
        EXPECT_EQ(b->Packed, c.b) << c.packed << c.crossed;
        EXPECT_EQ(part->PackMode, c.a || c.b) << c.packed << c.crossed;
    }
}

TEST_F(VornPrepareReport, TheBuildPreparesTheLastPartAndPassesEveryPartOnInTurn)
{
    // The first part was prepared when its REPNEW ended.
    ASSERT_EQ(prepare(), "");
    TBuildRun &state = BuildRun(*run);
    TReportPart &second = state.Parts.Add();
    // The part to be prepared by the build is the current one, so the new part has to be made
    // current before BuildReportParts is called.
    state.SetCurPart(&second);
    TVornData *data = PartDatas(second).AddNew("Q3", rdtHandle, false);
    data->Fields.AddHField("K", ftString, 4);
    data->Open();
    second.MainQueryCount = 1;
    std::vector<std::string> built;
    TPrepareHooks hooks;
    // Records which part arrives, whether it is also the run's current part at that moment, and
    // how many columns it has.
    hooks.BuildPart = [&built](TRF &r, TReportPart &p) {
        built.push_back(std::to_string(BuildRun(r).Parts.IndexOf(&p)) + " current "
            + std::to_string(&CurPart(r) == &p) + " columns "
            + std::to_string(p.List<TCols>(TPartList::Cols)->Count()));
    };
    SetPrepareHooks(hooks);
    BuildReportParts(*run);
    // Part 0 still has the four columns from its own preparation, and part 1 has the one of its
    // field K. Each part is made current before the hook gets it, and afterwards part 0 is current
    // again.
    EXPECT_EQ(built, std::vector<std::string>({"0 current 1 columns 4", "1 current 1 columns 1"}));
    EXPECT_EQ(state.CurPart, state.Parts.GetItem(0));

    // Without the passes the build says so, and part 0 is current all the same.
    SetPrepareHooks({});
    // Moves away from part 0, since otherwise the last check would hold even if the build had not
    // touched the current part.
    state.SetCurPart(&second);
    errors.clear();
    EXPECT_THROW(BuildReportParts(*run), EAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("PreviewReportPart"), std::string::npos) << errors[0];
    EXPECT_EQ(state.CurPart, state.Parts.GetItem(0));
}

// REPPRINT stands in for CONTINUE NextPart of a grouping level, whose key is not read yet.
void continuePartsFamily(TKeyProcArray &procs)
{
    // Sets the flag that makes the next REPNEW keep the finished part and go on with another one;
    // without it REPNEW starts over with a single part.
    procs[keyREPPRINT].Start = [](TRF *run) { run->ContinueParts = true; };
}

// Composite reports through the keys: REPNEW prepares the finished part when the report goes
// on, REPBUILD prepares the last part and passes every part on.
class VornPrepareByKeys : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The key families the texts of this fixture need. They are joined into one table, which
        // the fixture keeps because RunReportByKey is given a pointer to it.
        const TKeyProcRegistration families[] = {RegisterRunControlKeys, RegisterVariableKeys,
            RegisterOutputKeys, RegisterDataKeys, RegisterTotalKeys, continuePartsFamily};
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
        InstallPrepareServices();
        TPrepareHooks hooks;
        // The hook refers to this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        hooks.BuildPart = [this](TRF &run, TReportPart &part) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely on "literal" + string.
            std::string shown("part ");
            shown += std::to_string(BuildRun(run).Parts.IndexOf(&part));
            shown += ':';
            const TCols &cols = *part.List<TCols>(TPartList::Cols);
            for (int i = 0; i < cols.Count(); ++i) {
                shown += ' ';
                shown += text(cols.GetItem(i)->FieldName);
                shown += '=';
                shown += std::to_string(cols.GetItem(i)->Width);
            }
            built.push_back(shown);
        };
        SetPrepareHooks(hooks);
    }
    void TearDown() override
    {
        SetPrepareHooks({});
        SetBuildServices({});
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
    }

    bool run(const char *keyText)
    {
        built.clear();
        messages.clear();
        // The reports are destroyed when this function returns. The hook therefore writes down
        // what it sees as text, and the tests compare that text rather than the parts.
        std::unique_ptr<TReports> reports;
        return RunReportByKey(
            keyText, reports, [this](const AnsiString &message) { messages += text(message); },
            &m_procs);
    }

    std::vector<std::string> built;
    std::string messages;
    TKeyProcArray m_procs {};
};

TEST_F(VornPrepareByKeys, EachPartTakesOnlyItsOwnKeys)
{
    // The first part was prepared at REPNEW: its WIDTH keys did not reach the second part, whose
    // column takes the data's width (that of its name in a record store).
    EXPECT_TRUE(run("-REPQ \"\" FIELDS \"ID i, NAME s\" VALS \"1, one\" -WIDTH * 6 -WIDTH ID 2 "
                    "-REPPRINT -REPNEW "
                    "-REPQ \"\" FIELDS \"CODE i\" VALS \"7\" -REPBUILD"))
        << messages;
    // ID takes the later WIDTH of 2 and NAME the 6 from the star. CODE has no key left that
    // applies to it and gets 4, the length of its name.
    EXPECT_EQ(built, std::vector<std::string>({"part 0: ID=2 NAME=6", "part 1: CODE=4"}));

    // A REPNEW that does not go on prepares nothing and leaves one part.
    EXPECT_TRUE(run("-REPQ \"\" FIELDS \"ID i\" VALS \"1\" -WIDTH * 3 -REPNEW "
                    "-REPQ \"\" FIELDS \"NAME s\" VALS \"a\" -REPBUILD"))
        << messages;
    // Had the WIDTH of 3 survived the REPNEW, NAME would show 3; the 4 is again the length of the
    // name.
    EXPECT_EQ(built, std::vector<std::string>({"part 0: NAME=4"}));

    // A part that goes on without data ends the run at its REPNEW.
    EXPECT_FALSE(run("-REPPRINT -REPNEW -REPQ \"\" FIELDS \"ID i\" VALS \"1\" -REPBUILD"));
    // The second part has data, but the run stops before reaching it, so the hook is not called
    // for either.
    EXPECT_TRUE(built.empty());
    EXPECT_NE(messages.find("Не указана основная SQL-таблица"), std::string::npos) << messages;
}

} // namespace vorncolsetuptest
