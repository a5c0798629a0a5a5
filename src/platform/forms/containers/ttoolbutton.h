#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tgraphiccontrol.h"

namespace kiv {

class TPopupMenu;
class TToolBar;

KIV_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

// A button of a toolbar, placed by the toolbar in a row. A check button keeps Down (a Grouped one
// releases the other grouped buttons beside it); a drop-down button opens its DropdownMenu from
// its arrow. Its image is ImageIndex in the toolbar's Images. With an Action, caption, hint,
// image, enabled, visible and checked (as Down) come from the action and are not stored.
class TToolButton : public TGraphicControl
{
    KIV_CLASS(TToolButton, TGraphicControl)

public:
    static void describe(ClassBuilder<TToolButton> &c);

    TToolButtonStyle Style() const { return m_style; }
    void SetStyle(TToolButtonStyle style);
    bool Down() const { return m_down; }
    void SetDown(bool down);
    bool AllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool allow) { m_allowAllUp = allow; }
    bool Grouped() const { return m_grouped; }
    void SetGrouped(bool grouped) { m_grouped = grouped; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    TPopupMenu *DropdownMenu() const { return m_dropdownMenu.get(); }
    void SetDropdownMenu(TPopupMenu *menu);
    // Shows the drop-down menu under the button; false without one.
    bool CheckMenuDropdown();
    TToolBar *toolBar() const;

    void Click() override;
    void SetParent(TWinControl *parent) override;
    void SetVisible(bool visible) override;
    // The toolbar's look changed (images, captions, flat).
    void applyToWidget();

protected:
    explicit TToolButton(TComponent *owner);

    QWidget *CreateWidget(QWidget *parentWidget) override;
    void WidgetCreated() override;
    void TextChanged() override;
    bool clicksFromMouse() const override { return false; }
    void ActionChange(TBasicAction *action, ActionProperties changed) override;
    void BoundsChanged() override;

private:
    void releaseGroup();
    void buttonsChanged();

    TToolButtonStyle m_style = tbsButton;
    bool m_down = false;
    bool m_allowAllUp = false;
    bool m_grouped = false;
    int m_imageIndex = -1;
    WeakRef<TPopupMenu> m_dropdownMenu;
};

} // namespace kiv
