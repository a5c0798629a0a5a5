// The list frame "Перечень" over an in-memory list with property descriptors, offscreen.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivctrls.h"
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tdbdesclist.h"
#include "gridframetesting.h"
#include "platform/core/registry.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfields.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/kernel/tclipboard.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"
#include "shell/frames/kivgridfr.h"
#include "shell/frames/kivgridownsetup.h"
#include "shell/frames/kivrecgridfr.h"
#include "shell/login/kivusers.h"
#include "shell/windows/kivmainf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/userregistry.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kiv::gridframe_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// A memory data set whose list descriptor is a list built in code, named by its identifier.
class TListedDataSet : public TMemDataSet, public ILocationControl
{
    KIV_CLASS(TListedDataSet, TMemDataSet)

public:
    // The list descriptor interface is answered through listDescIntf(), so the object handed out
    // is the descriptor in list and not the data set itself. ILocationControl is implemented by
    // the data set.
    static void describe(ClassBuilder<TListedDataSet> &c)
    {
        c.implementsBy<IListDesc, &TListedDataSet::listDescIntf>();
        c.implements<ILocationControl>();
    }
    IListDesc *listDescIntf() { return list; }
    // The identifier follows the descriptor, and SetListID() ignores what it is given. With list
    // null the identifier is empty and no descriptor is offered, which is how the pop-up test
    // plays a list that has no set-ups.
    QString GetListID() override { return list ? list->GetName() : QString(); }
    void SetListID(const QString &) override { }
    // Borrowed, not owned: the descriptor belongs to the fixture's descs, so it has to outlive the
    // data set's use of it.
    TListDesc *list = nullptr;

protected:
    using TMemDataSet::TMemDataSet;
};

// The window around the frame: a client form that may report a form script.
class TClientHost : public TForm, public IXKIVClientForm
{
    KIV_CLASS(TClientHost, TForm)

public:
    static void describe(ClassBuilder<TClientHost> &c) { c.implements<IXKIVClientForm>(); }
    int GetFormID() override { return 0; }
    int GetCurrentObjectID() override { return 0; }
    void GetCurrentListName(QString &name) override { name.clear(); }
    void GetFormScriptName(QString &name) override { name = script; }
    // Set by a test after the form is made and before the pop-up is prepared. Empty means that the
    // form names no script, and then the item for going to the script stays hidden.
    QString script;

protected:
    using TForm::TForm;
};

// The settings panel and the main window that holds it: what they were asked to show.
class TRecordingPanel : public TComponent, public IrSetupFr, public IrMainF
{
    KIV_CLASS(TRecordingPanel, TComponent)

public:
    static void describe(ClassBuilder<TRecordingPanel> &c)
    {
        // One object plays both roles: the frame finds it as IrMainF among the root services and
        // gets the same object back from GetSetupPanel() and RequireSetupPanel() as the settings
        // panel.
        c.implements<IrSetupFr>();
        c.implements<IrMainF>();
    }
    // The calls in the order they came, one string each: "list Фирмы" for a list, "script
    // Фирмы.Форма|0|" for a script with line number 0 and no messages. Nothing clears it but the
    // tests themselves.
    QStringList shown;
    void ShowListSetup(const QString &name) override { shown << u"list "_s + name; }
    void ShowLoadMessages(const QString &line, int number, const QString &messages) override
    {
        shown << u"script %1|%2|%3"_s.arg(line).arg(number).arg(messages);
    }
    void AttachSetupPanel(IrSetupFr *) override { }
    void DetachSetupPanel(IrSetupFr *) override { }
    bool HasSetupPanel() override { return true; }
    IrSetupFr *GetSetupPanel() override { return this; }
    IrSetupFr *RequireSetupPanel() override { return this; }
    TComponent *ActiveChild() override { return nullptr; }
    TComponent *GetCurrentComponent() override { return nullptr; }
    void SetCurrentComponent(TComponent *) override { }

protected:
    using TComponent::TComponent;
};

// GoogleTest builds a fresh fixture for each test, so rows, descriptors and the store's temporary
// folder start anew. The login texts and the root services lie outside the fixture: its
// constructor sets them and its destructor has to take them back.
class GridFrame : public ShellTest
{
protected:
    // The members with initializers (data, source, panel, the user registry) already exist when
    // this body runs. The body fills them in order of need: first the descriptors, then the fields
    // and rows, then the connection to the data source.
    GridFrame()
    {
        RegisterControlsClasses();
        InstallFormRefsFactory();
        aliasList.reset(AliasListOf(nullptr));
        descs.reset(TDBDescList::Create(TListDesc::classInfo()));
        // The identifier is in lower case and the display name has a capital, so the tests can
        // tell which of the two a caption or message uses: "Перейти на Фирмы (фирмы)" shows both.
        list = static_cast<TListDesc *>(descs->ForceItem(u"фирмы"_s));
        list->SetDisplayName(u"Фирмы"_s);
        // NAME and CODE under "Фирма", CREDIT and TOWN under "Деньги", both under "Карточка";
        // NOTE is hidden by its descriptor, INN has no field.
        for (const auto &[name, label] : std::initializer_list<std::pair<QString, QString>> {
                 {u"ID"_s, u"Код"_s}, {u"NAME"_s, u"Имя"_s}, {u"CODE"_s, u"Шифр"_s},
                 {u"-F"_s, u"Фирма"_s}, {u"CREDIT"_s, u"Кредитный лимит"_s},
                 {u"TOWN"_s, u"Город"_s}, {u"-M"_s, u"Деньги"_s}, {u"-K"_s, u"Карточка"_s},
                 {u"NOTE"_s, u"Примечание"_s}, {u"INN"_s, u"ИНН"_s}}) {
            // The order of the calls gives each property its index, and the tests rely on it: ID
            // 0, NAME 1, CODE 2, "-F" 3, CREDIT 4, TOWN 5, "-M" 6, "-K" 7. A header comes after
            // the properties it covers. Inserting a property shifts the expected tags of the hide
            // item.
            TPropDesc *prop = list->Props()->AddProp(name);
            prop->GetField();
            prop->SetDisplayLabel(label);
        }
        list->Props()->PropByName(u"NOTE"_s)->SetHidden(true);
        data->list = list;
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<QString, TFieldType, int>> {{u"ID"_s, ftInteger, 0},
                {u"NAME"_s, ftString, 30}, {u"CODE"_s, ftString, 10}, {u"CREDIT"_s, ftFloat, 0},
                {u"TOWN"_s, ftString, 20}, {u"NOTE"_s, ftString, 20}})
            data->FieldDefs()->Add(name, type, size);
        // The field definitions have to be complete before this call, since the rows below reach
        // their fields by name.
        data->CreateDataSet();
        // The two limits add up to 1520.75 and both are exact in binary, so the sum test can
        // compare text without rounding noise. NOTE is left unset in both rows.
        const std::tuple<int, QString, QString, double, QString> rows[] {
            {1, u"Ромашка"_s, u"R1"_s, 1500.5, u"Москва"_s},
            {2, u"Берёзка"_s, u"B2"_s, 20.25, u"Вологда"_s}};
        for (const auto &[id, name, code, credit, town] : rows) {
            data->Append();
            data->FieldByName(u"ID"_s)->SetAsInteger(id);
            data->FieldByName(u"NAME"_s)->SetAsString(name);
            data->FieldByName(u"CODE"_s)->SetAsString(code);
            data->FieldByName(u"CREDIT"_s)->SetAsFloat(credit);
            data->FieldByName(u"TOWN"_s)->SetAsString(town);
            data->Post();
        }
        // Appending leaves the cursor on the last row. Back on the first one, a single Next() in a
        // test leads to record 2, "Берёзка".
        data->First();
        source->SetDataSet(data.get());
        // The frame reaches the main window through this service. The pointer is borrowed, so the
        // destructor clears it while panel is still alive.
        RootEnv()->setService<IrMainF>(panel.get());
        // User and connection text are two of the parts of the key for a kept set-up. Without
        // either one the key is empty and nothing can be stored.
        SetLoginUserName(u"operator"_s);
        SetLoginConnectionText(kConnection);
    }
    // The body runs before the members are destroyed. The services are cleared while their objects
    // still exist, and the form goes before the control classes are unregistered, because it still
    // holds controls of those classes.
    ~GridFrame() override
    {
        SetLoginUserName(QString());
        SetLoginConnectionText(QString());
        RootEnv()->setService<IrMainF>(nullptr);
        RootEnv()->setService<IrApp>(nullptr);
        form.reset();
        UninstallFormRefsFactory();
        UnregisterControlsClasses();
    }
    // The frame in a shown window over the list; only the fields named are columns.
    TGridFrame *frameOver(const QString &visible)
    {
        // Replaces the form of an earlier call, and the frame goes with it. A frame pointer from
        // before this call is therefore dead, which is why tests that build a second frame assign
        // the result to their variable again.
        form.reset(TClientHost::CreateNew<TClientHost>(nullptr));
        form->SetBounds(0, 0, 640, 240);
        TGridFrame *frame = TGridFrame::Create(form.get());
        frame->SetParent(form.get());
        // Only the fields named are shown.
        frame->DBGrid->SetHiddenFields(u"*"_s);
        // Hiding "*" and then naming the visible fields leaves just the named ones: "NAME;CREDIT"
        // gives two columns. A visible list of "*" wins over the hidden one and gives a column for
        // each field, NOTE included.
        frame->DBGrid->SetVisibleFields(visible);
        frame->SetDataSource(source.get());
        form->Show();
        // Lets the events queued by showing the window run, so that the layout is done before a
        // test asks for cell positions.
        QCoreApplication::processEvents();
        return frame;
    }
    static TPoint cellOf(TGridFrame *frame, const QString &field)
    {
        return GridFrameCellOf(frame, field);
    }
    // The pointer position is computed from the cell of the field and handed straight to
    // PreparePopupAt(), so no real mouse event or open menu is needed. An empty field name stands
    // for a pointer over no column.
    static void popupOver(TGridFrame *frame, const QString &field)
    {
        const TPoint point = cellOf(frame, field);
        frame->PreparePopupAt(point.X, point.Y);
    }
    // The frame with the grid's own lists: every field whose property does not hide it.
    TGridFrame *frameWithItsOwnColumns()
    {
        // Unlike frameOver(), this leaves the grid's visible and hidden lists alone. Over the
        // fixture's data the columns are then ID;NAME;CODE;CREDIT;TOWN;NOTE, unless a kept set-up
        // is found for the current user, database and place.
        form.reset(TClientHost::CreateNew<TClientHost>(nullptr));
        form->SetBounds(0, 0, 640, 240);
        TGridFrame *frame = TGridFrame::Create(form.get());
        frame->SetParent(form.get());
        frame->SetDataSource(source.get());
        form->Show();
        QCoreApplication::processEvents();
        return frame;
    }
    // The pop-up over the title row (0 the top one) of the field's column.
    static void popupOverTitle(TGridFrame *frame, const QString &field, int titleRow)
    {
        // The data cell only serves to find the column: its X goes through MouseCoord() to a
        // column number, and CellRect() then gives the title cell of that column in titleRow. The
        // pointer is put in the middle of that cell. With three levels, row 0 is "Карточка", row 1
        // the lower group and row 2 the column's own title.
        const TPoint point = cellOf(frame, field);
        const TRect title
            = frame->DBGrid->CellRect(frame->DBGrid->MouseCoord(point.X, point.Y).X, titleRow);
        frame->PreparePopupAt((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2);
    }
    static QString shownOf(TGridFrame *frame) { return GridFrameShownOf(frame); }
    static TKIVDBVector *vectorOf(TGridFrame *frame, const QString &field)
    {
        TKIVDBGridVectors *columns = frame->DBGrid->Columns();
        // Walks the columns now in the grid, so a hidden field gives nil. The callers dereference
        // the result and must ask for fields that are shown.
        for (int i = 0; i < columns->Count(); ++i)
            if (columns->GetVector(i)->FieldName() == field)
                return columns->GetVector(i);
        return nullptr;
    }
    // The item reached by the captions; nil when one is missing.
    static TMenuItem *itemAt(TMenuItem *menu, const QStringList &path)
    {
        // Goes down one level for each caption and takes the first item that matches. Once a
        // caption is missing, menu becomes nil, and the check in the inner loop lets the remaining
        // captions pass without touching it. An empty path returns the menu itself.
        for (const QString &caption : path) {
            TMenuItem *next = nullptr;
            for (int i = 0; menu && i < menu->Count() && !next; ++i)
                if (menu->Items(i)->Caption() == caption)
                    next = menu->Items(i);
            menu = next;
        }
        return menu;
    }
    // Captions of the sub-items, nested ones in brackets; "*" marks the default item.
    static QString itemsOf(TMenuItem *item)
    {
        // Works recursively, so one string holds both order and nesting: a default "Отменить"
        // followed by a separator and a sub-menu with one item reads "Отменить*, -, Карточка
        // [Город]". Visibility is not looked at, so hidden items are listed as well.
        QStringList parts;
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem *sub = item->Items(i);
            QString text = sub->Caption() + (sub->Default() ? u"*"_s : QString());
            if (sub->Count() > 0)
                text += u" ["_s + itemsOf(sub) + u"]"_s;
            parts << text;
        }
        return parts.join(u", "_s);
    }

    // Needs storeDir to exist, since the path is made from it. The initializer of ownSetups calls
    // this, so storeDir has to stay declared before ownSetups.
    QString storeFile() const { return storeDir.filePath(u"registry.xml"_s); }
    // The key of the set-up kept for the frame: another user, database or frame name gives another.
    static inline const QString kConnection
        = u"Protocol=postgresql-8;HostName=db1;Port=5432;Database=firms;User=kiv;Password=x1"_s;
    // What the store keeps under the key: the columns' text and the frozen count; empty when
    // the key is missing.
    QStringList storedUnder(const QString &key) const
    {
        // The key is opened without creating it, so reading leaves no trace. A missing key gives
        // an empty list and an existing one gives two strings even when both are blank; callers
        // may thus use isEmpty() to ask whether a set-up is kept.
        TRegistry store(storeFile());
        if (!store.OpenKey(u"\\"_s + key, false))
            return {};
        return {store.ReadString(u"Columns"_s), store.ReadString(u"Frozen"_s)};
    }
    void storeUnder(const QString &key, const QString &columns, const QString &frozen) const
    {
        TRegistry store(storeFile());
        // A failed ASSERT in a helper leaves the helper and not the calling test, so after a
        // failure here the test goes on with nothing written.
        ASSERT_TRUE(store.OpenKey(u"\\"_s + key, true));
        store.WriteString(u"Columns"_s, columns);
        store.WriteString(u"Frozen"_s, frozen);
    }

    // Declaration order is destruction order reversed: the form would go first, then panel,
    // source, data, the descriptors, the redirected registry and at last the folder. What points
    // at something is declared after it; keep that when adding members.
    QTemporaryDir storeDir;
    // The user's own set-ups go to a file of the test's own.
    kivtest::ScopedUserRegistry ownSetups {storeFile()};
    OwnedPtr<TKIVAliasList> aliasList;
    OwnedPtr<TDBDescList> descs;
    // Points into descs, which owns the descriptor.
    TListDesc *list = nullptr;
    OwnedPtr<TListedDataSet> data {TListedDataSet::Create(nullptr)};
    OwnedPtr<TDataSource> source {TDataSource::Create(nullptr)};
    OwnedPtr<TRecordingPanel> panel {TRecordingPanel::Create(nullptr)};
    OwnedPtr<TClientHost> form;
};

// Checks the frame as it comes from its form, before any pop-up is prepared: grid look, item
// order, shortcuts and tags. The visibility seen here is the starting state that PreparePopupAt()
// later changes.
TEST_F(GridFrame, theMenuInItsOrderWithCaptionsShortCutsAndTags)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    EXPECT_EQ(frame->GroupBox->BaseCaption(), u"Перечень"_s);
    EXPECT_EQ(frame->DBGrid->Parent(), frame->GroupBox);
    EXPECT_EQ(frame->DBGrid->Align(), alClient);
    EXPECT_EQ(frame->DBGrid->Color(), TColor(15138790));
    EXPECT_TRUE(frame->DBGrid->TabOnReturn());
    EXPECT_EQ(frame->DBGrid->Options(),
        (TKIVDBGridOptions {dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
            dgRowLines, dgConfirmDelete}));
    EXPECT_EQ(frame->DBGrid->PopupMenu(), frame->DBGridPopupMenu);
    EXPECT_EQ(frame->DBGrid->GetFormat(TTextGrid::kSunkFormat)->Color(), TColor(14811135));
    EXPECT_EQ(frame->DBGrid->GetFormat(TTextGrid::kGroupFixedFormat)->Font()->Color(), clMaroon);
    TMenuItem *items = frame->DBGridPopupMenu->Items();
    // The split on ", " does not know about nesting, so a sub-menu falls apart into pieces:
    // "Создать [Отменить, -]" becomes "Создать [Отменить" and "-]". The expected list is written
    // in the same pieces.
    const QStringList captions = itemsOf(items).split(u", "_s);
    const QStringList expected {u"Отменить*"_s, u"-"_s, u"Создать [Отменить"_s, u"-]"_s,
        u"Обновить (F9)"_s, u"-"_s, u"Копировать ячейку"_s, u"Копировать всё c заголовками"_s,
        u"Копировать всё без заголовков"_s, u"-"_s, u"Вставить"_s, u"Вставить для всех"_s, u"-"_s,
        u"Скрыть"_s, u"Показать [Отменить*"_s, u"-]"_s, u"Сохранить настройки"_s,
        u"Настройки по умолчанию"_s, u"-"_s, u"Сумма"_s,
        u"Показать значения округленными [до целого"_s, u"до 0.1"_s, u"до 0.01"_s, u"до 0.001"_s,
        u"до 0.0001"_s, u"до 0.00001"_s, u"до 0.000001]"_s, u"-"_s, u"Выбрать всё (Ctrl+A)"_s,
        u"Отменить выбор (Ctrl+O)"_s, u"Инвертировать выбор (Ctrl+I)"_s, u"-"_s, u"Перейти на "_s,
        u"Перейти на"_s, u"-"_s, u"&Действия"_s};
    EXPECT_EQ(captions, expected);
    // The Latin "c" of the contract text.
    EXPECT_TRUE(frame->CopyTGridMI->Caption().contains(u" c "_s));
    EXPECT_EQ(frame->CopyCellMI->ShortCut(), ShortCut(u'C', TShiftState {ssCtrl}));
    EXPECT_EQ(frame->PasteMI->ShortCut(), ShortCut(u'V', TShiftState {ssCtrl}));
    EXPECT_EQ(frame->PasteAllMI->ShortCut(), ShortCut(u'D', TShiftState {ssCtrl}));
    // 65, 79 and 73 are the character codes of A, O and I, the letters shown with Ctrl in the
    // captions of these three items.
    EXPECT_EQ(frame->MIMSAll->Tag(), 65);
    EXPECT_EQ(frame->MIMSClear->Tag(), 79);
    EXPECT_EQ(frame->MIMSInv->Tag(), 73);
    EXPECT_EQ(frame->SumColumnMI->ImageIndex(), 345);
    for (TMenuItem *hidden : {frame->GridCreateItemMI, frame->SumColumnMI, frame->MIMSAll,
             frame->MIMSClear, frame->MIMSInv, frame->ActionsGridMI})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name().toStdString();
    std::vector<int> tags;
    for (int i = 0; i < frame->OkruglDataMI->Count(); ++i)
        tags.push_back(int(frame->OkruglDataMI->Items(i)->Tag()));
    // Each tag is the power of ten for the digits kept: the item "до целого" has 1 and "до 0.01"
    // has 100. The order matters too, since the rounding test picks the items by index.
    EXPECT_EQ(tags, (std::vector<int> {1, 10, 100, 1000, 10000, 100000, 1000000}));
}

// Each case sets login flags, list, columns and form script, prepares the pop-up over one column
// and compares which items are visible, enabled and captioned. The rules for an ordinary user, a
// built-in one and a data set without a list can be read off the table.
TEST_F(GridFrame, thePopupForTheUserTheColumnAndTheList)
{
    struct Case
    {
        const char *name;
        bool builtIn;
        bool listed;
        QString visible;
        QString column;
        QString script;
        // Expected.
        QString goSetup; // empty: hidden
        QString goScript;
        QString hide; // "-" disabled
        // The index of the nearest header times 1024 plus the index of the property. NAME has
        // index 1 under "-F" with index 3, so 3 * 1024 + 1 = 3073; CREDIT is 6 * 1024 + 4 = 6148.
        // With nothing to hide the tag is 0.
        int hideTag;
        bool sum;
        QString save; // empty: hidden
        bool restore;
    };
    // The case "oneColumn" stands over CREDIT, a float field, and still expects no sum: as the
    // sole column it can neither be hidden nor summed. "ordinaryOverText" has a form script but no
    // item for it, because that item is for the built-in user.
    const Case cases[] {
        {"ordinaryOverText", false, true, u"NAME;CREDIT"_s, u"NAME"_s, u"Форма"_s, {}, {},
            u"Скрыть \"Карточка / Фирма / Имя\""_s, 3 * 1024 + 1, false, u"Сохранить настройки"_s,
            true},
        {"ordinaryOverFloat", false, true, u"NAME;CREDIT"_s, u"CREDIT"_s, {}, {}, {},
            u"Скрыть \"Карточка / Деньги / Кредитный лимит\""_s, 6 * 1024 + 4, true,
            u"Сохранить настройки"_s, true},
        {"builtInOverFloat", true, true, u"NAME;CREDIT"_s, u"CREDIT"_s, u"Фирмы.Форма"_s,
            u"Перейти на Фирмы (фирмы)"_s, u"Перейти на Фирмы.Форма"_s,
            u"Скрыть \"Карточка / Деньги / Кредитный лимит\""_s, 6 * 1024 + 4, true,
            u"Редактировать настройки"_s, false},
        {"builtInWithoutScript", true, true, u"NAME;CREDIT"_s, u"NAME"_s, {},
            u"Перейти на Фирмы (фирмы)"_s, {}, u"Скрыть \"Карточка / Фирма / Имя\""_s, 3 * 1024 + 1,
            false, u"Редактировать настройки"_s, false},
        {"oneColumn", false, true, u"CREDIT"_s, u"CREDIT"_s, {}, {}, {}, u"-"_s, 0, false,
            u"Сохранить настройки"_s, true},
        {"noColumnUnderTheMouse", false, true, u"NAME;CREDIT"_s, QString(), {}, {}, {}, u"-"_s, 0,
            false, u"Сохранить настройки"_s, true},
        {"listForbidsSetups", true, false, u"NAME;CREDIT"_s, u"CREDIT"_s, {}, u"Перейти на "_s, {},
            {}, 0, true, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetLoginFlags({c.builtIn, c.builtIn});
        // Has to be set before the frame is built, since the frame takes the list from the data
        // set it is connected to.
        data->list = c.listed ? list : nullptr;
        TGridFrame *frame = frameOver(c.visible);
        form->script = c.script;
        popupOver(frame, c.column);
        EXPECT_EQ(frame->GoSetup->Visible(), !c.goSetup.isEmpty());
        // Without a list there is no name for the caption, so just the visibility is compared. The
        // text given in "listForbidsSetups" merely marks the item as expected to be visible.
        if (!c.goSetup.isEmpty() && c.listed) {
            EXPECT_EQ(frame->GoSetup->Caption(), c.goSetup);
        }
        EXPECT_EQ(frame->GoScript->Visible(), !c.goScript.isEmpty());
        if (!c.goScript.isEmpty()) {
            EXPECT_EQ(frame->GoScript->Caption(), c.goScript);
        }
        EXPECT_EQ(frame->HideGridColumnMI->Visible(), c.listed);
        // Without a list the hide item is invisible, and its caption, state and tag are not
        // compared. Where there is a list, "-" in the table means the plain caption "Скрыть" on a
        // disabled item.
        if (c.listed) {
            EXPECT_EQ(frame->HideGridColumnMI->Enabled(), c.hide != u"-"_s);
            EXPECT_EQ(frame->HideGridColumnMI->Caption(), c.hide == u"-"_s ? u"Скрыть"_s : c.hide);
            EXPECT_EQ(frame->HideGridColumnMI->Tag(), c.hideTag);
        }
        EXPECT_EQ(frame->SumColumnMI->Visible(), c.sum);
        EXPECT_EQ(frame->SaveSetupMI->Visible(), !c.save.isEmpty());
        if (!c.save.isEmpty()) {
            EXPECT_EQ(frame->SaveSetupMI->Caption(), c.save);
        }
        EXPECT_EQ(frame->ShowGridColumnsMI->Visible(), c.listed);
        EXPECT_EQ(frame->RestoreDefaultSetupMI->Visible(), c.restore);
    }
}

// The sub-menus mirror the title headers, and "Показать все" heads a level when more than one
// property can be shown below it. "Деньги" offers just TOWN, so it has no such item, while "Фирма"
// with ID and CODE does.
TEST_F(GridFrame, showOffersTheHiddenPropertiesUnderTheirHeaders)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    // Three title rows: "Карточка", then "Фирма" and "Деньги", then the columns' own titles.
    ASSERT_EQ(frame->DBGrid->FixedRecCount(), 3);

    popupOver(frame, u"NAME"_s);
    // ID, CODE and TOWN are offered; NOTE is hidden by its descriptor, INN has no field. "Фирма"
    // covers ID, NAME and CODE, "Деньги" CREDIT and TOWN, "Карточка" both.
    EXPECT_EQ(itemsOf(frame->ShowGridColumnsMI),
        u"Показать все*, -, Карточка [Показать все*, -, Фирма [Показать все*, -, Код, Шифр], "
        u"Деньги [Город]]"_s);
    // Again: rebuilt, not added to.
    popupOver(frame, u"NAME"_s);
    EXPECT_EQ(itemsOf(frame->ShowGridColumnsMI),
        u"Показать все*, -, Карточка [Показать все*, -, Фирма [Показать все*, -, Код, Шифр], "
        u"Деньги [Город]]"_s);
    // One property left to offer: the first item cancels.
    frame = frameOver(u"ID;NAME;CODE;CREDIT"_s);
    popupOver(frame, u"NAME"_s);
    EXPECT_EQ(itemsOf(frame->ShowGridColumnsMI), u"Отменить*, -, Карточка [Деньги [Город]]"_s);
    // All fields shown: nothing to offer.
    frame = frameOver(u"*"_s);
    popupOver(frame, u"NAME"_s);
    EXPECT_EQ(itemsOf(frame->ShowGridColumnsMI), u"Отменить*"_s);
}

TEST_F(GridFrame, createAndCancelChangeNothing)
{
    TGridFrame *frame = frameOver(u"ID;NAME;CODE;CREDIT"_s);
    data->Next();
    popupOver(frame, u"NAME"_s);
    // One property left to offer: the first item of "Показать" cancels.
    ASSERT_EQ(frame->ShowGridColumnsMI->Items(0)->Caption(), u"Отменить"_s);
    // Columns and record number in one string, here "ID;NAME;CODE;CREDIT 2". The cursor was moved
    // off the first row beforehand, so a jump back to the start would show.
    const QString before = shownOf(frame) + u" "_s + QString::number(data->RecNo());
    for (TMenuItem *item : {frame->GridCreateItemMI, frame->ShowGridColumnsMI->Items(0)}) {
        item->Click();
        EXPECT_EQ(shownOf(frame) + u" "_s + QString::number(data->RecNo()), before)
            << item->Caption().toStdString();
    }
    EXPECT_FALSE(frame->GridCreateItemMI->Visible());
    EXPECT_EQ(data->State(), dsBrowse);
}

// Hiding works on the grid's columns alone: the fields stay visible, the cursor stays on record 2
// and the data set stays in browse state. A title row above the column's own one hides the whole
// group under that header, unless this would empty the grid.
TEST_F(GridFrame, hideTakesTheColumnOrTheGroupUnderThePointerAndLeavesTheData)
{
    struct Case
    {
        const char *name;
        QString visible; // the grid's lists as the form gives them; "-" leaves them empty
        QString column;
        int titleRow; // -1: a data row
        // Expected.
        QString caption;
        QString shown;
    };
    // With the pointer on title row 1 over CODE, the header is "Фирма", so NAME and CODE go
    // together and CREDIT;TOWN remain. On row 0 the header "Карточка" covers all four columns;
    // hiding them would leave none, so CREDIT alone goes and NAME;CODE;TOWN remain.
    const Case cases[] {
        {"aColumn", u"NAME;CODE;CREDIT;TOWN"_s, u"NAME"_s, -1,
            u"Скрыть \"Карточка / Фирма / Имя\""_s, u"CODE;CREDIT;TOWN"_s},
        {"itsOwnTitle", u"NAME;CODE;CREDIT;TOWN"_s, u"TOWN"_s, 2,
            u"Скрыть \"Карточка / Деньги / Город\""_s, u"NAME;CODE;CREDIT"_s},
        {"theLowerGroup", u"NAME;CODE;CREDIT;TOWN"_s, u"CODE"_s, 1,
            u"Скрыть \"Карточка / Фирма\""_s, u"CREDIT;TOWN"_s},
        {"theOtherLowerGroup", u"NAME;CODE;CREDIT;TOWN"_s, u"CREDIT"_s, 1,
            u"Скрыть \"Карточка / Деньги\""_s, u"NAME;CODE"_s},
        // "Карточка" holds every column shown: the column alone goes.
        {"aGroupOfEverything", u"NAME;CODE;CREDIT;TOWN"_s, u"CREDIT"_s, 0,
            u"Скрыть \"Карточка / Деньги / Кредитный лимит\""_s, u"NAME;CODE;TOWN"_s},
        {"allFields", u"*"_s, u"CODE"_s, -1, u"Скрыть \"Карточка / Фирма / Шифр\""_s,
            u"ID;NAME;CREDIT;TOWN;NOTE"_s},
        {"theGridsOwnSet", u"-"_s, u"ID"_s, -1, u"Скрыть \"Карточка / Фирма / Код\""_s,
            u"NAME;CODE;CREDIT;TOWN;NOTE"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGridFrame *frame = c.visible == u"-"_s ? frameWithItsOwnColumns() : frameOver(c.visible);
        // The data set is shared by the cases, so the cursor is first put in a known place: record
        // 2, whose NAME is checked after the click.
        data->First();
        data->Next();
        if (c.titleRow < 0)
            popupOver(frame, c.column);
        else
            popupOverTitle(frame, c.column, c.titleRow);
        EXPECT_EQ(frame->HideGridColumnMI->Caption(), c.caption);
        ASSERT_TRUE(frame->HideGridColumnMI->Enabled());
        frame->HideGridColumnMI->Click();
        // At once, without a repaint or a reopening.
        EXPECT_EQ(shownOf(frame), c.shown);
        EXPECT_EQ(data->RecNo(), 2);
        EXPECT_EQ(data->State(), dsBrowse);
        EXPECT_EQ(data->RecordCount(), 2);
        EXPECT_EQ(data->FieldByName(u"NAME"_s)->AsString(), u"Берёзка"_s);
        // The columns went from the grid, not from the data. Code that reads or shows these fields
        // elsewhere must not notice the hiding.
        for (TField *field : *data->Fields())
            EXPECT_TRUE(field->Visible()) << field->FieldName().toStdString();
        // What went is offered again.
        popupOver(frame, c.shown.section(u';', 0, 0));
        EXPECT_NE(itemsOf(frame->ShowGridColumnsMI), u"Отменить*"_s);
    }
}

// The rule is tried in three ways: the item is disabled, a click on it changes nothing, and
// HideFields() called directly refuses as well. The last call matters because it does not pass
// through the menu's disabled state.
TEST_F(GridFrame, theLastColumnIsNeverHidden)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    popupOver(frame, u"NAME"_s);
    frame->HideGridColumnMI->Click();
    ASSERT_EQ(shownOf(frame), u"CREDIT"_s);
    popupOver(frame, u"CREDIT"_s);
    EXPECT_FALSE(frame->HideGridColumnMI->Enabled());
    frame->HideGridColumnMI->Click();
    frame->HideFields({u"CREDIT"_s});
    EXPECT_EQ(shownOf(frame), u"CREDIT"_s);
}

// Each case starts from NAME;CREDIT and clicks one item found by its captions. The columns come
// back where the list has them and not at the end: CODE returns between NAME and CREDIT, ID before
// NAME.
TEST_F(GridFrame, showPutsTheChosenColumnsBackInTheListsOrder)
{
    struct Case
    {
        const char *name;
        QStringList path; // captions from "Показать" down
        QString shown;
    };
    const Case cases[] {
        {"oneProperty", {u"Карточка"_s, u"Фирма"_s, u"Шифр"_s}, u"NAME;CODE;CREDIT"_s},
        {"theFirstProperty", {u"Карточка"_s, u"Фирма"_s, u"Код"_s}, u"ID;NAME;CREDIT"_s},
        {"aSubMenusAll", {u"Карточка"_s, u"Фирма"_s, u"Показать все"_s}, u"ID;NAME;CODE;CREDIT"_s},
        {"theOnlyOneOfASubMenu", {u"Карточка"_s, u"Деньги"_s, u"Город"_s}, u"NAME;CREDIT;TOWN"_s},
        {"theUpperSubMenusAll", {u"Карточка"_s, u"Показать все"_s}, u"ID;NAME;CODE;CREDIT;TOWN"_s},
        {"everything", {u"Показать все"_s}, u"ID;NAME;CODE;CREDIT;TOWN"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
        popupOver(frame, u"NAME"_s);
        TMenuItem *item = itemAt(frame->ShowGridColumnsMI, c.path);
        // Stops the test when a caption is not found; the click below would otherwise go through a
        // nil pointer.
        ASSERT_NE(item, nullptr);
        item->Click();
        EXPECT_EQ(shownOf(frame), c.shown);
        // NOTE stays hidden by its descriptor.
        EXPECT_FALSE(shownOf(frame).contains(u"NOTE"_s));
    }
}

// Two kinds of defaults are covered. First the column lists given by the form come back after
// hiding and showing. Then a set-up attached to the grid is dropped when it is marked as a user's
// and kept when it is not.
TEST_F(GridFrame, theDefaultsBringBackTheFormsColumnsAndDropAUsersSetup)
{
    TGridFrame *frame = frameOver(u"NAME;CODE;CREDIT"_s);
    TKIVDBVector *credit = frame->DBGrid->Columns()->GetVector(2);
    ASSERT_EQ(credit->FieldName(), u"CREDIT"_s);
    credit->SetWidth(151);
    popupOver(frame, u"NAME"_s);
    frame->HideGridColumnMI->Click();
    // NAME has just been hidden, so the pop-up is prepared over CODE, the first column left.
    // Without this the show menu would still be the one built before the hiding.
    popupOver(frame, u"CODE"_s);
    frame->ShowGridColumnsMI->Items(0)->Click(); // "Показать все"
    ASSERT_EQ(shownOf(frame), u"ID;NAME;CODE;CREDIT;TOWN"_s);
    EXPECT_EQ(vectorOf(frame, u"CREDIT"_s)->Width(), 151) << "the width the user gave stays";
    frame->RestoreDefaultSetupMI->Click();
    EXPECT_EQ(shownOf(frame), u"NAME;CODE;CREDIT"_s);
    // Not just the columns on view but the two field lists themselves are back at what frameOver()
    // gave, so a later rebuild of the columns starts from the form's choice.
    EXPECT_EQ(frame->DBGrid->VisibleFields(), u"NAME;CODE;CREDIT"_s);
    EXPECT_EQ(frame->DBGrid->HiddenFields(), u"*"_s);
    // The defaults bring back which columns are shown, not how wide they are: 151 survives both
    // the rebuild through the show menu and the return to the defaults.
    EXPECT_EQ(vectorOf(frame, u"CREDIT"_s)->Width(), 151);

    // A stored set-up marked as a user's gives way to the list's own columns; another stays.
    for (const bool user : {false, true}) {
        SCOPED_TRACE(user ? "user's" : "context's");
        frame = frameWithItsOwnColumns();
        // The list owns the added set-up and keeps it after the pass, so the second pass adds
        // another one beside it.
        TGridSetup *setup = list->Views()->AddView();
        setup->SetIsUser(user);
        const QString own = shownOf(frame);
        // The set-up shows TOWN, then NAME.
        setup->FieldViewOf(u"TOWN"_s);
        // The order of these two calls is the order of the columns: TOWN before NAME, the reverse
        // of the list. This lets the test tell the set-up's columns from the list's own.
        setup->FieldViewOf(u"NAME"_s);
        frame->DBGrid->SetGridSetup(setup);
        ASSERT_EQ(shownOf(frame), u"TOWN;NAME"_s);
        frame->RestoreDefaultSetupMI->Click();
        EXPECT_EQ(frame->DBGrid->GridSetup(), user ? nullptr : setup);
        EXPECT_EQ(shownOf(frame), user ? own : u"TOWN;NAME"_s);
        // Detaches the set-up, which belongs to the list, before the form and its grid are
        // replaced or destroyed.
        frame->DBGrid->SetGridSetup(nullptr);
    }
}

// Saving takes one of three ways: a message that the set-up is stored, a message why it is not, or
// the settings panel for a built-in user with a main window. A built-in user without a main window
// has no panel to go to and saves like any other user.
TEST_F(GridFrame, savingKeepsTheUsersSetupOrSaysWhyNotOrOpensTheSettingsPanel)
{
    struct Case
    {
        const char *name;
        bool builtIn;
        bool mainWindow;
        QString user;
        QByteArray store; // the store file's bytes; empty: no file
        // Expected.
        QString box; // the box's text (its start for a damaged store); empty: none
        QStringList panel;
        bool stored;
    };
    const QString notStored = u"Настройки таблицы не сохранены: для этого списка нет хранилища "
                              u"настроек пользователя. Выбранные столбцы остаются, пока открыто "
                              u"окно."_s;
    // The count of 4 for frameOver("NAME;CREDIT") after hiding NAME: ID, CODE and TOWN are left
    // out by the form's lists, NAME by the user. NOTE is not counted, because its property hides
    // it.
    const QString stored = u"Настройки таблицы \"Фирмы\" сохранены для пользователя \"operator\".\n"
                           u"Столбцы по порядку: Кредитный лимит.\n"
                           u"Скрыто столбцов: 4. Ширина задана столбцам: 0. "
                           u"Закреплено столбцов: 0."_s;
    // Both elements are left open, so the text is not well-formed XML and the store cannot be
    // read.
    const QByteArray damaged = "<registry><key name=\"Software\">";
    const Case cases[] {
        {"ordinary", false, true, u"operator"_s, {}, stored, {}, true},
        {"beforeALogin", false, true, {}, {}, notStored, {}, false},
        {"builtIn", true, true, u"ADM"_s, {}, {}, {u"list Фирмы"_s}, false},
        {"builtInWithoutTheMainWindow", true, false, u"operator"_s, {}, stored, {}, true},
        // The store's reason is told, and the file is left for the user to mend.
        {"aDamagedStore", false, true, u"operator"_s, damaged,
            u"Настройки таблицы не сохранены: Файл реестра \"%1\" повреждён: "_s.arg(storeFile()),
            {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A set-up stored by the case before would otherwise be loaded into this case's frame and
        // would also count as stored at the end.
        QFile::remove(storeFile());
        if (!c.store.isEmpty()) {
            QFile file(storeFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.store);
        }
        SetLoginFlags({c.builtIn, c.builtIn});
        SetLoginUserName(c.user);
        RootEnv()->setService<IrMainF>(c.mainWindow ? panel.get() : nullptr);
        panel->shown.clear();
        // Takes the message boxes in place of a real window: it records text, caption and flags,
        // and the click returns without anyone answering.
        AnsweringPresenter presenter;
        ScopedMessagePresenter scoped(presenter);
        TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
        popupOver(frame, u"NAME"_s);
        frame->HideGridColumnMI->Click();
        frame->SaveSetupMI->Click();
        // An ASSERT and not an EXPECT, because requests[0] is read below and must exist. It also
        // proves that no box appears when the settings panel is opened.
        ASSERT_EQ(presenter.requests.size(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty() && c.store.isEmpty()) {
            EXPECT_EQ(presenter.requests[0].text, c.box);
            EXPECT_EQ(presenter.requests[0].caption, u"Настройки таблицы"_s);
            EXPECT_EQ(presenter.requests[0].flags, MB_OK | MB_ICONINFORMATION);
        } else if (!c.box.isEmpty()) {
            // The middle of the text is the reader's own account of the damage, which the test
            // does not pin down. The start with the file's path and the closing sentence are
            // fixed.
            const QString &text = presenter.requests[0].text;
            EXPECT_TRUE(text.startsWith(c.box)) << text.toStdString();
            EXPECT_TRUE(text.endsWith(u"\nВыбранные столбцы остаются, пока открыто окно."_s))
                << text.toStdString();
            EXPECT_EQ(presenter.requests[0].caption, u"Настройки таблицы"_s);
            EXPECT_EQ(presenter.requests[0].flags, MB_OK | MB_ICONWARNING);
        }
        EXPECT_EQ(panel->shown, c.panel);
        if (!c.store.isEmpty()) {
            QFile file(storeFile());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Compared byte for byte: a failed save must not replace the damaged file with a fresh
            // one, since that would lose what the user could still recover.
            EXPECT_EQ(file.readAll(), c.store);
        } else {
            // The key is asked first because it is empty when no user is logged in, as in
            // "beforeALogin". An empty key means nothing stored and is not looked up.
            EXPECT_EQ(
                !frame->OwnSetupKey().isEmpty() && !storedUnder(frame->OwnSetupKey()).isEmpty(),
                c.stored);
        }
        // The choice stays as it is.
        EXPECT_EQ(shownOf(frame), u"CREDIT"_s);
    }
    RootEnv()->setService<IrMainF>(panel.get());
}

// "Скрыто столбцов" counts the columns the user may show again: the set-up also keeps hidden the
// fields the list never shows (its view or the field's property hides them), and those are no
// column the user hid.
TEST_F(GridFrame, theSavedCountOfHiddenColumnsLeavesOutWhatTheListNeverShows)
{
    struct Case
    {
        const char *name;
        QString visible; // the form's own columns; empty: the grid's own lists
        QString unseen; // a field the list's view does not show; empty: none
        QStringList hide; // what the user hides
        // Expected.
        int hidden;
    };
    // NOTE's property hides it: never counted, though the grid's own lists show it.
    const Case cases[] {
        {"nothingHidden", {}, {}, {}, 0},
        {"oneHidden", {}, {}, {u"CODE"_s}, 1},
        {"twoHidden", {}, {}, {u"CODE"_s, u"TOWN"_s}, 2},
        {"aFieldTheListDoesNotShow", {}, u"TOWN"_s, {u"CODE"_s}, 1},
        // ID, CODE and TOWN may be shown again.
        {"theFormsOwnColumns", u"NAME;CREDIT;TOWN"_s, {}, {u"TOWN"_s}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(storeFile());
        // Done before the frame is built, since the grid makes its columns from the fields'
        // visibility at that time.
        if (!c.unseen.isEmpty())
            data->FieldByName(c.unseen)->SetVisible(false);
        AnsweringPresenter presenter;
        ScopedMessagePresenter scoped(presenter);
        TGridFrame *frame = c.visible.isEmpty() ? frameWithItsOwnColumns() : frameOver(c.visible);
        for (const QString &field : c.hide) {
            popupOver(frame, field);
            frame->HideGridColumnMI->Click();
        }
        frame->SaveSetupMI->Click();
        // Put back ahead of the ASSERT, which would leave the test at once, and ahead of the next
        // case, which uses the same data set.
        if (!c.unseen.isEmpty())
            data->FieldByName(c.unseen)->SetVisible(true);
        ASSERT_EQ(presenter.requests.size(), 1);
        EXPECT_TRUE(presenter.requests[0].text.contains(u"\nСкрыто столбцов: %1. "_s.arg(c.hidden)))
            << qPrintable(presenter.requests[0].text);
    }
}

// An entry is name, visibility and width, parted by commas, and the entries are parted by
// semicolons. Since both signs and "%" can stand in a field name, they are escaped there; without
// that a name could split an entry.
TEST_F(GridFrame, theColumnsTextReadsBackAndABrokenOneIsRefused)
{
    const std::vector<TOwnGridColumn> columns {
        {u"NAME"_s, true, 0}, {u"a,b;c%d"_s, false, 12}, {u"ГОРОД"_s, true, 1000}};
    const QString text = OwnGridColumnsText(columns);
    // "a,b;c%d" turns into "a%2Cb%3Bc%25d", with the codes of comma, semicolon and percent in hex.
    // Cyrillic letters stay as they are. The width 1000 of the last column is the largest that
    // reads back unchanged.
    EXPECT_EQ(text, u"NAME,1,0;a%2Cb%3Bc%25d,0,12;ГОРОД,1,1000"_s);
    EXPECT_EQ(ParseOwnGridColumns(text), columns);

    // One fault anywhere refuses the whole text, even if other entries are good. "sameNameTwice"
    // shows that names are compared without regard to case, and "nothingShown" that at least one
    // column has to be visible. Numbers must be in their plain form: "04" and "+4" are refused.
    const struct
    {
        const char *name;
        QString text;
    } broken[] {
        {"empty", {}},
        {"twoParts", u"NAME,1"_s},
        {"fourParts", u"NAME,1,0,0"_s},
        {"visibleTwo", u"NAME,2,0"_s},
        {"widthNotANumber", u"NAME,1,wide"_s},
        {"widthWithBlank", u"NAME,1, 4"_s},
        {"widthWithPlus", u"NAME,1,+4"_s},
        {"widthWithLeadingZero", u"NAME,1,04"_s},
        {"emptyName", u",1,0"_s},
        {"cutEscape", u"NA%2,1,0"_s},
        {"notHexEscape", u"NA%zz,1,0"_s},
        {"sameNameTwice", u"NAME,1,0;name,0,0"_s},
        {"nothingShown", u"NAME,0,0;CODE,0,0"_s},
        {"emptyEntry", u"NAME,1,0;"_s},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseOwnGridColumns(c.text).has_value());
    }

    // A width no grid can show is the column's own (0); the other columns stay as kept.
    for (const QString &width : {u"-3"_s, u"1001"_s, u"100000"_s, u"99999999999999999999"_s}) {
        SCOPED_TRACE(width.toStdString());
        const std::vector<TOwnGridColumn> kept {
            {u"NAME"_s, true, 0}, {u"CODE"_s, false, 12}, {u"TOWN"_s, true, 30}};
        EXPECT_EQ(ParseOwnGridColumns(u"NAME,1,"_s + width + u";CODE,0,12;TOWN,1,30"_s), kept);
    }
}

// The forms the set-ups of users are already stored under: "\", "%" and control characters as
// "%XX", everything else (blanks, Cyrillic) as it is.
TEST(OwnGridSetupStoredKeys, eachPartKeepsItsStoredForm)
{
    const struct
    {
        const char *name;
        // The first four are the parts as the program has them, key is the text expected from
        // them. The user "a%5Cb" becomes "a%255Cb", because its percent sign is escaped as well;
        // so it cannot meet the key of a user named "a\b", which gives "a%5Cb".
        QString database, user, list, context, key;
    } cases[] {
        {"blanks and Cyrillic", u"db 1:5432/фирмы"_s, u"Пётр Петров"_s, u"фирмы"_s,
            u"Form|KIVRoot.Frame 1"_s,
            u"Software\\Tellmar\\KIV\\GridSetups\\db 1:5432/фирмы\\Пётр Петров\\фирмы\\"
            u"Form|KIVRoot.Frame 1"_s},
        {"separators and escapes", u"h:1/a\\b"_s, u"a%5Cb"_s, u"\\"_s, u"%"_s,
            u"Software\\Tellmar\\KIV\\GridSetups\\h:1/a%5Cb\\a%255Cb\\%5C\\%25"_s},
        {"control characters", u"d"_s, u"u\tv"_s, u"l\x01"_s, u"c\nd"_s,
            u"Software\\Tellmar\\KIV\\GridSetups\\d\\u%09v\\l%01\\c%0Ad"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnGridSetupKey(c.database, c.user, c.list, c.context), c.key);
    }
}

// Starts from one key and changes one part at a time; the result has to be another key each time.
// Parts that are missing give no key at all rather than one shared by several users.
TEST_F(GridFrame, theKeyTellsDatabasesUsersListsAndPlacesApart)
{
    // Host, port and database name make up the text: HostName=db1, Port=5432 and Database=firms
    // give "db1:5432/firms". Below, a connection text without a database gives an empty string,
    // which in turn leads to an empty key.
    EXPECT_EQ(OwnGridSetupDatabase(kConnection), u"db1:5432/firms"_s)
        << "neither the database login nor its password";
    EXPECT_EQ(OwnGridSetupDatabase(u"HostName=h;User=u"_s), QString());
    const QString key = OwnGridSetupKey(u"db1:5432/firms"_s, u"operator"_s, u"фирмы"_s, u"|F"_s);
    EXPECT_EQ(key, u"Software\\Tellmar\\KIV\\GridSetups\\db1:5432/firms\\operator\\фирмы\\|F"_s);
    const struct
    {
        const char *name;
        QString database, user, list, context;
    } others[] {
        {"database", u"db2:5432/firms"_s, u"operator"_s, u"фирмы"_s, u"|F"_s},
        {"user", u"db1:5432/firms"_s, u"Петрова"_s, u"фирмы"_s, u"|F"_s},
        {"list", u"db1:5432/firms"_s, u"operator"_s, u"единицы"_s, u"|F"_s},
        {"place", u"db1:5432/firms"_s, u"operator"_s, u"фирмы"_s, u"|G"_s},
        // A "\" in a part stays in that part: the user "a\b" is not user "a" of list "b".
        {"backslash", u"db1:5432/firms"_s, u"operator\\фирмы"_s, u"x"_s, u"|F"_s},
    };
    for (const auto &c : others) {
        SCOPED_TRACE(c.name);
        const QString other = OwnGridSetupKey(c.database, c.user, c.list, c.context);
        // Ignoring case makes the demand stricter: the keys must differ in more than upper and
        // lower case.
        EXPECT_NE(other.compare(key, Qt::CaseInsensitive), 0);
        // The number of "\" is the depth of the key. The user "operator\фирмы" has to become
        // "operator%5Cфирмы"; an unescaped sign would add a level and let parts slide into each
        // other.
        EXPECT_EQ(other.count(u'\\'), key.count(u'\\'));
    }
    EXPECT_EQ(OwnGridSetupKey({}, u"operator"_s, u"фирмы"_s, u"|F"_s), QString());
    EXPECT_EQ(OwnGridSetupKey(u"d"_s, {}, u"фирмы"_s, u"|F"_s), QString());
}

// Saves a set-up with one frame, then opens further frames under changed conditions. The set-up
// may come back only if user, database and frame name are all the same; otherwise the grid has to
// look as if nothing had been kept.
TEST_F(GridFrame, aSavedSetupComesBackInANewFrameForThatUserDatabaseAndPlaceOnly)
{
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped(presenter);
    TGridFrame *frame = frameWithItsOwnColumns();
    const QString own = shownOf(frame);
    ASSERT_EQ(own, u"ID;NAME;CODE;CREDIT;TOWN;NOTE"_s);
    // Measured before the change, as the yardstick for the frames that must not get the saved
    // width.
    const int ownCreditWidth = vectorOf(frame, u"CREDIT"_s)->Width();
    // The user hides CODE, widens CREDIT and freezes one column.
    popupOver(frame, u"CODE"_s);
    frame->HideGridColumnMI->Click();
    vectorOf(frame, u"CREDIT"_s)->SetWidth(ownCreditWidth + 120);
    frame->DBGrid->SetFixedDataVecs(1);
    ASSERT_EQ(shownOf(frame), u"ID;NAME;CREDIT;TOWN;NOTE"_s);
    frame->SaveSetupMI->Click();
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text,
        u"Настройки таблицы \"Фирмы\" сохранены для пользователя \"operator\".\n"
        u"Столбцы по порядку: Код, Имя, Кредитный лимит, Город, Примечание.\n"
        u"Скрыто столбцов: 1. Ширина задана столбцам: 1. Закреплено столбцов: 1."_s);
    const QString key = frame->OwnSetupKey();
    ASSERT_EQ(storedUnder(key).size(), 2);
    EXPECT_TRUE(
        QRegularExpression(u"^ID,1,0;NAME,1,0;CODE,0,0;CREDIT,1,[1-9][0-9]*;TOWN,1,0;NOTE,1,0$"_s)
            .match(storedUnder(key)[0])
            .hasMatch())
        << storedUnder(key)[0].toStdString();
    EXPECT_EQ(storedUnder(key)[1], u"1"_s);

    const struct
    {
        const char *name;
        QString user;
        QString connection;
        QString frameName; // empty: the first frame's
        // Expected.
        bool own;
    } cases[] {
        {"sameUser", u"operator"_s, kConnection, {}, true},
        {"otherUser", u"Петрова"_s, kConnection, {}, false},
        {"otherDatabase", u"operator"_s, u"HostName=db1;Port=5432;Database=other"_s, {}, false},
        {"otherPlace", u"operator"_s, kConnection, u"Второй"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // User and connection are set before the frame is created, because the frame looks for its
        // kept set-up while it opens.
        SetLoginUserName(c.user);
        SetLoginConnectionText(c.connection);
        form.reset(TClientHost::CreateNew<TClientHost>(nullptr));
        form->SetBounds(0, 0, 640, 240);
        TGridFrame *again = TGridFrame::Create(form.get());
        if (!c.frameName.isEmpty())
            again->SetName(c.frameName);
        again->SetParent(form.get());
        again->SetDataSource(source.get());
        form->Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(again->OwnSetupKey() == key, c.own);
        EXPECT_EQ(shownOf(again), c.own ? u"ID;NAME;CREDIT;TOWN;NOTE"_s : own);
        EXPECT_EQ(again->DBGrid->FixedDataVecs(), c.own ? 1 : 0);
        const int width = vectorOf(again, u"CREDIT"_s)->Width();
        if (c.own) {
            // The width is kept in characters; fields no property control binds take their own
            // (the database test sees it come back).
            EXPECT_NE(again->DBGrid->OwnGridSetup(), nullptr);
            // The kept set-up is the one in force, not merely loaded beside another. For the other
            // cases the grid has no set-up at all and the measured width is the original one.
            EXPECT_EQ(again->DBGrid->GridSetup(), again->DBGrid->OwnGridSetup());
        } else {
            EXPECT_EQ(width, ownCreditWidth);
            EXPECT_EQ(again->DBGrid->GridSetup(), nullptr);
        }
    }
}

// Goes the whole way round: hide, save, open again, show. The stored text keeps the hidden column
// at its position, and that position is what puts it back, also as the very first column or at the
// start of its group.
TEST_F(GridFrame, aColumnHiddenInASavedSetupIsShownAgainWhereItStood)
{
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped(presenter);
    const QString own = shownOf(frameWithItsOwnColumns());
    ASSERT_EQ(own, u"ID;NAME;CODE;CREDIT;TOWN;NOTE"_s);
    const struct
    {
        const char *name;
        QString field;
        QStringList path; // captions from "Показать" down
        QString kept; // the columns text up to the widths
    } cases[] {
        {"first", u"ID"_s, {u"Карточка"_s, u"Фирма"_s, u"Код"_s}, u"ID,0;NAME,1;CODE,1;CREDIT,1"_s},
        {"inAGroup", u"CODE"_s, {u"Карточка"_s, u"Фирма"_s, u"Шифр"_s},
            u"ID,1;NAME,1;CODE,0;CREDIT,1"_s},
        {"nextGroup", u"TOWN"_s, {u"Карточка"_s, u"Деньги"_s, u"Город"_s},
            u"ID,1;NAME,1;CODE,1;CREDIT,1;TOWN,0;NOTE,1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start with the grid's own columns; a set-up left from the case before
        // would already hide another field.
        QFile::remove(storeFile());
        TGridFrame *frame = frameWithItsOwnColumns();
        popupOver(frame, c.field);
        frame->HideGridColumnMI->Click();
        frame->SaveSetupMI->Click();
        QStringList kept = storedUnder(frame->OwnSetupKey());
        ASSERT_EQ(kept.size(), 2);
        EXPECT_EQ(
            kept[0].replace(QRegularExpression(u",[0-9]+(;|$)"_s), u"\\1"_s).left(c.kept.size()),
            c.kept);

        frame = frameWithItsOwnColumns();
        ASSERT_NE(frame->DBGrid->OwnGridSetup(), nullptr);
        // Shows that the saved hiding has really been loaded; without it the final comparison
        // would also hold for a frame that ignored the store.
        ASSERT_FALSE(shownOf(frame).split(u';').contains(c.field));
        popupOver(frame, u"NAME"_s);
        TMenuItem *item = itemAt(frame->ShowGridColumnsMI, c.path);
        ASSERT_NE(item, nullptr);
        item->Click();
        EXPECT_EQ(shownOf(frame), own);
    }
}

// Under a set-up that names only some columns, the kept set-up holds every column of the list:
// the others hidden, each after the column before it in the list, so that a later view of the
// list shows none of them and "Показать" puts one back there.
TEST_F(GridFrame, aSetupKeptUnderAPartialSetupHoldsTheListsOtherColumnsHidden)
{
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped(presenter);
    TGridFrame *frame = frameWithItsOwnColumns();
    TGridSetup *partial = list->Views()->AddView();
    partial->FieldViewOf(u"TOWN"_s);
    partial->FieldViewOf(u"NAME"_s);
    frame->DBGrid->SetGridSetup(partial);
    ASSERT_EQ(shownOf(frame), u"TOWN;NAME"_s);
    QStringList kept;
    for (const TOwnGridColumn &column : frame->CurrentOwnSetup().columns)
        kept << column.field + (column.visible ? u"+"_s : u"-"_s);
    // The list's order is ID, NAME, CODE, CREDIT, TOWN, NOTE. NOTE follows its neighbour TOWN,
    // CODE follows NAME, and CREDIT follows CODE, which has just been placed. ID has no column
    // before it and goes to the front. The two shown columns keep the order of the partial set-up.
    EXPECT_EQ(kept.join(u';'), u"ID-;TOWN+;NOTE-;NAME+;CODE-;CREDIT-"_s);

    frame->SaveSetupMI->Click();
    frame = frameWithItsOwnColumns();
    EXPECT_EQ(shownOf(frame), u"TOWN;NAME"_s);
    popupOver(frame, u"NAME"_s);
    TMenuItem *code = itemAt(frame->ShowGridColumnsMI, {u"Карточка"_s, u"Фирма"_s, u"Шифр"_s});
    ASSERT_NE(code, nullptr);
    code->Click();
    // CODE was kept right after NAME, so it appears there and not at its place in the list's own
    // order.
    EXPECT_EQ(shownOf(frame), u"TOWN;NAME;CODE"_s);
}

// "Показать" offers the columns in the order they would stand: the set-up's, then the list's
// others each after the column before it there; sub-menus by the first column they hold.
TEST_F(GridFrame, showOffersTheColumnsInTheOrderTheyWouldStand)
{
    const struct
    {
        const char *name;
        // The set-up's columns ("+" shown, "-" hidden); none: the list's own view.
        QStringList setup;
        QString shown;
        QString items;
    } cases[] {
        {"the list's own", {}, u"NAME;TOWN"_s,
            u"Показать все*, -, Карточка [Показать все*, -, Фирма [Показать все*, -, Код, Шифр], "
            u"Деньги [Кредитный лимит]]"_s},
        {"the set-up's order", {u"TOWN+"_s, u"CODE-"_s, u"NAME+"_s, u"ID-"_s}, u"TOWN;NAME"_s,
            u"Показать все*, -, Карточка [Показать все*, -, Фирма [Показать все*, -, Шифр, Код], "
            u"Деньги [Кредитный лимит]]"_s},
        {"a group first by its first column",
            {u"TOWN+"_s, u"CREDIT-"_s, u"NAME+"_s, u"CODE-"_s, u"ID-"_s}, u"TOWN;NAME"_s,
            u"Показать все*, -, Карточка [Показать все*, -, Деньги [Кредитный лимит], "
            u"Фирма [Показать все*, -, Шифр, Код]]"_s},
        // CREDIT, which the set-up leaves out, would stand after CODE, its neighbour in the list.
        {"one the set-up leaves out", {u"CODE+"_s, u"TOWN+"_s, u"ID-"_s, u"NAME+"_s},
            u"CODE;TOWN;NAME"_s,
            u"Показать все*, -, Карточка [Показать все*, -, Деньги [Кредитный лимит], "
            u"Фирма [Код]]"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TGridFrame *frame = nullptr;
        if (c.setup.isEmpty()) {
            frame = frameOver(c.shown);
        } else {
            frame = frameWithItsOwnColumns();
            TGridSetup *setup = list->Views()->AddView();
            QStringList hidden;
            for (const QString &column : c.setup) {
                // The last character is the mark and the rest the field name: "CODE-" makes a view
                // of CODE that is not visible. The calls follow the table, so they also fix the
                // order of the columns.
                setup->FieldViewOf(column.chopped(1))->SetVisible(column.endsWith(u'+'));
                if (column.endsWith(u'-'))
                    hidden << column.chopped(1);
            }
            // The fields have no property controls: the grid's list hides them, as a kept
            // set-up's does.
            frame->DBGrid->SetHiddenFields(hidden.join(u';'));
            frame->DBGrid->SetGridSetup(setup);
        }
        ASSERT_EQ(shownOf(frame), c.shown);
        popupOver(frame, u"NAME"_s);
        EXPECT_EQ(itemsOf(frame->ShowGridColumnsMI), c.items);
    }
}

// Texts are written straight into the store and a new frame is opened over each. A text that is
// partly out of date is used as far as it fits; one that cannot be read, or that would show
// nothing, is dropped as a whole in favour of the grid's own columns.
TEST_F(GridFrame, aStaleSetupOpensAndABrokenOneGivesTheListsOwnColumns)
{
    TGridFrame *frame = frameWithItsOwnColumns();
    const QString own = shownOf(frame);
    // The columns' natural widths, for CREDIT and NAME, measured while no set-up is kept. A
    // refused or zero width has to lead back to exactly these.
    const std::pair<int, int> ownWidths {
        vectorOf(frame, u"CREDIT"_s)->Width(), vectorOf(frame, u"NAME"_s)->Width()};
    const QString key = frame->OwnSetupKey();
    ASSERT_FALSE(key.isEmpty());
    const struct
    {
        const char *name;
        QString columns;
        QString frozen;
        // Expected.
        QString shown;
    } cases[] {
        // GONE is no longer in the list; TOWN and NOTE came after the set-up was kept: they show
        // last, in the list's order.
        {"stale", u"GONE,1,0;CREDIT,1,0;NAME,1,0;ID,0,0;CODE,0,0"_s, u"0"_s,
            u"CREDIT;NAME;TOWN;NOTE"_s},
        {"onlyGoneColumnsShown", u"GONE,1,0;NAME,0,0"_s, u"0"_s, own},
        {"garbage", u"<columns>"_s, u"0"_s, own},
        {"frozenNotANumber", u"NAME,1,0"_s, u"one"_s, own},
        {"nothingShown", u"NAME,0,0;ID,0,0"_s, u"0"_s, own},
        // A number no grid can show costs that number alone: the column's own width, no
        // frozen columns.
        {"widthTooLarge", u"CREDIT,1,100000;NAME,1,-4;ID,0,0;CODE,0,0"_s, u"0"_s,
            u"CREDIT;NAME;TOWN;NOTE"_s},
        {"frozenTooMany", u"CREDIT,1,0;NAME,1,0;ID,0,0;CODE,0,0"_s, u"101"_s,
            u"CREDIT;NAME;TOWN;NOTE"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeUnder(key, c.columns, c.frozen);
        TGridFrame *again = frameWithItsOwnColumns();
        EXPECT_EQ(shownOf(again), c.shown);
        // The table needs no flag of its own: a case that expects other columns than own is one
        // whose set-up was accepted, and then the grid must hold it. For a refused text there must
        // be none.
        EXPECT_EQ(again->DBGrid->OwnGridSetup() != nullptr, c.shown != own);
        EXPECT_EQ(again->DBGrid->FixedDataVecs(), 0);
        if (c.shown != own) {
            EXPECT_EQ(vectorOf(again, u"CREDIT"_s)->Width(), ownWidths.first);
            EXPECT_EQ(vectorOf(again, u"NAME"_s)->Width(), ownWidths.second);
        }
    }
}

// Restoring the defaults has to undo a kept set-up in both places, in the open grid and in the
// store. If just the grid were reset, the next frame would bring the old columns back.
TEST_F(GridFrame, theDefaultsForgetTheUsersSetupAndShowTheGridWithoutIt)
{
    TGridFrame *frame = frameWithItsOwnColumns();
    const QString own = shownOf(frame);
    const QString key = frame->OwnSetupKey();
    // Written into the store directly, with an order, a hidden rest and one frozen column that all
    // differ from the defaults, so that each of them can be seen to go.
    storeUnder(key, u"TOWN,1,30;NAME,1,0;ID,0,0;CODE,0,0;CREDIT,0,0;NOTE,0,0"_s, u"1"_s);
    frame = frameWithItsOwnColumns();
    ASSERT_EQ(shownOf(frame), u"TOWN;NAME"_s);
    ASSERT_EQ(frame->DBGrid->FixedDataVecs(), 1);
    frame->RestoreDefaultSetupMI->Click();
    EXPECT_EQ(shownOf(frame), own);
    EXPECT_EQ(frame->DBGrid->FixedDataVecs(), 0);
    EXPECT_EQ(frame->DBGrid->OwnGridSetup(), nullptr);
    EXPECT_EQ(frame->DBGrid->GridSetup(), nullptr);
    EXPECT_TRUE(storedUnder(key).isEmpty());
    // Opened again: nothing kept, the list's own columns.
    frame = frameWithItsOwnColumns();
    EXPECT_EQ(shownOf(frame), own);
}

TEST_F(GridFrame, theSumOfAFloatColumnOverTheRowsShownAsTheColumnShowsIt)
{
    // The new row has no CREDIT. It takes part in the rows summed but adds nothing, so the total
    // stays 1500.5 + 20.25 = 1520.75.
    data->Append();
    data->FieldByName(u"ID"_s)->SetAsInteger(3);
    data->FieldByName(u"NAME"_s)->SetAsString(u"Без лимита"_s);
    data->FieldByName(u"TOWN"_s)->SetAsString(u"Москва"_s);
    data->Post();
    struct Case
    {
        const char *name;
        QString filter;
        QString displayFormat;
        QString text;
    };
    // The total is written in the column's own format: ",0.00" adds the thousands separator, a
    // no-break space here, and "0.000" gives three decimals. The filter on "Москва" leaves the
    // first row and the new one without a limit, hence 1500,500.
    const Case cases[] {
        {"general", {}, {}, u"Сумма по столбцу \"CREDIT\": 1520,75"_s},
        {"formatted", {}, u",0.00"_s, u"Сумма по столбцу \"CREDIT\": 1\u00A0520,75"_s},
        {"filtered", u"TOWN = 'Москва'"_s, u"0.000"_s, u"Сумма по столбцу \"CREDIT\": 1500,500"_s},
    };
    auto *credit = static_cast<TFloatField *>(data->FieldByName(u"CREDIT"_s));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        credit->SetDisplayFormat(c.displayFormat);
        data->SetFilter(c.filter);
        data->SetFiltered(!c.filter.isEmpty());
        TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
        // The sum has to visit each row, so the cursor is first set away from the start; a walk
        // that did not restore it would end on another record or on the first one.
        data->Last();
        const int row = data->RecNo();
        popupOver(frame, u"CREDIT"_s);
        ASSERT_TRUE(frame->SumColumnMI->Visible());
        AnsweringPresenter presenter;
        ScopedMessagePresenter scoped(presenter);
        frame->SumColumnMI->Click();
        ASSERT_EQ(presenter.requests.size(), 1);
        EXPECT_EQ(presenter.requests[0].text, c.text);
        EXPECT_EQ(presenter.requests[0].caption, u"Сумма"_s);
        EXPECT_EQ(presenter.requests[0].flags, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(data->RecNo(), row) << "the current row stays";
    }
    // The data set goes back to showing all its rows.
    data->SetFiltered(false);
}

// Refreshing must not lose typed text: the open edit is posted first, then the cursor is found on
// the same record. An edit in which nothing was changed ends in browse state too, and no row is
// added or lost.
TEST_F(GridFrame, refreshPostsTheRowBeingEditedAndStaysOnIt)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    data->Next();
    data->Edit();
    data->FieldByName(u"NAME"_s)->SetAsString(u"Берёзка-2"_s);
    frame->RefreshGridMI->Click();
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_EQ(data->FieldByName(u"NAME"_s)->AsString(), u"Берёзка-2"_s);
    // An edit without a change is only left.
    data->Edit();
    frame->RefreshGridMI->Click();
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(data->RecordCount(), 2);
}

TEST_F(GridFrame, copyAllWithTitlesUsesAPointAndCtrlAThroughTheItemSelectsAll)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    // Emptied before each copy, so that text left from an earlier step cannot pass for the result.
    Clipboard()->SetAsText(QString());
    frame->CopyTGridMI->Click();
    const QString copied = Clipboard()->AsText();
    const QStringList lines = copied.split(u"\r\n"_s, Qt::SkipEmptyParts);
    // One line of titles and one for each of the two rows. The title line consists of field names,
    // not display labels, and each cell is followed by a tab, also the last one.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"NAME\tCREDIT\t"_s);
    EXPECT_TRUE(lines[1].startsWith(u"Ромашка\t1500"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"Берёзка\t20"_s)) << lines[2].toStdString();
    // What the grid itself copies with "." as the decimal separator.
    frame->DBGrid->CopyToClipboard(true, true, u'.', false);
    // The menu item has to give exactly what the grid's own copy gives with a point as the decimal
    // sign, although the messages on screen use a comma.
    EXPECT_EQ(Clipboard()->AsText(), copied);
    Clipboard()->SetAsText(QString());
    frame->CopyGridMI->Click();
    EXPECT_EQ(Clipboard()->AsText().split(u"\r\n"_s, Qt::SkipEmptyParts), lines.mid(1));

    TKIVDBGridOptions options = frame->DBGrid->Options();
    // Selecting rows needs this option, which the frame's grid does not have by default. The items
    // are clicked directly, so their visibility plays no part here.
    options.include(dgMultiSelect);
    frame->SetOptions(options);
    ASSERT_EQ(frame->DBGrid->SelectedRows()->BookmarkCount(), 0);
    frame->MIMSAll->Click();
    EXPECT_EQ(frame->DBGrid->SelectedRows()->BookmarkCount(), 2);
    frame->MIMSInv->Click();
    // Both rows were selected, so inverting leaves none.
    EXPECT_EQ(frame->DBGrid->SelectedRows()->BookmarkCount(), 0);
}

TEST_F(GridFrame, roundingSetsThePropertyTheDescriptorAndTheField)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    TPropDesc *credit = list->Props()->PropByName(u"CREDIT"_s);
    // Starts with a format unlike any of the rounding formats, so that the change made by the
    // click can be seen.
    credit->SetEditFormat(u";;"_s);
    ASSERT_TRUE(credit->ReadOnly());
    popupOver(frame, u"CREDIT"_s);
    // The item at index 2 is "до 0.01" with tag 100, that is two decimals: ",0.00". Index 0 below
    // has tag 1 and gives ",0" without decimals.
    frame->OkruglDataMI->Items(2)->Click();
    auto *field = static_cast<TFloatField *>(data->FieldByName(u"CREDIT"_s));
    EXPECT_EQ(credit->EditFormat(), u",0.00"_s);
    EXPECT_EQ(credit->DisplayFormat(), u",0.00"_s);
    EXPECT_EQ(field->DisplayFormat(), u",0.00"_s);
    EXPECT_TRUE(credit->ReadOnly()) << "a display choice leaves the property read-only";
    frame->OkruglDataMI->Items(0)->Click();
    EXPECT_EQ(field->DisplayFormat(), u",0"_s);
    // Over no column the rounding has nothing to work on.
    frame->PreparePopupAt(-1, -1);
    frame->OkruglDataMI->Items(3)->Click();
    EXPECT_EQ(field->DisplayFormat(), u",0"_s);
}

TEST_F(GridFrame, goToSetupAndScriptAskTheSettingsPanel)
{
    SetLoginFlags({true, true});
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    // The script name is read when the pop-up is prepared, so it is set before that.
    form->script = u"Фирмы.Форма"_s;
    popupOver(frame, u"NAME"_s);
    frame->GoSetup->Click();
    frame->GoScript->Click();
    EXPECT_EQ(panel->shown, (QStringList {u"list Фирмы"_s, u"script Фирмы.Форма|0|"_s}));
}

TEST_F(GridFrame, withoutADropFieldNothingIsAcceptedAndTheGotoMessageIsIgnored)
{
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    // Starts as true, so the handler has to refuse actively; a handler that did nothing would fail
    // the check.
    bool accept = true;
    frame->DBGridDragOver(frame->DBGrid, frame->DBGrid, 1, 1, dsDragMove, accept);
    EXPECT_FALSE(accept);
    frame->SetDropFieldName(u"ID"_s);
    accept = true;
    frame->DBGridDragOver(frame->DBGrid, frame->DBGrid, 1, 1, dsDragMove, accept);
    EXPECT_FALSE(accept) << "only a navigation tree is dropped";
    data->Next();
    // The first row has ID 1, so a jump to object 1 would show as record 1. The cursor stands on
    // record 2 beforehand and has to remain there.
    frame->Perform(AMGotoObject, 1, 0);
    EXPECT_EQ(data->RecNo(), 2);
}

// With no data source given, a frame looks in the last opened root for the module "ObjDM" and in
// it for "ObjDS". The root, module and source have to exist before the frames are created. Both
// kinds of frame follow the same rule.
TEST_F(GridFrame, aFrameLoadedWithoutADataSourceTakesTheLastRootsObjects)
{
    OwnedPtr<TFakeApp> app(TFakeApp::Create(nullptr));
    RootEnv()->setService<IrApp>(app.get());
    app->OpenRoot(nullptr, {}, {}, nullptr);
    auto *root = static_cast<TComponent *>(app->GetLastRoot());
    TComponent *module = TComponent::Create(root);
    module->SetName(u"ObjDM"_s);
    TDataSource *objects = TDataSource::Create(module);
    objects->SetName(u"ObjDS"_s);
    form.reset(TClientHost::CreateNew<TClientHost>(nullptr));
    TGridFrame *frame = TGridFrame::Create(form.get());
    EXPECT_EQ(frame->DBGrid->GetDataSource(), objects);
    EXPECT_EQ(frame->DataSource(), objects);
    TRecGridFrame *record = TRecGridFrame::Create(form.get());
    EXPECT_EQ(record->DBGrid->GetDataSource(), objects);
    // The form is a member of the fixture and would outlive the local app. It is released here
    // first, because its frames still point at the data source made under app's root.
    form.reset();
}

// Covers two kinds of nothing: a frame without a data source, where the items for column and list
// stay hidden and clicks do no harm, and a list without rows, where the items still follow the
// columns and the user.
TEST_F(GridFrame, aPopupWithoutDataOrRowsRaisesNothingAndOffersNothing)
{
    SetLoginFlags({true, true});
    form.reset(TClientHost::CreateNew<TClientHost>(nullptr));
    TGridFrame *bare = TGridFrame::Create(form.get());
    EXPECT_NO_THROW(bare->PreparePopupAt(5, 5));
    EXPECT_FALSE(bare->GoSetup->Visible());
    EXPECT_FALSE(bare->GoScript->Visible());
    EXPECT_FALSE(bare->HideGridColumnMI->Visible());
    EXPECT_FALSE(bare->SaveSetupMI->Visible());
    EXPECT_FALSE(bare->SumColumnMI->Visible());
    // Clicks go to the items even while they are hidden, because a handler can also be reached
    // without the pop-up, for instance through its shortcut.
    for (TMenuItem *item : {bare->CopyCellMI, bare->CopyTGridMI, bare->PasteMI, bare->PasteAllMI,
             bare->MIMSAll, bare->GoSetup, bare->OkruglDataMI->Items(0)})
        EXPECT_NO_THROW(item->Click()) << item->Caption().toStdString();
    // A list without rows: the column's items as the rules give them.
    while (!data->IsEmpty())
        data->Delete();
    TGridFrame *frame = frameOver(u"NAME;CREDIT"_s);
    EXPECT_NO_THROW(popupOver(frame, u"CREDIT"_s));
    EXPECT_TRUE(frame->GoSetup->Visible());
    EXPECT_TRUE(frame->SaveSetupMI->Visible());
    EXPECT_NO_THROW(frame->CopyTGridMI->Click());
}

// By eye: the frame over the list with its title levels.
TEST_F(GridFrame, thePictureOfTheFrame)
{
    TGridFrame *frame = frameOver(u"NAME;CODE;CREDIT;TOWN"_s);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QImage image = frame->Handle()->grab().toImage();
    const QString folder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/gridframe.png"_s));
    EXPECT_EQ(image.size(), QSize(640, 240));
    // The group "Фирма" hidden from its title: "Деньги" stays under "Карточка".
    popupOverTitle(frame, u"CODE"_s, 1);
    frame->HideGridColumnMI->Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->Handle()->grab().toImage().save(folder + u"/gridframe-group-hidden.png"_s));
}

} // namespace kiv::gridframe_test
