/*
 * Implements a button drawn by a QToolButton, with a glyph and an optional group in which one
 * button is down at a time. The fields hold the state and exist without a widget; the setters that
 * affect the look end in applyToWidget, which copies the whole state over, and WidgetCreated calls
 * it once for what was set earlier. A click comes from the Qt signal, settles Down for a grouped
 * button and then goes on to the inherited Click.
 */
#include "platform/forms/controls/tspeedbutton.h"

#include "platform/forms/controls/tbitbtn.h"
#include "platform/forms/graphics/trasterimage.h"
#include "platform/forms/kernel/twincontrol.h"
#include "platform/ui/exceptionboundary.h"

#include <QToolButton>

namespace kiv {

void TSpeedButton::describe(ClassBuilder<TSpeedButton> &c)
{
    c.prop(QStringLiteral("AllowAllUp"), &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
        .defaultValue(false);
    c.prop(QStringLiteral("Caption"), &TSpeedButton::Caption, &TSpeedButton::SetCaption);
    c.prop(QStringLiteral("Down"), &TSpeedButton::Down, &TSpeedButton::SetDown).defaultValue(false);
    c.prop(QStringLiteral("Flat"), &TSpeedButton::Flat, &TSpeedButton::SetFlat).defaultValue(false);
    c.prop(QStringLiteral("Glyph"), &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    c.prop(QStringLiteral("GroupIndex"), &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
        .defaultValue(0);
    c.prop(QStringLiteral("Layout"), &TSpeedButton::Layout, &TSpeedButton::SetLayout)
        .defaultValue(blGlyphLeft);
    c.prop(QStringLiteral("NumGlyphs"), &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
        .defaultValue(1);
}

TSpeedButton::TSpeedButton(TComponent *owner)
    : TGraphicControl(owner)
    , m_glyph(std::make_unique<TBitmap>())
{
    m_glyph->OnChange = MakeMethod<&TSpeedButton::glyphChanged>(this);
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetDown(bool down)
{
    // Down has a meaning only within a group, so a button with GroupIndex 0 stays up whatever is
    // asked.
    if (m_groupIndex == 0)
        down = false;
    if (m_down == down)
        return;
    m_down = down;
    // Only going down touches the siblings. Each of them gets SetDown(false), which skips this
    // loop, so the calls go one level deep.
    if (down && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            TControl *sibling = Parent()->Controls(i);
            if (sibling != this && sibling->InheritsFrom(TSpeedButton::classInfo())) {
                auto *button = static_cast<TSpeedButton *>(sibling);
                if (button->m_groupIndex == m_groupIndex)
                    button->SetDown(false);
            }
        }
    }
    applyToWidget();
}

void TSpeedButton::SetFlat(bool flat)
{
    m_flat = flat;
    applyToWidget();
}

void TSpeedButton::SetGlyph(TBitmap *glyph)
{
    // The widget is not refreshed here: the button keeps its own bitmap object, and glyphChanged
    // does it when that bitmap reports a change.
    m_glyph->Assign(glyph);
}

void TSpeedButton::glyphChanged(TObject *)
{
    applyToWidget();
}

void TSpeedButton::SetGroupIndex(int index)
{
    m_groupIndex = std::max(index, 0);
    applyToWidget();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    m_numGlyphs = std::clamp(count, 1, 4);
    applyToWidget();
}

void TSpeedButton::Click()
{
    // Down changes before the inherited Click, so code run from there sees the new state. A down
    // button goes up only with AllowAllUp; in the other cases the request is for down.
    if (m_groupIndex > 0)
        SetDown(m_down && m_allowAllUp ? false : true);
    TGraphicControl::Click();
}

QWidget *TSpeedButton::CreateWidget(QWidget *parentWidget)
{
    auto *button = new QToolButton(parentWidget);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TSpeedButton::WidgetCreated()
{
    TGraphicControl::WidgetCreated();
    auto *button = static_cast<QToolButton *>(widget());
    QObject::connect(button, &QToolButton::clicked, guarded([this] { Click(); }));
    applyToWidget();
}

void TSpeedButton::TextChanged()
{
    applyToWidget();
    TGraphicControl::TextChanged();
}

void TSpeedButton::applyToWidget()
{
    // Null until the widget exists; the fields keep the values until then.
    auto *button = qobject_cast<QToolButton *>(widget());
    if (!button)
        return;
    button->setText(Caption());
    button->setAutoRaise(m_flat);
    // Checkable has to be set before checked, because Qt ignores setChecked on a button that is
    // not checkable.
    button->setCheckable(m_groupIndex > 0);
    button->setChecked(m_down);
    const QPixmap glyph = FirstGlyph(m_glyph.get(), m_numGlyphs);
    button->setIcon(QIcon(glyph));
    button->setIconSize(glyph.size());
    button->setToolButtonStyle(glyph.isNull() ? Qt::ToolButtonTextOnly
            : Caption().isEmpty()             ? Qt::ToolButtonIconOnly
                                              : Qt::ToolButtonTextBesideIcon);
}

} // namespace kiv
