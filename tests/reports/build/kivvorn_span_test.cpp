#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_cross.h"
#include "reports/build/kivvorn_span.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace kiv;

namespace spantest {

// Columns REGION, MONTH, QTY and AMOUNT; a cross table of MONTH over QTY and AMOUNT when asked.
struct Unions
{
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
        Env.ReadField = [this](const TCol &column, Variant &value) {
            const auto found = Record.find(column.FieldName);
            if (found == Record.end())
                return false;
            value = found->second;
            return true;
        };
        Env.EntryAdded = [this](THors &table, THor &entry) {
            AddCrossUnionCols(nullptr, List, table.CrossIndex, entry);
        };
        if (crossed) {
            THors &t = *Tables.GetItem(0);
            t.HeadText.append("MONTH");
            t.BodyText.append("QTY,AMOUNT");
            t.FillEmpty = false;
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
    EXPECT_EQ(x.List.Items[0].CrossIndex, 0);
    EXPECT_EQ(x.List.Items[2].CrossIndex, -1);
    ResolveUnionCols(x.List, x.Cols, &x.Tables);
    EXPECT_EQ(x.Bound(), "!-..- !-..- REGION..REGION") << "the body unions wait for the entries";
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
    ResolveUnionCols(x.List, x.Cols, &x.Tables);
    EXPECT_EQ(x.Bound(), "QTY[1]..AMOUNT[2]");
    // At the next layout the head field's union follows the entries made since.
    x.Feed({3});
    ResolveUnionCols(x.List, x.Cols, &x.Tables);
    EXPECT_EQ(x.Bound(), "QTY[1]..AMOUNT[3]");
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
    hot.FromHotRef = std::make_shared<TSpecFieldData>();
    ClassifyUnions(x.List, nullptr);
    ResolveUnionCols(x.List, x.Cols, nullptr);
    EXPECT_EQ(x.Bound(), "-..- -..-");
}

} // namespace spantest
