/*
 * Keeps one search marked current and moves a newly added or selected one to index 1. Adding and
 * selecting each rewrite the marks of the whole list in one pass and move an item only after the
 * loop, so the indexes hold still while it runs. Conditions are compared as exact text, case
 * included.
 */
#include "data/registry/tkivsearchobjects.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TKIVSearchObjects::describe(ClassBuilder<TKIVSearchObjects> &c)
{
    c.prop(u"SaveFilter"_s, &TKIVSearchObjects::SaveFilter, &TKIVSearchObjects::SetSaveFilter);
    c.prop(u"DefaultSearchCount"_s, &TKIVSearchObjects::DefaultSearchCount,
        &TKIVSearchObjects::SetDefaultSearchCount);
}

TKIVSearchObject *TKIVSearchObjects::CurrentSearch() const
{
    for (int i = 0; i < Count(); ++i) {
        if (Search(i)->Current())
            return Search(i);
    }
    return nullptr;
}

TKIVSearchObject *TKIVSearchObjects::AddSearch(TKIVSearchObject *search)
{
    TKIVSearchObject *same = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TKIVSearchObject *stored = Search(i);
        stored->SetCurrent(false);
        // The first match wins; the search itself is skipped, so one already stored here is not
        // taken for its own duplicate.
        if (!same && search && stored != search && stored->FilterText() == search->FilterText())
            same = stored;
    }
    // The marks are cleared by now, so a null search leaves the list without a current one.
    if (!search)
        return nullptr;
    if (same) {
        // The caller must go on with the returned pointer, as its own search may be freed here.
        if (search->Collection() != this)
            search->Free();
        same->SetCurrent(true);
        return same;
    }
    search->SetCurrent(true);
    search->SetCollection(this);
    // Adding C to A, B gives A, C, B.
    moveToSecond(search);
    return search;
}

TKIVSearchObject *TKIVSearchObjects::SelectBySQL(const QString &text)
{
    TKIVSearchObject *found = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TKIVSearchObject *stored = Search(i);
        stored->SetCurrent(stored->FilterText() == text);
        if (stored->Current())
            found = stored;
    }
    if (found)
        moveToSecond(found);
    return found;
}

void TKIVSearchObjects::moveToSecond(TKIVSearchObject *search)
{
    // A lone search stays at index 0, since there is no index 1 to move to.
    if (Count() > 1)
        search->SetIndex(1);
}

} // namespace kiv
