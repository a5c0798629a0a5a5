/*
 * Runs a database grid's pop-up menu and keeps the user's own column set-up. Opening the menu
 * records the column under the mouse and rebuilds captions, tags and the sub-menu of hidden
 * columns; the click handlers later read that column and those tags, so they depend on the menu
 * having been prepared. Hiding and showing change the grid's field lists, or the columns
 * themselves when the grid has custom ones, and the starting state is recorded before the first
 * change so it can be put back. A stored set-up is found by a key of database, user, list, place
 * and object, and is swapped when the window shows another object.
 */
#include "shell/frames/kivgridfr.h"

#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivgridsetup.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivctrls.h"
#include "controls/kivdbnodeobject.h"
#include "controls/kivdbtreeview.h"
#include "controls/text/ttextformat.h"
#include "controls/text/ttexttitle.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/descriptors/tviewedfielddesc.h"
#include "data/registry/tkivdesclist.h"
#include "env/iapproots.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivmsg.h"
#include "foundation/kivsys.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"
#include "platform/db/tbcdfield.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tfmtbcdfield.h"
#include "platform/db/tnumericfield.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "shell/frames/kivgridfrrules.h"
#include "shell/login/kivusers.h"
#include "shell/modules/kivobjdm.h"
#include "shell/windows/kivmainf.h"

#include <QCursor>
#include <QFontMetrics>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

constexpr TFontCharset kRussianCharset = 204;
constexpr TColor kGridColor = 15138790;
constexpr TColor kSunkColor = 14811135;

void setLook(TTextFormat *format, TColor color, TColor fontColor)
{
    // A missing format is passed over, so applyFormats can hand in whatever GetFormat gives. Only
    // the two colours and the charset change; the font's other attributes stay as they were.
    if (!format)
        return;
    format->SetColor(color);
    format->Font()->SetColor(fontColor);
    format->Font()->SetCharset(kRussianCharset);
}

TMenuItem *newItem(TComponent *owner, TMenuItem *parent, const QString &caption, int tag,
    const TNotifyEvent &onClick)
{
    // The item belongs to `owner` but hangs under `parent`, so the two may differ: buildShowItems
    // passes the frame as owner for items at any depth. Separators are made the same way, with "-"
    // as caption and an empty handler.
    TMenuItem *item = TMenuItem::Create(owner);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = onClick;
    parent->Add(item);
    return item;
}

// The list's properties as the menu rules read them: names and captions in list order.
std::vector<TMenuProperty> menuProperties(TListDesc *list)
{
    std::vector<TMenuProperty> properties;
    TPropDescList *props = list ? list->Props() : nullptr;
    for (int i = 0; props && i < props->Count(); ++i) {
        TPropDesc *prop = props->PropAt(i);
        // A property's place in this vector equals its index in the list; the menu tags and
        // fieldsOfProperties rely on that, so no property may be skipped here. The last flag,
        // whether "Показать" offers it, is worked out separately in buildShowItems.
        properties.push_back({prop->GetName(), prop->DisplayLabel(), false});
    }
    return properties;
}

// Where each property's column would stand, by property index: the columns of the set-up the
// grid shows in its order, the list's own view's others each after the column before it there
// (as the grid places them); the list's own view without a set-up. -1 for a property in neither.
std::vector<int> columnRanks(TListDesc *list, TListDescView *setup)
{
    TPropDescList *props = list ? list->Props() : nullptr;
    TListDescView *standard = list && list->Views() ? list->Views()->ViewAt(0) : nullptr;
    const auto namesOf = [](TListDescView *view) {
        // Names are put in upper case here and again when the ranks are looked up, which makes the
        // comparisons below ignore case.
        QStringList names;
        TViewFields *columns = view ? view->ViewFields() : nullptr;
        for (int i = 0; columns && i < columns->Count(); ++i)
            if (TFieldView *column = columns->ViewAt(i); column && column->Prop())
                names << column->Prop()->GetName().toUpper();
        return names;
    };
    QStringList order = setup && setup != standard ? namesOf(setup) : QStringList();
    qsizetype place = 0;
    // `place` is where the next unknown column goes: just after the one handled before it. With a
    // set-up of C, A and a standard view of A, B, C, D, B goes in after A and D after C, giving C,
    // D, A, B. Without a set-up `order` starts empty and simply takes the standard order.
    for (const QString &name : namesOf(standard)) {
        if (const qsizetype at = order.indexOf(name); at >= 0)
            place = at + 1;
        else
            order.insert(place++, name);
    }
    std::vector<int> ranks;
    // One rank is pushed for each property, found or not, so that a property index can be used
    // directly as an index into the result.
    for (int i = 0; props && i < props->Count(); ++i)
        ranks.push_back(int(order.indexOf(props->PropAt(i)->GetName().toUpper())));
    return ranks;
}

// Leaves the data set on the row it stood on, however the walk ends.
class RowKeeper
{
public:
    // The bookmark is taken before the walk starts moving. Only a plain pointer is held, so the
    // data set must outlive the keeper.
    explicit RowKeeper(TDataSet *dataSet)
        : m_dataSet(dataSet)
        , m_bookmark(dataSet->Bookmark())
    { }
    ~RowKeeper()
    {
        // If the walk closed the data set or the row can no longer be reached, the position is
        // left where it is, since this also runs while an exception is on its way out.
        if (m_dataSet->Active() && m_dataSet->BookmarkValid(m_bookmark))
            m_dataSet->GotoBookmark(m_bookmark);
    }
    RowKeeper(const RowKeeper &) = delete;
    RowKeeper &operator=(const RowKeeper &) = delete;

private:
    TDataSet *m_dataSet;
    TBookmark m_bookmark;
};

constexpr char16_t kSumCaption[] = u"Сумма";
constexpr char16_t kSumText[] = u"Сумма по столбцу \"%1\": %2";
// The placeholders are numbered, so the row count, passed as the third argument, can stand before
// the total, which is the second.
constexpr char16_t kSumChosenText[] = u"Сумма по столбцу \"%1\" в выбранных строках (%3): %2";
constexpr char16_t kSetupCaption[] = u"Настройки таблицы";
constexpr char16_t kSetupNotStored[]
    = u"Настройки таблицы не сохранены: для этого списка нет хранилища настроек пользователя. "
      u"Выбранные столбцы остаются, пока открыто окно.";
constexpr char16_t kSetupNotWritten[]
    = u"Настройки таблицы не сохранены: %1\nВыбранные столбцы остаются, пока открыто окно.";
constexpr char16_t kSetupStored[] = u"Настройки таблицы \"%1\" сохранены для пользователя \"%2\".\n"
                                    u"Столбцы по порядку: %3.\n"
                                    u"Скрыто столбцов: %4. Ширина задана столбцам: %5. "
                                    u"Закреплено столбцов: %6.";

// A field the list lets the user show as a column ("Показать" offers it when it is not shown):
// neither the list's view nor its property hides it.
bool isShowable(TField *field, TPropDesc *prop)
{
    // A null field gives false, so a caller may use the field once this has returned true;
    // buildShowItems does so in the same expression. A missing property counts as not hidden.
    return field && field->Visible() && !(prop && prop->GetHidden());
}

// The property's name for people: its caption, else its column title.
QString captionOf(TPropDesc *prop)
{
    // A display name that merely repeats the property's name counts as no caption, and the column
    // title is used instead.
    const QString caption = prop->GetDisplayName();
    return caption.isEmpty() || caption == prop->GetName() ? prop->DisplayLabel() : caption;
}

// The width a set-up gives the column; 0 when it is the list's own.
int ownWidth(TFieldView *view)
{
    TFieldView *standard = view->Prop() ? view->Prop()->ViewFor(nullptr) : nullptr;
    const int width = view->DisplayWidth();
    // Only a width that differs from the property's standard one is the set-up's own: 35 against a
    // standard 20 gives 35, 20 against 20 gives 0.
    return standard && standard != view && standard->DisplayWidth() == width ? 0 : width;
}

// The width of one character of the grid's columns, as their default widths count it.
int charWidthOf(TKIVCustomDBGrid *grid)
{
    if (!grid->HandleAllocated())
        return 8;
    // The added pixel also keeps the result above zero, which CurrentOwnSetup needs because it
    // divides by it. Without a window handle a fixed 8 pixels is used instead of the font.
    return QFontMetrics(grid->Font()->toQFont()).horizontalAdvance(u'0') + 1;
}

} // namespace

QString GetDataSetListName(TDataSet *dataSet)
{
    // A null data set and one without a list description both give an empty name; callers then
    // fall back to the list's ID.
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    return list ? list->GetDisplayName() : QString();
}

TDataSource *LastRootModuleSource(const QString &moduleName)
{
    // Each link from the environment to the last root may be missing, for instance when no
    // application service is registered; the result is then null and the caller leaves the grid
    // unbound.
    IrApp *app = RootEnv() ? RootEnv()->service<IrApp>() : nullptr;
    auto *roots = app ? Supports<IrAppRoots>(static_cast<IInterface *>(app)) : nullptr;
    auto *root = roots ? dynamic_cast<TComponent *>(roots->GetLastRoot()) : nullptr;
    if (!root)
        return nullptr;
    TComponent *module = root->FindComponent(moduleName);
    // A second module of the name was renamed ("ObjDM_1"): the root's own one of that class.
    const QString prefix = moduleName + u'_';
    // For "ObjDM" a component named "ObjDM_1" is accepted, but only if it really is a TObjDM,
    // since another component may share the prefix. The first match ends the search.
    for (int i = 0; !module && i < root->ComponentCount(); ++i) {
        TComponent *component = root->Components(i);
        if (component->Name().startsWith(prefix, Qt::CaseInsensitive)
            && dynamic_cast<TObjDM *>(component))
            module = component;
    }
    // When the root itself holds no such module, the dotted path, such as "ObjDM.ObjDS", is tried
    // from the root. The cast below turns anything that is not a data source into null.
    TComponent *found = module ? module->FindComponent(u"ObjDS"_s)
                               : FindComponentByPath(root, moduleName + u".ObjDS"_s);
    return dynamic_cast<TDataSource *>(found);
}

QString FrameClientScriptName(const TActionFrame *frame)
{
    // Outside a work window there is no client form and the name stays empty. prepareGoItems hides
    // its script item on that, and ownSetupPlace then has nothing before its bar.
    IXKIVClientForm *client = frame && frame->Refs() ? frame->Refs()->ClientForm() : nullptr;
    QString name;
    if (client)
        client->GetFormScriptName(name);
    return name;
}

namespace {

// The object of the node a work window shows; nothing outside one.
std::optional<int> frameClientObject(const TActionFrame *frame)
{
    // No value means there is no work window, which differs from a window whose object is 0.
    // DBGridSetupChoice does nothing without a value, while ownSetupKeyOf treats 0 like no object
    // when it builds the key.
    IXKIVClientForm *client = frame && frame->Refs() ? frame->Refs()->ClientForm() : nullptr;
    if (!client)
        return std::nullopt;
    return client->GetCurrentObjectID();
}

} // namespace

void ShowDataSetListSetup(TDataSet *dataSet)
{
    IrMainF *mainForm = RootEnv() ? RootEnv()->service<IrMainF>() : nullptr;
    if (!dataSet || !mainForm)
        return;
    const QString name = GetDataSetListName(dataSet);
    // A list without a display name is asked for by its ID, the same fallback that prepareGoItems
    // uses for the caption.
    mainForm->RequireSetupPanel()->ShowListSetup(name.isEmpty() ? GetDataSetListID(dataSet) : name);
}

void ShowScriptSetup(const QString &script)
{
    IrMainF *mainForm = RootEnv() ? RootEnv()->service<IrMainF>() : nullptr;
    if (!script.isEmpty() && mainForm)
        mainForm->RequireSetupPanel()->ShowLoadMessages(script, 0, QString());
}

// Properties, methods and fields are registered under text names, and stored forms refer to them
// by these names. A member can be renamed in C++, but its text here has to stay as the forms have
// it.
void TGridFrame::describe(ClassBuilder<TGridFrame> &c)
{
    c.prop(u"DropFieldName"_s, &TGridFrame::DropFieldName, &TGridFrame::SetDropFieldName);
    c.prop(u"ActionsScript"_s, &TGridFrame::ActionsScript, &TGridFrame::SetActionsScript);
    c.prop(u"MemoryDataSource"_s, &TGridFrame::MemoryDataSource, &TGridFrame::SetMemoryDataSource)
        .stored(false);
    // Options and ReadOnly have no storage in the frame: their accessors read and write DBGrid
    // directly, so the frame does not store them a second time.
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
    c.method<&TGridFrame::RefreshGridMIClick>(u"RefreshGridMIClick"_s);
    c.method<&TGridFrame::HideGridColumnMIClick>(u"HideGridColumnMIClick"_s);
    c.method<&TGridFrame::ShowGridColumnMIClick>(u"ShowGridColumnMIClick"_s);
    c.method<&TGridFrame::ShowAllGridColumnsMIClick>(u"ShowAllGridColumnsMIClick"_s);
    c.method<&TGridFrame::SaveSetupMIClick>(u"SaveSetupMIClick"_s);
    c.method<&TGridFrame::RestoreDefaultSetupMIClick>(u"RestoreDefaultSetupMIClick"_s);
    c.method<&TGridFrame::SumColumnMIClick>(u"SumColumnMIClick"_s);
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
    // Through this event the frame can put the previous object's set-up away and bring in the next
    // one's; see DBGridSetupChoice.
    if (DBGrid)
        DBGrid->OnGridSetupChoice = MakeMethod<&TGridFrame::DBGridSetupChoice>(this);
}

void TGridFrame::Loaded()
{
    inherited::Loaded();
    // Binding comes first because ApplyOwnSetup finds the list through the grid's data set. In the
    // other order a grid bound only here would find no list, and no stored set-up would be
    // applied.
    bindToLastRoot();
    ApplyOwnSetup();
}

TDataSet *TGridFrame::gridDataSet() const
{
    // The grid's own source is asked, not the group box's. The two can differ, because
    // bindToLastRoot leaves a source the group box already has in place.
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
    // A source that the form or a caller gave the grid is kept; only a grid without one is
    // attached to the last root's object module.
    if (!DBGrid || DBGrid->GetDataSource())
        return;
    TDataSource *source = LastRootModuleSource(u"ObjDM"_s);
    if (!source)
        return;
    DBGrid->SetDataSource(source);
    // The base class setter is named on purpose. This class's own SetDataSource would set the grid
    // again and might apply the set-up too, which Loaded does itself right after this.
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
    // Group box and grid get the same source, null included, so that counting, filtering and
    // showing work on one data set.
    TDBGroupBoxFrame::SetDataSource(source);
    if (DBGrid)
        DBGrid->SetDataSource(source);
    // A stored form's source may come before its list is known: Loaded applies it then.
    if (!ComponentState().contains(csLoading))
        ApplyOwnSetup();
}

void TGridFrame::AMGotoObjectMessage(TMessage &) { }

// The pop-up

void TGridFrame::DBGridPopupMenuPopup(TObject *)
{
    // Without a grid the point stays at -1, -1, which prepareColumnItems takes as being over no
    // column.
    TPoint point {-1, -1};
    if (DBGrid) {
        const QPoint screen = QCursor::pos();
        point = DBGrid->ScreenToClient(TPoint {screen.x(), screen.y()});
    }
    PreparePopupAt(point.X, point.Y);
}

void TGridFrame::PreparePopupAt(int x, int y)
{
    // The point is in the grid's client coordinates. Everything the menu's handlers read later,
    // the popup column and the item tags, is set from here, so this has to run before the menu is
    // used.
    prepareGoItems();
    prepareColumnItems(x, y);
    TDataSet *dataSet = gridDataSet();
    // Set-ups need the list's properties: a grid without them has nothing to set up.
    const bool noSetups = !dataSet || !ListDescOf(dataSet);
    if (SaveSetupMI) {
        // The caption follows what SaveSetupMIClick does: for the built-in user it opens the
        // list's set-up in the main window, for others it stores their own columns.
        SaveSetupMI->SetCaption(
            BuiltInUser() ? u"Редактировать настройки"_s : u"Сохранить настройки"_s);
        SaveSetupMI->SetVisible(!noSetups);
    }
    if (HideGridColumnMI)
        HideGridColumnMI->SetVisible(!noSetups);
    if (ShowGridColumnsMI)
        ShowGridColumnsMI->SetVisible(!noSetups);
    // The built-in user edits the list's set-up itself, so the item that drops a personal one is
    // hidden for that user.
    if (RestoreDefaultSetupMI)
        RestoreDefaultSetupMI->SetVisible(!BuiltInUser());
    // A grid that takes no change has nothing to paste into.
    const bool changes = DBGrid && DBGrid->CanChange();
    for (TMenuItem *item : {PasteMI, PasteAllMI})
        if (item)
            item->SetEnabled(changes);
    buildShowItems();
}

void TGridFrame::prepareGoItems()
{
    TDataSet *dataSet = gridDataSet();
    // Both jump items are for the built-in user on a grid with a data set. Otherwise the script
    // name below is left empty, which hides the script item by the same test as a window without a
    // script.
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

namespace {

// How "Сумма" writes a column's total, or nullopt for a column it does not add up: floating-point
// and decimal numbers (PostgreSQL's numeric columns read as decimals).
struct TSumFormat
{
    QString displayFormat;
    bool currency = false;
    // Decimal fields leave this value as it is, while a float field brings its own precision.
    int precision = 15;
};

std::optional<TSumFormat> sumFormatOf(TField *field)
{
    // Casting a null field gives null each time, so a null field ends in nullopt and callers need
    // not test for it first.
    if (auto *number = dynamic_cast<TFloatField *>(field))
        return TSumFormat {number->DisplayFormat(), number->Currency(), number->Precision()};
    if (auto *decimal = dynamic_cast<TBCDField *>(field))
        return TSumFormat {decimal->DisplayFormat(), decimal->Currency()};
    if (auto *decimal = dynamic_cast<TFMTBCDField *>(field))
        return TSumFormat {decimal->DisplayFormat()};
    return std::nullopt;
}

} // namespace

void TGridFrame::prepareColumnItems(int x, int y)
{
    // Reset before anything else, so that a menu opened beside the columns does not act on the
    // column of the time before.
    m_popupColumn = -1;
    if (SumColumnMI)
        SumColumnMI->SetVisible(false);
    TKIVDBVector *vector = nullptr;
    int titleRow = -1;
    if (DBGrid && x >= 0 && y >= 0) {
        const TGridCoord cell = DBGrid->MouseCoord(x, y);
        const int position = DBGrid->LineToVec(cell.X);
        vector = DBGrid->Columns() ? DBGrid->Columns()->GetVector(position) : nullptr;
        // A column that is not visible is treated as no column at all, and the popup column stays
        // -1.
        if (vector && vector->Visible())
            m_popupColumn = position;
        else
            vector = nullptr;
        // Only rows within the fixed title rows count as a title. Over a data row titleRow stays
        // -1, and HeaderOnTitleRow is told that no title was hit.
        if (cell.Y >= 0 && cell.Y < DBGrid->FixedRecCount())
            titleRow = cell.Y;
    }
    if (!HideGridColumnMI || !DBGrid)
        return;
    TField *field = vector ? vector->GetField() : nullptr;
    const QStringList shown = shownFields();
    // The last visible column cannot be hidden, nor can a place without a field. The item is
    // disabled as well as given tag 0, because 0 alone would be the first property's index.
    if (shown.size() < 2 || !field) {
        HideGridColumnMI->SetCaption(u"Скрыть"_s);
        HideGridColumnMI->SetTag(0);
        HideGridColumnMI->SetEnabled(false);
        return;
    }
    if (SumColumnMI)
        SumColumnMI->SetVisible(sumFormatOf(field).has_value());
    TListDesc *list = ListDescOf(field->DataSet());
    const std::vector<TMenuProperty> properties = menuProperties(list);
    int index = -1;
    // The first property whose name matches the field, ignoring case, is taken; index stays -1 for
    // a field the list does not describe.
    for (int i = 0; i < int(properties.size()) && index < 0; ++i)
        if (properties[size_t(i)].name.compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            index = i;
    THideItem item;
    if (index >= 0) {
        const int titleRows = DBGrid->FixedRecCount();
        // Over a group's title the group goes, unless it holds every column shown.
        const int header = HeaderOnTitleRow(properties, index, titleRows, titleRow);
        bool group = header >= 0;
        if (group) {
            int covered = 0;
            for (const QString &name : fieldsOfProperties({header}))
                covered += shown.contains(name, Qt::CaseInsensitive) ? 1 : 0;
            // With five columns shown and three of them in the group, the group can go. With just
            // those three shown, 3 < 3 is false and the single column is offered, so something
            // stays on screen.
            group = covered < shown.size();
        }
        item = HideColumnItem(properties, group ? header : index, titleRows);
    } else {
        // A field the list does not describe: its own title, no property.
        item = HideColumnItem({{field->FieldName(), field->DisplayLabel(), false}}, 0, 1);
        // A negative tag tells HideGridColumnMIClick to take the field's name from the popup
        // column, since there is no property index to look up.
        item.tag = -1;
    }
    HideGridColumnMI->SetCaption(item.caption);
    HideGridColumnMI->SetTag(item.tag);
    HideGridColumnMI->SetEnabled(true);
}

QStringList TGridFrame::shownFields() const
{
    QStringList names;
    TKIVDBGridVectors *columns = DBGrid ? DBGrid->Columns() : nullptr;
    for (int i = 0; columns && i < columns->Count(); ++i)
        if (TKIVDBVector *vector = columns->GetVector(i); vector && vector->Visible())
            names.append(vector->FieldName());
    return names;
}

QStringList TGridFrame::fieldsOfProperties(const std::vector<int> &indexes) const
{
    TDataSet *dataSet = gridDataSet();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    TPropDescList *props = list ? list->Props() : nullptr;
    QStringList names;
    // Without a list description no index can be resolved and the result is empty; HideFields and
    // ShowFields do nothing with an empty list.
    if (!props)
        return names;
    const std::vector<TMenuProperty> properties = menuProperties(list);
    // Properties without a field in the data set are left out, and a field is added once even if
    // several indexes lead to it, as when a group and one of its members are both given.
    const auto add = [&](int index) {
        TField *field = dataSet->FindField(props->PropAt(index)->GetName());
        if (field && !names.contains(field->FieldName(), Qt::CaseInsensitive))
            names.append(field->FieldName());
    };
    for (int index : indexes) {
        // An index outside the list is skipped. This comes before the property is read, as the
        // indexes come from menu tags made when the menu was opened.
        if (index < 0 || index >= props->Count())
            continue;
        if (!IsGroupHeader(properties[size_t(index)].name)) {
            add(index);
            continue;
        }
        for (int member : GroupMembers(properties, index, DBGrid ? DBGrid->FixedRecCount() : 1))
            add(member);
    }
    return names;
}

void TGridFrame::buildShowItems()
{
    // The sub-menu needs at least one item from the form: Items(0) is reused as "Показать все" or
    // "Отменить" and is never deleted.
    if (!ShowGridColumnsMI || ShowGridColumnsMI->Count() == 0)
        return;
    // Deleting from the end leaves the first item and clears what the last opening added, so
    // entries do not pile up.
    while (ShowGridColumnsMI->Count() > 1)
        ShowGridColumnsMI->Delete(ShowGridColumnsMI->Count() - 1);
    std::vector<TShowEntry> entries;
    TDataSet *dataSet = gridDataSet();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    // A list can only have come through the grid's data set, so a non-null list also means DBGrid
    // is there. With "*" as the visible fields no column is offered.
    if (list && list->Props() && DBGrid->VisibleFields() != u"*"_s) {
        QStringList shown;
        for (int i = 0; DBGrid->Columns() && i < DBGrid->Columns()->Count(); ++i)
            if (TKIVDBVector *vector = DBGrid->Columns()->GetVector(i); vector && vector->Visible())
                shown.append(vector->FieldName().toUpper());
        std::vector<TMenuProperty> properties;
        TPropDescList *props = list->Props();
        for (int i = 0; i < props->Count(); ++i) {
            TPropDesc *prop = props->PropAt(i);
            // A group header has no field of its own, so it is never offered itself; it appears
            // through the members that are.
            TField *field
                = IsGroupHeader(prop->GetName()) ? nullptr : dataSet->FindField(prop->GetName());
            const bool offered
                = isShowable(field, prop) && !shown.contains(field->FieldName().toUpper());
            properties.push_back({prop->GetName(), prop->DisplayLabel(), offered});
        }
        entries = ShowMenuEntries(properties, DBGrid->FixedRecCount());
        // In the order the columns would stand, not the properties'.
        OrderShowEntries(entries, columnRanks(list, DBGrid->GridSetup()));
    }
    // With one entry or none, "show all" would add nothing, so the first item becomes "Отменить"
    // with a handler that does nothing.
    const bool showAll = ShowItemCount(entries) >= 2;
    const TNotifyEvent showOne(MakeMethod<&TGridFrame::ShowGridColumnMIClick>(this));
    const TNotifyEvent showEvery(MakeMethod<&TGridFrame::ShowAllGridColumnsMIClick>(this));
    TMenuItem *first = ShowGridColumnsMI->Items(0);
    first->SetCaption(showAll ? u"Показать все"_s : u"Отменить"_s);
    first->SetDefault(true);
    // Not a property: "Показать все" collects the properties of its menu by their tags.
    first->SetTag(-1);
    first->OnClick
        = showAll ? showEvery : TNotifyEvent(MakeMethod<&TGridFrame::NoEffectClick>(this));
    if (entries.empty())
        return;
    // The line has tag 0, which is also a valid property index. ShowAllGridColumnsMIClick
    // therefore leaves lines out by IsLine and not by tag.
    newItem(this, ShowGridColumnsMI, u"-"_s, 0, {});
    // Depth first: the sub-menus get their own "Показать все".
    auto add = [&](auto &self, TMenuItem *parent, const std::vector<TShowEntry> &level) -> void {
        for (const TShowEntry &entry : level) {
            TMenuItem *item = newItem(this, parent, entry.caption, entry.tag, showOne);
            if (!entry.group)
                continue;
            // A group's item only opens its sub-menu, so the handler newItem gave it is taken off.
            // Its columns are shown one by one, or together through the sub-menu's own first item.
            item->OnClick = {};
            if (showAll && entry.children.size() > 1) {
                newItem(this, item, u"Показать все"_s, -1, showEvery)->SetDefault(true);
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
    if (!DBGrid)
        return;
    // The item was enabled or disabled when the menu last opened, and the grid may have changed
    // since, so the check is made again at the moment of pasting.
    DBGrid->CheckCanChange();
    DBGrid->PasteFromClipboard(TShiftState());
}

void TGridFrame::PasteAllMIClick(TObject *)
{
    if (!DBGrid)
        return;
    DBGrid->CheckCanChange();
    // The Alt and Ctrl state passed here is the only difference from PasteMIClick; the grid
    // chooses the kind of paste by it.
    DBGrid->PasteFromClipboard(TShiftState {ssAlt, ssCtrl});
}

void TGridFrame::MIMSClick(TObject *sender)
{
    auto *item = dynamic_cast<TMenuItem *>(sender);
    // The item's tag is a key code, sent to the grid as if pressed with Ctrl. Items bound to this
    // handler differ only by tag, so a new one needs no code of its own.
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
    // A tag without a rounding format, or a popup column without a field, changes nothing. Past
    // this point DBGrid is known to exist, as the field was reached through it.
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
    // The field gets the format directly too, which also covers fields the list does not describe.
    // Only how numbers are written changes, not their values.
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

// The columns

void TGridFrame::keepDefaults()
{
    // Only the first call records anything, so later changes cannot replace the starting state.
    // Callers must run this before they touch the columns. The frozen count is not recorded here;
    // applyKeptSetup does that.
    if (m_defaults.kept || !DBGrid)
        return;
    m_defaults.kept = true;
    m_defaults.visible = DBGrid->VisibleFields();
    m_defaults.hidden = DBGrid->HiddenFields();
    m_defaults.shown = shownFields();
}

void TGridFrame::applyLists(const QString &visible, const QString &hidden)
{
    TKIVDBGridVectors *columns = DBGrid->Columns();
    // Lists equal to the present ones are left alone, which spares the grid from making its
    // columns again.
    if (visible == DBGrid->VisibleFields() && hidden == DBGrid->HiddenFields())
        return;
    // The lists make the columns afresh: widths the user gave go back to their columns.
    std::vector<std::pair<QString, int>> widths;
    for (int i = 0; i < columns->Count(); ++i)
        if (TKIVDBVector *vector = columns->GetVector(i);
            vector && vector->VectorValues().contains(vvWidth))
            widths.emplace_back(vector->FieldName(), vector->StoredWidth());
    // Both lists are set within one layout, so the grid is not laid out with one of them still
    // old. If either setter raises, the layout is ended before the exception goes on; otherwise
    // ApplyLayout follows.
    DBGrid->BeginLayout();
    try {
        DBGrid->SetHiddenFields(hidden);
        DBGrid->SetVisibleFields(visible);
    } catch (...) {
        DBGrid->EndLayout();
        throw;
    }
    DBGrid->ApplyLayout();
    // The count is read again because the columns are new ones. Widths go back by field name, and
    // the width of a column that no longer exists is dropped.
    for (int i = 0; i < columns->Count(); ++i) {
        TKIVDBVector *vector = columns->GetVector(i);
        for (const auto &[name, width] : widths)
            if (vector && vector->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                vector->SetWidth(width);
    }
}

void TGridFrame::setOwnColumnsVisible(const QStringList &fields, bool visible)
{
    TKIVDBGridVectors *columns = DBGrid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        if (TKIVDBVector *vector = columns->GetVector(i);
            vector && fields.contains(vector->FieldName(), Qt::CaseInsensitive))
            vector->SetVisible(visible);
}

void TGridFrame::HideFields(const QStringList &fields)
{
    if (!DBGrid || fields.isEmpty())
        return;
    const QStringList shown = shownFields();
    int left = 0;
    for (const QString &name : shown)
        left += fields.contains(name, Qt::CaseInsensitive) ? 0 : 1;
    // `left` counts the columns that would remain. With A, B, C shown, hiding B leaves 2 and goes
    // on; hiding all three leaves 0 and is refused; hiding an unknown name leaves 3, so there is
    // nothing to do.
    if (left == 0 || left == shown.size())
        return;
    keepDefaults();
    if (DBGrid->Columns()->HasCustomVectors()) {
        setOwnColumnsVisible(fields, false);
        return;
    }
    // The new lists are worked out from the present lists and the columns shown, so what was
    // hidden earlier is taken into account.
    const TGridFieldLists lists
        = ListsHiding({DBGrid->VisibleFields(), DBGrid->HiddenFields()}, shown, fields);
    applyLists(lists.visible, lists.hidden);
}

void TGridFrame::ShowFields(const QStringList &fields)
{
    if (!DBGrid || fields.isEmpty())
        return;
    keepDefaults();
    if (DBGrid->Columns()->HasCustomVectors()) {
        // Columns of the grid's own: only those it has come back.
        setOwnColumnsVisible(fields, true);
        return;
    }
    const TGridFieldLists lists
        = ListsShowing({DBGrid->VisibleFields(), DBGrid->HiddenFields()}, fields);
    applyLists(lists.visible, lists.hidden);
}

void TGridFrame::HideGridColumnMIClick(TObject *)
{
    // A disabled item is checked for because its tag is 0, which would otherwise be read as the
    // first property.
    if (!DBGrid || !HideGridColumnMI || !HideGridColumnMI->Enabled())
        return;
    const int tag = int(HideGridColumnMI->Tag());
    QStringList fields;
    if (tag >= 0) {
        // Only the remainder by 1024 is the property index: a tag of 2053 gives 5. If that
        // property is a group header, fieldsOfProperties replaces it with the group's members.
        fields = fieldsOfProperties({tag % 1024});
    } else if (TKIVDBVector *vector = DBGrid->Columns()->GetVector(m_popupColumn)) {
        fields.append(vector->FieldName());
    }
    HideFields(fields);
}

void TGridFrame::ShowGridColumnMIClick(TObject *sender)
{
    auto *item = dynamic_cast<TMenuItem *>(sender);
    // Here the whole tag is the index, unlike the tag of the hide item. A negative tag belongs to
    // no property and is ignored.
    if (item && item->Tag() >= 0)
        ShowFields(fieldsOfProperties({int(item->Tag())}));
}

void TGridFrame::ShowAllGridColumnsMIClick(TObject *sender)
{
    auto *item = dynamic_cast<TMenuItem *>(sender);
    // The menu the clicked item stands in sets the scope: in a group's sub-menu only that group's
    // columns are shown, at the top everything offered.
    TMenuItem *menu = item ? item->Parent() : nullptr;
    if (!menu)
        return;
    std::vector<int> indexes;
    auto collect = [&indexes](auto &self, TMenuItem *parent) -> void {
        // An item with children is entered and its own tag left out, so only single columns are
        // collected. The "Показать все" items drop out by their tag of -1.
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem *sub = parent->Items(i);
            if (sub->Count() > 0)
                self(self, sub);
            else if (!sub->IsLine() && sub->Tag() >= 0)
                indexes.push_back(int(sub->Tag()));
        }
    };
    collect(collect, menu);
    ShowFields(fieldsOfProperties(indexes));
}

void TGridFrame::RestoreDefaultSetupMIClick(TObject *)
{
    if (!DBGrid)
        return;
    DeleteOwnGridSetup(OwnSetupKey());
    // The set-up kept before set-ups were kept per node is the fallback of every node.
    if (const QString shared = ownSetupKeyOf(false); shared != OwnSetupKey())
        DeleteOwnGridSetup(shared);
    restoreDefaults();
}

void TGridFrame::restoreDefaults()
{
    // DBGrid must exist; both callers check it. The own set-up is taken off before the recorded
    // lists go back, so it no longer decides which columns show.
    DBGrid->SetOwnGridSetup(nullptr);
    if (m_defaults.kept) {
        // Clearing the mark lets the next change record a fresh starting state.
        m_defaults.kept = false;
        TKIVDBGridVectors *columns = DBGrid->Columns();
        if (columns->HasCustomVectors()) {
            for (int i = 0; i < columns->Count(); ++i)
                if (TKIVDBVector *vector = columns->GetVector(i))
                    vector->SetVisible(
                        m_defaults.shown.contains(vector->FieldName(), Qt::CaseInsensitive));
        } else {
            applyLists(m_defaults.visible, m_defaults.hidden);
        }
    }
    if (auto *flat = dynamic_cast<TKIVFlatDBGrid *>(DBGrid); flat && m_defaults.frozen)
        flat->SetFixedDataVecs(*m_defaults.frozen);
    // Forgotten once put back, so the next set-up that is applied records the form's count again.
    m_defaults.frozen.reset();
    if (TGridSetup *setup = DBGrid->GridSetup(); setup && setup->IsUser())
        DBGrid->SetGridSetup(nullptr);
}

QString TGridFrame::ownSetupPlace() const
{
    // Where the list shows: the form's script and the frame's place among its owners. A second
    // work window's root is "KIVRoot_2": the number a name got to stay unique is no place.
    static const QRegularExpression counted(u"_[0-9]+$"_s);
    QStringList place;
    for (const TComponent *each = this; each; each = each->Owner())
        if (const QString name = each->Name(); !name.isEmpty())
            place.prepend(QString(name).remove(counted));
    // A frame "GridFr" owned by "KIVRoot_2" in a window with script "S" gives "S|KIVRoot.GridFr".
    // Owners without a name are left out.
    return FrameClientScriptName(this) + u'|' + place.join(u'.');
}

QString TGridFrame::OwnSetupKey() const
{
    // The remembered key wins while there is one, so whoever wants a newly computed key has to
    // clear m_ownSetupKey first.
    if (!m_ownSetupKey.isEmpty())
        return m_ownSetupKey;
    return ownSetupKeyOf(true);
}

QString TGridFrame::ownSetupKeyOf(bool node) const
{
    TDataSet *dataSet = gridDataSet();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    // Without a list there is no key; SaveSetupMIClick takes an empty key as "cannot be stored".
    if (!list)
        return {};
    QString context = m_ownSetupPlace.isEmpty() ? ownSetupPlace() : m_ownSetupPlace;
    // The nodes of one panel script share the frame, not their set-ups.
    if (const std::optional<int> object = frameClientObject(this); node && object && *object != 0)
        context += u'|' + QString::number(*object);
    return OwnGridSetupKey(
        OwnGridSetupDatabase(LoginConnectionText()), LoginUserName(), list->GetName(), context);
}

TOwnGridSetup TGridFrame::CurrentOwnSetup() const
{
    TOwnGridSetup setup;
    TKIVDBGridVectors *columns = DBGrid ? DBGrid->Columns() : nullptr;
    TDataSet *dataSet = gridDataSet();
    if (!columns || !dataSet)
        return setup;
    TGridSetup *shown = DBGrid->GridSetup();
    const int unit = charWidthOf(DBGrid);
    QStringList named;
    for (int i = 0; i < columns->Count(); ++i) {
        TKIVDBVector *vector = columns->GetVector(i);
        const QString name = vector ? vector->FieldName() : QString();
        // Columns without a field and repeated fields are skipped, so each field stands once.
        // `named` and setup.columns grow together and must keep matching positions, because
        // keepHidden uses an index into one for the other.
        if (name.isEmpty() || named.contains(name, Qt::CaseInsensitive))
            continue;
        named << name;
        int width = 0;
        if (vector->VectorValues().contains(vvWidth)) {
            // Pixels become whole characters, rounded to the nearest: with a unit of 8, 100 pixels
            // give 104 / 8 = 13 and 99 give 103 / 8 = 12. The result is at least 1, since 0 means
            // no width of its own.
            width = std::clamp((vector->StoredWidth() + unit / 2) / unit, 1, kOwnGridSetupMaxWidth);
        } else if (TFieldView *view = shown ? shown->FieldViewOf(name) : nullptr) {
            width = ownWidth(view);
        }
        setup.columns.push_back({name, vector->Visible(), width});
    }
    // The list's columns not shown are kept hidden, so that only a column added later shows;
    // each after the column before it in the view shown, then in the list's own view (which also
    // holds what a stored set-up does not name), where "Показать" puts it back.
    const auto keepHidden = [&](TListDescView *view) {
        TViewFields *fields = view ? view->ViewFields() : nullptr;
        qsizetype place = 0;
        for (int i = 0; fields && i < fields->Count(); ++i) {
            TFieldView *column = fields->ViewAt(i);
            const QString name = column && column->Prop() ? column->Prop()->GetName() : QString();
            TField *field = name.isEmpty() ? nullptr : dataSet->FindField(name);
            // A column whose field the data set does not have is left out and does not move
            // `place`.
            if (!field)
                continue;
            const auto at
                = std::find_if(named.cbegin(), named.cend(), [field](const QString &each) {
                      return each.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
                  });
            if (at != named.cend()) {
                place = at - named.cbegin() + 1;
                continue;
            }
            // With A and C in the grid and a view of A, B, C, A sets place to 1, B goes in hidden
            // at 1, and C is then found at 2. The same position is used in both containers to keep
            // them in step.
            named.insert(place, field->FieldName());
            setup.columns.insert(setup.columns.begin() + place++,
                TOwnGridColumn {field->FieldName(), false, ownWidth(column)});
        }
    };
    TListDesc *list = ListDescOf(dataSet);
    TListDescView *standard = list && list->Views() ? list->Views()->ViewAt(0) : nullptr;
    if (shown)
        keepHidden(shown);
    keepHidden(standard);
    if (auto *flat = dynamic_cast<TKIVFlatDBGrid *>(DBGrid))
        setup.frozen = std::clamp(flat->FixedDataVecs(), 0, kOwnGridSetupMaxFrozen);
    return setup;
}

void TGridFrame::ApplyOwnSetup()
{
    TDataSet *dataSet = gridDataSet();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    if (!DBGrid || !list || !list->Props())
        return;
    // Loaded, the frame moves to other owners: its key stays the one it opened with.
    m_ownSetupKey.clear();
    m_ownSetupPlace = ownSetupPlace();
    // The order matters: the old key is cleared because OwnSetupKey would return it, and the place
    // is set first because the key is built from it.
    m_ownSetupKey = OwnSetupKey();
    m_shownObject = frameClientObject(this);
    applyKeptSetup();
}

void TGridFrame::DBGridSetupChoice(TObject *)
{
    // Nothing is done before ApplyOwnSetup has noted an object, outside a work window, or while
    // the same object is shown.
    if (!DBGrid || !m_shownObject || frameClientObject(this) == m_shownObject)
        return;
    // The form's own state comes back before the next set-up is applied. Otherwise the previous
    // object's hidden columns would be recorded as the defaults of the next, and would stay on an
    // object without a set-up.
    restoreDefaults();
    m_shownObject = frameClientObject(this);
    m_ownSetupKey.clear();
    m_ownSetupKey = OwnSetupKey();
    applyKeptSetup();
}

void TGridFrame::applyKeptSetup()
{
    TDataSet *dataSet = gridDataSet();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    if (!DBGrid || !list || !list->Props())
        return;
    const QString key = m_ownSetupKey;
    std::optional<TOwnGridSetup> kept = ReadOwnGridSetup(key);
    // Set-ups were once kept per frame, shared by its nodes: such a one still serves them.
    if (const QString shared = ownSetupKeyOf(false); !kept && shared != key)
        kept = ReadOwnGridSetup(shared);
    if (!kept)
        return;
    // Only a set-up that still shows a column of the list is taken; a closed list has no fields
    // yet, its properties tell.
    const bool fields = dataSet->Fields()->Count() > 0;
    const auto showsAColumn = std::any_of(
        kept->columns.begin(), kept->columns.end(), [&](const TOwnGridColumn &column) {
            return column.visible && list->Props()->PropByName(column.field)
                && (!fields || dataSet->FindField(column.field));
        });
    // A set-up that shows none of the list's present columns would leave the grid empty, so it is
    // passed over before anything is changed.
    if (!showsAColumn)
        return;
    keepDefaults();
    TKIVDBGridVectors *columns = DBGrid->Columns();
    if (columns->HasCustomVectors()) {
        // Columns of the grid's own: they take the order and the shown ones of the set-up.
        int place = 0;
        for (const TOwnGridColumn &column : kept->columns)
            for (int i = place; i < columns->Count(); ++i)
                if (TKIVDBVector *vector = columns->GetVector(i);
                    vector && vector->FieldName().compare(column.field, Qt::CaseInsensitive) == 0) {
                    vector->SetIndex(place++);
                    vector->SetVisible(column.visible);
                    break;
                }
    } else {
        // Stored set-ups are read before the own view joins the list's views: reading them
        // starts the views afresh.
        if (TKIVDescList *registry = DescListsIfAny(); registry && registry->HasGridSetups()) {
            try {
                LoadGridSetups(list);
            } catch (const Exception &) {
                // If the stored set-ups cannot be read, the own view is not built and the grid
                // keeps the columns it has.
                return;
            }
        }
        TGridSetup *view = OwnGridSetupView(list, key, *kept);
        if (!view)
            return;
        // The set-up says which columns show: the form's lists give way to it. The columns it
        // hides are listed too, for fields no property control binds to the set-up.
        QStringList hidden;
        for (const TOwnGridColumn &column : kept->columns)
            if (!column.visible)
                hidden << column.field;
        // Hidden fields B and D become "B;D", and the visible list is emptied. This runs before
        // the own set-up is given to the grid, because it makes the columns afresh and puts back
        // widths from before the set-up.
        applyLists(QString(), hidden.join(u';'));
        DBGrid->SetOwnGridSetup(view);
    }
    if (auto *flat = dynamic_cast<TKIVFlatDBGrid *>(DBGrid)) {
        // Recorded only once, so that applying another set-up does not take an earlier set-up's
        // count for the form's own.
        if (!m_defaults.frozen)
            m_defaults.frozen = flat->FixedDataVecs();
        flat->SetFixedDataVecs(kept->frozen);
    }
}

void TGridFrame::SaveSetupMIClick(TObject *)
{
    TDataSet *dataSet = gridDataSet();
    if (BuiltInUser() && dataSet && RootEnv() && RootEnv()->service<IrMainF>()) {
        ShowDataSetListSetup(dataSet);
        return;
    }
    const QString key = OwnSetupKey();
    // The columns are read once, so the message below counts exactly what was written.
    const TOwnGridSetup setup = CurrentOwnSetup();
    TListDesc *list = dataSet ? ListDescOf(dataSet) : nullptr;
    QStringList shown;
    int hidden = 0;
    int widths = 0;
    for (const TOwnGridColumn &column : setup.columns) {
        TPropDesc *prop = list && list->Props() ? list->Props()->PropByName(column.field) : nullptr;
        if (!column.visible) {
            // The set-up keeps the fields the list never shows hidden too; they are no column
            // the user hid.
            TField *field = dataSet ? dataSet->FindField(column.field) : nullptr;
            // A field counts as hidden in the message only if "Показать" could offer it again.
            hidden += isShowable(field, prop) ? 1 : 0;
            continue;
        }
        shown << TitleOnOneLine(prop ? captionOf(prop) : column.field);
        widths += column.width > 0 ? 1 : 0;
    }
    QString why;
    // The tests run from left to right, so nothing is written without a key or with no column
    // shown. In those cases `why` stays empty and the user gets the message about the missing
    // store.
    if (key.isEmpty() || shown.isEmpty() || !WriteOwnGridSetup(key, setup, &why)) {
        // A store that does not read or write is the user's to mend: its reason is told.
        if (!why.isEmpty())
            LoggedMessageBox(QString::fromUtf16(kSetupNotWritten).arg(why),
                QString::fromUtf16(kSetupCaption), MB_OK | MB_ICONWARNING);
        else
            LoggedMessageBox(QString::fromUtf16(kSetupNotStored), QString::fromUtf16(kSetupCaption),
                MB_OK | MB_ICONINFORMATION);
        return;
    }
    LoggedMessageBox(QString::fromUtf16(kSetupStored)
                         .arg(GetDataSetListName(dataSet), LoginUserName(), shown.join(u", "_s))
                         .arg(hidden)
                         .arg(widths)
                         .arg(setup.frozen),
        QString::fromUtf16(kSetupCaption), MB_OK | MB_ICONINFORMATION);
}

// Refreshing and summing

void TGridFrame::RefreshGridMIClick(TObject *)
{
    TDataSet *dataSet = gridDataSet();
    // Refreshing never opens a closed data set.
    if (!DBGrid || !dataSet || !dataSet->Active())
        return;
    // The lists of the system keep their row by key themselves (F9's way); others by Refresh.
    if (QueryObjectInterface<IPrimaryKeyControl>(dataSet))
        DBGrid->RefreshKeepingRecord();
    else
        dataSet->Refresh();
}

double TGridFrame::ColumnSum(TField *field, TKIVBookmarkList *chosen)
{
    TDataSet *dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return 0;
    // A row being edited is posted (or refused) as any move would do it.
    dataSet->CheckBrowseMode();
    const IInterfacePtr guard = DisableControlsGuard(dataSet, true);
    // Declared after the guard and so destroyed before it: the row is put back while the controls
    // are still disabled, and they do not follow the walk.
    const RowKeeper keeper(dataSet);
    long double sum = 0;
    const auto add = [&sum, field] {
        // Empty values are skipped and not read as numbers: 10, null and 5 give 15.
        if (!field->IsNull())
            sum += field->AsFloat();
    };
    if (!chosen) {
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            add();
        return double(sum);
    }
    // Each chosen row is visited by its bookmark. One whose row is no longer there is passed over
    // and the rest are still added.
    for (int i = 0; i < chosen->BookmarkCount(); ++i) {
        const TBookmark bookmark = chosen->BookmarkItem(i).toLatin1();
        if (dataSet->BookmarkValid(bookmark)) {
            dataSet->GotoBookmark(bookmark);
            add();
        }
    }
    return double(sum);
}

void TGridFrame::SumColumnMIClick(TObject *)
{
    TKIVDBVector *vector
        = DBGrid && DBGrid->Columns() ? DBGrid->Columns()->GetVector(m_popupColumn) : nullptr;
    TField *field = vector ? vector->GetField() : nullptr;
    const std::optional<TSumFormat> format = sumFormatOf(field);
    // The menu hides the item for columns that are not added up, but the column or its data set
    // may have changed since it opened, so everything is tested again.
    if (!format || !field->DataSet() || !field->DataSet()->Active())
        return;
    // With rows chosen, the clerk asks about those rows; the one row a plain click selects is
    // no choice.
    TKIVBookmarkList *chosen
        = DBGrid->Options().contains(dgMultiSelect) && DBGrid->SelectedRows()->BookmarkCount() > 1
        ? DBGrid->SelectedRows()
        : nullptr;
    const double sum = ColumnSum(field, chosen);
    QString title = vector->Title() ? vector->Title()->Caption() : QString();
    // A column without a title text is named by the caption the grid gives its field.
    if (title.isEmpty())
        title = DBGrid->GetFieldCaption(field);
    const QString text
        = FloatColumnText(sum, format->displayFormat, format->currency, format->precision);
    // Passing the texts in one arg call replaces the placeholders in a single pass, so a "%2"
    // inside a column title is not taken for a placeholder.
    const QString message = chosen
        ? QString::fromUtf16(kSumChosenText)
              .arg(TitleOnOneLine(title), text, QString::number(chosen->BookmarkCount()))
        : QString::fromUtf16(kSumText).arg(TitleOnOneLine(title), text);
    LoggedMessageBox(message, QString::fromUtf16(kSumCaption), MB_OK | MB_ICONINFORMATION);
}

void TGridFrame::DBGridDblClick(TObject *) { }

// Dropping tree nodes

void TGridFrame::DBGridDragOver(TObject *, TObject *source, int, int, TDragState, bool &accept)
{
    auto *tree = dynamic_cast<TDBTreeView *>(source);
    // A drop is accepted only when the frame names a field for the key and the tree has a selected
    // node. DBGridDragDrop tests the same again before it inserts.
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
    // Read before anything is inserted; the same value is used again at the end to find the new
    // row.
    const Variant key = DBTreeNodeKey(node);
    // Held until the method returns or raises, so the tree's data set has its controls disabled
    // for the insert and the reopening.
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
    // The list is opened again so that it is read anew with the new row in it. That loses the
    // position, so Locate then goes to a row carrying the dropped key.
    dataSet->Close();
    dataSet->Open();
    dataSet->Locate(m_dropFieldName, key, TLocateOptions());
}

} // namespace kiv
