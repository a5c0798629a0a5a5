/*
 * Ties the grids of forms, frames and data modules to the form's actions and to the pickers that
 * fill a field. Entering a grid or another column leads to SetCurrent, which remembers the grid
 * and the field's property control and puts the fitting picker on the select action; an ellipsis
 * click then executes that action. The pickers hand arguments and answers over through shared
 * slots, so each puts its arguments before opening a window and takes the answer straight after.
 * Objects are held by plain pointers, which stay valid only because free notifications clear them
 * when a component goes. An owner must therefore be attached first and its notifications passed
 * on.
 */
#include "controls/kivActnCtrls.h"

#include "controls/grids/kivdbgrid.h"
#include "controls/kivpanel.h"
#include "controls/pickerforms.h"
#include "data/bindings/tpropcontrol.h"
#include "data/descriptors/tpropdesc.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tobjectlist.h"
#include "platform/core/fileutils.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tnumericfield.h"
#include "platform/db/tstringfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tcustomactionlist.h"
#include "platform/forms/dialogs/tdialogs.h"
#include "platform/forms/graphics/timagelist.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/pendingrootargs.h"
#include "script/args/tya.h"

#include <QFileInfo>

namespace kiv {

using namespace Qt::StringLiterals;

namespace kivactnctrls {

// Made on first use, and weak, so a freed list reads as null.
WeakRef<TCustomImageList> &hotImages()
{
    static WeakRef<TCustomImageList> images;
    return images;
}

const QString kFilter = u"Файлы Excel (*.xls)|*.xls|Файлы Word (*.doc)|*.doc|Все файлы (*.*)|*.*"_s;
// The masks stand in the order of the entries in kFilter, each closed by a bar, because
// FilePathFilterIndex counts the bars. A new entry there needs its mask here at the same place,
// with the entry for all files kept last.
const QString kFilterMasks = u"*.xls|*.doc|"_s;

// Null partners are let through so that callers need not test for optional actions or interfaces
// not found; a component is not asked to notify itself.
void freeNotify(TComponent *partner, TComponent *listener)
{
    if (partner && listener && partner != listener)
        partner->FreeNotification(listener);
}

// The property control behind the field and whether its property links to a list.
IrLinkDesc *linkOf(TPropControl *control)
{
    IrPropDesc *prop = control ? control->GetPropDesc() : nullptr;
    IrLinkDesc *link = prop ? prop->GetLinkDesc() : nullptr;
    // A link without a list ID counts as no link, so such a field gets its picker by kind.
    return link && !link->GetLinkListID().isEmpty() ? link : nullptr;
}

} // namespace kivactnctrls

TCustomImageList *BrowserHotImages()
{
    return kivactnctrls::hotImages().get();
}

// TXKIVFrameRefs passes the list on when a grid is inserted, so a list set later does not reach
// the grids it has already hooked.
void SetBrowserHotImages(TCustomImageList *images)
{
    kivactnctrls::hotImages() = images;
}

TSelectHandler ChooseSelectHandler(TField *field, bool linksToList)
{
    if (!field)
        return TSelectHandler::None;
    // The link is tested before the kind: a numeric key that links to a list opens the list, not
    // the calculator.
    if (linksToList)
        return TSelectHandler::Lookup;
    if (dynamic_cast<TNumericField *>(field))
        return TSelectHandler::Calculator;
    if (dynamic_cast<TDateTimeField *>(field))
        return TSelectHandler::Calendar;
    if (dynamic_cast<TStringField *>(field)
        && field->FieldName().startsWith(u"FILEPATH"_s, Qt::CaseInsensitive))
        return TSelectHandler::FilePath;
    return TSelectHandler::None;
}

QString FilePathFilter()
{
    return kivactnctrls::kFilter;
}

// The index is one more than the number of bars before the matching mask. For "a.doc" the mask
// "*.doc" is found at 6 with one bar before it, giving 2; "a.txt" is not found, so both bars count
// and give 3, the entry for all files. A name without an extension searches for "*" alone, which
// matches at 0 and gives 1.
int FilePathFilterIndex(const QString &fileName)
{
    const QString masks = kivactnctrls::kFilterMasks;
    const QString suffix = QFileInfo(fileName).suffix();
    const QString extension = suffix.isEmpty() ? QString() : u'.' + suffix;
    qsizetype at = masks.indexOf(u'*' + extension);
    if (at < 0)
        at = masks.size();
    return 1 + int(masks.left(at).count(u'|'));
}

// TXKIVRefs

void TXKIVRefs::describe(ClassBuilder<TXKIVRefs> &c)
{
    c.implements<IXKIVRefs>();
}

TXKIVRefs::TXKIVRefs() = default;
TXKIVRefs::~TXKIVRefs() = default;

// A null interface gives null, so a service that was not found can be passed in directly.
TComponent *TXKIVRefs::linkBehind(IInterface *intf)
{
    TComponent *behind = intf ? detail::componentBehind(intf) : nullptr;
    kivactnctrls::freeNotify(behind, GetCoComponent());
    return behind;
}

// Looks up everything once and keeps it, asking each component found for its free notification. A
// null owner only clears m_owner; the other references stay as they were.
void TXKIVRefs::Attach(TComponent *owner)
{
    m_owner = owner;
    if (!owner)
        return;
    kivactnctrls::freeNotify(owner, GetCoComponent());
    TCustomForm *host = nullptr;
    // With no form among the owners, the module may have been made by an application root; the
    // form is then the root's master sender. If that fails too, the host stays null and there are
    // no action lists.
    if (!FindOwnerOfClass(owner, host)) {
        IrAppRoot *root
            = owner->Owner() ? QueryObjectInterface<IrAppRoot>(owner->Owner()) : nullptr;
        host = root ? AsClassOrNil<TCustomForm>(root->GetMasterSender()) : nullptr;
    }
    m_hostForm = host;
    kivactnctrls::freeNotify(host, GetCoComponent());
    m_actionLists = host ? QueryObjectInterface<IXKIVActionLists>(host) : nullptr;
    m_actionListsBehind = linkBehind(m_actionLists);
    FindOwnerInterface(owner, m_actionBar);
    m_actionBarBehind = linkBehind(m_actionBar);
    FindOwnerInterface(owner, m_clientForm);
    m_clientFormBehind = linkBehind(m_clientForm);
    m_actionsForm = host;
    // The actions form is the host itself when it keeps action lists, else a form found further
    // along the host's owners, or null.
    if (host && !m_actionLists) {
        TCustomForm *outer = nullptr;
        m_actionsForm = FindOwnerOfClass(host, outer) ? outer : nullptr;
        kivactnctrls::freeNotify(m_actionsForm, GetCoComponent());
    }
}

void TXKIVRefs::AddActionsToBar(TCustomActionList *list)
{
    if (!list || !m_actionLists || !m_actionBar)
        return;
    // The list owns its items, so resetting it in BeforeDestruction frees what the bar made. It is
    // created only when there is something to add to.
    if (!m_items)
        m_items.reset(TObjectList::Create(true));
    for (int i = 0; i < list->ActionCount(); ++i)
        m_actionBar->AddAction(list->Actions(i), m_items.get());
}

// Takes the list from the host's action lists only; the items made for the bar stay in m_items
// until destruction.
void TXKIVRefs::RemoveActionList(TCustomActionList *list)
{
    if (m_actionLists && list)
        m_actionLists->RemoveActionList(list);
}

void TXKIVRefs::Notification(TComponent *component, TOperation operation)
{
    // Only lists owned directly by the attached owner count; one owned by a component inside it is
    // passed over.
    if (auto *list = dynamic_cast<TCustomActionList *>(component);
        list && m_owner && component->Owner() == m_owner && m_actionLists) {
        if (operation == opInsert)
            m_actionLists->AddActionList(list);
        else
            m_actionLists->RemoveActionList(list);
    }
    // Forget comes last, since the step above still needs m_owner and m_actionLists.
    if (operation == opRemove)
        Forget(component);
}

// The tests are independent because one component can fill several roles: the host form is often
// the actions form and may also stand behind the action lists or the bar. Interfaces are matched
// by the component remembered in Attach, so nothing is asked of the one that is going.
void TXKIVRefs::Forget(TComponent *component)
{
    if (component == m_owner)
        m_owner = nullptr;
    if (component == m_hostForm)
        m_hostForm = nullptr;
    if (component == m_actionsForm)
        m_actionsForm = nullptr;
    auto forget = [component](auto *&intf, TComponent *&behind) {
        if (intf && behind == component) {
            intf = nullptr;
            behind = nullptr;
        }
    };
    forget(m_actionLists, m_actionListsBehind);
    forget(m_actionBar, m_actionBarBehind);
    forget(m_clientForm, m_clientFormBehind);
}

void TXKIVRefs::BeforeDestruction()
{
    // The bar's items go while the bar may still be there to hear of it.
    m_items.reset();
    TCoPersistent::BeforeDestruction();
}

// TXKIVFrameRefs

void TXKIVFrameRefs::describe(ClassBuilder<TXKIVFrameRefs> &c)
{
    c.method<&TXKIVFrameRefs::SelectionChanged>(u"SelectionChanged"_s);
    c.method<&TXKIVFrameRefs::EllipsisClick>(u"EllipsisClick"_s);
    c.method<&TXKIVFrameRefs::SearchClick>(u"SearchClick"_s);
    c.method<&TXKIVFrameRefs::CopyRecClick>(u"CopyRecClick"_s);
}

// The selection is cleared before the search, so that attaching to an owner without one leaves no
// pointer from the owner before.
void TXKIVFrameRefs::Attach(TComponent *owner)
{
    TXKIVRefs::Attach(owner);
    m_selection = nullptr;
    m_selectionBehind = nullptr;
    if (owner && FindOwnerInterface(owner, m_selection))
        m_selectionBehind = linkBehind(m_selection);
}

// Only insertion is handled here. On removal the base calls Forget, which is virtual and so drops
// the selection as well.
void TXKIVFrameRefs::Notification(TComponent *component, TOperation operation)
{
    TXKIVRefs::Notification(component, operation);
    auto *grid = dynamic_cast<TKIVCustomDBGrid *>(component);
    if (!grid || operation != opInsert || !Owner() || component->Owner() != Owner())
        return;
    grid->OnEnter = TNotifyEvent(MakeMethod<&TXKIVFrameRefs::SelectionChanged>(this));
    grid->OnColEnter = TNotifyEvent(MakeMethod<&TXKIVFrameRefs::SelectionChanged>(this));
    grid->OnEllipsisClick = TNotifyEvent(MakeMethod<&TXKIVFrameRefs::EllipsisClick>(this));
    grid->SetImages(BrowserHotImages());
}

void TXKIVFrameRefs::Forget(TComponent *component)
{
    TXKIVRefs::Forget(component);
    if (m_selection && m_selectionBehind == component) {
        m_selection = nullptr;
        m_selectionBehind = nullptr;
    }
}

IXKIVSelection *TXKIVFrameRefs::selectionFor(TObject *sender) const
{
    if (m_selection)
        return m_selection;
    // A frame built into a work window is owned by its root, not by the window: the window the
    // grid sits on keeps the selection then.
    auto *control = dynamic_cast<TControl *>(sender);
    TCustomForm *form = control ? GetParentForm(control) : nullptr;
    return form ? QueryObjectInterface<IXKIVSelection>(form) : nullptr;
}

void TXKIVFrameRefs::SelectionChanged(TObject *sender)
{
    if (IXKIVSelection *selection = selectionFor(sender))
        selection->SetCurrent(sender);
}

void TXKIVFrameRefs::EllipsisClick(TObject *sender)
{
    if (IXKIVSelection *selection = selectionFor(sender))
        selection->Select(sender);
}

// Unlike the grid handlers, search and copy use only the selection found by Attach and do nothing
// without it; they do not turn to the sender's form.
void TXKIVFrameRefs::SearchClick(TObject *sender)
{
    if (m_selection)
        m_selection->Search(sender);
}

void TXKIVFrameRefs::CopyRecClick(TObject *sender)
{
    if (m_selection)
        m_selection->CopyRecord(sender);
}

// TXKIVFormRefs

void TXKIVFormRefs::describe(ClassBuilder<TXKIVFormRefs> &c)
{
    c.implements<IXKIVSelection>();
    c.method<&TXKIVFormRefs::LookupExecute>(u"LookupExecute"_s);
    c.method<&TXKIVFormRefs::CalculatorExecute>(u"CalculatorExecute"_s);
    c.method<&TXKIVFormRefs::CalendarExecute>(u"CalendarExecute"_s);
    c.method<&TXKIVFormRefs::FilePathExecute>(u"FilePathExecute"_s);
    c.method<&TXKIVFormRefs::GridSelectionChanged>(u"GridSelectionChanged"_s);
    c.method<&TXKIVFormRefs::GridEllipsisClick>(u"GridEllipsisClick"_s);
}

// The free notifications are withdrawn while this object is still whole, so that no grid, field or
// action notifies it after it is gone.
void TXKIVFormRefs::BeforeDestruction()
{
    clearCurrent();
    clearActions();
    TCoInterfacedObject::BeforeDestruction();
}

// The form must already hold its actions, as they are looked up by name. A missing component and
// one of another class fail alike, since the cast gives null for both.
void TXKIVFormRefs::Attach(TComponent *form)
{
    m_form = form;
    if (!form)
        return;
    auto required = [form](const QString &name) {
        auto *action = dynamic_cast<TCustomAction *>(form->FindComponent(name));
        if (!action)
            RaiseArgsError({"TXKIVFormRefs.Attach", name, "is not an action"});
        return action;
    };
    m_searchAction = required(u"SearchAction"_s);
    m_copyRecAction = required(u"CopyRecAction"_s);
    m_selectAction = required(u"SelectAction"_s);
    m_copyContAction = dynamic_cast<TCustomAction *>(form->FindComponent(u"CopyContAction"_s));
    // Read before SetCurrent can put a picker on the action; taken later, a picker could be kept
    // as the form's own handler and come back for fields that have none.
    m_designedSelect = m_selectAction->OnExecute;
    for (TCustomAction *action :
        {m_searchAction, m_copyRecAction, m_selectAction, m_copyContAction})
        kivactnctrls::freeNotify(action, GetCoComponent());
}

TPropControl *TXKIVFormRefs::CurrentControl() const
{
    return m_control.get();
}

// Indexes 0 to 3 follow the order search, copy record, select, copy contents; index 3 gives null
// when the form has no such action, as does any other index.
TCustomAction *TXKIVFormRefs::ActionByIndex(int index)
{
    switch (index) {
    case 0:
        return m_searchAction;
    case 1:
        return m_copyRecAction;
    case 2:
        return m_selectAction;
    case 3:
        return m_copyContAction;
    default:
        return nullptr;
    }
}

void TXKIVFormRefs::hookGrid(TKIVCustomDBGrid *grid)
{
    grid->OnEnter = TNotifyEvent(MakeMethod<&TXKIVFormRefs::GridSelectionChanged>(this));
    grid->OnColEnter = TNotifyEvent(MakeMethod<&TXKIVFormRefs::GridSelectionChanged>(this));
    grid->OnEllipsisClick = TNotifyEvent(MakeMethod<&TXKIVFormRefs::GridEllipsisClick>(this));
}

void TXKIVFormRefs::GridSelectionChanged(TObject *sender)
{
    SetCurrent(sender);
}

void TXKIVFormRefs::GridEllipsisClick(TObject *sender)
{
    Select(sender);
}

// Each inserted grid is hooked whoever owns it. On removal m_form is cleared first, so that
// UpdateActions returns at once if it is called while the form goes.
void TXKIVFormRefs::Notification(TComponent *component, TOperation operation)
{
    if (operation == opInsert) {
        if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(component))
            hookGrid(grid);
        return;
    }
    if (component == m_form)
        m_form = nullptr;
    // When a field goes and its grid stays, UpdateActions comes back to that grid, but
    // chooseHandler finds the field equal to m_leaving and sets no control, which disables the
    // select action. A grid that goes is skipped by activeGrid. The mark is cleared afterwards, as
    // a new object could get the same address.
    if (component == m_grid || (component && component == m_controlComponent)) {
        // The component is still whole in name only: nothing is asked of it while it goes.
        m_leaving = component;
        clearCurrent();
        UpdateActions();
        m_leaving = nullptr;
    }
    if (component
        && (component == m_searchAction || component == m_copyRecAction
            || component == m_selectAction || component == m_copyContAction)) {
        // The four actions are dropped together: once one goes, Select does nothing and
        // ActionByIndex gives null for the rest.
        clearActions();
    }
}

// The notifications are withdrawn before the pointers are lost. The component watched for the
// control is its field; the control itself is held weakly and needs no notification.
void TXKIVFormRefs::clearCurrent()
{
    if (m_grid)
        m_grid->RemoveFreeNotification(GetCoComponent());
    if (m_controlComponent)
        m_controlComponent->RemoveFreeNotification(GetCoComponent());
    m_grid = nullptr;
    m_control.reset();
    m_controlComponent = nullptr;
}

void TXKIVFormRefs::clearActions()
{
    for (TCustomAction *action :
        {m_searchAction, m_copyRecAction, m_selectAction, m_copyContAction})
        if (action)
            action->RemoveFreeNotification(GetCoComponent());
    m_searchAction = m_copyRecAction = m_selectAction = m_copyContAction = nullptr;
}

// Clearing first means that a null sender, or one that is no grid, ends with nothing current and
// the select action disabled. A field with a property control but no picker keeps the action
// enabled, and it then runs the form's own handler.
void TXKIVFormRefs::SetCurrent(TObject *sender)
{
    clearCurrent();
    m_handler = TSelectHandler::None;
    if (auto *grid = dynamic_cast<TKIVCustomDBGrid *>(sender))
        chooseHandler(grid);
    if (m_selectAction)
        m_selectAction->SetEnabled(m_grid && m_control);
}

void TXKIVFormRefs::chooseHandler(TKIVCustomDBGrid *grid)
{
    if (grid == m_leaving)
        return;
    TKIVDBVector *vector = grid->CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    if (field && field->Lookup()) {
        // A column showing a linked list's value is chosen through the key it looks up by.
        TDataSet *dataSet = field->DataSet();
        // The last key is taken: "FIRM; DEPT" gives "DEPT", with the space trimmed. Without a key
        // the column has no field to choose for.
        const QString key = field->KeyFields().section(u';', -1).trimmed();
        field = dataSet && !key.isEmpty() ? dataSet->FindField(key) : nullptr;
    }
    TPropControl *control = field && field != m_leaving ? PropControlOf(field) : nullptr;
    // The action may still carry an earlier picker here, but no grid or control is set, so
    // SetCurrent disables it.
    if (!control)
        return;
    const TSelectHandler handler = ChooseSelectHandler(field, kivactnctrls::linkOf(control));
    if (handler == TSelectHandler::None) {
        // A field of no picker kind: the form's own handler again, not one left from the field
        // before (it would run a picker on a field of another kind).
        if (m_selectAction)
            m_selectAction->OnExecute = m_designedSelect;
    } else {
        m_handler = handler;
        TMethod method;
        switch (handler) {
        case TSelectHandler::Lookup:
            method = MakeMethod<&TXKIVFormRefs::LookupExecute>(this);
            break;
        case TSelectHandler::Calculator:
            method = MakeMethod<&TXKIVFormRefs::CalculatorExecute>(this);
            break;
        case TSelectHandler::Calendar:
            method = MakeMethod<&TXKIVFormRefs::CalendarExecute>(this);
            break;
        default:
            method = MakeMethod<&TXKIVFormRefs::FilePathExecute>(this);
            break;
        }
        if (m_selectAction)
            m_selectAction->OnExecute = TNotifyEvent(method);
    }
    m_control = control;
    // Grid and control are set only together, once a control is found; SetCurrent and the pickers
    // rely on that.
    m_controlComponent = field;
    kivactnctrls::freeNotify(field, GetCoComponent());
    m_grid = grid;
    kivactnctrls::freeNotify(grid, GetCoComponent());
}

// The grid must have the focus and a data set. Callers may then use its data source and data set
// without testing them again.
TKIVCustomDBGrid *TXKIVFormRefs::activeGrid() const
{
    auto *form = dynamic_cast<TCustomForm *>(m_form);
    auto *grid = form ? dynamic_cast<TKIVCustomDBGrid *>(form->ActiveControl()) : nullptr;
    if (!grid || grid == m_leaving || !grid->GetDataSource() || !grid->GetDataSource()->DataSet())
        return nullptr;
    return grid;
}

void TXKIVFormRefs::UpdateActions()
{
    if (!m_form)
        return;
    TKIVCustomDBGrid *grid = activeGrid();
    if (m_searchAction)
        m_searchAction->SetEnabled(grid != nullptr);
    if (m_copyRecAction) {
        // Copying needs a list behind the data set and a grid open to editing; searching needs
        // only the grid. The optional copy contents action follows the same result.
        const bool copy = grid && ListControlIntfOf(grid->GetDataSource()->DataSet())
            && m_copyRecAction->Visible() && !grid->ReadOnly()
            && grid->Options().contains(dgEditing);
        m_copyRecAction->SetEnabled(copy);
        if (m_copyContAction)
            m_copyContAction->SetEnabled(copy);
    }
    // Done last and also with null, so that leaving the grids disables the select action.
    SetCurrent(grid);
}

// Goes through the action rather than to a picker, so it runs whichever handler chooseHandler put
// there, or the form's own.
void TXKIVFormRefs::Select(TObject *)
{
    if (m_selectAction)
        m_selectAction->Execute();
}

void TXKIVFormRefs::Search(TObject *)
{
    TKIVCustomDBGrid *grid = activeGrid();
    if (!grid || !PickerFormClass(PickerForm::Search))
        return;
    PutPickerArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(this), grid}));
    ExecutePickerForm(PickerForm::Search);
    // The answer is taken only to empty the slot and free it; a search writes nothing to the
    // field.
    OwnedPtr<TYA> answer(TakePickerAnswer());
}

// The grid is tested again although UpdateActions disables the action, because a frame's
// CopyRecClick calls this directly.
void TXKIVFormRefs::CopyRecord(TObject *)
{
    TKIVCustomDBGrid *grid = activeGrid();
    if (!grid || grid->ReadOnly() || !grid->Options().contains(dgEditing))
        return;
    if (IrListControl *list = ListControlIntfOf(grid->GetDataSource()->DataSet()))
        list->AppendCopy();
}

// The grid may have moved to another column since SetCurrent, so the column's field must still be
// the control's, or the value would go to the wrong field.
TField *TXKIVFormRefs::pickerField() const
{
    TPropControl *control = m_control.get();
    if (!m_grid || !control)
        return nullptr;
    TKIVDBVector *vector = m_grid->CurrentDBVector();
    TField *field = vector ? vector->GetField() : nullptr;
    if (!field || field != control->GetField() || vector->GetReadOnly())
        return nullptr;
    return field;
}

void TXKIVFormRefs::runPicker(bool calendar)
{
    const PickerForm picker = calendar ? PickerForm::Calendar : PickerForm::Calculator;
    TField *field = pickerField();
    if (!field || !PickerFormClass(picker))
        return;
    // The field can be freed while the picker is open, so it is held weakly and tested before it
    // is written.
    const WeakRef<TField> held(field);
    const double value = calendar ? double(field->AsDateTime()) : field->AsFloat();
    TObject *self = this;
    PutPickerArgs(calendar ? TYA::CreateArgs(nullptr, {self, m_grid, value, 1})
                           : TYA::CreateArgs(nullptr, {self, m_grid, value}));
    ExecutePickerForm(picker);
    OwnedPtr<TYA> answer(TakePickerAnswer());
    TYR *top = answer && answer->Count() > 0 ? answer->Top() : nullptr;
    // Without an answer it returns before Edit, so closing the picker leaves the record as it was
    // and the data set in its old state.
    if (!top || !held)
        return;
    TDataSet *dataSet = field->DataSet();
    if (dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        dataSet->Edit();
    top->AssignToField(field);
}

void TXKIVFormRefs::CalculatorExecute(TObject *)
{
    runPicker(false);
}

void TXKIVFormRefs::CalendarExecute(TObject *)
{
    runPicker(true);
}

void TXKIVFormRefs::FilePathExecute(TObject *)
{
    TPropControl *control = m_control.get();
    TField *field = control ? control->GetField() : nullptr;
    if (!field)
        return;
    // A file dialog can change the process's current folder, on which relative paths depend, so it
    // is put back whether or not a file was chosen.
    const QString folder = GetCurrentDir();
    OwnedPtr<TOpenDialog> dialog(TOpenDialog::Create(m_form));
    dialog->SetFilter(FilePathFilter());
    const QString current = field->AsString();
    dialog->SetFilterIndex(FilePathFilterIndex(current));
    dialog->SetFileName(current);
    const WeakRef<TField> held(field);
    if (dialog->Execute() && held) {
        TDataSet *dataSet = field->DataSet();
        if (dataSet)
            dataSet->Edit();
        field->SetAsString(dialog->FileName());
    }
    SetCurrentDir(folder);
}

void TXKIVFormRefs::LookupExecute(TObject *)
{
    // A column or grid that takes no change opens nothing, as the other pickers: the choice was
    // dropped, or written through a read-only grid.
    TKIVDBVector *current = m_grid ? m_grid->CurrentDBVector() : nullptr;
    if (!current || current->GetReadOnly() || !m_grid->CanChange())
        return;
    TPropControl *control = m_control.get();
    IrApp *app = RootService<IrApp>();
    IrAppRoots *roots
        = app ? QueryObjectInterface<IrAppRoots>(dynamic_cast<TObject *>(app)) : nullptr;
    // Each pass chooses one linked field, then goes on to the first display field its link names.
    // It ends when there is no such field, it has no property control, or its own property links
    // to no list.
    while (control && roots) {
        TField *field = control->GetField();
        TDataSet *dataSet = field ? field->DataSet() : nullptr;
        IrLinkDesc *link = kivactnctrls::linkOf(control);
        if (!dataSet || !link)
            return;
        // The state before Edit is kept to tell an edit begun here from one the user had already
        // started.
        const TDataSetState state = dataSet->State();
        const WeakRef<TField> held(field);
        dataSet->Edit();
        const QString list = link->GetLinkListID();
        QString script = u".Выбор"_s;
        if (IrLists *registry = RootService<IrLists>()) {
            IrListDesc *desc = registry->GetListDesc(list);
            const QString key = desc ? desc->GetKey() : QString();
            // Only a key that begins with a space replaces the default script; other keys, and a
            // list without a description, leave it.
            if (key.startsWith(u' '))
                script = key;
        }
        // Both slots are emptied first, or an answer left by an earlier window would be taken for
        // this choice.
        ClearPendingRootArgs();
        PutPickerArgs(nullptr);
        roots->OpenRoot(dynamic_cast<TComponent *>(m_form), script, list, control);
        // The select form answers in the dialogs' slot; a root may answer in its own.
        OwnedPtr<TYA> answer(TakePickerAnswer());
        if (!answer)
            answer.reset(TakePendingRootArgs());
        if (!answer || answer->Count() == 0) {
            // Cancel only undoes an edit begun in this pass. If the user was already editing, it
            // would throw away their input; and after a first choice the data set is still in
            // edit, so giving up on the second field keeps the first.
            if (held && state != dsEdit && state != dsInsert)
                dataSet->Cancel();
            return;
        }
        // The window may have changed the current column or freed the field, so both are looked at
        // again before writing.
        TKIVDBVector *vector = m_grid ? m_grid->CurrentDBVector() : nullptr;
        if (!vector || vector->GetReadOnly() || !held)
            return;
        if (TYR *top = answer->Top())
            top->AssignToField(field);
        // The next field the link fills, if the link names one.
        const QString next = link->GetDisplayFieldNames().section(u';', 0, 0);
        TField *nextField = next.isEmpty() ? nullptr : dataSet->FindField(next);
        TPropControl *nextControl
            = nextField && nextField != field ? PropControlOf(nextField) : nullptr;
        // A link that leads back to the same control would ask for the same value again.
        if (nextControl == control)
            return;
        control = nextControl;
    }
}

// The factory

void InstallFormRefsFactory()
{
    // The selection is made unattached and tied to its form in a second call, which passes over
    // objects of any other class. TXKIVRefs has a protected destructor, so its shared pointer
    // needs FreeDeleter in place of a plain delete.
    TFormRefsFactory factory;
    factory.selection = [](TComponent *) -> std::shared_ptr<IXKIVSelection> {
        return MakeShared<TXKIVFormRefs>();
    };
    factory.attachSelection = [](IXKIVSelection *selection, TComponent *form) {
        if (auto *refs = dynamic_cast<TXKIVFormRefs *>(selection))
            refs->Attach(form);
    };
    factory.panelList = [](TComponent *) -> std::shared_ptr<IKIVPanelList> {
        return MakeShared<TKIVPanelList>();
    };
    factory.moduleRefs = [](TComponent *) -> std::shared_ptr<IXKIVRefs> {
        return std::shared_ptr<IXKIVRefs>(TXKIVRefs::Create(), FreeDeleter());
    };
    setFormRefsFactory(std::move(factory));
}

void UninstallFormRefsFactory()
{
    setFormRefsFactory({});
}

} // namespace kiv
