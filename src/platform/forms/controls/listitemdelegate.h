#pragma once

#include <QStyledItemDelegate>

namespace kiv {

class TCustomListBox;

// Paints and measures the items of an owner-draw list box through the control's OnDrawItem and
// OnMeasureItem.
class ListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ListItemDelegate(TCustomListBox *list, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TCustomListBox *m_list;
};

} // namespace kiv
