#pragma once

#include "platform/classes/typeinfo.h"

#include <QStyledItemDelegate>

#include <functional>

namespace kiv {

class TCanvas;
class TControl;

KIV_ENUM(TCustomDrawStateFlag, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused,
    cdsDefault, cdsHot, cdsMarked, cdsIndeterminate)
KIV_SET(TCustomDrawState, TCustomDrawStateFlag)

// Draws one item of a tree or list view through a custom-draw handler: the canvas gets the
// control's font and colour (the highlight colours for a selected item), the handler may change
// both or draw the item itself (clearing DefaultDraw); unless it did, the item is drawn with the
// canvas's font, font colour and brush. Without a handler the item is drawn as Qt would.
void DrawCustomItem(TControl *control, TCanvas *canvas, QPainter &painter,
    const QStyleOptionViewItem &option,
    const std::function<void(TCustomDrawState, bool &)> &handler);

// The delegate of such a view: each item goes to the callback with its style option set up.
class CustomDrawDelegate : public QStyledItemDelegate
{
public:
    using Paint
        = std::function<void(QPainter &, const QStyleOptionViewItem &, const QModelIndex &)>;
    CustomDrawDelegate(Paint paint, QObject *parent);
    // The control is gone: items are no longer drawn.
    void detach() { m_paint = nullptr; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    Paint m_paint;
};

} // namespace kiv
