/*
 * Keeps a push button's icon in step with its glyph bitmap. A change to the bitmap arrives through
 * OnChange, and applyGlyph cuts out the first picture and hands it to the QPushButton. The same
 * step runs when the widget is created, so a glyph set earlier still shows.
 */
#include "platform/forms/controls/tbitbtn.h"

#include "platform/forms/graphics/trasterimage.h"
#include "platform/ui/messagebox.h"

#include <QPixmap>
#include <QPushButton>

namespace kiv {

QPixmap FirstGlyph(const TBitmap *glyph, int numGlyphs)
{
    if (!glyph || glyph->Empty())
        return QPixmap();
    // The pictures lie side by side: a 32 pixel wide image with 2 glyphs gives a 16 pixel wide
    // icon. The max keeps a count of 0 from dividing by zero.
    const QImage image = glyph->maskedImage();
    const int width = image.width() / std::max(numGlyphs, 1);
    return QPixmap::fromImage(image.copy(0, 0, width, image.height()));
}

void TBitBtn::describe(ClassBuilder<TBitBtn> &c)
{
    c.prop(QStringLiteral("Glyph"), &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    c.prop(QStringLiteral("Kind"), &TBitBtn::Kind, &TBitBtn::SetKind).defaultValue(bkCustom);
    c.prop(QStringLiteral("Layout"), &TBitBtn::Layout, &TBitBtn::SetLayout)
        .defaultValue(blGlyphLeft);
    c.prop(QStringLiteral("Margin"), &TBitBtn::Margin, &TBitBtn::SetMargin).defaultValue(-1);
    c.prop(QStringLiteral("NumGlyphs"), &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
        .defaultValue(1);
    c.prop(QStringLiteral("Spacing"), &TBitBtn::Spacing, &TBitBtn::SetSpacing).defaultValue(4);
}

TBitBtn::TBitBtn(TComponent *owner)
    : TButton(owner)
    , m_glyph(std::make_unique<TBitmap>())
{
    // SetGlyph does not touch the button itself; this event is what leads to applyGlyph.
    m_glyph->OnChange = MakeMethod<&TBitBtn::glyphChanged>(this);
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap *glyph)
{
    m_glyph->Assign(glyph);
}

void TBitBtn::glyphChanged(TObject *)
{
    applyGlyph();
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    // Indexed by the kind, so the entries must stay in the order of TBitBtnKind.
    static constexpr int kResults[]
        = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
    if (ModalResult() == mrNone)
        SetModalResult(kResults[kind]);
    if (kind == bkOK || kind == bkYes)
        SetDefault(true);
    if (kind == bkCancel || kind == bkNo)
        SetCancel(true);
}

void TBitBtn::SetLayout(TButtonLayout layout)
{
    m_layout = layout;
    applyGlyph();
}

void TBitBtn::applyGlyph()
{
    auto *button = qobject_cast<QPushButton *>(widget());
    if (!button)
        return;
    const QPixmap pixmap = FirstGlyph(m_glyph.get(), m_numGlyphs);
    button->setIcon(QIcon(pixmap));
    // Left at the style's default icon size, a larger glyph would be shrunk.
    button->setIconSize(pixmap.size());
    button->setLayoutDirection(m_layout == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::WidgetCreated()
{
    TButton::WidgetCreated();
    applyGlyph();
}

} // namespace kiv
