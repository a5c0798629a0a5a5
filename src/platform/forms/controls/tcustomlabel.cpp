/*
 * Sizes and paints a text label that has no widget of its own. Setters store a value and call
 * Invalidate; those that change the room the text needs, WordWrap and ShowAccelChar, first call
 * AdjustSize when AutoSize is on. AdjustSize measures the text from displayText with the label's
 * font, and Paint draws the caption with matching wrap and accelerator flags. The two have to
 * agree, or the text would not fit the size worked out for it.
 */
#include "platform/forms/controls/tcustomlabel.h"

#include "platform/forms/graphics/textmeasurer.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/twincontrol.h"

#include <QPainter>

namespace kiv {

// The defaults repeat the initial values of the members and the constructor, so change them
// together.
void TCustomLabel::describe(ClassBuilder<TCustomLabel> &c)
{
    c.inheritedProp(QStringLiteral("AutoSize")).defaultValue(true);
    c.prop(QStringLiteral("Alignment"), &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
        .defaultValue(taLeftJustify);
    c.prop(QStringLiteral("Caption"), &TCustomLabel::Caption, &TCustomLabel::SetCaption);
    c.prop(QStringLiteral("FocusControl"), &TCustomLabel::FocusControl,
        &TCustomLabel::SetFocusControl);
    c.prop(QStringLiteral("Layout"), &TCustomLabel::Layout, &TCustomLabel::SetLayout)
        .defaultValue(tlTop);
    c.prop(QStringLiteral("ShowAccelChar"), &TCustomLabel::ShowAccelChar,
         &TCustomLabel::SetShowAccelChar)
        .defaultValue(true);
    c.prop(QStringLiteral("Transparent"), &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
        .defaultValue(false);
    c.prop(QStringLiteral("WordWrap"), &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
        .defaultValue(false);
}

TCustomLabel::TCustomLabel(TComponent *owner)
    : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
    initAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout layout)
{
    if (m_layout == layout)
        return;
    m_layout = layout;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool wordWrap)
{
    if (m_wordWrap == wordWrap)
        return;
    m_wordWrap = wordWrap;
    if (AutoSize())
        AdjustSize();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool transparent)
{
    if (m_transparent == transparent)
        return;
    m_transparent = transparent;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool show)
{
    if (m_showAccelChar == show)
        return;
    m_showAccelChar = show;
    // Showing or hiding the "&" signs changes the width of the text, so the size is worked out
    // again before repainting.
    if (AutoSize())
        AdjustSize();
    Invalidate();
}

QString TCustomLabel::displayText() const
{
    const QString text = Caption();
    if (!m_showAccelChar)
        return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the "&" and lets the character after it through, even if that is another "&":
        // "R&&D &x" becomes "R&D x". A lone "&" at the very end has nothing to mark and is dropped
        // below.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        shown += text.at(i);
    }
    return shown;
}

// The size of the text: one line (or its own line breaks) as wide as it needs; wrapped text
// keeps the width and takes the height of its lines. A right-justified label keeps its right
// edge.
void TCustomLabel::AdjustSize()
{
    if (isLoading())
        return;
    const QString text = displayText();
    const QFont font = Font()->toQFont();
    TextMeasurer &measurer = textMeasurer();
    // Wrapped text is measured against the present width; 0 stands for no wrapping, so just the
    // line breaks in the text count.
    const QSize extent = m_wordWrap ? measurer.wrappedExtent(font, text, Width())
                                    : measurer.wrappedExtent(font, text, 0);
    int width = m_wordWrap ? Width() : extent.width();
    // At least one line high, so an empty caption does not shrink the label to nothing.
    const int height = std::max(extent.height(), measurer.lineHeight(font));
    int left = Left();
    // Alignment to the parent decides the width in these cases, so the text must not change it.
    if (Align() == alTop || Align() == alBottom || Align() == alClient)
        width = Width();
    else if (m_alignment == taRightJustify && !m_wordWrap)
        left = Left() + Width() - width;
    SetBounds(left, Top(), width, height);
}

void TCustomLabel::Paint(TCanvas *canvas)
{
    QPainter *painter = canvas->painter();
    if (!painter)
        return;
    const QRect area(0, 0, Width(), Height());
    if (!m_transparent)
        painter->fillRect(area, ColorToQColor(Color()));
    // With this flag Qt underlines the letter after "&" and draws "&&" as "&", so the raw caption
    // is passed to drawText, not displayText.
    int flags = m_showAccelChar ? Qt::TextShowMnemonic : 0;
    flags |= m_alignment == taCenter    ? Qt::AlignHCenter
        : m_alignment == taRightJustify ? Qt::AlignRight
                                        : Qt::AlignLeft;
    flags |= m_layout == tlCenter ? Qt::AlignVCenter
        : m_layout == tlBottom    ? Qt::AlignBottom
                                  : Qt::AlignTop;
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    painter->setFont(Font()->toQFont());
    // A font without a colour of its own follows the enabled state; a colour set on the font is
    // kept even when the label is disabled.
    const TColor color
        = Font()->Color() == clDefault ? (Enabled() ? clWindowText : clGrayText) : Font()->Color();
    painter->setPen(ColorToQColor(color));
    painter->drawText(area, flags, Caption());
}

} // namespace kiv
