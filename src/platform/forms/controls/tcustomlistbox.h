#pragma once

#include "platform/forms/kernel/twincontrol.h"

#include <memory>

class QListWidget;
class QPainter;

namespace kiv {

class TCanvas;
class TStringList;
class TStrings;

KIV_EVENT(TDrawItemEvent, void(TWinControl *, int, TRect, TOwnerDrawState), "Control", "Index",
    "Rect", "State")
KIV_EVENT(TMeasureItemEvent, void(TWinControl *, int, int &), "Control", "Index", "Height")

// A list of texts to choose from. Items, ItemIndex and the selection live in the control until
// the widget exists and stay in step with it. With an owner-draw Style each item is painted by
// OnDrawItem on the list's canvas (and measured by OnMeasureItem for lbOwnerDrawVariable).
class TCustomListBox : public TWinControl
{
    KIV_CLASS(TCustomListBox, TWinControl)

public:
    static void describe(ClassBuilder<TCustomListBox> &c);

    TStrings *Items() const;
    void SetItems(TStrings *items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multiSelect);
    bool ExtendedSelect() const { return m_extendedSelect; }
    void SetExtendedSelect(bool extended);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TListBoxStyle Style() const { return m_style; }
    void SetStyle(TListBoxStyle style);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    bool IntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool integral) { m_integralHeight = integral; }
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    // A single line or none around the items.
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);
    // The item at a point of the control; -1 off the items when existing, else the item count.
    int ItemAtPos(TPoint pos, bool existing) const;
    int TopIndex() const;
    void SetTopIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void Clear();
    TCanvas *Canvas() const { return m_canvas.get(); }

    // Owner drawing (the delegate of the widget calls these).
    void drawItem(QPainter &painter, int index, const QRect &rect, TOwnerDrawState state);
    int measureItem(int index);

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    explicit TCustomListBox(TComponent *owner);
    ~TCustomListBox() override;

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void SaveWidgetState() override;
    void Loaded() override;
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    bool clicksFromMouse() const override { return false; }
    QListWidget *listWidget() const;
    // Refills the widget from Items (check lists add their marks).
    virtual void fillWidget();
    virtual void itemsCountChanged() { }
    std::unique_ptr<TStringList> m_items;
    bool m_filling = false;

private:
    void itemsChanged(TObject *sender);
    void applySelectionMode();

    std::unique_ptr<TCanvas> m_canvas;
    std::vector<bool> m_selected;
    int m_itemIndex = -1;
    bool m_multiSelect = false;
    bool m_extendedSelect = true;
    bool m_sorted = false;
    TListBoxStyle m_style = lbStandard;
    int m_columns = 0;
    bool m_integralHeight = false;
    int m_itemHeight = 16;
    int m_topIndex = 0;
    TBorderStyle m_borderStyle = bsSingle;
};

class TListBox : public TCustomListBox
{
    KIV_CLASS(TListBox, TCustomListBox)

protected:
    using TCustomListBox::TCustomListBox;
};

} // namespace kiv
