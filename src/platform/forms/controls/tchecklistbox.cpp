/*
 * Keeps a check state and an enabled flag per item in two parallel vectors and mirrors them on the
 * rows of the QListWidget. Code changes a vector first and then the row, through applyItem. A
 * user's click goes the other way, from the row's itemChanged signal into m_states and on to
 * OnClickCheck. m_filling tells the two directions apart.
 */
#include "platform/forms/controls/tchecklistbox.h"

#include "platform/classes/tstringlist.h"
#include "platform/ui/exceptionboundary.h"

#include <QListWidget>

namespace kiv {

namespace {

Qt::CheckState checkStateOf(TCheckBoxState state)
{
    return state == cbChecked ? Qt::Checked
        : state == cbGrayed   ? Qt::PartiallyChecked
                              : Qt::Unchecked;
}

TCheckBoxState stateOf(Qt::CheckState state)
{
    return state == Qt::Checked         ? cbChecked
        : state == Qt::PartiallyChecked ? cbGrayed
                                        : cbUnchecked;
}

} // namespace

void TCheckListBox::describe(ClassBuilder<TCheckListBox> &c)
{
    c.prop(
         QStringLiteral("AllowGrayed"), &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed)
        .defaultValue(false);
    c.prop(QStringLiteral("OnClickCheck"), &TCheckListBox::OnClickCheck);
}

TCheckBoxState TCheckListBox::State(int index) const
{
    return index >= 0 && size_t(index) < m_states.size() ? m_states[size_t(index)] : cbUnchecked;
}

void TCheckListBox::SetState(int index, TCheckBoxState state)
{
    if (index < 0 || size_t(index) >= m_states.size())
        return;
    m_states[size_t(index)] = state;
    applyItem(index);
}

bool TCheckListBox::ItemEnabled(int index) const
{
    // An index out of range reads as disabled, although new items start enabled.
    return index >= 0 && size_t(index) < m_enabled.size() && m_enabled[size_t(index)];
}

void TCheckListBox::SetItemEnabled(int index, bool enabled)
{
    if (index < 0 || size_t(index) >= m_enabled.size())
        return;
    m_enabled[size_t(index)] = enabled;
    applyItem(index);
}

void TCheckListBox::itemsCountChanged()
{
    m_states.resize(size_t(m_items->Count()), cbUnchecked);
    m_enabled.resize(size_t(m_items->Count()), true);
}

void TCheckListBox::applyItem(int index)
{
    // The index must be non-negative and inside both vectors; only the widget's rows are checked
    // here. Without a widget the vectors alone hold the values until fillWidget.
    QListWidget *list = listWidget();
    if (!list || index >= list->count())
        return;
    // Both setFlags and setCheckState emit itemChanged. Unguarded, SetState(2, cbChecked) would
    // undo itself: setFlags signals while the row still shows unchecked, and the handler would
    // copy that back into m_states and fire OnClickCheck.
    m_filling = true;
    QListWidgetItem *item = list->item(index);
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
    flags.setFlag(Qt::ItemIsEnabled, m_enabled[size_t(index)]);
    item->setFlags(flags);
    item->setCheckState(checkStateOf(m_states[size_t(index)]));
    m_filling = false;
}

void TCheckListBox::fillWidget()
{
    // The base call comes first, as the marks go on the rows it leaves in the widget.
    TCustomListBox::fillWidget();
    if (QListWidget *list = listWidget()) {
        for (int i = 0; i < list->count(); ++i)
            applyItem(i);
    }
}

void TCheckListBox::WidgetCreated()
{
    TCustomListBox::WidgetCreated();
    QListWidget *list = listWidget();
    QObject::connect(list, &QListWidget::itemChanged, guarded([this, list](QListWidgetItem *item) {
        if (m_filling)
            return;
        const int index = list->row(item);
        if (index < 0 || size_t(index) >= m_states.size())
            return;
        const TCheckBoxState state = stateOf(item->checkState());
        // itemChanged also reports changes other than the mark, such as new text; these leave the
        // state equal and end here.
        if (state == m_states[size_t(index)])
            return;
        // Stored before the event, so a handler that calls State sees the new mark.
        m_states[size_t(index)] = state;
        OnClickCheck(this);
    }));
}

} // namespace kiv
