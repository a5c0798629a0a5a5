/*
 * Checks the starting values of the report layout's records: what resetting a pack field or a
 * grouping level clears and what it keeps, and that entries added to a cross table point back to
 * it. The records are first filled with other values, so a reset that skips a member is noticed.
 */
#include "reports/build/kivvorn_layout.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace vornlayouttest {

TEST(VornLayout, PackDefaultsKeepTheKeysOwnTexts)
{
    TPackField field;
    field.Fields = "A.NAME";
    field.VarName = "LIST";
    field.Acc = 5;
    field.Aggregate = ftSum;
    field.Glue = true;
    field.RangeSep = "..";
    field.Seen.push_back(Variant(1));
    field.Count = 4;
    // Fields, VarName and Acc survive the call, while the aggregate, the glue flag, the separator,
    // the seen values and the count return to their defaults.
    InitPackField(field);
    EXPECT_EQ(field.Fields, "A.NAME");
    EXPECT_EQ(field.VarName, "LIST");
    EXPECT_EQ(field.Acc.toInt(), 5);
    EXPECT_EQ(field.Aggregate, ftFirst);
    EXPECT_FALSE(field.Glue);
    EXPECT_EQ(field.RangeSep, "-");
    EXPECT_TRUE(field.Seen.empty());
    EXPECT_EQ(field.Count, 0);
}

TEST(VornLayout, LevelsResetToTheGroupByDefaults)
{
    TGroupBys levels(nullptr);
    TGroupBy *level = levels.Add();
    level->FieldsText = "A.REGION";
    level->ShowHead = true;
    level->ToLayer = glHText1;
    level->HeadLessRules[2].Mode = rhtDel;
    level->TextSlots[5].Text = "x";
    // Reset reaches into the nested rules and text slots too, and the level covers glBody to
    // glTText2 again.
    level->Reset();
    EXPECT_TRUE(level->FieldsText.empty());
    EXPECT_FALSE(level->ShowHead);
    EXPECT_EQ(level->FromLayer, glBody);
    EXPECT_EQ(level->ToLayer, glTText2);
    EXPECT_EQ(level->HeadLessRules[2].Mode, rhtNone);
    EXPECT_TRUE(level->TextSlots[5].Text.empty());
    EXPECT_EQ(levels.EachRowLevel, -1);
}

TEST(VornLayout, CrossEntriesKnowTheirTable)
{
    THors table;
    THor *first = table.Add();
    THor *second = table.Add();
    // Entries hold the table's address, so the table must stay in place while they are in use.
    EXPECT_EQ(first->Owner, &table);
    EXPECT_EQ(second->Owner, &table);
    EXPECT_EQ(table.GetItem(1), second);
    EXPECT_TRUE(first->Active);
}

} // namespace vornlayouttest
