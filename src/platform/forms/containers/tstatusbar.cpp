/*
 * Draws a row of text or owner-drawn panels, or one simple text in their place. A panel setter
 * that changes something calls Changed(), and the collection's Update() invalidates the whole bar,
 * so Paint() works the layout out afresh from the panel widths. The bar owns its panel collection,
 * and the collection keeps a plain pointer back to the bar.
 */
#include "platform/forms/containers/tstatusbar.h"

#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"

namespace kiv {

// Panels

void TStatusPanel::describe(ClassBuilder<TStatusPanel> &c)
{
    c.prop(QStringLiteral("Alignment"), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
        .defaultValue(taLeftJustify);
    c.prop(QStringLiteral("Bevel"), &TStatusPanel::Bevel, &TStatusPanel::SetBevel)
        .defaultValue(pbLowered);
    c.prop(QStringLiteral("Style"), &TStatusPanel::Style, &TStatusPanel::SetStyle)
        .defaultValue(psText);
    c.prop(QStringLiteral("Text"), &TStatusPanel::Text, &TStatusPanel::SetText);
    c.prop(QStringLiteral("Width"), &TStatusPanel::Width, &TStatusPanel::SetWidth);
}

void TStatusPanel::SetAlignment(TAlignment alignment)
{
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel bevel)
{
    if (m_bevel == bevel)
        return;
    m_bevel = bevel;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    Changed(false);
}

void TStatusPanel::SetText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Changed(false);
}

void TStatusPanel::SetWidth(int width)
{
    if (m_width == width)
        return;
    m_width = width;
    // Passes true, unlike the other setters, because a new width also shifts the panels to the
    // right of this one.
    Changed(true);
}

void TStatusPanel::Assign(TPersistent *source)
{
    // A null source or one of another class goes to the inherited Assign; the cast below relies on
    // this check.
    if (!source || !source->InheritsFrom(TStatusPanel::classInfo())) {
        TCollectionItem::Assign(source);
        return;
    }
    const auto *panel = static_cast<const TStatusPanel *>(source);
    // Fields are copied directly rather than through the setters, so one Changed(true) covers them
    // all.
    m_alignment = panel->m_alignment;
    m_bevel = panel->m_bevel;
    m_style = panel->m_style;
    m_text = panel->m_text;
    m_width = panel->m_width;
    Changed(true);
}

TStatusPanels::TStatusPanels(TStatusBar *bar)
    : TOwnedCollection(bar, TStatusPanel::classInfo())
    , m_bar(bar)
{ }

void TStatusPanels::Update(TCollectionItem *)
{
    // The item is ignored: whichever panel changed, the whole bar is repainted.
    m_bar->Invalidate();
}

// The bar

void TStatusBar::describe(ClassBuilder<TStatusBar> &c)
{
    c.inheritedProp(QStringLiteral("Align")).defaultValue(alBottom);
    c.prop(QStringLiteral("Panels"), &TStatusBar::Panels, &TStatusBar::SetPanels);
    c.prop(QStringLiteral("SimplePanel"), &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel)
        .defaultValue(false);
    c.prop(QStringLiteral("SimpleText"), &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    c.prop(QStringLiteral("SizeGrip"), &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip)
        .defaultValue(true);
    c.prop(QStringLiteral("OnDrawPanel"), &TStatusBar::OnDrawPanel);
}

TStatusBar::TStatusBar(TComponent *owner)
    : TCustomControl(owner)
    , m_panels(TStatusPanels::Create(this))
{
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar()
{
    m_panels->Free();
}

void TStatusBar::SetPanels(TStatusPanels *panels)
{
    // Only the contents are taken over. The bar keeps its own collection object, so a pointer from
    // Panels() stays valid.
    m_panels->Assign(panels);
}

void TStatusBar::SetSimplePanel(bool simple)
{
    if (m_simplePanel == simple)
        return;
    m_simplePanel = simple;
    Invalidate();
}

void TStatusBar::SetSimpleText(const QString &text)
{
    if (m_simpleText == text)
        return;
    m_simpleText = text;
    Invalidate();
}

TRect TStatusBar::panelRect(int index) const
{
    const TStatusPanel *target = m_panels->Items(index);
    int left = 0;
    // Widths of 50, 80 and 50 in a 200 wide bar give panels at 0-50, 50-130 and 130-200; the last
    // one's own width is not used. If the earlier panels already pass the bar's edge, the max in
    // the next step gives the last panel zero width instead of a negative one.
    for (int i = 0; i < index; ++i)
        left += m_panels->Items(i)->Width();
    // The last panel reaches the right edge.
    const int right
        = index == m_panels->Count() - 1 ? std::max(left, Width()) : left + target->Width();
    return TRect {left, 0, right, Height()};
}

void TStatusBar::Paint(TCanvas *canvas)
{
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    // Measured once from a sample with a tall letter and a descender, so all texts share one line
    // whatever their letters. A 19 high bar and 13 high text give a top of 3.
    const int textTop = (Height() - canvas->TextHeight(QStringLiteral("Ag"))) / 2;
    if (m_simplePanel) {
        canvas->TextRect(ClientRect(), 2, textTop, m_simpleText);
        return;
    }
    for (int i = 0; i < m_panels->Count(); ++i) {
        TStatusPanel *panel = m_panels->Items(i);
        const TRect rect = panelRect(i);
        if (panel->Style() == psOwnerDraw) {
            // The background is already filled here, so the handler draws over the bar's colour.
            DrawPanel(panel, rect);
            continue;
        }
        const int width = canvas->TextWidth(panel->Text());
        // For a panel at 50-150 and a 40 wide text, x is 52 when left-justified, 108 when
        // right-justified and 80 when centred.
        int x = rect.Left + 2;
        if (panel->Alignment() == taRightJustify)
            x = rect.Right - 2 - width;
        else if (panel->Alignment() == taCenter)
            x = rect.Left + (rect.Width() - width) / 2;
        canvas->TextRect(rect, x, textTop, panel->Text());
    }
}

void TStatusBar::DrawPanel(TStatusPanel *panel, const TRect &rect)
{
    OnDrawPanel(this, panel, rect);
}

} // namespace kiv
