#pragma once

#include "platform/classes/talignment.h"
#include "platform/classes/townedcollection.h"
#include "platform/forms/kernel/tcustomcontrol.h"

namespace kiv {

class TStatusBar;

KIV_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
KIV_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

// A panel of a status bar: its text, width and alignment; an owner-draw panel is painted by the
// bar's OnDrawPanel.
class TStatusPanel : public TCollectionItem
{
    KIV_CLASS(TStatusPanel, TCollectionItem)

public:
    static void describe(ClassBuilder<TStatusPanel> &c);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TStatusPanelBevel Bevel() const { return m_bevel; }
    void SetBevel(TStatusPanelBevel bevel);
    TStatusPanelStyle Style() const { return m_style; }
    void SetStyle(TStatusPanelStyle style);
    const QString &Text() const { return m_text; }
    void SetText(const QString &text);
    int Width() const { return m_width; }
    void SetWidth(int width);
    QString GetDisplayName() const override { return m_text; }
    void Assign(TPersistent *source) override;

protected:
    explicit TStatusPanel(TCollection *collection)
        : TCollectionItem(collection)
    { }

private:
    TAlignment m_alignment = taLeftJustify;
    TStatusPanelBevel m_bevel = pbLowered;
    TStatusPanelStyle m_style = psText;
    QString m_text;
    int m_width = 50;
};

// The panels of a status bar; Items raises EListError naming an index out of range.
class TStatusPanels : public TOwnedCollection
{
    KIV_CLASS(TStatusPanels, TOwnedCollection)

public:
    TStatusPanel *Items(int index) const
    {
        return static_cast<TStatusPanel *>(TCollection::Items(index));
    }
    TStatusPanel *Add() { return TCollection::Add<TStatusPanel>(); }

protected:
    explicit TStatusPanels(TStatusBar *bar);

    void Update(TCollectionItem *item) override;

private:
    TStatusBar *m_bar;
};

KIV_EVENT(TDrawPanelEvent, void(TStatusBar *, TStatusPanel *, TRect), "StatusBar", "Panel", "Rect")

// The status line at the bottom of its parent (alBottom by default): panels side by side from the
// left, or one simple text across the bar while SimplePanel is set.
class TStatusBar : public TCustomControl
{
    KIV_CLASS(TStatusBar, TCustomControl)

public:
    static void describe(ClassBuilder<TStatusBar> &c);

    TStatusPanels *Panels() const { return m_panels; }
    void SetPanels(TStatusPanels *panels);
    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool simple);
    const QString &SimpleText() const { return m_simpleText; }
    void SetSimpleText(const QString &text);
    bool SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool sizeGrip) { m_sizeGrip = sizeGrip; }
    // Where the panel is drawn, in the bar's coordinates (empty for a hidden simple state).
    TRect panelRect(int index) const;

    TDrawPanelEvent OnDrawPanel;

protected:
    explicit TStatusBar(TComponent *owner);
    ~TStatusBar() override;

    void Paint(TCanvas *canvas) override;
    virtual void DrawPanel(TStatusPanel *panel, const TRect &rect);

private:
    TStatusPanels *m_panels;
    bool m_simplePanel = false;
    QString m_simpleText;
    bool m_sizeGrip = true;
};

} // namespace kiv
