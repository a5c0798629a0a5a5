/*
 * Checks how head unions find the columns they cover and how equal cells in a column join into row
 * spans. Unions go through classification, then binding by name or number, then styling; unions
 * over cross-table body fields wait until records create the table's entries. Row spans go from
 * definitions to column settings, then through a preview pass that saves the span sizes and a
 * build pass that replays them. Two fixtures hold the columns and turn results into short strings,
 * so that one comparison covers a whole list.
 */
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_span.h"
#include "reports/build/kivvornspankeys.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornstyles.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace kiv;

namespace spantest {

// Columns REGION, MONTH, QTY and AMOUNT; a cross table of MONTH over QTY and AMOUNT when asked.
struct Unions
{
    // Env keeps a reference to Cols, a pointer to Tables and callbacks that capture this, so a
    // Unions object must stay where it was built and not be copied. The shared alias "A" lets a
    // bound be written as "A.MONTH" as well as "MONTH".
    explicit Unions(bool crossed)
        : Cols(nullptr, 1)
        , Tables(nullptr)
        , Env(Cols)
    {
        for (const char *name : {"REGION", "MONTH", "QTY", "AMOUNT"}) {
            TCol *column = Cols.Add();
            column->Alias.append("A");
            column->FieldName.append(name);
            column->DataType = ftInteger;
        }
        Env.Tables = &Tables;
        // Returning false tells the cross table that the record has no such field. Before the
        // first Feed the record is empty, so this is the answer for every column.
        Env.ReadField = [this](const TCol &column, Variant &value) {
            const auto found = Record.find(column.FieldName);
            if (found == Record.end())
                return false;
            value = found->second;
            return true;
        };
        // Runs when a record brings a head value not seen before. This is the only place in the
        // fixture where body unions get their columns, so without it they would stay unbound
        // however many records are fed.
        Env.EntryAdded = [this](THors &table, THor &entry) {
            AddCrossUnionCols(nullptr, List, table.CrossIndex, entry);
        };
        if (crossed) {
            THors &t = *Tables.GetItem(0);
            t.HeadText.append("MONTH");
            t.BodyText.append("QTY,AMOUNT");
            t.FillEmpty = false;
            // The fields named in HeadText and BodyText have to be resolved to columns before the
            // cases are built from them. No entry exists yet after this; entries come from the
            // records in Feed.
            ResolveCrossFields(Env, t);
            BuildCrossCases(Env, t);
        }
    }
    void Add(const char *from, const char *to)
    {
        TUnionColData &u = List.Add();
        u.FromRef.append(from);
        u.ToRef.append(to);
    }
    // Each month replaces the whole record and then runs one cross step, which reads it back
    // through ReadField. A month that came before finds its entry and adds none: 2, 1, 2, 3 makes
    // three entries, in the order 2, 1, 3.
    void Feed(std::initializer_list<int> months)
    {
        for (const int month : months) {
            Record = {{"MONTH", Variant(month)}, {"QTY", Variant(1)}, {"AMOUNT", Variant(2)}};
            CrossRecordStep(Env, *Tables.GetItem(0));
        }
    }
    // Each union: its bound columns as "field[head value]..field[head value]", "!" when not
    // valid, "-" for an unbound bound.
    std::string Bound() const
    {
        const auto name = [](const TCol *column) {
            if (!column)
                return std::string("-");
            std::string text = column->FieldName;
            // Body columns of different entries share one field name, so the head value from the
            // entry's first condition tells them apart, as in "QTY[2]". Ordinary columns show the
            // bare name.
            if (column->CrossRole == htHorBody && column->CrossCase
                && !column->CrossCase->Conds.empty()) {
                text.push_back('[');
                text.append(
                    fromAnsi(VariantToText(column->CrossCase->Conds[0].Value1)).toStdString());
                text.push_back(']');
            }
            return text;
        };
        std::string text;
        for (const TUnionColData &u : List.Items) {
            if (!text.empty())
                text.push_back(' ');
            if (!u.Valid)
                text.push_back('!');
            text += name(u.FromCol) + ".." + name(u.ToCol);
        }
        return text;
    }

    TCols Cols;
    TCrossTables Tables;
    TCrossEnv Env;
    TUnionCols List;
    std::map<AnsiString, Variant> Record;
};

TEST(VornUnions, NamedBoundsAreBoundToTheirColumns)
{
    const struct
    {
        const char *from, *to;
        const char *bound;
    } cases[] = {
        {"QTY", "AMOUNT", "QTY..AMOUNT"},
        {"A.MONTH", "A.MONTH", "MONTH..MONTH"},
        {"region", "Qty", "REGION..QTY"},
        // A bound naming no column: the union stays over the first column.
        {"REGION", "NOPE", "REGION..REGION"},
        {"NOPE", "QTY", "REGION..REGION"},
    };
    // Names match regardless of case and with or without the alias. One unknown bound drops the
    // other as well: "NOPE" to "QTY" gives REGION..REGION, not REGION..QTY.
    for (const auto &c : cases) {
        Unions x(false);
        x.Add(c.from, c.to);
        ClassifyUnions(x.List, nullptr);
        ResolveUnionCols(x.List, x.Cols, nullptr);
        EXPECT_EQ(x.Bound(), c.bound) << c.from << "," << c.to;
    }
}

TEST(VornUnions, BodyFieldsOfACrossTableGetOneUnionPerEntryFromTheData)
{
    Unions x(true);
    x.Add("QTY", "AMOUNT");
    x.Add("AMOUNT", "QTY"); // reversed: swapped over each entry
    x.Add("REGION", "REGION");
    ClassifyUnions(x.List, &x.Tables);
    // CrossIndex holds the table a body union waits for, or -1 when it depends on no cross table.
    // Once bound to an entry it becomes -2, so that it is not taken for a union still waiting.
    EXPECT_EQ(x.List.Items[0].CrossIndex, 0);
    EXPECT_EQ(x.List.Items[2].CrossIndex, -1);
    ResolveUnionCols(x.List, x.Cols, &x.Tables);
    EXPECT_EQ(x.Bound(), "!-..- !-..- REGION..REGION") << "the body unions wait for the entries";
    // Two body unions over three entries make six, and the REGION union makes seven. The copies of
    // one union stay together in its old place, in entry order, ahead of the unions that followed
    // it. The reversed AMOUNT..QTY comes out as QTY..AMOUNT in each entry.
    x.Feed({2, 1, 2, 3});
    EXPECT_EQ(x.Bound(),
        "QTY[2]..AMOUNT[2] QTY[1]..AMOUNT[1] QTY[3]..AMOUNT[3] QTY[2]..AMOUNT[2] "
        "QTY[1]..AMOUNT[1] QTY[3]..AMOUNT[3] REGION..REGION");
    EXPECT_EQ(x.List.Items[0].CrossIndex, -2) << "bound to its entry";
}

TEST(VornUnions, AHeadFieldSpansTheTablesBodyColumns)
{
    Unions x(true);
    x.Add("MONTH", "MONTH");
    ClassifyUnions(x.List, &x.Tables);
    EXPECT_EQ(x.List.Items[0].Kind, ucCrossHead);
    x.Feed({1, 2});
    // The head field has no column of its own to cover, so its union runs from the first body
    // column of the first entry to the last body column of the last one. Binding has to be
    // repeated after new entries: month 3 moves the right end from AMOUNT[2] to AMOUNT[3].
    ResolveUnionCols(x.List, x.Cols, &x.Tables);
    EXPECT_EQ(x.Bound(), "QTY[1]..AMOUNT[2]");
    // At the next layout the head field's union follows the entries made since.
    x.Feed({3});
    ResolveUnionCols(x.List, x.Cols, &x.Tables);
    EXPECT_EQ(x.Bound(), "QTY[1]..AMOUNT[3]");
}

TEST(VornUnions, NumberedBoundsCountTheVisibleColumns)
{
    const struct
    {
        int from, to;
        const char *bound;
    } cases[] = {
        {1, 2, "REGION..QTY"}, // MONTH is hidden: the second visible column is QTY
        {3, 3, "AMOUNT..AMOUNT"},
        {2, 9, "!QTY..-"},
        {-1, 2, "!-..QTY"},
    };
    // Numbers start at 1 and skip hidden columns, so with MONTH hidden only 1 to 3 exist. A number
    // outside that range, such as 9 or -1, leaves its own bound empty and makes the union invalid,
    // while the other bound is still found.
    for (const auto &c : cases) {
        Unions x(false);
        x.Cols.GetItem(1)->Shown = false;
        x.Add("NUM:", "NUM:");
        x.List.Items[0].FromNum = c.from;
        x.List.Items[0].ToNum = c.to;
        ClassifyUnions(x.List, nullptr);
        ResolveUnionCols(x.List, x.Cols, nullptr);
        // Binding by name leaves "NUM:" bounds alone, so this second step has to follow it.
        ResolveUnionColsByNum(x.List, x.Cols);
        EXPECT_EQ(x.Bound(), c.bound) << c.from << "," << c.to;
    }
}

TEST(VornUnions, StylesTakeTheColumnsSidesAndStackedBordersMoveDown)
{
    // Styling changes the unions and may change the column heads too, so each report type starts
    // from a fresh fixture.
    for (const int type : {int(rtHTML), int(rtRTF)}) {
        Unions x(false);
        // Heads with 10-twip borders; the last column's right border 30 wide.
        for (int i = 0; i < x.Cols.Count(); ++i) {
            // Only the last column gets 30 on the right, which shows whether a union over QTY and
            // AMOUNT takes that side from its last column and not from its first.
            TCellProp &head = x.Cols.GetItem(i)->HeadCellProps[0];
            head.Borders.Widths = {10, 10, i == 3 ? std::int16_t(30) : std::int16_t(10), 10};
        }
        x.Add("QTY", "AMOUNT");
        x.Add("QTY", "AMOUNT");
        for (TUnionColData &u : x.List.Items) {
            // Each union needs a style object of its own; with a shared one, the bottom width set
            // for the upper union would show up in the lower one as well.
            u.Style = std::make_shared<TCellProp>();
            u.Style->HAlign = haCenter;
        }
        x.List.Items[0].Style->Borders.Widths.Bottom = 40;
        ClassifyUnions(x.List, nullptr);
        ResolveUnionCols(x.List, x.Cols, nullptr);
        CalcUnionColStyles(type, x.List, x.Cols, 0);
        const TCellProp &upper = *x.List.Items[0].Style;
        const TCellProp &lower = *x.List.Items[1].Style;
        EXPECT_EQ(upper.HAlign, haCenter) << "its own properties over the column's";
        EXPECT_EQ(upper.Borders.Widths.Right, 30) << "the right side from the last column";
        // In HTML a line between two stacked cells is kept by one of them: the upper union gives
        // its bottom width of 40 to the lower one's top and goes to 0, and its left side is
        // dropped because REGION and MONTH stand before it. RTF keeps all sides as they were set.
        if (type == rtHTML) {
            EXPECT_EQ(upper.Borders.Widths.Left, 0) << "columns stand before it";
            EXPECT_EQ(upper.Borders.Widths.Bottom, 0);
            EXPECT_EQ(lower.Borders.Widths.Top, 40) << "the lower union takes the bottom width";
            EXPECT_EQ(x.Cols.GetItem(2)->HeadCellProps[0].Borders.Widths.Top, 10)
                << "covered by the lower union";
        } else {
            EXPECT_EQ(upper.Borders.Widths.Left, 10);
            EXPECT_EQ(upper.Borders.Widths.Bottom, 40);
            EXPECT_EQ(lower.Borders.Widths.Top, 10);
        }
        // A second layout gives the same styles.
        CalcUnionColStyles(type, x.List, x.Cols, 0);
        EXPECT_EQ(x.List.Items[1].Style->Borders.Widths.Top, type == rtHTML ? 40 : 10);
    }
}

TEST(VornUnions, NumberedAndReferencedBoundsAreLeftToTheLayout)
{
    Unions x(false);
    x.Add("NUM:1", "NUM:2");
    x.List.Items[0].FromNum = 1;
    x.List.Items[0].ToNum = 2;
    TUnionColData &hot = x.List.Add();
    hot.FromRef.append("L~QTY");
    hot.ToRef.append("L~QTY");
    // The reference object marks the bound as one to be worked out later, so it is not looked up
    // by name.
    hot.FromHotRef = std::make_shared<TSpecFieldData>();
    ClassifyUnions(x.List, nullptr);
    ResolveUnionCols(x.List, x.Cols, nullptr);
    // Both unions stay valid with empty bounds, which is why no "!" appears.
    EXPECT_EQ(x.Bound(), "-..- -..-");
}

// Columns KIND, REGION and CITY over levels 0 and 1 (grouped by KIND), the row spans of the
// ROWSPAN definitions given, and rows fed through the preview's steps.
struct Spans
{
    // With one level there is no grouping, so only the values divide the spans. With two, level 1
    // is keyed by KIND, which gives the definitions a group to end at.
    explicit Spans(int levelCount = 2)
        : Cols(nullptr, levelCount)
        , Levels(nullptr)
    {
        for (const char *name : {"KIND", "REGION", "CITY"}) {
            TCol *column = Cols.Add();
            column->Alias.append("A");
            column->FieldName.append(name);
        }
        for (int l = 0; l < levelCount; ++l)
            Levels.Add();
        if (levelCount > 1)
            Levels.GetItem(1)->KeyCols.push_back(Cols.GetItem(0));
    }
    // The returned reference is good only until the next Def call, because the growing vector may
    // move its items. Set further properties on it before adding another definition.
    TRowSpanKey &Def(const char *fields, TRowSpanType mode)
    {
        TRowSpanKey &def = Defs.emplace_back();
        def.Prop.Fields.append(fields);
        def.Prop.Mode = mode;
        return def;
    }
    // Rows of (changed level, values of KIND, REGION, CITY); the saved spans per column as
    // "rows/forced" items.
    std::string Preview(const std::vector<std::pair<int, std::vector<const char *>>> &rows)
    {
        // ApplyRowSpans has to run before this, since binding picks up the columns whose settings
        // ask for a span. Columns without one do not appear in the result.
        List.Bind(Cols);
        for (const auto &[changed, values] : rows) {
            for (int i = 0; i < Cols.Count(); ++i) {
                TCol &column = *Cols.GetItem(i);
                // The old value is kept before the new one is written, as a start is found by
                // comparing the two. DetectStarts then has to come before Count, so that the row
                // is counted in the span it belongs to. A changed level of -1 means that no group
                // changed.
                column.PrevValue = column.Value;
                column.Value = Variant(QString::fromLatin1(values[std::size_t(i)]));
            }
            List.DetectStarts(changed);
            List.Count(1);
        }
        std::string text;
        for (const TRowSpanColumn &item : List.Items) {
            text.append(item.Column->FieldName);
            text.push_back(':');
            for (const TSaveRowSpan &span : item.Saved.Items) {
                text.push_back(' ');
                text.append(std::to_string(span.SpanRowCount));
                if (span.SpanStartForced)
                    text.push_back('f');
            }
            text.push_back(';');
        }
        return text;
    }

    TCols Cols;
    TGroupBys Levels;
    std::vector<TRowSpanKey> Defs;
    TRowSpans List;
};

TEST(VornRowSpans, RepeatedValuesJoinAndTheBuildReplaysThem)
{
    Spans x(1);
    x.Def("REGION", rstSpan);
    EXPECT_TRUE(ApplyRowSpans(nullptr, x.Defs, x.Cols, x.Levels, 0));
    EXPECT_EQ(x.Preview({{0, {"k", "A", "c"}}, {-1, {"k", "A", "d"}}, {-1, {"k", "B", "d"}}}),
        "REGION: 2 1;");
    // The build pass: a span of two rows, then one of one row.
    x.List.InitReplay();
    const TRowSpanProp &span = x.Cols.GetItem(1)->RowSpan;
    std::string replay;
    // Each item is the start flag followed by the rows left: "12" opens a span of two rows, "01"
    // is its second row, and "11" opens the span of one. Advance moves on to the next row, so the
    // state is read before it.
    for (int row = 0; row < 3; ++row) {
        replay += std::to_string(span.SpanStarts) + std::to_string(span.SpanRowsLeft) + " ";
        x.List.Advance();
    }
    EXPECT_EQ(replay, "12 01 11 ");
    EXPECT_EQ(x.Cols.GetItem(0)->RowSpan.Mode, rstNone) << "named by no definition";
}

TEST(VornRowSpans, TheLastDefinitionDecidesAndNoneIsPassedOver)
{
    Spans x;
    x.Def("REGION,CITY", rstSpan);
    TRowSpanKey &later = x.Def("REGION", rstHideText);
    later.Prop.HideBorders = true;
    later.Prop.ChangeText = false;
    x.Def("REGION,KIND", rstNone);
    // KIND was named before only by a definition of mode none, which is skipped, so this one
    // decides. REGION likewise keeps the hide-text mode from the second definition, and CITY,
    // named once, keeps the first.
    x.Def("KIND", rstSpan).EqualLevel = -1;
    EXPECT_TRUE(ApplyRowSpans(nullptr, x.Defs, x.Cols, x.Levels, 0));
    const TRowSpanProp &kind = x.Cols.GetItem(0)->RowSpan;
    const TRowSpanProp &region = x.Cols.GetItem(1)->RowSpan;
    const TRowSpanProp &city = x.Cols.GetItem(2)->RowSpan;
    EXPECT_EQ(region.Mode, rstHideText);
    EXPECT_TRUE(region.HideBorders);
    EXPECT_FALSE(region.ChangeText);
    EXPECT_EQ(city.Mode, rstSpan);
    EXPECT_EQ(kind.Mode, rstSpan);
    EXPECT_EQ(kind.KeyLevel, 1) << "the level keyed by the column";
    EXPECT_EQ(kind.BreakLevel, 1);
    EXPECT_EQ(region.KeyLevel, -1);
    EXPECT_EQ(region.BreakLevel, 1) << "no TERMINATE: the innermost level";
    Spans none;
    none.Def("REGION", rstNone);
    // The result tells whether any column got a span, and a definition of mode none gives none.
    EXPECT_FALSE(ApplyRowSpans(nullptr, none.Defs, none.Cols, none.Levels, 0));
}

TEST(VornRowSpans, AGroupChangeStartsSpansThatItTerminates)
{
    // Level 1 groups by KIND: REGION's span ends with each group even when its value repeats.
    Spans x;
    x.Def("REGION", rstSpan);
    ApplyRowSpans(nullptr, x.Defs, x.Cols, x.Levels, 0);
    // The third row changes level 1, at which REGION's span ends by default, so four rows with the
    // same "A" split into 2 and 2. The starts are ordinary ones, without the "f".
    EXPECT_EQ(x.Preview({{0, {"k1", "A", "c"}}, {-1, {"k1", "A", "c"}}, {1, {"k2", "A", "c"}},
                  {-1, {"k2", "A", "c"}}}),
        "REGION: 2 2;");
    // Terminated by level 0 only, and level 1 writing a tail: the group change forces a start.
    Spans y;
    // The tail has to be set before ApplyRowSpans, which works out EndLevel from it. The tail row
    // stands between the two groups, so a cell cannot run across it, and the start after it is
    // marked as forced ("1f") although the value is still "A".
    y.Levels.GetItem(1)->ShowTail = true;
    y.Def("REGION", rstSpan).TerminateLevel = 0;
    ApplyRowSpans(nullptr, y.Defs, y.Cols, y.Levels, 0);
    EXPECT_EQ(y.Cols.GetItem(1)->RowSpan.EndLevel, 1);
    EXPECT_EQ(y.Preview({{0, {"k1", "A", "c"}}, {1, {"k2", "A", "c"}}, {-1, {"k2", "B", "c"}}}),
        "REGION: 1 1f 1;");
    // Without the tail the same rows keep one span while the value repeats.
    Spans z;
    z.Def("REGION", rstSpan).TerminateLevel = 0;
    ApplyRowSpans(nullptr, z.Defs, z.Cols, z.Levels, 0);
    // A change of level 1 does not reach level 0, which alone ends this span, so the first two
    // rows join across the groups and only "B" starts a new one.
    EXPECT_EQ(z.Preview({{0, {"k1", "A", "c"}}, {1, {"k2", "A", "c"}}, {-1, {"k2", "B", "c"}}}),
        "REGION: 2 1;");
}

// A row's height in sheet rows: the pieces of its split cells as the sheet writers cut them; the
// joined column's own pieces, hidden columns, unsplit cells and the other formats count one.
TEST(VornRowSpans, SheetRowsOfARowCountTheSplitPieces)
{
    const struct
    {
        int reportType;
        const char *column;
        TCellSplitType split;
        const char *text;
        bool hidden;
        int lines;
    } cases[] = {
        {rtHExcel, "CITY", cstWrap, "a long note", false, 2},
        {rtFlatODS, "CITY", cstBreak, "a<BR>b<BR>c", false, 3},
        {rtHExcel, "CITY", cstNone, "a<BR>b", false, 1},
        {rtHExcel, "REGION", cstWrap, "a long note", false, 1},
        {rtHExcel, "CITY", cstWrap, "a long note", true, 1},
        {rtHTML, "CITY", cstWrap, "a long note", false, 1},
    };
    for (const auto &c : cases) {
        Spans x(1);
        x.Def("REGION", rstSpan);
        ApplyRowSpans(nullptr, x.Defs, x.Cols, x.Levels, 0);
        // Sized once for all columns, because each column keeps a pointer into it and growing it
        // later would leave those pointers dangling.
        std::vector<TCellProp> props(std::size_t(x.Cols.Count()));
        for (int i = 0; i < x.Cols.Count(); ++i) {
            TCol &column = *x.Cols.GetItem(i);
            column.CurCellProp = &props[std::size_t(i)];
            column.CellText = "short";
            if (column.FieldName != c.column)
                continue;
            props[std::size_t(i)].SplitType = c.split;
            // Six characters cut "a long note" into "a long" and "note", hence two lines. The
            // break split ignores the length and cuts at each "<BR>", so "a<BR>b<BR>c" gives
            // three.
            props[std::size_t(i)].SplitLength = 6;
            column.CellText = c.text;
            column.Shown = !c.hidden;
        }
        EXPECT_EQ(RowSpanSheetLines(c.reportType, x.Cols), c.lines)
            << c.reportType << " " << c.column << " " << c.text;
    }
    // The preview adds each row's lines to the span: two rows of one and two lines, then one.
    Spans y(1);
    y.Def("REGION", rstSpan);
    ApplyRowSpans(nullptr, y.Defs, y.Cols, y.Levels, 0);
    y.List.Bind(y.Cols);
    TCol &region = *y.Cols.GetItem(1);
    const std::pair<const char *, int> rows[] = {{"North", 1}, {"North", 2}, {"South", 1}};
    for (const auto &[value, lines] : rows) {
        region.PrevValue = region.Value;
        region.Value = Variant(QString::fromLatin1(value));
        // No group changes here, so the values alone divide the spans. The two "North" rows give a
        // span of 2 rows but 1 + 2 = 3 sheet lines; the two counts are kept apart because a sheet
        // cell has to cover lines, not report rows.
        y.List.DetectStarts(-1);
        y.List.Count(lines);
    }
    ASSERT_EQ(y.List.Items.size(), 1U);
    const std::vector<TSaveRowSpan> &saved = y.List.Items.front().Saved.Items;
    ASSERT_EQ(saved.size(), 2U);
    EXPECT_EQ(saved[0].SpanRowCount, 2);
    EXPECT_EQ(saved[0].SpanLines, 3);
    EXPECT_EQ(saved[1].SpanLines, 1);
}

} // namespace spantest
