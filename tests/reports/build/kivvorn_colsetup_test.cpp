#include "platform/core/exceptions.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_mainprepare.h"
#include "reports/build/kivvornparquery.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace vorncolsetuptest {

std::string text(const AnsiString &value)
{
    return fromAnsi(value).toStdString();
}

// A run with one part over a record store A (ID integer, NAME string, SUM float, DAY date) and,
// when asked, B (X float); the part's keys as the key loop leaves them, closed by the running
// REPBUILD.
class VornColumnSetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuildRun();
        run = std::make_unique<TRF>();
        run->OnError = [this](const TVornErr *error) { errors.push_back(text(error->Text)); };
        part = &CurPart(*run);
        TVornData *a = PartDatas(*part).AddNew("Q1", rdtHandle, false);
        a->Fields.AddHField("ID", ftInteger, 6);
        a->Fields.AddHField("NAME", ftString, 20);
        a->Fields.AddHField("SUM", ftFloat, 12);
        a->Fields.AddHField("DAY", ftDateTime, 10);
        a->AddRecordText("1, one, 2.5, ");
        a->Open();
        part->MainQueryCount = 1;
        keys("");
    }
    void TearDown() override
    {
        run->Pars = nullptr;
        run.reset();
        SetPrepareHooks({});
        SetRunExtensionFactory(nullptr);
        VornStopped = false;
    }

    // Each top key gets the next flag word (7: head, total and body when none is left).
    void keys(const std::string &keyText, const std::vector<std::int32_t> &flags = {})
    {
        run->Pars = nullptr;
        pars = std::make_unique<TVornPars>(nullptr, run.get());
        ASSERT_TRUE(pars->ParseText("", "keys", keyText + " -REPBUILD"));
        std::size_t next = 0;
        for (int i = 0; i < pars->Count(); ++i)
            if (pars->GetItem(i)->Kind == kVornTopKey)
                pars->Executed.push_back({i, next < flags.size() ? flags[next++] : 7});
        run->Pars = pars.get();
        run->ResetKeyIndex = 0;
    }

    TVornData *addB()
    {
        TVornData *b = PartDatas(*part).AddNew("Q2", rdtHandle, false);
        b->Fields.AddHField("X", ftFloat, 8);
        b->Open();
        part->MainQueryCount = 2;
        return b;
    }

    TCols &cols() { return *part->List<TCols>(TPartList::Cols); }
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
        cols().Clear();
        part->TotalsOn = totalsOn;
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
    state.CalcFields.push_back({"PRICE", ftFloat, "const: 12.5", tsCalcLast});
    state.CalcFields.push_back({"LABEL", ftString, "CONST:'a b'", tsCalcLast});
    bool given = false;
    part->TotalsOn = true;
    CreateColumnsOfData(*run, *part, 0, PartDatas(*part).GetItem(0), given);
    CreateColumnsOfData(*run, *part, 1, PartDatas(*part).GetItem(1), given);
    CreateColumnsOfData(*run, *part, -1, nullptr, given);
    EXPECT_TRUE(given);

    std::vector<std::string> made;
    for (int i = 0; i < cols().Count(); ++i) {
        const TCol &c = *cols().GetItem(i);
        made.push_back(text(c.Alias) + "." + text(c.FieldName) + " " + std::to_string(c.DataIndex)
            + " " + std::to_string(c.FieldIndex) + " source " + std::to_string(c.CalcProps.Source));
    }
    EXPECT_EQ(made,
        std::vector<std::string>(
            {"A.ID 0 0 source 0", "A.NAME 0 1 source 0", "A.SUM 0 2 source 0", "A.DAY 0 3 source 0",
                "B.X 1 0 source 0", "@.PRICE -1 0 source 6", "@.LABEL -1 1 source 6"}));
    EXPECT_EQ(column("X").ValueField, PartDatas(*part).GetItem(1)->Fields.GetItem(0));
    EXPECT_EQ(column("DAY").DataType, ftDateTime);
    EXPECT_EQ(column("ID").DefaultWidth, 6);
    EXPECT_EQ(column("PRICE").DefaultWidth, 5); // the length of the name
    EXPECT_DOUBLE_EQ(column("PRICE").CalcProps.ConstValue.toDouble(), 12.5);
    EXPECT_EQ(text(VariantToText(column("LABEL").CalcProps.ConstValue)), "a b");
    EXPECT_TRUE(part->HasCalcConst);
    ASSERT_NE(part->CalcCols, nullptr);
    ASSERT_EQ(part->CalcCols->Count(), 2);
    EXPECT_EQ(part->CalcCols->GetItem(1), &column("LABEL"));
}

TEST_F(VornColumnSetup, WithoutKeysEachColumnTakesTheDefaults)
{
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
    const char *keys;
    std::vector<std::int32_t> flags;
    const char *field;
    std::function<std::string(const TCol &)> probe;
    const char *expected;
};

TEST_F(VornColumnSetup, EachColumnKeyFillsItsSetting)
{
    const auto width = [](const TCol &c) { return std::to_string(c.Width); };
    const auto bodyFont = [](const TCol &c) { return text(c.BodyCellProp.FontName); };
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
                const TCellProp &t = c.TotalCellProps[0];
                return std::to_string(t.FontSize) + " " + std::to_string(t.FontStyle) + " "
                    + std::to_string(c.BodyCellProp.FontSize);
            },
            "24 9 20"},
        {"-COLOR ID 255 -BGCOLOR ID 65280", {1, 4}, "ID",
            [](const TCol &c) {
                return std::to_string(c.HeadCellProps[0].FontColor) + " "
                    + std::to_string(c.BodyCellProp.BgColor) + " "
                    + std::to_string(c.BodyCellProp.FontColor == kCellNoColor);
            },
            "255 65280 1"},
        {"-ROTATE ID 90 -ROTATE NAME x", {}, "NAME",
            [](const TCol &c) { return std::to_string(c.BodyCellProp.Rotation); }, "0"},
        {"-BORDER ID 2 -BORDERSTYLE ID Double -MARG ID \"\"", {4 | 8, 4 | 64, 4 | 16}, "ID",
            [](const TCol &c) {
                const TCellProp &b = c.BodyCellProp;
                return std::to_string(b.Borders.Widths.Left) + " "
                    + std::to_string(b.Borders.Widths.Top) + " "
                    + std::to_string(b.Borders.LineStyles[3]) + " " + std::to_string(b.Margins.Top)
                    + " " + std::to_string(c.HeadCellProps[0].Borders.Widths.Left);
            },
            "40 10 8 10 10"},
        {"-ADDWIDTH ID 2 -MAXLINES ID 3 -MASKSPAN ID 4", {}, "ID",
            [](const TCol &c) {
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
                return std::to_string(c.BodyFormat != nullptr)
                    + std::to_string(c.TotalFormat != nullptr);
            },
            "10"},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " / " + c.field);
        keys(c.keys, c.flags);
        create();
        EXPECT_EQ(c.probe(column(c.field)), c.expected);
    }
}

TEST_F(VornColumnSetup, PreparedTotalKeysDecideTheTotalKind)
{
    TprepArgsKeys &prepared = BuildRun(*run).PrepArgs;
    prepared.AddKey2(keyTotal, "NAME", "Sum");
    prepared.AddKey2(keyTotal, "DAY", "Count");
    prepared.AddKey2(keyTotal, "SUM", "Average");
    prepared.AddKey2(keyTotalLevel, "SUM", "2");
    prepared.AddKey2(keyTotalLevel, "ID", "x");
    create();
    EXPECT_EQ(column("NAME").TotalType, ttNone); // a sum of texts is none
    EXPECT_EQ(column("DAY").TotalType, ttCount);
    EXPECT_EQ(column("SUM").TotalType, ttAverage);
    EXPECT_EQ(column("ID").TotalType, ttSum);
    EXPECT_EQ(column("SUM").TotalLevel, 2);
    EXPECT_EQ(column("ID").TotalLevel, -1);
    EXPECT_FALSE(part->HasTotalFormat);
    create(false);
    EXPECT_EQ(column("DAY").TotalType, ttNone);
    EXPECT_EQ(column("SUM").TotalLevel, -1);

    // COLSIF with a condition: the column takes part in the totals without showing one.
    prepared.AddKey3(keyColsIf, "NAME", "AllNull", "Hide");
    create(false);
    EXPECT_EQ(column("NAME").TotalType, ttCalcNotShow);
    EXPECT_EQ(column("NAME").ColsIfCondition, hicAllNullVal);
    EXPECT_EQ(column("NAME").ColsIfLevel, 0);
    EXPECT_TRUE(part->ColsIf);
}

TEST_F(VornColumnSetup, ColsHideKeepsAHiddenColumnWhereTheFormatHidesAndRemovesItElsewhere)
{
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
    for (const char *keyText : {"-MASKSPAN ID x", "-MAXLINES NAME 1.5"}) {
        keys(keyText);
        EXPECT_THROW(create(), EConvertError) << keyText;
    }
}

TEST_F(VornColumnSetup, LevelZeroHeadAndTotalPropertiesBecomeCellStyles)
{
    TRepStyles &styles = OutputOf(*run)->Styles;
    const int before = styles.Count();
    create();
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
    EXPECT_EQ(styles.Count(), before + 3);
}

TEST_F(VornColumnSetup, CaptionsComeFromCapThenColtitleThenNumberColumnsThenTheFieldName)
{
    addB();
    BuildRun(*run).NumberColumns.push_back({"@.NO", "No.", haCenter, vaBottom});
    BuildRun(*run).CalcFields.push_back({"NO", ftInteger, "CONST:1", tsCalcLast});
    keys("-CAP *,-A.NAME,-A.SUM,-@.NO All -COLTITLE ID Title -CAP ID Caption -COLTITLE NAME Named "
         "-CAP B.X Ex");
    bool given = false;
    for (int i = 0; i < 2; ++i)
        CreateColumnsOfData(*run, *part, i, PartDatas(*part).GetItem(i), given);
    CreateColumnsOfData(*run, *part, -1, nullptr, given);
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
    EXPECT_EQ(column("NO").BodyCellProp.VAlign, vaBottom);
    EXPECT_EQ(column("NO").HeadCellProps[0].VAlign, vaTop);

    // A cross body column shows the head values of its cross column.
    THors cross;
    cross.HeadCols = {&column("ID"), &column("X")};
    THor *entry = cross.Add();
    TCol &body = column("SUM");
    body.CrossRole = htHorBody;
    body.CrossCase = entry;
    EXPECT_EQ(text(ColumnCaptionText(*run, body)), "[*A.ID] [*B.X]");
}

TEST(VornColumnMarks, CurColNamesTheColumnsOfTheMarksForListOnly)
{
    const struct
    {
        const char *fields;
        bool named;
    } items[] = {{"CURCOL", true}, {"A.X,CURCOL", true}, {"A;CURCOL;B", true}, {"CURCOLS", false},
        {"XCURCOL", false}, {"A.CURCOL", false}, {"", false}};
    for (const auto &item : items)
        EXPECT_EQ(NamesCurCol(item.fields), item.named) << item.fields;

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
        TCol column(nullptr);
        column.Alias = "A";
        column.FieldName = c.field;
        BindColumnMarks(marks, column);
        EXPECT_EQ(column.RowForMarks.size(), c.rowFor) << c.field;
        EXPECT_EQ(column.LevelForMarks.size(), c.levelFor) << c.field;
        EXPECT_EQ(column.RowMarkTargets.size(), c.rowTargets) << c.field;
        EXPECT_EQ(column.LevelMarkTargets.size(), c.levelTargets) << c.field;
        if (std::string(c.field) == "SUM") {
            EXPECT_EQ(column.RowMarkTargets[0], &row.Cases[1].Rec);
            EXPECT_FALSE(row.Cases[1].Rec.CurColOnly);
            EXPECT_EQ(column.LevelMarkTargets[0].first, &level.Cases[0].Rec);
            EXPECT_TRUE(level.Cases[0].Rec.CurColOnly);
            EXPECT_EQ(level.Cases[0].Rec.MarkLevel, 1);
        }
    }
}

} // namespace vorncolsetuptest
