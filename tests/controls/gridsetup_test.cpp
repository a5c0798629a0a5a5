// Stored grid set-ups: reading them into a list's views through scripted select procedures,
// choosing one for a grid's context, and the data grid taking it when it applies access rights.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/grids/kivgridsetup.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datamessages.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tdbdesclist.h"
#include "data/registry/tkivdesclist.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/weakref.h"
#include "platform/core/exceptions.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QCoreApplication>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace kiv::gridsetup_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::TListedMemDataSet;

// A result the scripted procedures give: columns, then rows of values.
struct Table
{
    std::vector<std::pair<QString, TFieldType>> columns;
    std::vector<std::vector<Variant>> rows;
};

// The stored procedures of the set-up storage, by name; a missing name is a missing procedure.
struct ProcStore
{
    std::map<QString, std::function<Table(const QString &params)>> procs;
    // "name|list|params" of every opening, in order.
    QStringList calls;
    std::vector<WeakRef<TObject>> made;

    int alive() const
    {
        int count = 0;
        for (const WeakRef<TObject> &each : made)
            count += each ? 1 : 0;
        return count;
    }
};

ProcStore *s_store = nullptr;

// The select-procedure data set the factory gives: filled from the store when it opens.
class TScriptedProc : public TMemDataSet, public ISelectProc, public ILocationControl
{
    KIV_CLASS(TScriptedProc, TMemDataSet)

public:
    static void describe(ClassBuilder<TScriptedProc> &c)
    {
        c.implements<ISelectProc>();
        c.implements<ILocationControl>();
    }
    QString GetData() override { return {}; }
    void SetData(const QString &) override { }
    QString GetName() override { return m_proc; }
    void SetName(const QString &name) override { m_proc = name; }
    QString GetParams() override { return m_params; }
    void SetParams(const QString &params) override { m_params = params; }
    QString GetListID() override { return m_listID; }
    void SetListID(const QString &listID) override { m_listID = listID; }

protected:
    using TMemDataSet::TMemDataSet;

    void DoBeforeOpen() override
    {
        TMemDataSet::DoBeforeOpen();
        s_store->calls << m_proc + u'|' + m_listID + u'|' + m_params;
        auto found = s_store->procs.find(m_proc);
        if (found == s_store->procs.end())
            throw Exception(u"Процедура не найдена: "_s + m_proc);
        m_table = found->second(m_params);
        FieldDefs()->Clear();
        for (const auto &[name, type] : m_table.columns)
            FieldDefs()->Add(name, type, type == ftString ? 40 : 0);
    }
    void DoAfterOpen() override
    {
        for (const std::vector<Variant> &row : m_table.rows) {
            Append();
            for (std::size_t c = 0; c < row.size(); ++c)
                Fields()->Fields(int(c))->SetAsVariant(row[c]);
            Post();
        }
        First();
        TMemDataSet::DoAfterOpen();
    }

private:
    QString m_proc, m_params, m_listID;
    Table m_table;
};

class ScriptedDataSets : public IrDataSets
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        if (kind != dskSelectProc)
            return nullptr;
        TScriptedProc *proc = TScriptedProc::Create(owner);
        s_store->made.emplace_back(proc);
        return proc;
    }
};

// One stored set-up: its row, its settings and its field rows.
struct Stored
{
    int id;
    int userFlag;
    std::vector<std::pair<int, QString>> settings;
    // ROOTID, FIELDINDEX, FIELDVISIBLE, FIELDPROPERTYVISIBLE, FIELDCOLUMNWIDTH.
    std::vector<std::tuple<QString, int, int, int, int>> fields;
};

class GridSetups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        s_store = &store;
        RootEnv()->SetDataSets(std::make_shared<ScriptedDataSets>());
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetName(u"ListForm"_s);
        form->SetBounds(0, 0, 800, 300);
        dataSet = TListedMemDataSet::Create(form.get());
        for (const char *name : {"ID", "NAME", "PRICE", "NOTE"})
            dataSet->FieldDefs()->Add(QString::fromUtf8(name),
                name[0] == 'I' ? ftInteger : ftString, name[0] == 'I' ? 0 : 20);
        dataSet->Open();
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        aliasList.reset(AliasListOf(nullptr));
        descs.reset(TDBDescList::Create(TListDesc::classInfo()));
        list = static_cast<TListDesc *>(descs->ForceItem(u"GOODS"_s));
        for (const QString &name : {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"NOTE"_s})
            list->Props()->AddProp(name)->GetField();
        dataSet->list = list;
        installProcs();
    }
    void TearDown() override
    {
        form.reset();
        descs.reset();
        aliasList.reset();
        ClearAliasLists();
        DoneDescLists();
        DoneRootEnv();
        s_store = nullptr;
        UnregisterControlsClasses();
    }

    // The procedures answer from `stored` and `baseIDs`; the set-ups only for GOODS.
    void installProcs()
    {
        store.procs[u"FP_GRIDSETUPS"_s] = [this](const QString &params) {
            Table table {{{u"ID"_s, ftInteger}, {u"UserFlag"_s, ftInteger}}, {}};
            if (params == u"-45500,NULL,NULL,NULL,'GOODS'"_s)
                for (const Stored &each : stored)
                    table.rows.push_back({Variant(each.id), Variant(each.userFlag)});
            return table;
        };
        store.procs[u"FP_GRIDSETUPITEMCS"_s] = [this](const QString &params) {
            Table table {{{u"TYPEID"_s, ftInteger}, {u"VAL"_s, ftString}}, {}};
            for (const Stored &each : stored)
                if (QString::number(each.id) == params)
                    for (const auto &[key, value] : each.settings)
                        table.rows.push_back({Variant(key), Variant(value)});
            return table;
        };
        store.procs[u"FP_GRIDSETUPFIELDS"_s] = [this](const QString &params) {
            Table table {{{u"ROOTID"_s, ftString}, {u"FIELDINDEX"_s, ftInteger},
                             {u"FIELDVISIBLE"_s, ftInteger}, {u"FIELDPROPERTYVISIBLE"_s, ftInteger},
                             {u"FIELDCOLUMNWIDTH"_s, ftInteger}},
                {}};
            for (const Stored &each : stored)
                if (QString::number(each.id) == params)
                    for (const auto &[name, index, visible, card, width] : each.fields)
                        table.rows.push_back({Variant(name), Variant(index), Variant(visible),
                            Variant(card), Variant(width)});
            return table;
        };
        store.procs[u"FP_GRIDSETUPBID"_s] = [this](const QString &params) {
            Table table {{{u"BASEID"_s, ftString}}, {}};
            table.rows.push_back({Variant(baseIDs[params])});
            return table;
        };
    }
    TGridSetup *view(int index) const { return list->Views()->ViewAt(index); }
    QStringList settingsOf(TGridSetup *setup) const
    {
        QStringList texts;
        for (int i = 0; i < setup->UserPropCount(); ++i)
            texts << u"%1=%2"_s.arg(setup->UserPropID(i)).arg(setup->UserPropValue(i));
        return texts;
    }
    QStringList columnsOf(TGridSetup *setup) const
    {
        QStringList names;
        TViewFields *fields = setup->ViewFields();
        for (int i = 0; i < fields->Count(); ++i)
            if (TFieldView *field = fields->ViewAt(i); field && field->Prop())
                names << field->Prop()->GetName();
        return names;
    }
    // A grid's own view of the list: PRICE, then ID, marked as no context's.
    TGridSetup *ownView() const
    {
        TGridSetup *own = list->Views()->AddView();
        own->SetIsUser(true);
        own->SetUserProp(gskNotChosen, u"own"_s);
        own->FieldViewOf(u"PRICE"_s);
        own->FieldViewOf(u"ID"_s);
        return own;
    }
    QStringList callsOf(const QString &proc) const
    {
        QStringList found;
        for (const QString &call : store.calls)
            if (call.startsWith(proc + u'|'))
                found << call;
        return found;
    }

    ProcStore store;
    std::vector<Stored> stored;
    std::map<QString, QString> baseIDs;
    OwnedPtr<TForm> form;
    TListedMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    OwnedPtr<TKIVAliasList> aliasList;
    OwnedPtr<TDBDescList> descs;
    TListDesc *list = nullptr;
};

TEST_F(GridSetups, LoadReadsEachSetUpWithItsSettingsAndFieldsOnce)
{
    stored = {{7, 1, {{-45140, u"ListForm"_s}, {-45160, u"0"_s}},
                  {{u"PRICE"_s, 0, 1, 0, 90}, {u"NAME"_s, 1, 0, 1, 0}, {u"GONE"_s, 2, 1, 1, 5}}},
        {12, 0, {{-45150, u"1"_s}}, {{u"NOTE"_s, 0, 1, 1, 30}}}};
    // A view left from before is dropped and read afresh.
    list->Views()->ViewAt(3);
    ASSERT_EQ(list->Views()->Count(), 4);

    LoadGridSetups(list);
    EXPECT_EQ(store.calls,
        (QStringList {u"FP_GRIDSETUPS|KIV|-45500,NULL,NULL,NULL,'GOODS'"_s,
            u"FP_GRIDSETUPITEMCS|KIV|7"_s, u"FP_GRIDSETUPFIELDS|KIV|7"_s,
            u"FP_GRIDSETUPITEMCS|KIV|12"_s, u"FP_GRIDSETUPFIELDS|KIV|12"_s}));
    EXPECT_EQ(store.alive(), 0);
    EXPECT_TRUE(list->GridSetupsLoaded());
    ASSERT_EQ(list->Views()->Count(), 4);

    struct Row
    {
        int view, id;
        bool user;
        QStringList settings;
    };
    const Row rows[] = {
        {2, 7, true, {u"-45140=ListForm"_s, u"-45160=0"_s}},
        {3, 12, false, {u"-45150=1"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.view);
        EXPECT_EQ(view(row.view)->SetupID(), row.id);
        EXPECT_EQ(view(row.view)->IsUser(), row.user);
        EXPECT_EQ(settingsOf(view(row.view)), row.settings);
    }
    struct Field
    {
        int view;
        const char *name;
        int index;
        bool visible, card;
        int width;
    };
    const Field fields[] = {
        {2, "PRICE", 0, true, false, 90},
        {2, "NAME", 2, false, true, 0},
        {3, "NOTE", 0, true, true, 30},
    };
    for (const Field &field : fields) {
        SCOPED_TRACE(field.name);
        TFieldView *fieldView = view(field.view)->FieldViewOf(QString::fromUtf8(field.name));
        ASSERT_NE(fieldView, nullptr);
        EXPECT_EQ(fieldView->GetIndex(), field.index);
        EXPECT_EQ(fieldView->Visible(), field.visible);
        EXPECT_EQ(fieldView->PropertyVisible(), field.card);
        EXPECT_EQ(fieldView->DisplayWidth(), field.width);
    }
    // NOTE, which only 12 names, is held hidden in 7 after PRICE, the column before it in the
    // list's own view; the named ones keep their order.
    EXPECT_EQ(columnsOf(view(2)), (QStringList {u"PRICE"_s, u"NOTE"_s, u"NAME"_s}));
    EXPECT_FALSE(view(2)->FieldViewOf(u"NOTE"_s)->Visible());

    // Read once per list.
    store.calls.clear();
    LoadGridSetups(list);
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(list->Views()->Count(), 4);
}

// The list's name travels as one literal in the procedure's arguments, whatever it holds.
TEST_F(GridSetups, AListNameStaysOneLiteral)
{
    const struct
    {
        QString name;
        QString params;
    } cases[] = {
        {u"O'NEIL') ; DROP TABLE x --"_s,
            u"-45500,NULL,NULL,NULL,'O''NEIL'') ; DROP TABLE x --'"_s},
        {u"A\\'B"_s, u"-45500,NULL,NULL,NULL,'A\\''B'"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TListDesc *other = static_cast<TListDesc *>(descs->ForceItem(c.name));
        store.calls.clear();
        LoadGridSetups(other);
        ASSERT_FALSE(store.calls.isEmpty());
        EXPECT_EQ(store.calls.front(), u"FP_GRIDSETUPS|KIV|"_s + c.params);
    }
}

TEST_F(GridSetups, AFailedReadRaisesFreesTheDataSetsAndIsTriedAgain)
{
    stored = {{7, 0, {{-45150, u"1"_s}}, {{u"NAME"_s, 0, 1, 1, 0}}}};
    struct Row
    {
        const char *name;
        std::function<void()> spoil;
        QString message;
    };
    const Row rows[] = {
        {"no set-ups procedure", [this] { store.procs.erase(u"FP_GRIDSETUPS"_s); },
            u"FP_GRIDSETUPS"_s},
        {"no items procedure", [this] { store.procs.erase(u"FP_GRIDSETUPITEMCS"_s); },
            u"FP_GRIDSETUPITEMCS"_s},
        {"no fields procedure", [this] { store.procs.erase(u"FP_GRIDSETUPFIELDS"_s); },
            u"FP_GRIDSETUPFIELDS"_s},
        {"no width column",
            [this] {
                store.procs[u"FP_GRIDSETUPFIELDS"_s] = [](const QString &) {
                    return Table {
                        {{u"ROOTID"_s, ftString}, {u"FIELDINDEX"_s, ftInteger},
                            {u"FIELDVISIBLE"_s, ftInteger}, {u"FIELDPROPERTYVISIBLE"_s, ftInteger}},
                        {}};
                };
            },
            u"FIELDCOLUMNWIDTH"_s},
        {"eleven settings",
            [this] {
                stored[0].settings.clear();
                for (int key = 1; key <= 11; ++key)
                    stored[0].settings.emplace_back(key, u"x"_s);
            },
            QString::fromUtf16(datamsg::kTooManySetupProps)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.spoil();
        try {
            LoadGridSetups(list);
            ADD_FAILURE() << "no error";
        } catch (const Exception &error) {
            EXPECT_TRUE(error.message().contains(row.message)) << error.what();
        }
        EXPECT_FALSE(list->GridSetupsLoaded());
        EXPECT_EQ(store.alive(), 0);

        // Mended, the next read succeeds and keeps only the stored set-up after the built-in two.
        stored = {{7, 0, {{-45150, u"1"_s}}, {{u"NAME"_s, 0, 1, 1, 0}}}};
        installProcs();
        store.calls.clear();
        LoadGridSetups(list);
        EXPECT_FALSE(store.calls.isEmpty());
        EXPECT_TRUE(list->GridSetupsLoaded());
        EXPECT_EQ(list->Views()->Count(), 3);
        list->SetGridSetupsLoaded(false);
    }
}

TEST_F(GridSetups, TheFirstSetUpWhoseSettingsAllMatchTheContextIsChosen)
{
    stored = {
        {1, 0, {{-45110, u"501"_s}}, {}}, // one object of the tree
        {2, 0, {{-45120, u"B9"_s}, {-45160, u"0"_s}}, {}}, // its base
        {3, 0, {{-45130, u"ORDERS"_s}}, {}}, // the current object's list
        {4, 0, {{-45140, u"ListForm"_s}, {-45160, u"0"_s}}, {}}, // the form
        {5, 0, {{-45999, u""_s}}, {}}, // a key outside the table
        {6, 0, {{-45150, u"1"_s}}, {}}, // for record grids too
        {7, 0, {}, {}}, // for every list grid
    };
    baseIDs = {{u"501"_s, u"B1"_s}, {u"502"_s, u"B9"_s}, {u"503"_s, u"B3"_s}};
    auto *client = dbgrid_testing::TClientOwner::Create(form.get());
    auto *clientGrid = TComponent::Create(client);
    auto *plainGrid = TComponent::Create(form.get());
    auto *otherOwner = TComponent::Create(nullptr);
    const OwnedPtr<TComponent> otherHolder(otherOwner);
    otherOwner->SetName(u"OtherForm"_s);
    auto *otherSource = TDataSource::Create(otherOwner);
    otherSource->SetDataSet(dataSet);

    struct Row
    {
        const char *name;
        int objectID;
        const char *listName;
        bool onClient, otherForm, recordGrid;
        int setupNumber;
        int expected; // 0: none
    };
    const Row rows[] = {
        {"the object", 501, "", true, false, false, 0, 1},
        {"the object's base", 502, "", true, false, false, 0, 2},
        {"the base of another number", 502, "", true, false, false, 1, 6},
        {"the list of the object", 503, "ORDERS", true, false, false, 0, 3},
        {"the form", 503, "GOODS", true, false, false, 0, 4},
        {"no client form", 0, "", false, false, false, 0, 4},
        {"another form", 0, "", false, true, false, 0, 6},
        {"another form and number", 0, "", false, true, false, 3, 6},
        {"a record grid", 501, "", true, false, true, 0, 6},
        {"a record grid on no form", 0, "", false, true, true, 0, 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        client->objectID = row.objectID;
        client->listName_ = QString::fromUtf8(row.listName);
        TComponent *grid = row.onClient ? clientGrid : plainGrid;
        TGridSetup *chosen = SelectGridSetup(
            row.otherForm ? otherSource : source, grid, row.setupNumber, row.recordGrid);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->SetupID(), row.expected);
    }
    // Read once for all of them; the base asked each time -45120 was met with a client form.
    EXPECT_EQ(callsOf(u"FP_GRIDSETUPS"_s).size(), 1);
    EXPECT_EQ(callsOf(u"FP_GRIDSETUPBID"_s),
        (QStringList {u"FP_GRIDSETUPBID|KIV|502"_s, u"FP_GRIDSETUPBID|KIV|502"_s,
            u"FP_GRIDSETUPBID|KIV|503"_s, u"FP_GRIDSETUPBID|KIV|503"_s,
            u"FP_GRIDSETUPBID|KIV|501"_s}));
    EXPECT_EQ(store.alive(), 0);
}

TEST_F(GridSetups, NoSetUpWithoutAListOrStoredSetUpsOrAMatch)
{
    EXPECT_EQ(SelectGridSetup(nullptr, form.get(), 0, false), nullptr);
    // Only the built-in views: nothing chosen, and the list is not read again.
    EXPECT_EQ(SelectGridSetup(source, form.get(), 0, false), nullptr);
    EXPECT_EQ(SelectGridSetup(source, form.get(), 0, false), nullptr);
    EXPECT_EQ(callsOf(u"FP_GRIDSETUPS"_s).size(), 1);
    EXPECT_EQ(list->Views()->Count(), 2);

    // A list grid setting only: a record grid gets nothing.
    list->SetGridSetupsLoaded(false);
    stored = {{4, 0, {{-45140, u"ListForm"_s}}, {}}};
    EXPECT_EQ(SelectGridSetup(source, form.get(), 0, true), nullptr);
    ASSERT_NE(SelectGridSetup(source, form.get(), 0, false), nullptr);

    // A data set without a list descriptor.
    dataSet->list = nullptr;
    EXPECT_EQ(SelectGridSetup(source, form.get(), 0, false), nullptr);
}

// The list grid; its access rights come from a registry without records, so they show it.
class TSetupGrid : public dbgrid_testing::TListLikeDBGrid
{
    KIV_CLASS(TSetupGrid, dbgrid_testing::TListLikeDBGrid)

protected:
    using TListLikeDBGrid::TListLikeDBGrid;
};

TEST_F(GridSetups, TheGridTakesItsSetUpWhenItAppliesAccessRights)
{
    stored = {{4, 0, {{-45140, u"ListForm"_s}, {-45160, u"0"_s}},
        {{u"NOTE"_s, 0, 1, 1, 0}, {u"ID"_s, 1, 1, 1, 0}, {u"NAME"_s, 2, 1, 1, 0}}}};
    auto *app = dbgrid_testing::TFakeRootApp::Create(form.get());
    app->access = dbgrid_testing::TNoRecordsAccess::Create(form.get());
    RootEnv()->setService<IrApp>(app);
    auto *grid = TSetupGrid::Create(static_cast<TComponent *>(form.get()));
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 800, 300);
    form->Show();
    // An empty data set shows no columns.
    dataSet->Append();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
    dataSet->Post();
    grid->SetDataSource(source);
    QCoreApplication::processEvents();
    auto names = [grid] {
        QStringList found;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            found << grid->Vectors()->Items(i)->GetName();
        return found;
    };

    // Without the registry's set-ups flag nothing is read.
    grid->ApplyAccessRights();
    EXPECT_EQ(grid->GridSetup(), nullptr);
    EXPECT_TRUE(store.calls.isEmpty());
    EXPECT_EQ(names(), (QStringList {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"NOTE"_s}));

    DescLists()->AddListDesc(u"фп_гриднастройки"_s);
    grid->ApplyAccessRights();
    ASSERT_NE(grid->GridSetup(), nullptr);
    EXPECT_EQ(grid->GridSetup()->SetupID(), 4);
    // The set-up's columns in its order; PRICE is not in it.
    EXPECT_EQ(names(), (QStringList {u"NOTE"_s, u"ID"_s, u"NAME"_s}));

    // The set-up freed: the grid falls back on the default view.
    list->Views()->ViewAt(2)->Free();
    EXPECT_EQ(grid->GridSetup(), nullptr);
    grid->LayoutChanged();
    EXPECT_EQ(names(), (QStringList {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"NOTE"_s}));
}

TEST_F(GridSetups, AGridsOwnSetUpGoesBeforeTheChoiceAndNoOtherGridTakesIt)
{
    // 4 for this grid's form; 5, naming NAME and ID only, for "ThirdForm" and not shown before
    // the own set-up is made after it.
    stored = {{4, 0, {{-45140, u"ListForm"_s}, {-45160, u"0"_s}},
                  {{u"NOTE"_s, 0, 1, 1, 0}, {u"ID"_s, 1, 1, 1, 0}, {u"NAME"_s, 2, 1, 1, 0}}},
        {5, 0, {{-45140, u"ThirdForm"_s}}, {{u"NAME"_s, 0, 1, 1, 0}, {u"ID"_s, 1, 1, 1, 0}}}};
    auto *app = dbgrid_testing::TFakeRootApp::Create(form.get());
    app->access = dbgrid_testing::TNoRecordsAccess::Create(form.get());
    RootEnv()->setService<IrApp>(app);
    dataSet->Append();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
    dataSet->Post();
    auto *otherOwner = TComponent::Create(form.get());
    otherOwner->SetName(u"OtherForm"_s);
    auto *otherSource = TDataSource::Create(otherOwner);
    otherSource->SetDataSet(dataSet);
    form->Show();
    const auto gridOver = [this](TDataSource *over) {
        auto *grid = TSetupGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 800, 300);
        grid->SetDataSource(over);
        QCoreApplication::processEvents();
        return grid;
    };
    const auto names = [](TKIVCustomDBGrid *grid) {
        QStringList found;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            found << grid->Vectors()->Items(i)->GetName();
        return found.join(u';');
    };
    DescLists()->AddListDesc(u"фп_гриднастройки"_s);
    TSetupGrid *grid = gridOver(source);
    grid->ApplyAccessRights();
    ASSERT_NE(grid->GridSetup(), nullptr);
    ASSERT_EQ(grid->GridSetup()->SetupID(), 4);

    TGridSetup *own = ownView();
    grid->SetOwnGridSetup(own);
    EXPECT_EQ(names(grid), u"PRICE;ID"_s);
    // The choice runs again: the stored set-up still fits, the own one stays.
    grid->ApplyAccessRights();
    EXPECT_EQ(grid->GridSetup(), own);
    EXPECT_EQ(names(grid), u"PRICE;ID"_s);

    // A grid no stored set-up fits gets none, not another grid's own.
    TSetupGrid *other = gridOver(otherSource);
    other->ApplyAccessRights();
    EXPECT_EQ(other->GridSetup(), nullptr);
    EXPECT_EQ(names(other), u"ID;NAME;PRICE;NOTE"_s);

    // Without its own the grid shows what the choice gave.
    grid->SetOwnGridSetup(nullptr);
    ASSERT_NE(grid->GridSetup(), nullptr);
    EXPECT_EQ(grid->GridSetup()->SetupID(), 4);
    EXPECT_TRUE(names(grid).startsWith(u"NOTE;ID;NAME"_s)) << names(grid).toStdString();
    // Making the own set-up after 5 left 5 as stored: PRICE, which it does not name, hidden.
    auto *thirdOwner = TComponent::Create(form.get());
    thirdOwner->SetName(u"ThirdForm"_s);
    auto *thirdSource = TDataSource::Create(thirdOwner);
    thirdSource->SetDataSet(dataSet);
    TSetupGrid *third = gridOver(thirdSource);
    third->ApplyAccessRights();
    ASSERT_NE(third->GridSetup(), nullptr);
    EXPECT_EQ(third->GridSetup()->SetupID(), 5);
    // Properties bound to the set-up (the database's lists) show only what it names.
    EXPECT_TRUE(third->GridSetup()->FieldViewOf(u"NAME"_s)->Visible());
    EXPECT_FALSE(third->GridSetup()->FieldViewOf(u"PRICE"_s)->Visible());
    EXPECT_FALSE(third->GridSetup()->FieldViewOf(u"PRICE"_s)->PropertyVisible());
    // And the list's own view on a grid that chose nothing.
    other->SetOwnGridSetup(own);
    EXPECT_EQ(names(other), u"PRICE;ID"_s);
    other->SetOwnGridSetup(nullptr);
    EXPECT_EQ(other->GridSetup(), nullptr);
    EXPECT_EQ(names(other), u"ID;NAME;PRICE;NOTE"_s);
}

// The list grid over the list with the rows it needs, having chosen stored set-up 4; nil when
// it did not.
TKIVDBGrid *listGridWithItsSetUp(TForm *form, TDataSource *source, TListedMemDataSet *dataSet)
{
    auto *app = dbgrid_testing::TFakeRootApp::Create(form);
    app->access = dbgrid_testing::TNoRecordsAccess::Create(form);
    RootEnv()->setService<IrApp>(app);
    dataSet->Append();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
    dataSet->Post();
    DescLists()->AddListDesc(u"фп_гриднастройки"_s);
    form->Show();
    auto *grid = TKIVDBGrid::Create(static_cast<TComponent *>(form));
    grid->SetParent(form);
    grid->SetBounds(0, 0, 800, 300);
    grid->SetDataSource(source);
    QCoreApplication::processEvents();
    grid->ApplyAccessRights();
    return grid->GridSetup() && grid->GridSetup()->SetupID() == 4 ? grid : nullptr;
}

QString namesOf(TKIVCustomDBGrid *grid)
{
    QStringList found;
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        found << grid->Vectors()->Items(i)->GetName();
    return found.join(u';');
}

// The list grid builds its titles over the set-up it shows: a property the set-up does not name
// stays out of its columns through every rebuild, for a stored set-up and a grid's own one.
TEST_F(GridSetups, TheListGridShowsWhatItsSetUpNamesThroughEveryRebuild)
{
    // 4 names NOTE, ID and NAME, not PRICE.
    stored = {{4, 0, {{-45140, u"ListForm"_s}, {-45160, u"0"_s}},
        {{u"NOTE"_s, 0, 1, 1, 0}, {u"ID"_s, 1, 1, 1, 0}, {u"NAME"_s, 2, 1, 1, 0}}}};
    TKIVDBGrid *grid = listGridWithItsSetUp(form.get(), source, dataSet);
    ASSERT_NE(grid, nullptr);
    const auto names = [grid] { return namesOf(grid); };
    TGridSetup *chosen = grid->GridSetup();

    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"layout", [grid] { grid->LayoutChanged(); }},
        {"hide and show",
            [grid] {
                grid->SetHiddenFields(u"ID"_s);
                grid->SetHiddenFields(QString());
            }},
        {"choice again", [grid] { grid->ApplyAccessRights(); }},
        {"font", [grid] { grid->Font()->SetSize(grid->Font()->Size() + 1); }},
    };
    const struct
    {
        const char *name;
        // The set-up the grid shows.
        std::function<TGridSetup *()> setUp;
        QString columns;
    } cases[] = {
        {"stored", [chosen] { return chosen; }, u"NOTE;ID;NAME"_s},
        {"own",
            [this, grid] {
                TGridSetup *own = ownView();
                grid->SetOwnGridSetup(own);
                return own;
            },
            u"PRICE;ID"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TGridSetup *shown = c.setUp();
        ASSERT_EQ(grid->GridSetup(), shown);
        EXPECT_EQ(names(), c.columns);
        for (int round = 0; round < 2; ++round)
            for (const Step &step : steps) {
                SCOPED_TRACE(step.name);
                step.run();
                EXPECT_EQ(names(), c.columns);
                EXPECT_EQ(columnsOf(shown).join(u';'), c.columns);
            }
    }
}

// A column the set-up does not name, shown through the grid's lists, stands after the column
// before it in the list's own order (ID, NAME, PRICE, NOTE).
TEST_F(GridSetups, AColumnTheSetUpLeavesOutShowsAtItsPlaceInTheList)
{
    // 4 names NAME, NOTE and ID.
    stored = {{4, 0, {{-45140, u"ListForm"_s}, {-45160, u"0"_s}},
        {{u"NAME"_s, 0, 1, 1, 0}, {u"NOTE"_s, 1, 1, 1, 0}, {u"ID"_s, 2, 1, 1, 0}}}};
    TKIVDBGrid *grid = listGridWithItsSetUp(form.get(), source, dataSet);
    ASSERT_NE(grid, nullptr);
    const struct
    {
        const char *name;
        QString visible, hidden;
        QString columns;
    } cases[] = {
        {"none asked for", {}, {}, u"NAME;NOTE;ID"_s},
        {"after the one before it", u"PRICE"_s, {}, u"NAME;PRICE;NOTE;ID"_s},
        {"alone", u"PRICE"_s, u"*"_s, u"PRICE"_s},
        {"hidden", {}, u"PRICE"_s, u"NAME;NOTE;ID"_s},
        {"back again", {}, {}, u"NAME;NOTE;ID"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetVisibleFields(c.visible);
        grid->SetHiddenFields(c.hidden);
        EXPECT_EQ(namesOf(grid), c.columns);
        EXPECT_EQ(columnsOf(grid->GridSetup()).join(u';'), u"NAME;NOTE;ID"_s);
    }
}

} // namespace kiv::gridsetup_test
