/*
 * Tests how keys aimed at single entries of a cross table find their columns and change them. Refs
 * builds the table by feeding one record per year, and a test then adds references, fills in their
 * selectors and calls ApplySpecFieldKeys on them. Results are read from the columns themselves or
 * from a one-line text in which a star marks each column the key reached. The column properties
 * saved before the first record go into each of those calls, so a layout can be repeated on the
 * same fixture.
 */
#include "crosstestsupport.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_hot.h"
#include "reports/language/kivvorncore.h"
#include "reports/language/kivvornkeys.h"
#include "reports/language/kivvornvalues.h"
#include "reports/output/kivvornstyles.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kiv;

namespace hottest {

// A cross table of YEAR over SUM (float) and QTY (integer) with the entries 2023, 2024, 2025.
struct Refs
{
    Refs()
        : Cols(nullptr, 2)
        , Tables(nullptr)
        , Env(Cols)
        , Hot(Cols)
    {
        for (const auto &[name, type] : std::vector<std::pair<const char *, TFieldType>> {
                 {"REGION", ftString}, {"YEAR", ftInteger}, {"SUM", ftFloat}, {"QTY", ftInteger}}) {
            TCol *column = Cols.Add();
            column->Alias.append("A");
            column->FieldName.append(name);
            column->DataType = type;
            // Two head properties per column, since the tests read them at indexes 0 and 1.
            column->HeadCellProps.resize(2);
            column->TotalCellProps.resize(2);
        }
        Env.Tables = &Tables;
        // Only YEAR has a value, taken from the Year member, so Year must be set before each
        // CrossRecordStep. The lambda holds this, which ties it to the fixture's address.
        Env.ReadField = [this](const TCol &column, Variant &value) {
            if (column.FieldName != "YEAR")
                return false;
            value = Year;
            return true;
        };
        THors &t = *Tables.GetItem(0);
        t.HeadText.append("YEAR");
        t.BodyText.append("SUM,QTY");
        t.FillEmpty = false;
        ResolveCrossFields(Env, t);
        BuildCrossCases(Env, t);
        Saved.SaveOrRestore(Cols); // the properties as the keys set them
        // Fed out of order on purpose: the expected texts list 2023, 2024, 2025, so an entry's
        // place comes from its value and not from its arrival.
        for (const int year : {2024, 2023, 2025}) {
            Year = Variant(year);
            CrossRecordStep(Env, t);
        }
        // Entries that a later CrossRecordStep adds to the table are found through this list too.
        Hot.Crosses = Tables.List();
    }
    // The default scope 7 is 1, 2 and 4 together, which lets a key change head, total and body
    // properties alike.
    TSpecFieldData &Ref(int key, TSpecFieldType type, const char *field, int scope = 7)
    {
        TSpecFieldData &ref = List.Add();
        ref.KeyNo = key;
        ref.RefType = type;
        ref.RefTable.append("A");
        ref.RefField.append(field);
        ref.Scope = scope;
        return ref;
    }
    // The body columns in order: year and field, "*" after one the test looks at.
    std::string Marked(const std::function<bool(const TCol &)> &marked) const
    {
        return reporttest::DescribeBodyColumns(Cols, [&marked](const TCol &column) {
            // Reads the year from the entry's first condition, so the column must have a
            // CrossCase. The SUM column of 2025 becomes "2025S", or "2025S*" when marked.
            std::string text
                = fromAnsi(VariantToText(column.CrossCase->Conds[0].Value1)).toStdString();
            text.append(column.FieldName.substr(0, 1));
            if (marked(column))
                text.push_back('*');
            return text;
        });
    }

    // Must stay declared before Env and Hot: both are constructed from it, and members are
    // initialised in declaration order.
    TCols Cols;
    TCrossTables Tables;
    TCrossEnv Env;
    THotEnv Hot;
    TSpecFields List;
    TSavedColStyles Saved;
    Variant Year;
};

bool coloured(const TCol &column)
{
    // 255 is the argument the tests give to keyColor.
    return column.BodyCellProp.FontColor == 255;
}

TEST(VornHotRefs, SelectorsPickTheirEntries)
{
    const struct
    {
        TSpecFieldType type;
        const char *field;
        // Counts from 1 in year order: 2 is 2024 and 3 is 2025, while 4 lies past the last entry
        // and selects nothing.
        int number;
        // Compared with the entry's year: 2024 finds its column, 1999 matches no entry and leaves
        // all columns unmarked.
        int head;
        const char *marked;
    } cases[] = {
        {sftLast, "SUM", 0, 0, "2023S 2023Q 2024S 2024Q 2025S* 2025Q"},
        {sftByNum, "SUM", 2, 0, "2023S 2023Q 2024S* 2024Q 2025S 2025Q"},
        {sftByNum, "QTY", 3, 0, "2023S 2023Q 2024S 2024Q 2025S 2025Q*"},
        {sftByNum, "SUM", 4, 0, "2023S 2023Q 2024S 2024Q 2025S 2025Q"},
        {sftByHeadVal, "SUM", 0, 2024, "2023S 2023Q 2024S* 2024Q 2025S 2025Q"},
        {sftByHeadVal, "SUM", 0, 1999, "2023S 2023Q 2024S 2024Q 2025S 2025Q"},
        // A field of no cross table selects nothing.
        {sftLast, "REGION", 0, 0, "2023S 2023Q 2024S 2024Q 2025S 2025Q"},
    };
    for (const auto &c : cases) {
        // A new fixture for each case, so a colour set by one selector can't show up in the next.
        Refs x;
        TSpecFieldData &ref = x.Ref(keyColor, c.type, c.field);
        ref.SelNum = c.number;
        ref.HeadValue = Variant(c.head);
        ref.KeyArgs = {"255"};
        ApplySpecFieldKeys(x.Hot, x.List, x.Saved);
        EXPECT_EQ(x.Marked(coloured), c.marked) << int(c.type) << " " << c.field;
    }
}

TEST(VornHotRefs, AFormulaSelectsEveryEntryItHoldsFor)
{
    Refs x;
    TSpecFieldData &ref = x.Ref(keyHide, sftByFormula, "QTY");
    ref.SelFormula = std::shared_ptr<TCompileCode>(nullptr);
    // The formula stands for "the year is not 2024" over the selected column's entry.
    x.Hot.Selects = [](TCompileCode &, TCol &column) {
        // True for 2023 and 2025. Only their QTY columns get hidden, because the reference names
        // QTY.
        return !(column.CrossCase->Conds[0].Value1 == Variant(2024));
    };
    EXPECT_TRUE(FindSpecColumns(x.Hot, ref, false).empty()) << "no compiled selector";
    // An empty object is enough, as the lambda above ignores its first argument.
    ref.SelFormula = std::make_shared<TCompileCode>();
    ApplySpecFieldKeys(x.Hot, x.List, x.Saved);
    EXPECT_EQ(x.Marked([](const TCol &c) { return !c.Shown && !c.ShownInit; }),
        "2023S 2023Q* 2024S 2024Q 2025S 2025Q*");
    // Two columns match the formula, yet with true as the last argument only one comes back.
    EXPECT_EQ(FindSpecColumns(x.Hot, ref, true).size(), 1U);
}

TEST(VornHotRefs, LayoutsStartFromTheKeysPropertiesAndApplyAgain)
{
    Refs x;
    x.Ref(keyColor, sftLast, "SUM").KeyArgs = {"255"};
    ApplySpecFieldKeys(x.Hot, x.List, x.Saved);
    EXPECT_EQ(x.Marked(coloured), "2023S 2023Q 2024S 2024Q 2025S* 2025Q");
    // A later entry becomes the last: the former last loses the colour at the next layout and
    // the new one, cloned from a coloured column, has it only by the reference.
    x.Year = Variant(2026);
    CrossRecordStep(x.Env, *x.Tables.GetItem(0));
    // Without a return to the saved properties 2025S would keep its colour and the text would show
    // two stars.
    ApplySpecFieldKeys(x.Hot, x.List, x.Saved);
    EXPECT_EQ(x.Marked(coloured), "2023S 2023Q 2024S 2024Q 2025S 2025Q 2026S* 2026Q");
}

TEST(VornHotRefs, KeysChangeTheirPropertiesByScope)
{
    Refs x;
    // BORDER without a side: all four sides, in head, total and body properties.
    x.Ref(keyBorder, sftByHeadVal, "SUM").KeyArgs = {"2"};
    // Belongs to the reference just added, so it has to come before the next Ref call.
    x.List.Items.back().HeadValue = Variant(2023);
    // CELLFORMAT for integer columns on a float column: nothing.
    x.Ref(keyCellFormat, sftByHeadVal, "SUM", 2 | 4 | 32).KeyArgs = {"0.0"};
    x.List.Items.back().HeadValue = Variant(2023);
    // 4 is the body and 32 limits the key to integer columns; QTY is one, so its body takes the
    // format.
    x.Ref(keyCellFormat, sftByHeadVal, "QTY", 4 | 32).KeyArgs = {"000"};
    x.List.Items.back().HeadValue = Variant(2023);
    // 1 without 4 reaches the head but not the body, whose Wrap stays wNoSet.
    x.Ref(keyCellWrap, sftByHeadVal, "QTY", 1 | 32).KeyArgs = {"wrap"};
    x.List.Items.back().HeadValue = Variant(2023);
    // "x" is not a number, so both outline levels are expected to stay at -1.
    x.Ref(keyColsLevel, sftLast, "QTY").KeyArgs = {"x"};
    ApplySpecFieldKeys(x.Hot, x.List, x.Saved);
    // Item 0 is the entry of 2023, and its BodyCols follow the body text "SUM,QTY".
    const THor &first = *x.Tables.GetItem(0)->GetItem(0);
    const TCol &sum = *first.BodyCols[0];
    const TCol &qty = *first.BodyCols[1];
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(sum.BodyCellProp.Borders.Widths.Side(side), 40) << side;
        EXPECT_EQ(sum.HeadCellProps[1].Borders.Widths.Side(side), 40) << side;
    }
    EXPECT_EQ(sum.BodyCellProp.NumberFormat, "");
    EXPECT_EQ(qty.BodyCellProp.NumberFormat, "000");
    EXPECT_EQ(qty.HeadCellProps[0].NumberFormat, "") << "scope 4: body only";
    EXPECT_EQ(qty.HeadCellProps[1].Wrap, wWrap);
    EXPECT_EQ(qty.BodyCellProp.Wrap, wNoSet);
    // Item 2 is 2025, the entry that sftLast selects.
    const TCol &lastQty = *x.Tables.GetItem(0)->GetItem(2)->BodyCols[1];
    EXPECT_EQ(lastQty.OutlineLevel, -1);
    EXPECT_EQ(lastQty.OutlineLevelInit, -1);
}

TEST(VornHotRefs, ColOrderPlacesAfterThePlainItemOrThePreviousReference)
{
    Refs x;
    // COLORDER "REGION, =2025~SUM, =2023~QTY": 2025's SUM after REGION, 2023's QTY after it.
    TSpecFieldData &first = x.Ref(keyCOLORDER, sftByHeadVal, "SUM");
    first.HeadValue = Variant(2025);
    first.PrevItem.append("REGION");
    TSpecFieldData &second = x.Ref(keyCOLORDER, sftByHeadVal, "QTY");
    second.HeadValue = Variant(2023);
    // Chains this column to the one placed by the reference before it, so Q23 lands behind S25 and
    // not directly behind REGION.
    second.AfterRef = true;
    ApplySpecFieldKeys(x.Hot, x.List, x.Saved);
    std::string order;
    for (int i = 0; i < x.Cols.Count(); ++i) {
        const TCol &column = *x.Cols.GetItem(i);
        order += column.FieldName.substr(0, 1);
        // Only body columns carry a year; it is cut to two digits, so 2025's SUM reads "S25" while
        // REGION is just "R".
        if (column.CrossRole == htHorBody)
            order += fromAnsi(VariantToText(column.CrossCase->Conds[0].Value1))
                         .toStdString()
                         .substr(2);
        order += " ";
    }
    // S25 and Q23 move, and the other six columns keep their order among themselves.
    EXPECT_EQ(order, "R S25 Q23 Y S23 S24 Q24 Q25 ");
}

} // namespace hottest
