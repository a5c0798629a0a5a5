/*
 * Runs a row search over a dataset by writing its "Ident", "TOP" and "FILTER" parameters and
 * reading whether a row came back, and binds that search to a frame's find actions. ListFindFirst
 * lets a callback set the condition, ListFindNext steps on from the current row, and both leave
 * the check and the warning to FindStep. The frame supplies the tree data module's object table as
 * the list and keeps the last confirmed condition in m_findCondition, because the parameters
 * themselves may be cleared between steps. A first find therefore has to come before the stepping
 * actions have a condition to repeat.
 */
#include "shell/frames/kivclnfr.h"

#include "controls/grids/kivsearchgrid.h"
#include "data/connections/tkivappdata.h"
#include "data/datasets/kivdshelpers.h"
#include "foundation/forms/kivlibforms.h"
#include "foundation/kivmsg.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/ttoolbutton.h"
#include "platform/forms/kernel/tapplication.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivbrowf.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivclnfr {

IrDataItem *param(TDataSet *list, const QString &name)
{
    return GetDataSetParam(list, name);
}

// A parameter the list does not have reads as an empty Variant, and setParam skips it in turn, so
// saving and restoring also works on lists that lack some of the three.
Variant paramValue(TDataSet *list, const QString &name)
{
    IrDataItem *item = param(list, name);
    return item ? item->GetValue() : Variant();
}

void setParam(TDataSet *list, const QString &name, const Variant &value)
{
    if (IrDataItem *item = param(list, name))
        item->SetValue(value);
}

// Null stands for a closed list, a list without an "ID" field and a row whose ID is null; FindStep
// treats all three as nothing found. The list itself must not be null.
Variant currentId(TDataSet *list)
{
    TField *id = list->Active() ? list->FindField(u"ID"_s) : nullptr;
    return id ? id->AsVariant() : Null();
}

} // namespace kivclnfr

// With reopenAfter the rows are judged as they stand; without it the list is first closed and
// opened so that the parameters just set take effect. On success the parameters are left alone,
// and clearing them is up to the caller.
bool FindStep(TDataSet *list, bool reopenAfter)
{
    if (!list)
        return false;
    // Held in a local up to the return, so it spans both reopenings.
    const IInterfacePtr controls = DisableControlsGuard(list, true);
    if (!reopenAfter) {
        list->Close();
        list->Open();
    }
    if (!VarIsNull(kivclnfr::currentId(list)) && !list->IsEmpty())
        return true;
    ShowWarning(QString::fromUtf16(kElementNotFound));
    kivclnfr::setParam(list, u"TOP"_s, Null());
    // Without "TOP" the list reads "Ident" again: after a missed step that is the row the step
    // started from, so the next step in either direction starts there and not from no row.
    list->Close();
    list->Open();
    return false;
}

namespace {

bool hasFilter(TDataSet *list)
{
    const Variant filter = kivclnfr::paramValue(list, u"FILTER"_s);
    return !VarIsBlank(filter) && !filter.toString().isEmpty();
}

// After a find on a list without a filter of its own: it opens on the row found, as before.
void clearFindParams(TDataSet *list)
{
    kivclnfr::setParam(list, u"Ident"_s, kivclnfr::currentId(list));
    kivclnfr::setParam(list, u"TOP"_s, Null());
    kivclnfr::setParam(list, u"FILTER"_s, Null());
}

} // namespace

TFindResult ListFindFirst(TDataSet *list, const std::function<bool()> &askCondition, Variant *asked)
{
    if (!list)
        return TFindResult::NotFound;
    // Taken before the callback runs: a filter entered there must not count as the list's own, or
    // it would stay in the list after the find.
    const bool ownFilter = hasFilter(list);
    // "FILTER" is saved too, since the callback may change it before it is cancelled.
    const std::pair<QString, Variant> before[] {
        {u"Ident"_s, kivclnfr::paramValue(list, u"Ident"_s)},
        {u"TOP"_s, kivclnfr::paramValue(list, u"TOP"_s)},
        {u"FILTER"_s, kivclnfr::paramValue(list, u"FILTER"_s)}};
    kivclnfr::setParam(list, u"Ident"_s, 0);
    kivclnfr::setParam(list, u"TOP"_s, 0);
    if (askCondition && !askCondition()) {
        // Cancel is no search: OK and Cancel used to end alike, in a find of any row.
        for (const auto &[name, value] : before)
            kivclnfr::setParam(list, name, value);
        return TFindResult::Cancelled;
    }
    // Copied before clearFindParams wipes the filter. A cancelled find never gets here, so the
    // caller keeps its earlier condition.
    if (asked)
        *asked = kivclnfr::paramValue(list, u"FILTER"_s);
    const bool found = FindStep(list, true);
    if (!ownFilter)
        clearFindParams(list);
    return found ? TFindResult::Found : TFindResult::NotFound;
}

// The direction goes into "TOP": 1 for the next row, -1 for the previous one. From the row with ID
// 57, a step forward opens the list with Ident 57 and TOP 1; if that yields ID 60, clearFindParams
// makes 60 the new Ident, and after a miss the list is read again with Ident 57.
bool ListFindNext(TDataSet *list, int direction, const Variant &asked)
{
    if (!list)
        return false;
    // The first find cleared the condition of a list without a filter: without it the step
    // took the next row of any kind.
    const bool ownFilter = hasFilter(list);
    if (!ownFilter && !VarIsBlank(asked))
        kivclnfr::setParam(list, u"FILTER"_s, asked);
    kivclnfr::setParam(list, u"Ident"_s, kivclnfr::currentId(list));
    kivclnfr::setParam(list, u"TOP"_s, direction);
    const bool found = FindStep(list, false);
    // The same test as before the step, so only a filter put in here is taken out again.
    if (!ownFilter && !VarIsBlank(asked))
        clearFindParams(list);
    return found;
}

void TClientFrame::describe(ClassBuilder<TClientFrame> &c)
{
    c.method<&TClientFrame::FindFirstActionExecute>(u"FindFirstActionExecute"_s);
    c.method<&TClientFrame::FindNextActionExecute>(u"FindNextActionExecute"_s);
    c.method<&TClientFrame::FindPrevActionExecute>(u"FindPrevActionExecute"_s);
    c.method<&TClientFrame::CopyActionExecute>(u"CopyActionExecute"_s);
    c.method<&TClientFrame::CutActionExecute>(u"CutActionExecute"_s);
    c.method<&TClientFrame::PasteActionExecute>(u"PasteActionExecute"_s);
    c.method<&TClientFrame::PrintSetupActionExecute>(u"PrintSetupActionExecute"_s);
    c.method<&TClientFrame::SearchAllActionExecute>(u"SearchAllActionExecute"_s);
    c.method<&TClientFrame::XActionExecute>(u"XActionExecute"_s);
    c.field(u"SearchTB"_s, &TClientFrame::SearchTB);
    c.field(u"SelectTB"_s, &TClientFrame::SelectTB);
    c.field(u"BuildExcelTB"_s, &TClientFrame::BuildExcelTB);
    c.field(u"CopyTB"_s, &TClientFrame::CopyTB);
    c.field(u"CommitTB"_s, &TClientFrame::CommitTB);
    c.field(u"RollbackTB"_s, &TClientFrame::RollbackTB);
    c.field(u"CopyContTB"_s, &TClientFrame::CopyContTB);
    c.field(u"WizDivMI"_s, &TClientFrame::WizDivMI);
    c.field(u"WizMI"_s, &TClientFrame::WizMI);
    c.field(u"PrintDivMI"_s, &TClientFrame::PrintDivMI);
    c.field(u"PrintMI"_s, &TClientFrame::PrintMI);
    c.field(u"FindFirstAction"_s, &TClientFrame::FindFirstAction);
    c.field(u"FindNextAction"_s, &TClientFrame::FindNextAction);
    c.field(u"FindPrevAction"_s, &TClientFrame::FindPrevAction);
    c.implementsBy<IXKIVGetAppData, &TClientFrame::AppData>();
}

// The inherited part runs first, and the tool bar is fitted last because hiding a button and
// emptying captions change the width it needs.
void TClientFrame::Init()
{
    inherited::Init();
    if (StartMenuTB)
        StartMenuTB->SetVisible(false);
    // Their actions are bound by name once the form is read, which gives them the captions.
    for (TToolButton *button : {SelectTB, CopyTB, RollbackTB, CopyContTB})
        if (button)
            button->SetCaption(QString());
    fitToolBar();
}

IXKIVGetAppData *TClientFrame::AppData() const
{
    return GetAppData();
}

// Points the window's find menu items at this frame's actions each time its page is shown, so the
// menu searches the list of the page in front. Items the window does not have are skipped.
void TClientFrame::PageShown()
{
    TBrowForm *window = BrowForm();
    if (!window || !FindFirstAction)
        return;
    const std::pair<const char16_t *, TAction *> items[] {{u"FindMI", FindFirstAction},
        {u"FindNextMI", FindNextAction}, {u"FindPrevMI", FindPrevAction}};
    for (const auto &[name, action] : items)
        if (auto *item = dynamic_cast<TMenuItem *>(window->FindComponent(QString::fromUtf16(name))))
            item->SetAction(action);
}

TDataSet *TClientFrame::FindList()
{
    TTreeDM *dm = TreeData();
    return dm ? dm->ObjTable() : nullptr;
}

void TClientFrame::FindFirstActionExecute(TObject *)
{
    TDataSet *list = FindList();
    if (!list)
        return;
    const TFindResult result = ListFindFirst(
        list,
        [list] {
            TSearchForm *form = nullptr;
            Application()->CreateForm(form);
            // Frees the dialog when the callback returns, whichever way it was closed.
            const OwnedPtr<TSearchForm> owned {form};
            if (form->SearchGrid)
                form->SearchGrid->SetDataSet(list);
            return ShowModalForm(form) == mrOk;
        },
        &m_findCondition);
    // Leaves the next and previous actions as they were, since the earlier condition still holds.
    if (result == TFindResult::Cancelled)
        return;
    const bool found = result == TFindResult::Found;
    if (FindNextAction)
        FindNextAction->SetEnabled(found);
    if (FindPrevAction)
        FindPrevAction->SetEnabled(found);
}

void TClientFrame::FindNextActionExecute(TObject *)
{
    ListFindNext(FindList(), 1, m_findCondition);
}

void TClientFrame::FindPrevActionExecute(TObject *)
{
    ListFindNext(FindList(), -1, m_findCondition);
}

void TClientFrame::CopyActionExecute(TObject *) { }
void TClientFrame::CutActionExecute(TObject *) { }
void TClientFrame::PasteActionExecute(TObject *) { }
void TClientFrame::PrintSetupActionExecute(TObject *) { }
void TClientFrame::SearchAllActionExecute(TObject *) { }
void TClientFrame::XActionExecute(TObject *) { }

} // namespace kiv
