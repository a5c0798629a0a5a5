#include "platform/core/codepage.h"
#include "reports/build/kivvorn_cols.h"
#include "reports/build/kivvorn_mainprepare.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace kiv;

namespace colordertest {

// Five columns A to E of data set A, and PP, a number column of the calculated fields.
struct Columns
{
    explicit Columns(bool numberColumn = false)
        : Cols(nullptr, 1)
    {
        for (const char *name : {"A", "B", "C", "D", "E"})
            add("A", name);
        if (numberColumn)
            add("@", "PP");
    }
    void add(const char *alias, const char *name)
    {
        TCol *column = Cols.Add();
        // Appended, not assigned: GCC 12 at -O3 misreads a copy of a literal here.
        column->Alias.append(alias);
        column->FieldName.append(name);
    }
    // The columns in order, a hidden one in brackets.
    std::string Shown() const
    {
        std::string text;
        for (int i = 0; i < Cols.Count(); ++i) {
            const TCol &column = *Cols.GetItem(i);
            if (!column.Shown)
                text.push_back('(');
            text.append(column.FieldName);
            if (!column.Shown)
                text.push_back(')');
            if (column.Shown != column.ShownInit)
                text.push_back('!');
        }
        return text;
    }
    TColumnOrder Order(const char *text, bool addCols = true)
    {
        TColumnOrder order {nullptr, Cols, {}, {}, addCols, {}, 0, false, {}, {}};
        order.Text.append(text);
        return order;
    }
    TCols Cols;
};

TEST(VornColumnOrder, OrdersHidesAndPlacesTheStar)
{
    const struct
    {
        const char *text;
        bool addCols;
        const char *shown;
    } cases[] = {
        {"", true, "ABCDE"}, {"", false, "ABCDE"}, // no order given: nothing is hidden
        {"C,A,E", true, "CAEBD"}, {"C,A,E", false, "CAE(B)(D)"},
        {"D,*,A", false, "DBCEA"}, // the star keeps the others, between
        {"*,B", false, "ACDEB"}, {"E,E,A", false, "EA(B)(C)(D)"}, // a second naming is passed over
        {"C,NOSUCH,A", true, "CABDE"}, // one row: an unknown name is passed over
        {"A.D,b", true, "DBACE"}, // data letter and case
    };
    for (const auto &c : cases) {
        Columns columns;
        TColumnOrder order = columns.Order(c.text, c.addCols);
        ApplyColumnOrder(order);
        EXPECT_EQ(columns.Shown(), c.shown) << c.text << " addcols " << c.addCols;
        EXPECT_FALSE(order.HasMaskLayout) << c.text;
        EXPECT_EQ(order.CellDescs, nullptr) << c.text;
    }
}

TEST(VornColumnOrder, NumberColumnsStandFirstUnlessNamed)
{
    const struct
    {
        const char *text;
        const char *shown;
        int leading;
    } cases[] = {
        {"C,A", "PPCABDE", 1},
        {"C,@.PP,A", "CPPABDE", 0},
        {"", "PPABCDE", 1},
    };
    for (const auto &c : cases) {
        Columns columns(true);
        TColumnOrder order = columns.Order(c.text);
        order.NumberRefs.emplace_back().append("@.PP");
        ApplyColumnOrder(order);
        EXPECT_EQ(columns.Shown(), c.shown) << c.text;
        EXPECT_EQ(order.LeadingNumberCols, c.leading) << c.text;
    }
}

// Rows of a mask grid: one descriptor per item with its row and ranges; the unlisted columns
// where the "*" stood, or after the first row.
TEST(VornColumnOrder, CellDescriptorsOfSeveralRows)
{
    const struct
    {
        const char *text;
        bool addCols;
        const char *descs; // column:row:cols:rows
    } cases[] = {
        {"A(2|1),B;C", false, "A:0:2:1 B:0:1:1000000 C:1:1:1000000"},
        {"A;C(1|TOEND)", true,
            "A:0:1:1000000 B:0:1:1000000 D:0:1:1000000 E:0:1:1000000 "
            "C:1:1:1000000"},
        {"A,*(1|2);C", false, "A:0:1:1000000 B:0:1:2 D:0:1:2 E:0:1:2 C:1:1:1000000"},
    };
    for (const auto &c : cases) {
        Columns columns;
        TColumnOrder order = columns.Order(c.text, c.addCols);
        ApplyColumnOrder(order);
        ASSERT_TRUE(order.HasMaskLayout) << c.text;
        ASSERT_NE(order.CellDescs, nullptr) << c.text;
        std::string descs;
        for (const TCellDesc &desc : order.CellDescs->Items) {
            if (!descs.empty())
                descs.push_back(' ');
            descs.append(desc.Column->FieldName);
            for (const int n : {desc.MaskRow, desc.MaskCols, desc.MaskRows}) {
                descs.push_back(':');
                descs.append(std::to_string(n));
            }
        }
        EXPECT_EQ(descs, c.descs) << c.text;
        EXPECT_EQ(order.CellDescs->MaskRowCount, 2) << c.text;
    }
}

TEST(VornColumnOrder, ErrorsWithTheirTexts)
{
    const struct
    {
        const char *text;
        TVornErrCode code;
        const char *message; // UTF-8
    } cases[] = {
        {"A;NOSUCH", recNoFieldInSchemeBody, "Неизвестное поле \"NOSUCH\" в -ColOrder"},
        // In a text of several rows a second "*" is a column name.
        {"*,A;*", recNoFieldInSchemeBody, "Неизвестное поле \"*\" в -ColOrder"},
        {"A,Cross:3", recBadNumInCross,
            "Некорректный номер Cross:3 в -ColOrder. Должен быть от 1 до 0"},
    };
    for (const auto &c : cases) {
        Columns columns;
        TColumnOrder order = columns.Order(c.text);
        try {
            ApplyColumnOrder(order);
            ADD_FAILURE() << c.text << ": no error";
        } catch (const EVornOrderError &e) {
            EXPECT_EQ(e.Code, c.code) << c.text;
            EXPECT_EQ(fromAnsi(e.what()).toStdString(), c.message) << c.text;
        }
    }
}

// PAGE TOGETHER pairs mark each run from a column naming the first to the next naming the last;
// the runs repeat along the columns and a reference that matches nothing ends its pair.
TEST(VornColumnFinishing, TogetherRangesMarkEveryRunOfTheirColumns)
{
    const struct
    {
        std::vector<std::pair<const char *, const char *>> ranges;
        const char *marks; // TogetherPos per column A B C D E, then the second A..E
    } cases[] = {
        {{{"B", "D"}}, "0122001220"}, // both runs of the repeated names
        {{{"C", "C"}}, "0010000100"}, // a one-column range
        {{{"D", "B"}}, "0001222000"}, // the last is looked for after the first: across the repeat
        {{{"A", "NOSUCH"}}, "0000000000"},
        {{{"NOSUCH", "B"}}, "0000000000"},
        {{{"a.b", "C"}, {"E", "E"}}, "0120101201"}, // data letter and case; two pairs
        {{}, "0000000000"},
    };
    for (const auto &c : cases) {
        Columns columns;
        for (const char *name : {"A", "B", "C", "D", "E"})
            columns.add("A", name);
        std::vector<std::pair<AnsiString, AnsiString>> ranges;
        for (const auto &[first, last] : c.ranges) {
            ranges.emplace_back();
            ranges.back().first.append(first);
            ranges.back().second.append(last);
        }
        MarkTogetherRanges(columns.Cols, ranges);
        std::string marks;
        for (int i = 0; i < columns.Cols.Count(); ++i)
            marks.push_back(char('0' + columns.Cols.GetItem(i)->TogetherPos));
        EXPECT_EQ(marks, c.marks) << (c.ranges.empty() ? "none" : c.ranges[0].first);
    }
}

} // namespace colordertest
