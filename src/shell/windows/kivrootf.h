#pragma once

#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tcustomform.h"

#include <cstdint>
#include <functional>

namespace kiv {

class TActionList;
class TControl;
class TMainMenu;
class TMenuItem;
class TPopupMenu;

// Shows every field in the data-aware grids owned by a form ("*"), or their own field lists
// (""). The grids layer installs it; without one the toggle only keeps its mark.
using TGridFieldsHook = std::function<void(TComponent *form, const QString &fields)>;
void setGridFieldsHook(TGridFieldsHook hook);

// The base of every form of the shell: a designer pop-up menu and freeing components by tag.
// The designer items and "Все поля" are offered only to a privileged user.
class TRootForm : public TForm
{
    KIV_CLASS(TRootForm, TForm)

public:
    static void describe(ClassBuilder<TRootForm> &c);

    // Reads 0; writing N frees every component the form owns whose Tag is N.
    int DestroyTagComponents() const { return 0; }
    void SetDestroyTagComponents(std::intptr_t tag);

    // The control the mouse last moved over (nil when none or freed).
    TControl *MouseControl() const { return m_mouseControl.get(); }
    // Enables the designer items and "Все поля" by the login's privilege.
    void UpdateDesignerItems();

    void FormMouseMove(TObject *sender, TShiftState shift, int x, int y);
    void RootPopupMenuPopup(TObject *sender);
    void PopUpDesignerMIClick(TObject *sender);
    void PopUpShowDesignerMIClick(TObject *sender);
    void PopUpFormDesignerMIClick(TObject *sender);
    void PopUpShowAllFieldsClick(TObject *sender);

    TActionList *ActionList = nullptr;
    TMainMenu *MainMenu = nullptr;
    TPopupMenu *RootPopupMenu = nullptr;
    TMenuItem *PopUpDesignerMI = nullptr;
    TMenuItem *PopUpShowDesignerMI = nullptr;
    TMenuItem *PopUpFormDesignerMI = nullptr;
    TMenuItem *PopUpShowAllFields = nullptr;

protected:
    using TForm::TForm;

    void Loaded() override;

private:
    WeakRef<TControl> m_mouseControl;
};

} // namespace kiv
