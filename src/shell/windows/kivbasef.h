/*
 * Declares the common base of the shell's windows and the message numbers they exchange. The form
 * shares ownership of two references, hands them out as plain pointers and offers named handlers
 * that pass commands to them. Derived forms extend it through the virtual lifecycle methods and
 * FormShow, calling the inherited versions to keep the references working.
 */
#pragma once

#include "shell/windows/kivrootf.h"

#include <memory>

namespace kiv {

class IKIVPanelList;
class IXKIVSelection;
class TAction;
class TMenuItem;
struct TMessage;

// The shell's messages, performed synchronously on a window.
inline constexpr std::uint32_t AMRefreshTree = 0x2B38;
inline constexpr std::uint32_t AMFormShown = 0x2B56;
inline constexpr std::uint32_t AMOpenWorkWindow = 0x5761;
inline constexpr std::uint32_t AMGotoObject = 0x5763;
inline constexpr std::uint32_t AMUpdateClients = 0x5766;

// A form whose wizard and grid commands go to its action references (made by the grids and
// controls layer through FormRefsFactory). Without references every forwarding does nothing.
class TBaseForm : public TRootForm
{
    KIV_CLASS(TBaseForm, TRootForm)

public:
    static void describe(ClassBuilder<TBaseForm> &c);

    // Null before Init, after BeforeDestruction and when the factory supplies none, so callers
    // must check. The form keeps its share of the ownership.
    IXKIVSelection *Selection() const { return m_selection.get(); }
    IKIVPanelList *PanelList() const { return m_panelList.get(); }

    virtual void FormShow(TObject *sender);
    // These handlers are not virtual: a call compiled against TBaseForm runs the version here even
    // if a derived form declares the same name.
    void WizSelectedFieldMIClick(TObject *sender);
    void WizBackMIClick(TObject *sender);
    void WizNextMIClick(TObject *sender);
    void WizCancelMIClick(TObject *sender);
    void WizSearchMIClick(TObject *sender);
    void WizCopyRecMIClick(TObject *sender);
    void BuildExcelActionExecute(TObject *sender);
    void DBGridSearchClick(TObject *sender);
    void DBGridCopyRecClick(TObject *sender);
    void DBGridEllipsisClick(TObject *sender);

    // Registered by name in describe. They start null, so code that may run before they are
    // assigned has to check.
    TAction *SelectAction = nullptr;
    TAction *WizBackAction = nullptr;
    TAction *WizNextAction = nullptr;
    TAction *WizCancelAction = nullptr;
    TAction *SearchAction = nullptr;
    TAction *CopyRecAction = nullptr;
    TAction *BuildExcelAction = nullptr;

protected:
    using TRootForm::TRootForm;
    ~TBaseForm() override;

    void Init() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;
    void AMFormShownMessage(TMessage &message);

private:
    std::shared_ptr<IXKIVSelection> m_selection;
    std::shared_ptr<IKIVPanelList> m_panelList;
};

} // namespace kiv
