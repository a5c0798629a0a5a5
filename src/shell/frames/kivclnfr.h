#pragma once

#include "platform/core/variant.h"
#include "shell/frames/kivbfr.h"

#include <functional>

namespace kiv {

class IXKIVGetAppData;
class TSearchForm;

inline constexpr char16_t kElementNotFound[] = u"Элемент не найден!";

// The server-side find over a list whose procedure reads "Ident" (the row to search from),
// "TOP" (Null no search, 0 the first match, 1 the next, -1 the previous) and "FILTER".
// One step: unless `reopenAfter`, the list is opened again; when it then has no "ID", the
// user is warned, "TOP" cleared and the list opened again, on the row "Ident" names (the row a
// next or previous step started from). True when a row was found.
bool FindStep(TDataSet *list, bool reopenAfter);
enum class TFindResult { Found, NotFound, Cancelled };
// The first find: "Ident" and "TOP" 0, `askCondition` (the search dialog, which sets "FILTER"
// and opens the list; false when the user cancelled it), the step; a list that had no filter
// before gets its search parameters cleared afterwards ("Ident" the current "ID", "TOP" and
// "FILTER" Null). `asked` receives the condition the dialog set. A cancelled dialog finds
// nothing and changes nothing: the parameters are put back, the list stays where it was and
// `asked` keeps the condition of the find before.
TFindResult ListFindFirst(
    TDataSet *list, const std::function<bool()> &askCondition, Variant *asked = nullptr);
// From the current row forward (1) or back (-1). A list without a filter of its own is searched
// for `asked` (the first find's condition) and has its search parameters cleared again after.
bool ListFindNext(TDataSet *list, int direction, const Variant &asked = Variant());

// The browser frame of client windows: the browser window's and main data module's tool
// buttons, the scenario and print anchors of its menu, and the find over the window's object
// list.
class TClientFrame : public TBrowFrame
{
    KIV_CLASS(TClientFrame, TBrowFrame)

public:
    static void describe(ClassBuilder<TClientFrame> &c);

    void FindFirstActionExecute(TObject *sender);
    void FindNextActionExecute(TObject *sender);
    void FindPrevActionExecute(TObject *sender);
    // Present for stored forms; they do nothing here.
    void CopyActionExecute(TObject *sender);
    void CutActionExecute(TObject *sender);
    void PasteActionExecute(TObject *sender);
    void PrintSetupActionExecute(TObject *sender);
    void SearchAllActionExecute(TObject *sender);
    void XActionExecute(TObject *sender);

    // The shared application data (the application-data interface answers it).
    IXKIVGetAppData *AppData() const;
    // The list the find works on: the tree data module's object table.
    TDataSet *FindList();

    TToolButton *SearchTB = nullptr;
    TToolButton *SelectTB = nullptr;
    TToolButton *BuildExcelTB = nullptr;
    TToolButton *CopyTB = nullptr;
    TToolButton *CommitTB = nullptr;
    TToolButton *RollbackTB = nullptr;
    TToolButton *CopyContTB = nullptr;
    TMenuItem *WizDivMI = nullptr;
    TMenuItem *WizMI = nullptr;
    TMenuItem *PrintDivMI = nullptr;
    TMenuItem *PrintMI = nullptr;
    TAction *FindFirstAction = nullptr;
    TAction *FindNextAction = nullptr;
    TAction *FindPrevAction = nullptr;

protected:
    using TBrowFrame::TBrowFrame;

    void Init() override;
    // The condition of the last "Найти элемент", which the next and previous steps look for.
    Variant m_findCondition;
    // The browser window's find items run this frame's find while its page shows.
    void PageShown() override;
};

// The client frame under the name stored work windows use.
class TClientForm : public TClientFrame
{
    KIV_CLASS(TClientForm, TClientFrame)

protected:
    using TClientFrame::TClientFrame;
};

} // namespace kiv
