#pragma once

#include "platform/forms/containers/tcustomgroupbox.h"

#include <memory>
#include <vector>

namespace kiv {

class TRadioButton;
class TStringList;
class TStrings;

// A group box holding one radio button per item, laid out in Columns. The i-th button is a
// child control (Buttons(i)); ItemIndex is the checked one, and a change fires OnClick. Tab
// stops once in the group, at the checked button (the first when none is); the arrow keys move
// to the previous or next button and check it.
class TCustomRadioGroup : public TCustomGroupBox
{
    KIV_CLASS(TCustomRadioGroup, TCustomGroupBox)

public:
    static void describe(ClassBuilder<TCustomRadioGroup> &c);

    TStrings *Items() const;
    void SetItems(TStrings *items);
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    int ButtonCount() const { return int(m_buttons.size()); }
    TRadioButton *Buttons(int index) const;

protected:
    explicit TCustomRadioGroup(TComponent *owner);
    ~TCustomRadioGroup() override;

    void Loaded() override;
    void Notification(TComponent *component, TOperation operation) override;
    void AlignControls(TControl *control, TRect &rect) override;

private:
    void itemsChanged(TObject *sender);
    void buttonClicked(TObject *sender);
    void buttonKeyDown(TObject *sender, Word &key, TShiftState shift);
    void updateTabStops();
    void rebuildButtons();
    void arrangeButtons();

    std::unique_ptr<TStringList> m_items;
    std::vector<TRadioButton *> m_buttons;
    int m_itemIndex = -1;
    int m_columns = 1;
    bool m_updating = false;
};

class TRadioGroup : public TCustomRadioGroup
{
    KIV_CLASS(TRadioGroup, TCustomRadioGroup)

protected:
    using TCustomRadioGroup::TCustomRadioGroup;
};

} // namespace kiv
