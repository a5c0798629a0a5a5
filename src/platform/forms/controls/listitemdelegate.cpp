/*
 * Lets a list box control draw and measure its own rows: Qt's style state is turned into an
 * owner-draw state for drawItem, and the row height comes from measureItem.
 */
#include "platform/forms/controls/listitemdelegate.h"

#include "platform/forms/controls/tcustomlistbox.h"
#include "platform/ui/exceptionboundary.h"

#include <QPainter>

namespace kiv {

ListItemDelegate::ListItemDelegate(TCustomListBox *list, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_list(list)
{ }

void ListItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    TOwnerDrawState state;
    state.set(odSelected, option.state & QStyle::State_Selected);
    state.set(odFocused, option.state & QStyle::State_HasFocus);
    state.set(odDisabled, !(option.state & QStyle::State_Enabled));
    // The control draws with the view's own painter, so pen, font or clip changes must not reach
    // the next row.
    painter->save();
    guardEntryPoint([&] { m_list->drawItem(*painter, index.row(), option.rect, state); });
    painter->restore();
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width stays the one Qt worked out.
    guardEntryPoint([&] { size.setHeight(m_list->measureItem(index.row())); });
    return size;
}

} // namespace kiv
