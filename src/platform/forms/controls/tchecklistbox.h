/*
 * Declares a list box with a three-way state per item, of which Checked is a two-way view: a
 * grayed item reads as not checked, and SetChecked with false clears the gray.
 */
#pragma once

#include "platform/forms/controls/tcustomlistbox.h"

#include <vector>

namespace kiv {

// A list box whose items carry check marks (and may be disabled one by one).
class TCheckListBox : public TCustomListBox
{
    KIV_CLASS(TCheckListBox, TCustomListBox)

public:
    static void describe(ClassBuilder<TCheckListBox> &c);

    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool allow) { m_allowGrayed = allow; }

    // Fires when a mark changes in the widget; SetState and SetChecked do not fire it.
    TNotifyEvent OnClickCheck;

protected:
    using TCustomListBox::TCustomListBox;

    void WidgetCreated() override;
    void fillWidget() override;
    void itemsCountChanged() override;

private:
    void applyItem(int index);

    // Both vectors are indexed by item and resized together in itemsCountChanged.
    std::vector<TCheckBoxState> m_states;
    std::vector<bool> m_enabled;
    bool m_allowGrayed = false;
};

} // namespace kiv
