/*
 * Checks the collection that remembers searches by their filter text. AddSearch takes a finished
 * search, SelectBySQL looks one up by its condition, and both make the result current and answer
 * it. The order is part of the behaviour: the first place is kept for what stands there, and a
 * search that is added or selected goes to index 1. The cases compare the order and the current
 * marks as one text.
 */
#include "data/registry/tkivsearchobjects.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class KivSearchObjects : public ::testing::Test
{
protected:
    // The search is made outside a collection, as AddSearch expects. Without a display text it
    // shows its filter.
    TKIVSearchObject *made(const QString &filter, const QString &display = {})
    {
        TKIVSearchObject *search = TKIVSearchObject::Create(nullptr);
        search->SetFilterText(filter);
        search->SetDisplayText(display.isEmpty() ? filter : display);
        return search;
    }

    // The filters in collection order, a "*" after the current ones.
    QString order() const
    {
        // For example, "A C* B" means three searches with C, at index 1, the current one.
        QStringList names;
        for (int i = 0; i < searches->Count(); ++i) {
            TKIVSearchObject *s = searches->Search(i);
            names << s->FilterText() + (s->Current() ? u"*"_s : u""_s);
        }
        return names.join(u' ');
    }

    OwnedPtr<TKIVSearchObjects> searches {
        TKIVSearchObjects::Create(nullptr, TKIVSearchObject::classInfo())};
};

TEST_F(KivSearchObjects, ANewCollectionIsEmpty)
{
    EXPECT_EQ(searches->Count(), 0);
    EXPECT_FALSE(searches->SaveFilter());
    EXPECT_EQ(searches->DefaultSearchCount(), 0);
    EXPECT_EQ(searches->CurrentSearch(), nullptr);
    // A search made by the collection itself is not fixed and already has its list of cells.
    TKIVSearchObject *added = searches->Add();
    EXPECT_FALSE(added->Fixed());
    ASSERT_NE(added->Cells(), nullptr);
    TKIVSearchObjectCell *cell = added->Cells()->Add();
    cell->SetFieldName(u"NAME"_s);
    EXPECT_EQ(added->Cells()->Cell(0)->FieldName(), u"NAME"_s);
}

struct OrderCase
{
    const char *name;
    // "+X" adds a search with filter X, "?X" selects by X.
    std::vector<QString> steps;
    QString order;
    QString lastAnswer; // filter of the last answer; "-" for nil
};

TEST_F(KivSearchObjects, AddedAndSelectedSearchesMoveRightAfterTheFirst)
{
    // Trace of the first case: A goes to index 0, B to index 1, and C to index 1 in front of B,
    // giving A C B. Selecting A from there moves it to index 1 as well, so C comes first.
    const OrderCase cases[] = {
        {"three added", {u"+A"_s, u"+B"_s, u"+C"_s}, u"A C* B"_s, u"C"_s},
        {"select moves", {u"+A"_s, u"+B"_s, u"+C"_s, u"?B"_s}, u"A B* C"_s, u"B"_s},
        {"same condition keeps its place", {u"+A"_s, u"+B"_s, u"+C"_s, u"+B"_s}, u"A C B*"_s,
            u"B"_s},
        {"select nothing clears", {u"+A"_s, u"+B"_s, u"?Z"_s}, u"A B"_s, u"-"_s},
        {"select the first", {u"+A"_s, u"+B"_s, u"+C"_s, u"?A"_s}, u"C A* B"_s, u"A"_s},
        {"one search stays first", {u"+A"_s, u"?A"_s}, u"A*"_s, u"A"_s},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one collection, so each starts by emptying it.
        searches->Clear();
        TKIVSearchObject *answer = nullptr;
        for (const QString &step : c.steps) {
            answer = step.startsWith(u'+') ? searches->AddSearch(made(step.mid(1)))
                                           : searches->SelectBySQL(step.mid(1));
        }
        EXPECT_EQ(order(), c.order);
        EXPECT_EQ(answer ? answer->FilterText() : u"-"_s, c.lastAnswer);
    }
}

TEST_F(KivSearchObjects, ASearchWithAStoredConditionKeepsTheStoredText)
{
    TKIVSearchObject *stored = searches->AddSearch(made(u"ID>1"_s, u"первый"_s));
    searches->AddSearch(made(u"ID>2"_s));
    TKIVSearchObject *again = searches->AddSearch(made(u"ID>1"_s, u"другой текст"_s));
    // The condition decides, not the display text: the stored search is answered again and keeps
    // its first text.
    EXPECT_EQ(again, stored);
    EXPECT_EQ(searches->Count(), 2);
    EXPECT_EQ(stored->DisplayText(), u"первый"_s);
    EXPECT_EQ(searches->CurrentSearch(), stored);
    // Conditions are compared with case, so this is a new search; it goes to index 1, as the
    // collection is not empty.
    EXPECT_EQ(searches->AddSearch(made(u"id>1"_s))->Index(), 1) << "case counts";
}

TEST_F(KivSearchObjects, SelectBySQLMarksEverySearchOfThatCondition)
{
    searches->Add()->SetFilterText(u"X"_s);
    searches->Add()->SetFilterText(u"Y"_s);
    searches->Add()->SetFilterText(u"X"_s);
    // Taken before the call, because selecting changes the order and with it the indexes.
    TKIVSearchObject *last = searches->Search(2);
    EXPECT_EQ(searches->SelectBySQL(u"X"_s), last);
    EXPECT_EQ(order(), u"X* X* Y"_s);
    // With two searches marked, the current one is the first marked in the collection, not the one
    // SelectBySQL answered.
    EXPECT_EQ(searches->CurrentSearch(), searches->Search(0));
}

} // namespace
} // namespace kiv
