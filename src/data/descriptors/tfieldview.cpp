/*
 * Ties a field view to its property and to the columns of one list view, and keeps those columns
 * in order. Views are paired by number: the property's view k belongs to the list's view k. The
 * first IndexedCount columns are the indexed ones, so whatever adds or removes such an entry must
 * keep that count right. TDefaultFieldView also stores an index of its own, by which placeByIndex
 * finds its place with a binary search.
 */
#include "data/descriptors/tfieldview.h"

#include "data/descriptors/tfieldviewlist.h"
#include "data/descriptors/tlistdescview.h"
#include "data/descriptors/tviewedfielddesc.h"
#include "data/descriptors/tviewedlistdesc.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"

#include <algorithm>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

void TFieldView::Init()
{
    TCoPersistent::Init();
    if (!m_prop)
        return;
    // The answer is this view's number within the property, used below to pick the list view with
    // the same number.
    const int k = m_prop->addFieldView(this);
    // A property freeing its views takes no new one.
    if (k < 0)
        return;
    TViewedListDesc *list = m_prop->ViewedListDesc();
    if (!list || !list->Views())
        return;
    m_viewFields = list->Views()->ViewAt(k)->ViewFields();
    m_index = m_viewFields->Add(this);
    m_indexed = true;
}

void TFieldView::runDestruction()
{
    // The property hears of the end while the view still has its column, and lets go of it only
    // after the column list has dropped it.
    if (m_prop)
        m_prop->fieldViewGone(this);
    leaveView();
    if (m_prop)
        m_prop->removeFieldView(this);
    TCoPersistent::runDestruction();
}

void TFieldView::leaveView()
{
    if (m_viewFields) {
        // Only a column from the indexed part lowers the count: with 3 indexed, removing position
        // 1 leaves 2, removing position 4 leaves 3.
        const int position = m_viewFields->Remove(this);
        if (position >= 0 && position < m_viewFields->IndexedCount())
            m_viewFields->SetIndexedCount(m_viewFields->IndexedCount() - 1);
    }
    m_viewFields = nullptr;
    m_indexed = false;
}

int TFieldView::positionInView() const
{
    return m_viewFields ? m_viewFields->IndexOf(const_cast<TFieldView *>(this)) : -1;
}

int TFieldView::GetIndex() const
{
    return positionInView();
}

void TFieldView::SetIndex(int index)
{
    if (m_prop)
        m_prop->MakeWaitingViews();
    // Looked up only after the waiting views are made, since these may change the column list.
    const int position = positionInView();
    if (position >= 0)
        m_viewFields->Move(position, index);
}

void TFieldView::SetVisible(bool visible)
{
    // Setting the same value again reports no change; the setters below do likewise.
    if (visible == m_visible)
        return;
    m_visible = visible;
    FieldViewChanged();
}

void TFieldView::SetPropertyVisible(bool visible)
{
    if (visible == m_propertyVisible)
        return;
    m_propertyVisible = visible;
    FieldViewChanged();
}

void TFieldView::SetDisplayWidth(int width)
{
    if (width == m_displayWidth)
        return;
    m_displayWidth = width;
    FieldViewChanged();
}

void TDefaultFieldView::describe(ClassBuilder<TDefaultFieldView> &c)
{
    // The order of the columns is written by the order of the properties, not per field view.
    c.prop(u"Index"_s, &TDefaultFieldView::GetIndex, &TDefaultFieldView::SetIndex).stored(false);
    c.prop(u"Visible"_s, &TDefaultFieldView::Visible, &TDefaultFieldView::SetVisible)
        .defaultValue(true);
    c.prop(u"PropertyVisible"_s, &TDefaultFieldView::PropertyVisible,
         &TDefaultFieldView::SetPropertyVisible)
        .defaultValue(true);
    c.prop(u"DisplayWidth"_s, &TDefaultFieldView::DisplayWidth, &TDefaultFieldView::SetDisplayWidth)
        .defaultValue(0);
}

int TDefaultFieldView::GetIndex() const
{
    // The stored index need not be the position: columns with indexes 10 and 20 can stand at 0 and
    // 1.
    return m_indexed ? m_index : positionInView();
}

void TDefaultFieldView::SetIndex(int index)
{
    // Placed among the list's waiting views too.
    if (m_prop)
        m_prop->MakeWaitingViews();
    if (m_prop && m_prop->fieldViewCount() > 0) {
        // The name breaks ties between equal indexes, so without a name or a list nothing is
        // changed, not even the stored index.
        if (m_prop->GetName().isEmpty() || !m_prop->ViewedListDesc())
            return;
        // A view without columns, for instance after a failed placing, finds them again by its
        // number.
        if (!m_viewFields) {
            TViewedListDesc *list = m_prop->ViewedListDesc();
            const int k = m_prop->fieldViewIndex(this);
            if (list->Views() && k >= 0)
                m_viewFields = list->Views()->ViewAt(k)->ViewFields();
        }
    }
    // Placed before m_index changes, so an exception leaves the old stored index.
    if (m_viewFields)
        placeByIndex(index);
    if (index != m_index) {
        m_index = index;
        FieldViewChanged();
    }
}

// Entries compare by stored index, then by property name ignoring case.
void TDefaultFieldView::placeByIndex(int index)
{
    TViewFields *columns = m_viewFields;
    // A first placing ignores the index and goes to the end of the indexed part: with 3 of 5
    // columns indexed, to position 3, and the count becomes 4.
    if (!m_indexed) {
        columns->Remove(this);
        const int place = std::min(columns->IndexedCount(), columns->Count());
        columns->Insert(place, this);
        columns->SetIndexedCount(columns->IndexedCount() + 1);
        m_indexed = true;
        return;
    }
    // The place is sought among the other entries. An entry held once is sought around, so
    // that one whose place is where it stands stays (most reads set the index a property was
    // made with); otherwise it is taken out first. On an error it is out and belongs to none.
    const std::vector<void *> &items = columns->List();
    const auto first = std::find(items.begin(), items.end(), this);
    const bool once
        = first != items.end() && std::find(first + 1, items.end(), this) == items.end();
    // Where it stands (its first entry), as taking it out answers.
    const int standing = first != items.end() ? int(first - items.begin()) : -1;
    if (!once)
        columns->Remove(this);
    // Ends every failed search: the entry leaves the list, the count is corrected by its old
    // position, and the throw keeps the search from going on.
    auto drop = [&](const QString &message) {
        if (once)
            columns->Remove(this);
        const int position = standing;
        if (position >= 0 && position < columns->IndexedCount())
            columns->SetIndexedCount(columns->IndexedCount() - 1);
        m_viewFields = nullptr;
        m_indexed = false;
        throw Exception(message);
    };
    const QString name = m_prop ? m_prop->GetName() : QString();
    int low = 0;
    // The range covers the other entries only, so an entry still standing in the list is not
    // counted.
    int high = once ? columns->Count() - 1 : columns->Count();
    while (low < high) {
        const int middle = (low + high) / 2;
        // Steps over the entry itself: when it stands at 2, middle 1 probes column 1 but middle 2
        // probes column 3.
        TFieldView *probe = columns->ViewAt(once && middle >= standing ? middle + 1 : middle);
        if (!probe->Indexed())
            drop(u"Представление должно быть проиндексировано"_s);
        int order = probe->StoredIndex() < index ? -1 : (probe->StoredIndex() > index ? 1 : 0);
        if (order == 0) {
            const QString probeName = probe->Prop() ? probe->Prop()->GetName() : QString();
            order = probeName.compare(name, Qt::CaseInsensitive);
        }
        // Equal index and equal name is an error. With equal indexes alone, "B" goes after "A".
        if (order == 0)
            drop(u"Дублирование представления поля"_s);
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // Among 10, 20, 30 the middle entry changing to 25 is sought between 10 and 30, which gives 1,
    // where it already stands.
    if (once && low == standing)
        return;
    // The place found is counted without the entry, so it must be out before the insertion. It
    // only moves, so IndexedCount stays.
    if (once)
        columns->Remove(this);
    columns->Insert(low, this);
}

} // namespace kiv
