#pragma once

#include "platform/classes/event.h"
#include "platform/forms/kernel/formstypes.h"
#include "platform/forms/kernel/tcustomcontrol.h"

#include <array>
#include <memory>

namespace kiv {

class TDataLink;
class TDataSource;
class TSpeedButton;
class TStringList;
class TStrings;

KIV_SET(TNavButtonSet, TNavigateBtn)
KIV_EVENT(TNavClick, void(TObject *, TNavigateBtn), "Sender", "Button")

// A row of buttons that move through and edit the data set of its data source. Each button is
// enabled by the data set's state: none while inactive; First and Prior unless at the start,
// Next and Last unless at the end; Insert, Edit (browsing), Post and Cancel (editing) and Delete
// (with a record) when the data set can be modified; Refresh while active. Delete asks first
// (ConfirmDelete) and deletes only on "Да".
class TDBNavigator : public TCustomControl
{
    KIV_CLASS(TDBNavigator, TCustomControl)

public:
    static constexpr int ButtonKinds = nbRefresh + 1;

    static void describe(ClassBuilder<TDBNavigator> &c);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TNavButtonSet VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TNavButtonSet buttons);
    // The hints the buttons show: line i for button i, a built-in Russian hint where the line is
    // missing or empty.
    TStrings *Hints() const;
    void SetHints(TStrings *hints);
    QString ButtonHint(TNavigateBtn button) const;
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool confirm) { m_confirmDelete = confirm; }

    // Acts as if the button was pressed (whether or not it is enabled or shown).
    void BtnClick(TNavigateBtn button);
    TSpeedButton *Buttons(TNavigateBtn button) const { return m_buttons[button]; }
    bool ButtonEnabled(TNavigateBtn button) const;

    TNavClick BeforeAction;
    TNavClick OnClick;

protected:
    explicit TDBNavigator(TComponent *owner);
    ~TDBNavigator() override;

    // Whether a click on the button may act; a descendant refuses one (the click then does
    // nothing at all). Asked only while the data source has an active data set.
    virtual bool ButtonAllowed(TNavigateBtn button);

    void AlignControls(TControl *control, TRect &rect) override;
    void EnabledChanged() override;

private:
    class Link;
    friend class Link;

    void buttonClicked(TObject *sender);
    void hintsChanged(TObject *sender);
    // Enables the buttons by the data set's state.
    void updateButtons();

    std::unique_ptr<Link> m_dataLink;
    std::array<TSpeedButton *, ButtonKinds> m_buttons {};
    std::unique_ptr<TStringList> m_hints;
    TNavButtonSet m_visibleButtons;
    bool m_flat = false;
    bool m_confirmDelete = true;
};

} // namespace kiv
