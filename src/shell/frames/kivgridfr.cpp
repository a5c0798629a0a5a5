#include "shell/frames/kivgridfr.h"

#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "controls/text/ttextformat.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/supports.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tnumericfield.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/keyboard.h"
#include "shell/frames/kivgridfrrules.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kivobjdm.h"

#include <QCursor>

#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr TFontCharset kRussianCharset = 204;
constexpr TColor kGridColor = 15138790;
constexpr TColor kSunkColor = 14811135;

void setLook(TTextFormat *format, TColor color, TColor fontColor)
{
    if (!format)
        return;
    format->SetColor(color);
    format->Font()->SetColor(fontColor);
    format->Font()->SetCharset(kRussianCharset);
}

TMenuItem *newItem(TComponent *owner, TMenuItem *parent, const QString &caption, int tag,
    const TNotifyEvent &onClick)
{
    TMenuItem *item = TMenuItem::Create(owner);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = onClick;
    parent->Add(item);
    return item;
}

} // namespace

QString GetDataSetListName(TDataSet *dataSet)
{
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    return list ? list->GetDisplayName() : QString();
}

TDataSource *LastRootModuleSource(const QString &moduleName)
{
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    auto *roots = app ? Supports<IrAppRoots>(static_cast<IInterface *>(app)) : nullptr;
    auto *root = roots ? dynamic_cast<TComponent *>(roots->GetLastRoot()) : nullptr;
    if (!root)
        return nullptr;
    TComponent *module = root->FindComponent(moduleName);
    // A second module of the name was renamed ("ObjDM_1"): the root's own one of that class.
    const QString prefix = moduleName + u'_';
    for (int i = 0; !module && i < root->ComponentCount(); ++i) {
        TComponent *component = root->Components(i);
        if (component->Name().startsWith(prefix, Qt::CaseInsensitive)
            && dynamic_cast<TObjDM *>(component))
            module = component;
    }
    TComponent *found = module ? module->FindComponent(u"ObjDS"_s)
                               : FindComponentByPath(root, moduleName + u".ObjDS"_s);
    return dynamic_cast<TDataSource *>(found);
}

QString FrameClientScriptName(const TActionFrame *frame)
{
    IXKIVClientForm *client = frame && frame->Refs() ? frame->Refs()->ClientForm() : nullptr;
    QString name;
    if (client)
        client->GetFormScriptName(name);
    return name;
}

void ShowDataSetListSetup(TDataSet *dataSet)
{
    IrMainF *mainForm = RootEnv() ? RootEnv()->service<IrMainF>() : nullptr;
    if (!dataSet || !mainForm)
        return;
    const QString name = GetDataSetListName(dataSet);
    mainForm->RequireSetupPanel()->ShowListSetup(name.isEmpty() ? GetDataSetListID(dataSet) : name);
}

void ShowScriptSetup(const QString &script)
{
    IrMainF *mainForm = RootEnv() ? RootEnv()->service<IrMainF>() : nullptr;
    if (!script.isEmpty() && mainForm)
        mainForm->RequireSetupPanel()->ShowLoadMessages(script, 0, QString());
}

void TGridFrame::describe(ClassBuilder<TGridFrame> &c)
{
    c.prop(u"DropFieldName"_s, &TGridFrame::DropFieldName, &TGridFrame::SetDropFieldName);
    c.prop(u"ActionsScript"_s, &TGridFrame::ActionsScript, &TGridFrame::SetActionsScript);
    c.prop(u"MemoryDataSource"_s, &TGridFrame::MemoryDataSource, &TGridFrame::SetMemoryDataSource)
        .stored(false);
    c.prop(u"Options"_s, &TGridFrame::Options, &TGridFrame::SetOptions).stored(false);
    c.prop(u"ReadOnly"_s, &TGridFrame::ReadOnly, &TGridFrame::SetReadOnly).stored(false);
    c.prop(u"DataSource"_s, &TGridFrame::DataSource, &TGridFrame::SetDataSource);
    c.method<&TGridFrame::DBGridPopupMenuPopup>(u"DBGridPopupMenuPopup"_s);
    c.method<&TGridFrame::CopyCellMIClick>(u"CopyCellMIClick"_s);
    c.method<&TGridFrame::CopyTGridMIClick>(u"CopyTGridMIClick"_s);
    c.method<&TGridFrame::CopyGridMIClick>(u"CopyGridMIClick"_s);
    c.method<&TGridFrame::PasteMIClick>(u"PasteMIClick"_s);
    c.method<&TGridFrame::PasteAllMIClick>(u"PasteAllMIClick"_s);
    c.method<&TGridFrame::MIMSClick>(u"MIMSClick"_s);
    c.method<&TGridFrame::OkruglDataMI1Click>(u"OkruglDataMI1Click"_s);
    c.method<&TGridFrame::GoSetupClick>(u"GoSetupClick"_s);
    c.method<&TGridFrame::GoScriptClick>(u"GoScriptClick"_s);
    c.method<&TGridFrame::NoEffectClick>(u"NoEffectClick"_s);
    c.method<&TGridFrame::DBGridDblClick>(u"DBGridDblClick"_s);
    c.method<&TGridFrame::DBGridDragOver>(u"DBGridDragOver"_s);
    c.method<&TGridFrame::DBGridDragDrop>(u"DBGridDragDrop"_s);
    c.field(u"DBGrid"_s, &TGridFrame::DBGrid);
    c.field(u"DBGridPopupMenu"_s, &TGridFrame::DBGridPopupMenu);
    c.field(u"CancelN1"_s, &TGridFrame::CancelN1);
    c.field(u"GridCreateItemMI"_s, &TGridFrame::GridCreateItemMI);
    c.field(u"RefreshGridMI"_s, &TGridFrame::RefreshGridMI);
    c.field(u"CopyCellMI"_s, &TGridFrame::CopyCellMI);
    c.field(u"CopyTGridMI"_s, &TGridFrame::CopyTGridMI);
    c.field(u"CopyGridMI"_s, &TGridFrame::CopyGridMI);
    c.field(u"PasteMI"_s, &TGridFrame::PasteMI);
    c.field(u"PasteAllMI"_s, &TGridFrame::PasteAllMI);
    c.field(u"HideGridColumnMI"_s, &TGridFrame::HideGridColumnMI);
    c.field(u"ShowGridColumnsMI"_s, &TGridFrame::ShowGridColumnsMI);
    c.field(u"SaveSetupMI"_s, &TGridFrame::SaveSetupMI);
    c.field(u"RestoreDefaultSetupMI"_s, &TGridFrame::RestoreDefaultSetupMI);
    c.field(u"SumColumnMI"_s, &TGridFrame::SumColumnMI);
    c.field(u"OkruglDataMI"_s, &TGridFrame::OkruglDataMI);
    c.field(u"MIMSAll"_s, &TGridFrame::MIMSAll);
    c.field(u"MIMSClear"_s, &TGridFrame::MIMSClear);
    c.field(u"MIMSInv"_s, &TGridFrame::MIMSInv);
    c.field(u"GoSetup"_s, &TGridFrame::GoSetup);
    c.field(u"GoScript"_s, &TGridFrame::GoScript);
    c.field(u"ActionsGridMI"_s, &TGridFrame::ActionsGridMI);
    c.message<&TGridFrame::AMGotoObjectMessage>(AMGotoObject);
}

void TGridFrame::Init()
{
    inherited::Init();
    applyFormats();
}

void TGridFrame::Loaded()
{
    inherited::Loaded();
    bindToLastRoot();
}

TDataSet *TGridFrame::gridDataSet() const
{
    TDataSource *source = DBGrid ? DBGrid->GetDataSource() : nullptr;
    return source ? source->DataSet() : nullptr;
}

void TGridFrame::applyFormats()
{
    if (!DBGrid)
        return;
    setLook(DBGrid->GetFormat(TTextGrid::kFormat), kGridColor, clBlack);
    setLook(DBGrid->GetFormat(TTextGrid::kGroupFormat), clWindow, clMaroon);
    setLook(DBGrid->GetFormat(TTextGrid::kGroupFixedFormat), clSkyBlue, clMaroon);
    setLook(DBGrid->GetFormat(TTextGrid::kHighlightFormat), clHighlight, clHighlightText);
    setLook(DBGrid->GetFormat(TTextGrid::kSunkFormat), kSunkColor, clBlack);
    setLook(DBGrid->GetFormat(TTextGrid::kSunkFixedFormat), kSunkColor, clBlack);
}

void TGridFrame::bindToLastRoot()
{
    if (!DBGrid || DBGrid->GetDataSource())
        return;
    TDataSource *source = LastRootModuleSource(u"ObjDM"_s);
    if (!source)
        return;
    DBGrid->SetDataSource(source);
    if (!TDBGroupBoxFrame::DataSource())
        TDBGroupBoxFrame::SetDataSource(source);
}

TKIVDBGridOptions TGridFrame::Options() const
{
    return DBGrid ? DBGrid->Options() : TKIVDBGridOptions();
}

void TGridFrame::SetOptions(TKIVDBGridOptions options)
{
    if (DBGrid)
        DBGrid->SetOptions(options);
}

bool TGridFrame::ReadOnly() const
{
    return DBGrid && DBGrid->ReadOnly();
}

void TGridFrame::SetReadOnly(bool on)
{
    if (DBGrid)
        DBGrid->SetReadOnly(on);
}

TDataSource *TGridFrame::DataSource() const
{
    return TDBGroupBoxFrame::DataSource();
}

void TGridFrame::SetDataSource(TDataSource *source)
{
    TDBGroupBoxFrame::SetDataSource(source);
    if (DBGrid)
        DBGrid->SetDataSource(source);
}

void TGridFrame::AMGotoObjectMessage(TMessage &) { }

// The pop-up

void TGridFrame::DBGridPopupMenuPopup(TObject *)
{
    TPoint point {-1, -1};
    if (DBGrid) {
        const QPoint screen = QCursor::pos();
        point = DBGrid->ScreenToClient(TPoint {screen.x(), screen.y()});
    }
    PreparePopupAt(point.X, point.Y);
}

void TGridFrame::PreparePopupAt(int x, int y)
{
    prepareGoItems();
    prepareColumnItems(x, y);
    TDataSet *dataSet = gridDataSet();
    // Set-ups need the list's properties: a grid without them has nothing to set up.
    const bool noSetups = !dataSet || !ListDescOf(dataSet);
    if (SaveSetupMI) {
        SaveSetupMI->SetCaption(
            BuiltInUser() ? u"Редактировать настройки"_s : u"Сохранить настройки"_s);
        SaveSetupMI->SetVisible(!noSetups);
    }
    if (HideGridColumnMI)
        HideGridColumnMI->SetVisible(!noSetups);
    if (ShowGridColumnsMI)
        ShowGridColumnsMI->SetVisible(!noSetups);
    if (RestoreDefaultSetupMI)
        RestoreDefaultSetupMI->SetVisible(!BuiltInUser());
    buildShowItems();
}

void TGridFrame::prepareGoItems()
{
    TDataSet *dataSet = gridDataSet();
    const bool shown = BuiltInUser() && dataSet;
    if (GoSetup) {
        GoSetup->SetVisible(shown);
        if (shown) {
            const QString id = GetDataSetListID(dataSet);
            const QString name = GetDataSetListName(dataSet);
            GoSetup->SetCaption(GridGoSetupCaption(id, name.isEmpty() ? id : name));
        }
    }
    if (GoScript) {
        const QString script = shown ? FrameClientScriptName(this) : QString();
        GoScript->SetVisible(!script.isEmpty());
        if (!script.isEmpty())
            GoScript->SetCaption(GoScriptCaption(script));
    }
}

void TGridFrame::prepareColumnItems(int x, int y)
{
    m_popupColumn = -1;
    if (SumColumnMI)
        SumColumnMI->SetVisible(false);
    TKIVDBVector *vector = nullptr;
    if (DBGrid && x >= 0 && y >= 0) {
        const TGridCoord cell = DBGrid->MouseCoord(x, y);
        const int position = DBGrid->LineToVec(cell.X);
        vector = DBGrid->Columns() ? DBGrid->Columns()->GetVector(position) : nullptr;
        if (vector && vector->Visible())
            m_popupColumn = position;
        else
            vector = nullptr;
    }
    if (!HideGridColumnMI || !DBGrid)
        return;
    TField *field = vector ? vector->GetField() : nullptr;
    int shown = 0;
    for (int i = 0; i < DBGrid->Columns()->Count(); ++i)
        shown += DBGrid->Columns()->GetVector(i)->Visible() ? 1 : 0;
    if (shown < 2 || !field) {
        HideGridColumnMI->SetCaption(u"Скрыть"_s);
        HideGridColumnMI->SetTag(0);
        HideGridColumnMI->SetEnabled(false);
        return;
    }
    if (SumColumnMI)
        SumColumnMI->SetVisible(dynamic_cast<TFloatField *>(field) != nullptr);
    std::vector<TMenuProperty> properties;
    int index = -1;
    if (TListDesc *list = ListDescOf(field->DataSet())) {
        TPropDescList *props = list->Props();
        for (int i = 0; props && i < props->Count(); ++i) {
            TPropDesc *prop = props->PropAt(i);
            properties.push_back({prop->GetName(), prop->DisplayLabel(), false});
            if (index < 0 && prop->GetName().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
                index = i;
        }
    }
    THideItem item;
    if (index >= 0) {
        item = HideColumnItem(properties, index, DBGrid->FixedRecCount());
    } else {
        // A field the list does not describe: its own title, no property.
        item = HideColumnItem({{field->FieldName(), field->DisplayLabel(), false}}, 0, 1);
        item.tag = -1;
    }
    HideGridColumnMI->SetCaption(item.caption);
    HideGridColumnMI->SetTag(item.tag);
    HideGridColumnMI->SetEnabled(true);
}

void TGridFrame::buildShowItems()
{
    if (!ShowGridColumnsMI || ShowGridColumnsMI->Count() == 0)
        return;
    while (ShowGridColumnsMI->Count() > 1)
        ShowGridColumnsMI->Delete(ShowGridColumnsMI->Count() - 1);
    std::vector<TShowEntry> entries;
    TDataSet *dataSet = gridDataSet();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    if (list && list->Props() && DBGrid->VisibleFields() != u"*"_s) {
        QStringList shown;
        for (int i = 0; DBGrid->Columns() && i < DBGrid->Columns()->Count(); ++i)
            if (TKIVDBVector *vector = DBGrid->Columns()->GetVector(i); vector && vector->Visible())
                shown.append(vector->FieldName().toUpper());
        std::vector<TMenuProperty> properties;
        TPropDescList *props = list->Props();
        for (int i = 0; i < props->Count(); ++i) {
            TPropDesc *prop = props->PropAt(i);
            TField *field
                = IsGroupHeader(prop->GetName()) ? nullptr : dataSet->FindField(prop->GetName());
            const bool offered = field && !shown.contains(field->FieldName().toUpper())
                && field->Visible() && !prop->GetHidden();
            properties.push_back({prop->GetName(), prop->DisplayLabel(), offered});
        }
        entries = ShowMenuEntries(properties, DBGrid->FixedRecCount());
    }
    const bool showAll = ShowItemCount(entries) >= 2;
    TMenuItem *first = ShowGridColumnsMI->Items(0);
    first->SetCaption(showAll ? u"Показать все"_s : u"Отменить"_s);
    first->SetDefault(true);
    if (entries.empty())
        return;
    const TNotifyEvent noEffect(MakeMethod<&TGridFrame::NoEffectClick>(this));
    newItem(this, ShowGridColumnsMI, u"-"_s, 0, {});
    // Depth first: the sub-menus get their own "Показать все".
    auto add = [&](auto &self, TMenuItem *parent, const std::vector<TShowEntry> &level) -> void {
        for (const TShowEntry &entry : level) {
            TMenuItem *item = newItem(this, parent, entry.caption, entry.tag, noEffect);
            if (!entry.group)
                continue;
            item->OnClick = {};
            if (showAll && entry.children.size() > 1) {
                newItem(this, item, u"Показать все"_s, 0, noEffect)->SetDefault(true);
                newItem(this, item, u"-"_s, 0, {});
            }
            self(self, item, entry.children);
        }
    };
    add(add, ShowGridColumnsMI, entries);
}

// The commands

void TGridFrame::CopyCellMIClick(TObject *)
{
    if (DBGrid)
        DBGrid->CopyToClipboard(false, false, u'.', false);
}

void TGridFrame::CopyTGridMIClick(TObject *)
{
    if (DBGrid)
        DBGrid->CopyToClipboard(true, true, u'.', false);
}

void TGridFrame::CopyGridMIClick(TObject *)
{
    if (DBGrid)
        DBGrid->CopyToClipboard(true, false, u'.', false);
}

void TGridFrame::PasteMIClick(TObject *)
{
    if (DBGrid)
        DBGrid->PasteFromClipboard(TShiftState());
}

void TGridFrame::PasteAllMIClick(TObject *)
{
    if (DBGrid)
        DBGrid->PasteFromClipboard(TShiftState {ssAlt, ssCtrl});
}

void TGridFrame::MIMSClick(TObject *sender)
{
    auto *item = dynamic_cast<TMenuItem *>(sender);
    if (DBGrid && item)
        DBGrid->PressKey(Word(item->Tag()), TShiftState {ssCtrl});
}

void TGridFrame::OkruglDataMI1Click(TObject *sender)
{
    auto *item = dynamic_cast<TMenuItem *>(sender);
    const QString format = item ? RoundingDisplayFormat(int(item->Tag())) : QString();
    auto *vector
        = DBGrid && DBGrid->Columns() ? DBGrid->Columns()->GetVector(m_popupColumn) : nullptr;
    TField *field = vector ? vector->GetField() : nullptr;
    if (format.isEmpty() || !field)
        return;
    if (TListDesc *list = ListDescOf(field->DataSet())) {
        if (TPropDesc *prop
            = list->Props() ? list->Props()->PropByName(field->FieldName()) : nullptr) {
            // A display choice: the property stays as writable as it was.
            const bool readOnly = prop->ReadOnly();
            prop->SetEditFormat(format);
            prop->SetReadOnly(readOnly);
            prop->SetDisplayFormat(format);
        }
    }
    if (auto *numeric = dynamic_cast<TNumericField *>(field))
        numeric->SetDisplayFormat(format);
    DBGrid->Invalidate();
}

void TGridFrame::GoSetupClick(TObject *)
{
    ShowDataSetListSetup(gridDataSet());
}

void TGridFrame::GoScriptClick(TObject *)
{
    ShowScriptSetup(FrameClientScriptName(this));
}

void TGridFrame::NoEffectClick(TObject *) { }

void TGridFrame::DBGridDblClick(TObject *) { }

// Dropping tree nodes

void TGridFrame::DBGridDragOver(TObject *, TObject *source, int, int, TDragState, bool &accept)
{
    auto *tree = dynamic_cast<TDBTreeView *>(source);
    accept = !m_dropFieldName.isEmpty() && tree && tree->Selected();
}

void TGridFrame::DBGridDragDrop(TObject *, TObject *source, int, int)
{
    auto *tree = dynamic_cast<TDBTreeView *>(source);
    if (m_dropFieldName.isEmpty() || !tree || !tree->Selected())
        return;
    TDataSource *treeSource = tree->DataSource();
    DropNode(tree->Selected(), treeSource ? treeSource->DataSet() : nullptr);
}

void TGridFrame::DropNode(TTreeNode *node, TDataSet *treeDataSet)
{
    TDataSet *dataSet = gridDataSet();
    if (!node || !dataSet || m_dropFieldName.isEmpty())
        return;
    const Variant key = DBTreeNodeKey(node);
    const IInterfacePtr guard = DisableControlsGuard(treeDataSet, true);
    dataSet->Insert();
    try {
        dataSet->FieldByName(m_dropFieldName)->SetValue(key);
        dataSet->Post();
    } catch (...) {
        // A refused row is not left half inserted.
        if (dataSet->State() == dsInsert || dataSet->State() == dsEdit)
            dataSet->Cancel();
        throw;
    }
    dataSet->Close();
    dataSet->Open();
    dataSet->Locate(m_dropFieldName, key, TLocateOptions());
}

} // namespace kiv
