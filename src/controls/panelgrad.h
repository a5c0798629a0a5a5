#pragma once

#include "controls/kivutilslib.h"
#include "platform/classes/event.h"
#include "platform/classes/tcollection.h"
#include "platform/forms/containers/tcustompanel.h"

#include <array>
#include <cstdint>

namespace kiv {

KIV_ENUM(THotType, htEnter, htLeave)
KIV_EVENT(THotEvent, void(TObject *, THotType, bool &), "Sender", "HotType", "AllowIlluminate")

// An entry of an alignment order list: a child (not owned) and where it stood when the list was
// made (its Left for the left and right lists, its Top for the top and bottom ones).
class TAlignControl : public TCollectionItem
{
    KIV_CLASS(TAlignControl, TCollectionItem)

public:
    TControl *Control() const { return m_control; }
    void SetControl(TControl *control) { m_control = control; }
    int Key() const { return m_key; }
    void SetKey(int key) { m_key = key; }

protected:
    explicit TAlignControl(TCollection *collection)
        : TCollectionItem(collection)
    { }

private:
    TControl *m_control = nullptr;
    int m_key = 0;
};

// The children of one alignment, ordered by their key; equal keys keep the order of insertion.
class TAlignControls : public TCollection
{
    KIV_CLASS(TAlignControls, TCollection)

public:
    TAlignControl *Items(int index) const
    {
        return static_cast<TAlignControl *>(TCollection::Items(index));
    }
    // Inserts the control before the first entry with a greater key, else at the end.
    void AddOrdered(TControl *control, int key);
    // The entry's position, or -1.
    int IndexOfControl(const TComponent *control) const;
    void RemoveControl(const TComponent *control);

protected:
    TAlignControls()
        : TCollection(TAlignControl::classInfo())
    { }
};

// A panel with gradient colours (drawn by descendants: a plain one paints as a panel), hot
// colours paired with its colours, and an alignment pass that keeps the order its aligned
// children had at the first pass, wherever they are moved later.
//
// The first pass is the first one the panel runs with its widget, as the class library ran none
// before the window existed; it runs when the widget is made, so a panel read from a form text
// or built in code freezes the order its children have when it is first shown. Passes before
// that, and children that come later, order by position as a plain panel does. Children aligned
// alNone are neither moved nor re-anchored by this panel: their anchors do nothing here.
class TPanelGrad : public TCustomPanel
{
    KIV_CLASS(TPanelGrad, TCustomPanel)

public:
    static void describe(ClassBuilder<TPanelGrad> &c);

    TGradientKind GradKind() const { return m_gradKind; }
    void SetGradKind(TGradientKind kind);
    TColor Color1() const { return m_color1; }
    void SetColor1(TColor color);
    TColor Color2() const { return m_color2; }
    void SetColor2(TColor color);
    // Kept as given, outside 0..100 too; the gradient takes it clamped.
    std::int8_t GradDensityPercent() const { return m_gradDensityPercent; }
    void SetGradDensityPercent(std::int8_t percent);
    bool ResizeParent() const { return m_resizeParent; }
    // Also records the panel's size and, with a parent, the parent's.
    void SetResizeParent(bool resizeParent);
    int SaveSelfWidth() const { return m_saveSelfWidth; }
    void SetSaveSelfWidth(int value) { m_saveSelfWidth = value; }
    int SaveSelfHeight() const { return m_saveSelfHeight; }
    void SetSaveSelfHeight(int value) { m_saveSelfHeight = value; }
    int SaveParentWidth() const { return m_saveParentWidth; }
    void SetSaveParentWidth(int value) { m_saveParentWidth = value; }
    int SaveParentHeight() const { return m_saveParentHeight; }
    void SetSaveParentHeight(int value) { m_saveParentHeight = value; }
    TColor HotColor() const { return m_hotColor; }
    void SetHotColor(TColor color) { m_hotColor = color; }
    TColor HotColor1() const { return m_hotColor1; }
    void SetHotColor1(TColor color) { m_hotColor1 = color; }
    TColor HotColor2() const { return m_hotColor2; }
    void SetHotColor2(TColor color) { m_hotColor2 = color; }
    TColor HotFontColor() const { return m_hotFontColor; }
    void SetHotFontColor(TColor color) { m_hotFontColor = color; }

    // Whether the panel shows its hot colours. Nothing lights a panel up (there is no hot
    // tracking on entering), so only the leaving step reads it.
    bool IsHot() const { return m_isHot; }
    bool AlignListsBuilt() const { return m_alignListsBuilt; }
    TAlignControls *LeftControls() const { return m_leftControls.get(); }
    TAlignControls *RightControls() const { return m_rightControls.get(); }
    TAlignControls *TopControls() const { return m_topControls.get(); }
    TAlignControls *BottomControls() const { return m_bottomControls.get(); }

    THotEvent OnHot;

protected:
    explicit TPanelGrad(TComponent *owner);
    ~TPanelGrad() override;

    // The first alignment pass, which makes the order lists.
    void WidgetCreated() override;
    void Notification(TComponent *component, TOperation operation) override;
    void AlignControls(TControl *control, TRect &rect) override;
    // A plain panel's, less the anchoring of the children (see the class comment).
    void SizeChanged() override;

    void CMMouseLeave(TMessage &message);

    // The pairs whose colours stand exchanged while the panel is hot: Color, Color1, Color2 and
    // the font colour with their hot colours.
    enum HotPair { hpColor, hpColor1, hpColor2, hpFontColor };
    bool m_isHot = false;
    std::array<bool, 4> m_swapped {};

private:
    void colorSettingChanged();
    void buildAlignLists();
    TAlignControls *orderListOf(TAlign align) const;
    bool insertBefore(TControl *c, TControl *x, TAlign align) const;
    void alignOf(TAlign align, TControl *control, TRect &rect);
    void position(TControl *c, TAlign align, TRect &rect);

    TGradientKind m_gradKind = gkNone;
    TColor m_color1 = clBtnFace;
    TColor m_color2 = clBtnFace;
    std::int8_t m_gradDensityPercent = 50;
    bool m_resizeParent = false;
    int m_saveSelfWidth = -1;
    int m_saveSelfHeight = -1;
    int m_saveParentWidth = -1;
    int m_saveParentHeight = -1;
    TColor m_hotColor = clNone;
    TColor m_hotColor1 = clNone;
    TColor m_hotColor2 = clNone;
    TColor m_hotFontColor = clNone;
    bool m_alignListsBuilt = false;
    OwnedPtr<TAlignControls> m_leftControls;
    OwnedPtr<TAlignControls> m_rightControls;
    OwnedPtr<TAlignControls> m_topControls;
    OwnedPtr<TAlignControls> m_bottomControls;
};

} // namespace kiv
