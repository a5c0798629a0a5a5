/*
 * Keeps the labels of a code list and calls the list's Changed whenever one is added, placed or
 * referenced, so that its linked form is let go.
 */
#include "script/code/tlabellist.h"

#include "script/code/ticode.h"

namespace kiv {

bool TLabelList::Contains(const TLabelItem *label) const
{
    // An index alone proves nothing, since another list's label can have the same one; the pointer
    // stored there must match too.
    return label && label->Index() < Count() && Items(label->Index()) == label;
}

TLabelItem *TLabelList::Add()
{
    m_items.push_back(std::make_unique<TLabelItem>(Count()));
    m_code->Changed();
    return m_items.back().get();
}

void TLabelList::Place(TLabelItem *label, int place)
{
    label->m_place = place;
    label->m_exists = true;
    m_code->Changed();
}

void TLabelList::MarkReferenced(TLabelItem *label)
{
    label->m_referenced = true;
    m_code->Changed();
}

bool TLabelList::LinkCheck() const
{
    for (const auto &label : m_items) {
        if (label->Exists() != label->Referenced())
            return false;
    }
    return true;
}

} // namespace kiv
