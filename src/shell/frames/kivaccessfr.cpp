/*
 * Shows an object's users and their operations in two grids and toggles a right by click or blank.
 * Both lists start closed; the view action opens or closes them together with the frame's
 * visibility. Each opening of the operations list brings the actions' enabled state up to date.
 * The upper grid can be switched between two data sources that are looked up by name in the module
 * owning the operations list.
 */
#include "shell/frames/kivaccessfr.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivgrid.h"
#include "controls/kivctrls.h"
#include "data/forms/tkivdatasource.h"
#include "platform/classes/classregistry.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/forms/actions/tcustomaction.h"
#include "shell/modules/kivaccessdm.h"
#include "shell/modules/kivmdm.h"
#include "shell/windows/kivaccessrules.h"

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// Nil when the grid, its source or the source's data set is missing; callers test the result.
TDataSet *dataSetOf(TKIVDBGrid *grid)
{
    TDataSource *source = grid ? grid->GetDataSource() : nullptr;
    return source ? source->DataSet() : nullptr;
}

} // namespace

void TCompAccessFrame::describe(ClassBuilder<TCompAccessFrame> &c)
{
    c.field(u"UserDBGrid"_s, &TCompAccessFrame::UserDBGrid);
    c.field(u"OperSplitter"_s, &TCompAccessFrame::OperSplitter);
    c.field(u"OperPanel"_s, &TCompAccessFrame::OperPanel);
    c.field(u"OperGroupBox"_s, &TCompAccessFrame::OperGroupBox);
    c.field(u"OperDBGrid"_s, &TCompAccessFrame::OperDBGrid);
    c.field(u"ViewAccessAction"_s, &TCompAccessFrame::ViewAccessAction);
    c.field(u"OneOperViewAction"_s, &TCompAccessFrame::OneOperViewAction);
    c.method<&TCompAccessFrame::SetAccessEnabled>(u"SetAccessEnabled"_s);
    c.method<&TCompAccessFrame::ViewAccessActionExecute>(u"ViewAccessActionExecute"_s);
    c.method<&TCompAccessFrame::OneOperViewActionExecute>(u"OneOperViewActionExecute"_s);
    c.method<&TCompAccessFrame::OperDBGridCellClick>(u"OperDBGridCellClick"_s);
    c.method<&TCompAccessFrame::OperDBGridKeyPress>(u"OperDBGridKeyPress"_s);
}

void TCompAccessFrame::Init()
{
    inherited::Init();
    // A click toggles the flag: an editor opened by that click would take the release and the
    // click would never reach the handler.
    if (OperDBGrid) {
        TKIVDBGridOptions options = OperDBGrid->Options();
        options.exclude(dgEditing);
        OperDBGrid->SetOptions(options);
    }
    // Whether the list has rows is known only once it is open, so the actions are judged again
    // after each opening.
    if (TDataSet *table = operations())
        table->AfterOpen
            = TDataSetNotifyEvent(MakeMethod<&TCompAccessFrame::SetAccessEnabled>(this));
    for (TDataSet *table : {users(), operations()})
        if (table)
            table->Close();
    // Called directly because nothing has been opened yet; the list just closed counts as enabled.
    SetAccessEnabled(operations());
}

TDataSet *TCompAccessFrame::operations() const
{
    return dataSetOf(OperDBGrid);
}

// The module's own user table is preferred to the grid's source, since OneOperViewActionExecute
// can point UserDBGrid at another data set. Opening and closing would then miss the users.
TDataSet *TCompAccessFrame::users() const
{
    auto *module = OperDBGrid && OperDBGrid->GetDataSource()
        ? dynamic_cast<TCompAccessDM *>(OperDBGrid->GetDataSource()->Owner())
        : nullptr;
    return module ? module->UserTable() : dataSetOf(UserDBGrid);
}

void TCompAccessFrame::SetAccessEnabled(TDataSet *)
{
    if (!ViewAccessAction || !OneOperViewAction)
        return;
    TDataSet *table = operations();
    // A closed list counts as enabled, otherwise the action that opens it could not be used.
    // Closed gives true, open with three rows true, open without rows false, no list false.
    const bool enabled = table && (!table->Active() || !table->IsEmpty());
    ViewAccessAction->SetEnabled(enabled);
    if (TMainDM *main = MainDM(); main && main->AccessFormAction)
        main->AccessFormAction->SetEnabled(enabled);
    OneOperViewAction->SetVisible(enabled && ViewAccessAction->Checked());
    TComponent *owner = table ? table->Owner() : nullptr;
    OneOperViewAction->SetEnabled(
        enabled && owner && owner->FindComponent(u"OneOperDS"_s) != nullptr);
}

void TCompAccessFrame::ViewAccessActionExecute(TObject *)
{
    // The check mark is only read here: it must already hold the wanted state when the handler
    // runs.
    const bool shown = ViewAccessAction && ViewAccessAction->Checked();
    SetVisible(shown);
    for (TDataSet *table : {users(), operations()}) {
        if (!table)
            continue;
        if (shown)
            table->Open();
        else
            table->Close();
    }
    if (OneOperViewAction)
        OneOperViewAction->SetVisible(shown);
}

void TCompAccessFrame::OneOperViewActionExecute(TObject *)
{
    TDataSet *table = operations();
    TComponent *module = table ? table->Owner() : nullptr;
    if (!module || !UserDBGrid || !OneOperViewAction)
        return;
    // Checked: the sources of the operation's setting are shown; unchecked: the users.
    const bool sources = !OneOperViewAction->Checked();
    auto *source = dynamic_cast<TDataSource *>(
        module->FindComponent(sources ? u"OneOperDS"_s : u"UserDS"_s));
    if (!source)
        return;
    UserDBGrid->SetDataSource(source);
    if (GroupBox) {
        GroupBox->SetDataSource(source);
        GroupBox->SetText(sources ? u"Типы и группы"_s : u"Пользователи"_s);
    }
    // The source switched to may still be closed, as ViewAccessActionExecute opens just the users
    // and the operations.
    if (source->DataSet())
        source->DataSet()->Open();
    OneOperViewAction->SetChecked(sources);
}

void TCompAccessFrame::OperDBGridCellClick(TGridVector *column)
{
    // A nil column, or one that is not a TKIVDBVector, has no field name to toggle and is passed
    // over.
    auto *vector = dynamic_cast<TKIVDBVector *>(column);
    if (vector)
        ToggleAccessRow(operations(), vector->FieldName(), false, std::nullopt);
}

void TCompAccessFrame::OperDBGridKeyPress(TObject *, QChar &key)
{
    if (key != u' ' || !OperDBGrid)
        return;
    // Clearing the key uses the blank up here; the current column is then treated as if clicked,
    // and without one nothing is toggled.
    key = QChar();
    OperDBGridCellClick(OperDBGrid->CurrentVector());
}

} // namespace kiv
