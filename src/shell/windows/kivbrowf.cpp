/*
 * Runs the main browser window: it publishes itself through BrowForm, tidies its menu bar, follows
 * the focus and keeps a list of action lists. A focus change reported by the screen goes through
 * screenActiveControlChange to ActiveControlChanged, which refreshes the selection's actions and
 * enables the continued copy only over an editable list. Init claims the global pointer and the
 * screen's event if they are free, and BeforeDestruction gives back just what this window holds.
 */
#include "shell/windows/kivbrowf.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/xkivformrefs.h"
#include "data/bindings/continuedcopy.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/grids/tdbgrid.h"
#include "platform/ui/messagebox.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivbrowf {

// Holds the first window to reach Init, without owning it. Null before that and again once that
// window begins its destruction.
TBrowForm *g_browForm = nullptr;

// A bar menu whose items all stay hidden would open on nothing: "Сценарии" holds the steps'
// "Назад" and "Далее", whose actions this window inherits hidden and never shows (the scenarios
// themselves are listed in each work window's tool menu).
void hideEmptyBarMenus(TMainMenu *menu)
{
    TMenuItem *bar = menu ? menu->Items() : nullptr;
    for (int i = 0; bar && i < bar->Count(); ++i) {
        TMenuItem *sub = bar->Items(i);
        // An item without children is a command of its own and counts as shown. One with two
        // hidden children is hidden, and one visible child is enough to keep it.
        bool shows = sub->Count() == 0;
        for (int j = 0; j < sub->Count() && !shows; ++j)
            shows = sub->Items(j)->Visible();
        // Nothing here shows the item again, so a child made visible after Init needs its bar menu
        // made visible too.
        if (!shows)
            sub->SetVisible(false);
    }
}

} // namespace kivbrowf

TBrowForm *BrowForm()
{
    return kivbrowf::g_browForm;
}

TDataSet *EditableListDataSetOf(TControl *control)
{
    if (!control)
        return nullptr;
    TDataSource *source = nullptr;
    // The two grid families share no common access here, so each is tested in its own terms. Any
    // other control leaves the source null and the answer is null.
    if (control->InheritsFrom(TDBGrid::classInfo())) {
        auto *grid = static_cast<TDBGrid *>(control);
        if (grid->ReadOnly() || !grid->Options().contains(TDBGridOption::dgEditing))
            return nullptr;
        source = grid->DataSource();
    } else if (control->InheritsFrom(TKIVCustomDBGrid::classInfo())) {
        auto *grid = static_cast<TKIVCustomDBGrid *>(control);
        // For this grid the read-only state is asked of its data link. Either a read-only link or
        // missing dgEditing rules the list out.
        if (grid->DataLink()->ReadOnly() || !grid->Options().contains(TKIVDBGridOption::dgEditing))
            return nullptr;
        source = grid->GetDataSource();
    }
    TDataSet *dataSet = source ? source->DataSet() : nullptr;
    // An editable grid is not enough: the dataset must also be one for which a list control is
    // found.
    return ListControlOfListDataSet(dataSet) ? dataSet : nullptr;
}

void TBrowForm::describe(ClassBuilder<TBrowForm> &c)
{
    c.implements<IXKIVActionLists>();
    c.method<&TBrowForm::CloseActionExecute>(u"CloseActionExecute"_s);
    c.method<&TBrowForm::PrintSetupActionExecute>(u"PrintSetupActionExecute"_s);
    c.method<&TBrowForm::CutActionExecute>(u"CutActionExecute"_s);
    c.method<&TBrowForm::CopyActionExecute>(u"CopyActionExecute"_s);
    c.method<&TBrowForm::PasteActionExecute>(u"PasteActionExecute"_s);
    c.method<&TBrowForm::SearchAllActionExecute>(u"SearchAllActionExecute"_s);
    c.method<&TBrowForm::CopyContActionExecute>(u"CopyContActionExecute"_s);
    c.field(u"CloseAction"_s, &TBrowForm::CloseAction);
    c.field(u"PrintSetupAction"_s, &TBrowForm::PrintSetupAction);
    c.field(u"CutAction"_s, &TBrowForm::CutAction);
    c.field(u"CopyAction"_s, &TBrowForm::CopyAction);
    c.field(u"PasteAction"_s, &TBrowForm::PasteAction);
    c.field(u"SearchAllAction"_s, &TBrowForm::SearchAllAction);
    c.field(u"CopyContAction"_s, &TBrowForm::CopyContAction);
    c.field(u"DesignMI"_s, &TBrowForm::DesignMI);
}

void TBrowForm::Init()
{
    // A second window does not replace the first, so BrowForm keeps answering the same one while
    // it lives.
    if (!kivbrowf::g_browForm)
        kivbrowf::g_browForm = this;
    // The menu work below follows this call because it needs the items in place. DesignMI is moved
    // only among siblings, as a menu index has meaning only within one parent.
    inherited::Init();
    // The designer's item stands with the tools, before the window sizes.
    if (DesignMI && SizeMenuItem && DesignMI->Parent() == SizeMenuItem->Parent())
        DesignMI->SetMenuIndex(SizeMenuItem->MenuIndex());
    kivbrowf::hideEmptyBarMenus(SessionMenu());
    // Takes the event only when nobody handles it, since assigning would silently cut off the
    // existing handler.
    if (Screen() && !Screen()->OnActiveControlChange)
        Screen()->OnActiveControlChange
            = TNotifyEvent(MakeMethod<&TBrowForm::screenActiveControlChange>(this));
}

void TBrowForm::BeforeDestruction()
{
    // The comparison protects a handler set by someone else. Our own must go before the window
    // does, or the next focus change would call a destroyed object.
    if (Screen()
        && Screen()->OnActiveControlChange
            == TNotifyEvent(MakeMethod<&TBrowForm::screenActiveControlChange>(this)))
        Screen()->OnActiveControlChange = TNotifyEvent();
    if (kivbrowf::g_browForm == this)
        kivbrowf::g_browForm = nullptr;
    inherited::BeforeDestruction();
}

void TBrowForm::Notification(TComponent *component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Compares addresses only, so it works for a component already being destroyed, and does
    // nothing for one that was never in the list.
    if (operation == opRemove)
        std::erase(m_actionLists, component);
}

void TBrowForm::CloseActionExecute(TObject *)
{
    SetModalResult(mrCancel);
    Close();
}

void TBrowForm::PrintSetupActionExecute(TObject *) { }
void TBrowForm::CutActionExecute(TObject *) { }
void TBrowForm::CopyActionExecute(TObject *) { }
void TBrowForm::PasteActionExecute(TObject *) { }
void TBrowForm::SearchAllActionExecute(TObject *) { }

void TBrowForm::CopyContActionExecute(TObject *)
{
    // The dataset is looked up afresh when the command runs, by the same test that enables the
    // action, and not remembered from the last focus change.
    CopyContinued(EditableListDataSetOf(ActiveControl()), false);
}

void TBrowForm::screenActiveControlChange(TObject *)
{
    TWinControl *control = Screen() ? Screen()->ActiveControl() : nullptr;
    // Focus in another window is passed on as null, which disables the continued copy here.
    ActiveControlChanged(control && kiv::GetParentForm(control) == this ? control : nullptr);
}

void TBrowForm::ActiveControlChanged(TWinControl *control)
{
    if (Selection())
        Selection()->UpdateActions();
    if (CopyContAction)
        CopyContAction->SetEnabled(EditableListDataSetOf(control) != nullptr);
}

int TBrowForm::AddActionList(TCustomActionList *list)
{
    // Adding is idempotent: with A and B stored, adding C answers 2, and adding A again answers 0
    // without a second entry.
    const auto found = std::find(m_actionLists.begin(), m_actionLists.end(), list);
    if (found != m_actionLists.end())
        return int(found - m_actionLists.begin());
    m_actionLists.push_back(list);
    // Asks to be told of the list's destruction even if this form does not own it; Notification
    // then removes the pointer before it can dangle. A null list takes a slot but has nothing to
    // watch.
    if (list)
        list->FreeNotification(this);
    return int(m_actionLists.size()) - 1;
}

void TBrowForm::RemoveActionList(TCustomActionList *list)
{
    // Later entries move down: after removing A from A, B, C, the index of C is 1 and no longer
    // the 2 that AddActionList returned. Indexes kept by callers are valid only until a removal.
    std::erase(m_actionLists, list);
}

} // namespace kiv
