/*
 * Draws view items with a chance for a handler to paint them or alter their look.
 * CustomDrawDelegate fills the style option from the model and passes it to its callback.
 * DrawCustomItem takes such an option, lends the painter to the canvas for the handler, and then
 * lets the widget's style draw the item with the font and colours left on the canvas.
 */
#include "platform/forms/controls/customdrawitem.h"

#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcontrol.h"
#include "platform/ui/exceptionboundary.h"

#include <QPainter>

namespace kiv {

void DrawCustomItem(TControl *control, TCanvas *canvas, QPainter &painter,
    const QStyleOptionViewItem &option,
    const std::function<void(TCustomDrawState, bool &)> &handler)
{
    QStyleOptionViewItem item(option);
    if (handler) {
        const bool selected = item.state.testFlag(QStyle::State_Selected);
        TCustomDrawState state;
        if (selected)
            state.include(cdsSelected);
        if (item.state.testFlag(QStyle::State_HasFocus))
            state.include(cdsFocused);
        if (!item.state.testFlag(QStyle::State_Enabled))
            state.include(cdsDisabled);
        canvas->setPainter(&painter);
        canvas->SetFont(control->Font());
        // Follows SetFont, which would otherwise overwrite the highlight colour.
        if (selected)
            canvas->Font()->SetColor(clHighlightText);
        canvas->Brush()->SetColor(selected ? clHighlight : control->Color());
        // Takes the painter off the canvas however the block is left, by the early return or an
        // exception too, since it is only borrowed for this call.
        struct Reset
        {
            TCanvas *canvas;
            ~Reset() { canvas->setPainter(nullptr); }
        } reset {canvas};
        bool defaultDraw = true;
        handler(state, defaultDraw);
        if (!defaultDraw)
            return;
        // Changes the handler made to the canvas are carried over to the style option here.
        item.font = canvas->Font()->toQFont();
        item.fontMetrics = QFontMetrics(item.font);
        const QColor text = ColorToQColor(canvas->Font()->Color());
        const QColor back = ColorToQColor(canvas->Brush()->Color());
        // Both text roles are set because the style chooses between them by selection. The
        // background has two places: a selected item takes it from Highlight, any other from
        // backgroundBrush.
        item.palette.setColor(QPalette::Text, text);
        item.palette.setColor(QPalette::HighlightedText, text);
        if (selected)
            item.palette.setColor(QPalette::Highlight, back);
        else
            item.backgroundBrush = back;
    }
    // An option without a widget has no style to draw with, so nothing is drawn.
    if (QStyle *style = item.widget ? item.widget->style() : nullptr)
        style->drawControl(QStyle::CE_ItemViewItem, &item, &painter, item.widget);
}

CustomDrawDelegate::CustomDrawDelegate(Paint paint, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_paint(std::move(paint))
{ }

void CustomDrawDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Qt calls paint, so exceptions from the callback are stopped at this boundary.
    if (m_paint)
        guardEntryPoint([&] { m_paint(*painter, item, index); });
}

} // namespace kiv
