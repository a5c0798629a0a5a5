/*
 * Checks what a list control does for its data set beyond following links. The first tests let a
 * stub work window replace the requested list by its own, and query the data set for interfaces
 * that the list control answers. ListCopies then copies a filled record into a new one and checks
 * field by field what came across. ListServices covers key fields, searches, the lookup cache,
 * calculated fields and attached components. The fixtures load lists and properties first, and a
 * test then binds a control to one of them by name, or lets the window choose, before it looks at
 * fields or values.
 */
#include "data/bindings/tpropcontrol.h"
#include "data/datasets/tkivlookuplist.h"
#include "data/descriptors/tlinkedpropdesc.h"
#include "data/listcontrolfixture.h"
#include "data/registry/tkivsearchobject.h"
#include "data/registry/tkivsearchobjects.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tfield.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using listctltest::KivListControls;
using listctltest::TListDataSet;
using listctltest::TStubRoot;

// ---- The work window chooses the list -----------------------------------------------------------

class ListWorkWindow : public KivListControls
{
protected:
    // Gives the window two sources for a choice: a master name with its list, Heads and INVOICES,
    // and a text of name=list lines. Lines maps to WAYBILLS, while Other is present with nothing
    // after the equals sign.
    void SetUp() override
    {
        loadLists({{u"INVOICES"_s, u"Счета"_s}, {u"WAYBILLS"_s, u"Накладные"_s},
            {u"DOCS"_s, u"Документы"_s}});
        RootEnv()->setService<IrApp>(app);
        root = TStubRoot::Create(owner());
        root->masterListName = u"Heads"_s;
        root->masterListID = u"INVOICES"_s;
        root->masterLists->SetText(u"Lines=WAYBILLS\r\nOther=\r\n"_s);
    }
    // The stub was put into RootEnv() by SetUp, so it is taken out again and does not reach the
    // next test.
    void TearDown() override { RootEnv()->clearServiceIfHeld<IrApp>(app.get()); }

    // Owned by the window (or `by`), being read from its form text unless said otherwise.
    TListDataSet *windowDataSet(const QString &name, const QString &suffix = {},
        TComponent *by = nullptr, bool loading = true)
    {
        // The owner decides whether the window has a say: a data set owned by root belongs to it,
        // one created under owner() does not.
        TListDataSet *dataSet = TListDataSet::Create(by ? by : static_cast<TComponent *>(root));
        dataSet->SetName(name);
        dataSet->FieldDefs()->Add(u"NAME"_s, ftString, 20);
        dataSet->listControl = track(listctltest::TTestListControl::Create(dataSet, suffix));
        // The loading state counts at the moment a list is selected, so it has to be set before a
        // test calls SelectList.
        dataSet->setLoading(loading);
        return dataSet;
    }

    std::shared_ptr<listctltest::StubApp> app = std::make_shared<listctltest::StubApp>();
    TStubRoot *root = nullptr;
};

TEST_F(ListWorkWindow, TheWindowsMasterArgumentsChooseTheList)
{
    struct Case
    {
        const char *name;
        QString dataSet;
        QString suffix;
        bool inWindow;
        bool loading;
        int tag;
        QString expected;
    };
    // DOCS is requested each time, so another result is the window's doing. HeadsQ loses its
    // suffix Q and matches the master name Heads; LinesQ loses it too although the suffix is given
    // as a small q. The window is passed over for a data set outside it, one that is not being
    // read, or one with a negative tag.
    const Case cases[] = {
        {"the master list name", u"Heads"_s, {}, true, true, 0, u"INVOICES"_s},
        {"the master name without the suffix", u"HeadsQ"_s, u"Q"_s, true, true, 0, u"INVOICES"_s},
        {"the window's lists by name", u"Lines"_s, {}, true, true, 0, u"WAYBILLS"_s},
        {"the window's lists without the suffix", u"LinesQ"_s, u"q"_s, true, true, 0,
            u"WAYBILLS"_s},
        {"an empty value keeps the request", u"Other"_s, {}, true, true, 0, u"DOCS"_s},
        {"no window", u"Lines"_s, {}, false, true, 0, u"DOCS"_s},
        {"not being read", u"Lines"_s, {}, true, false, 0, u"DOCS"_s},
        {"a negative tag", u"Lines"_s, {}, true, true, -1, u"DOCS"_s},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TComponent *holder = c.inWindow ? static_cast<TComponent *>(root) : owner();
        TListDataSet *dataSet = windowDataSet(c.dataSet, c.suffix, holder, c.loading);
        dataSet->SetTag(c.tag);
        // True means that some list was selected, also when the window put its own in place of
        // DOCS.
        EXPECT_TRUE(controlOf(dataSet)->SelectList(u"DOCS"_s));
        EXPECT_EQ(boundName(dataSet), c.expected);
        dataSet->setLoading(false);
        // Several cases use the name Lines under the same owner, so a finished data set is renamed
        // to Done1, Done2 and so on to free the name for the next one.
        dataSet->SetName(u"Done%1"_s.arg(++made));
    }
}

TEST_F(ListWorkWindow, AnInactiveMasterListClosesTheDataSetInstead)
{
    // The window would give Lines the list WAYBILLS, but with its master list inactive neither
    // that nor the requested DOCS is bound.
    TListDataSet *dataSet = windowDataSet(u"Lines"_s);
    dataSet->Open();
    root->masterListActive = false;
    EXPECT_FALSE(controlOf(dataSet)->SelectList(u"DOCS"_s));
    EXPECT_FALSE(dataSet->Active());
    EXPECT_EQ(boundName(dataSet), u"<none>"_s);
}

TEST_F(ListWorkWindow, AskingForTheListChoosesOneButTheInterfaceNever)
{
    TListDataSet *dataSet = windowDataSet(u"Lines"_s);
    IrListControl *intf = ListControlIntfOf(dataSet);
    ASSERT_NE(intf, nullptr);
    // The data set is in the window and being read, so a choice is possible here; the interface's
    // getter still reports what is bound and does not make one.
    EXPECT_EQ(intf->GetListDesc(), nullptr);
    EXPECT_FALSE(intf->HasListDesc());
    EXPECT_EQ(QueryObjectInterface<IrListDesc>(dataSet), nullptr) << "a query chooses nothing";
    // Confirms that the three questions above left the control unbound.
    EXPECT_EQ(boundName(dataSet), u"<none>"_s);
    TListDesc *waybills = listNamed(u"WAYBILLS"_s);
    // This call does choose: the data set is called Lines, for which the window names WAYBILLS.
    // The getter and the interface query give that list from then on.
    EXPECT_EQ(intf->ChooseListDesc(), static_cast<IrListDesc *>(waybills));
    EXPECT_EQ(intf->GetListDesc(), static_cast<IrListDesc *>(waybills));
    EXPECT_EQ(QueryObjectInterface<IListDesc>(dataSet), static_cast<IListDesc *>(waybills));
    EXPECT_EQ(intf->GetControl(), controlOf(dataSet));
    // Has the same name and is also being read, but belongs to owner(), so the control's own
    // GetListDesc finds no window to choose for it.
    TListDataSet *outside = windowDataSet(u"Lines"_s, {}, owner());
    EXPECT_EQ(controlOf(outside)->GetListDesc(), nullptr) << "no window, no choice";
}

// ---- Interfaces ---------------------------------------------------------------------------------

TEST_F(ListWorkWindow, TheInterfacesOfAListControl)
{
    // Outside the window and not being read, so no list is bound until SetDescByName further down.
    TListDataSet *dataSet = windowDataSet(u"Plain"_s, {}, owner(), false);
    TListControl *control = controlOf(dataSet);
    dataSet->Open();
    IrListControl *intf = ListControlIntfOf(dataSet);
    ASSERT_NE(intf, nullptr);
    EXPECT_EQ(intf->FindField(u"NAME"_s), dataSet->FieldByName(u"NAME"_s));
    // An unknown name gives null from FindField but an exception from FieldByName, whose message
    // starts with the data set's name.
    EXPECT_EQ(intf->FindField(u"NOPE"_s), nullptr);
    EXPECT_EQ(datatest::messageOf([&] { intf->FieldByName(u"NOPE"_s); }),
        u"Plain: Поле/свойство 'NOPE' не найдено"_s);
    EXPECT_NE(QueryObjectInterface<IListControl>(dataSet), nullptr);
    auto *search = QueryObjectInterface<ISearchDataSet>(dataSet);
    ASSERT_NE(search, nullptr);
    search->SetSearchText(u"Наименование = болт"_s);
    EXPECT_EQ(search->GetSearchText(), u"Наименование = болт"_s);
    auto *runner = QueryObjectInterface<IrRunner>(dataSet);
    ASSERT_NE(runner, nullptr);
    // Starts with a value so that the empty result shows the call cleared it.
    Variant result = 5;
    runner->RunObjScript(result, dataSet, u"S"_s, u"L"_s, nullptr);
    EXPECT_TRUE(result.isEmpty()) << "Unassigned";
    control->SetDescByName(u"DOCS"_s);
    EXPECT_TRUE(intf->HasListDesc());
    EXPECT_EQ(
        QueryObjectInterface<IrListDesc>(dataSet), static_cast<IrListDesc *>(listNamed(u"DOCS"_s)));
    // This pointer is the data set's own, where the list interface queried just before came from
    // the bound list.
    EXPECT_EQ(QueryObjectInterface<IConnectionRef>(dataSet), static_cast<IConnectionRef *>(dataSet))
        << "other interfaces still reach the data set";
}

// ---- Copies -------------------------------------------------------------------------------------

// Records whether the data set reports a copy in progress while a field changes.
class TCopyWatcher : public TComponent
{
    KIV_CLASS(TCopyWatcher, TComponent)

public:
    void changed(TField *field)
    {
        // Reads the flag while the change is happening, since it is down again once the copy has
        // returned. The field must belong to a TListDataSet, as the cast is not checked.
        seen.push_back(static_cast<TListDataSet *>(field->DataSet())->CopyDataInProgress());
    }
    // One entry for each change, so comparing with a single true checks both the number of changes
    // and the flag.
    std::vector<bool> seen;

protected:
    using TComponent::TComponent;
};

class ListCopies : public KivListControls
{
protected:
    void SetUp() override
    {
        loadLists({{u"GOODS"_s, u"Товары"_s}});
        // The properties give the fields different reasons to be copied or left out: NUM has to
        // count up, CUST is custom and STATE is read-only. The EMPTY field of the data set gets no
        // property here.
        loadProps({
            {u"GOODS"_s, u"ID"_s, {}},
            {u"GOODS"_s, u"NAME"_s, {}},
            {u"GOODS"_s, u"NUM"_s, {{u"PARAMNAME"_s, u"INC"_s}}},
            {u"GOODS"_s, u"DATA"_s, {}},
            {u"GOODS"_s, u"CUST"_s, {{u"CUSTOMFIELD"_s, true}}},
            // The server's own column (its state), which nobody types into.
            {u"GOODS"_s, u"STATE"_s, {{u"EDITFORMAT"_s, u";;"_s}}},
        });
        dataSet = listDataSet(u"Goods"_s,
            {{u"ID"_s, ftInteger}, {u"NAME"_s, ftString}, {u"NUM"_s, ftString}, {u"DATA"_s, ftBlob},
                {u"CUST"_s, ftString}, {u"EMPTY"_s, ftString}, {u"STATE"_s, ftString}});
        control = controlOf(dataSet);
        control->SetDescByName(u"GOODS"_s);
        dataSet->Open();
        addRow(dataSet, {1, u"болт"_s, u"0007"_s, Variant(), u"своё"_s, Variant(), u"Отменён"_s});
        // The blob is written as bytes in an edit of its own, after the row was added with a null
        // in its place. The zero byte in the middle shows whether a copy keeps the full length or
        // stops there.
        dataSet->Edit();
        static_cast<TBlobField *>(dataSet->FieldByName(u"DATA"_s))
            ->setBytesValue("\x01\x02\x00\x03"_qba);
        dataSet->Post();
        watcher = TCopyWatcher::Create(owner());
        // Attached after the row is complete, so the changes made while filling it are not
        // recorded.
        dataSet->FieldByName(u"NAME"_s)->OnChange = MakeMethod<&TCopyWatcher::changed>(watcher);
    }

    Variant value(const char16_t *name)
    {
        return dataSet->FieldByName(QString::fromUtf16(name))->GetAsVariant();
    }

    TListDataSet *dataSet = nullptr;
    TListControl *control = nullptr;
    TCopyWatcher *watcher = nullptr;
};

TEST_F(ListCopies, AppendAndInsertFillTheNewRecordFromTheCurrentOne)
{
    struct Case
    {
        const char *name;
        // A pointer to the method lets both ways of copying run through the same checks.
        void (TListControl::*copy)();
        int recNo;
    };
    const Case cases[] = {
        {"append", &TListControl::AppendCopy, 2},
        {"insert", &TListControl::InsertCopy, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The copy is taken from the current record, so the cursor goes to the filled row before
        // each case.
        dataSet->First();
        watcher->seen.clear();
        (control->*c.copy)();
        // The copy ends with the new record still being edited and not posted, which is why
        // Cancel() at the end of the case is enough to drop it.
        ASSERT_EQ(dataSet->State(), dsInsert);
        EXPECT_EQ(value(u"NAME").toString(), u"болт"_s);
        // The original holds 0007: the number goes up by one and keeps its leading zeros.
        EXPECT_EQ(value(u"NUM").toString(), u"0008"_s) << "INC counts up while copying";
        EXPECT_EQ(static_cast<TBlobField *>(dataSet->FieldByName(u"DATA"_s))->bytesValue(),
            "\x01\x02\x00\x03"_qba);
        EXPECT_TRUE(value(u"ID").isNull()) << "ID is never copied";
        EXPECT_TRUE(value(u"CUST").isNull()) << "a custom field is not copied";
        EXPECT_TRUE(value(u"STATE").isNull()) << "a read-only property is the server's";
        // NAME was assigned once, and the copy was reported as in progress at that moment.
        EXPECT_EQ(watcher->seen, std::vector<bool> {true});
        EXPECT_FALSE(control->GetCopyDataInProgress());
        dataSet->Cancel();
    }
}

TEST_F(ListCopies, TheCopyRecordOptionLeavesTheCopyToTheLocationControl)
{
    // With this option on, AppendCopy still starts a new record but leaves its fields empty.
    control->SetCopyRecord(true);
    control->AppendCopy();
    EXPECT_TRUE(value(u"NAME").isNull());
    dataSet->Cancel();
    // The option is switched off again first, so that the missing list is the one reason left for
    // the second empty record.
    control->SetCopyRecord(false);
    control->SetDesc(nullptr);
    control->AppendCopy();
    EXPECT_TRUE(value(u"NAME").isNull()) << "without a list nothing is saved";
    dataSet->Cancel();
}

TEST_F(ListCopies, OnlyFilledNonCustomFieldsAreCopied)
{
    // CanCopyField is asked directly here, without a copy that would prepare the fields, so they
    // are bound to their properties beforehand.
    control->BindPropControls();
    struct Case
    {
        const char16_t *field;
        bool copied;
    };
    // ID and STATE are refused although the row has values for both, so being filled is not
    // enough. DATA is accepted as a blob, and EMPTY is null in the row.
    const Case cases[] = {{u"NAME", true}, {u"NUM", true}, {u"DATA", true}, {u"ID", false},
        {u"CUST", false}, {u"EMPTY", false}, {u"STATE", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.field).toStdString());
        EXPECT_EQ(
            control->CanCopyField(dataSet->FieldByName(QString::fromUtf16(c.field))), c.copied);
    }
}

// ---- Keys, searches, lookups, calculated fields -------------------------------------------------

class ListServices : public KivListControls
{
protected:
    void SetUp() override
    {
        loadLists(
            {{u"GOODS"_s, u"Товары"_s}, {u"UNITS"_s, u"Единицы"_s}, {u"ORDERS"_s, u"Заказы"_s}});
        // KIND and SIZE are not among the columns the tests below define; they appear as
        // calculated fields showing their DEFAULTVALUE. The defaults differ, so the text tells
        // which property a field follows. The two links from ORDERS to UNITS have key lists of
        // different length, which the key field test needs.
        loadProps({
            {u"GOODS"_s, u"KIND"_s, {{u"PARAMNAME"_s, u"=A10"_s}, {u"DEFAULTVALUE"_s, u"товар"_s}}},
            {u"ORDERS"_s, u"UNITID"_s, {{u"LINKLISTID"_s, u"UNITS"_s}, {u"KEYFIELDS"_s, u"A;B"_s}}},
            {u"ORDERS"_s, u"UNIT2"_s, {{u"LINKLISTID"_s, u"UNITS"_s}, {u"KEYFIELDS"_s, u"C"_s}}},
            {u"UNITS"_s, u"KIND"_s, {{u"PARAMNAME"_s, u"=A10"_s}, {u"DEFAULTVALUE"_s, u"штука"_s}}},
            {u"UNITS"_s, u"SIZE"_s, {{u"PARAMNAME"_s, u"=A10"_s}, {u"DEFAULTVALUE"_s, u"малый"_s}}},
        });
    }
};

TEST_F(ListServices, DefaultKeyFieldsFromTheListItsLinksOrTheDataSet)
{
    // GOODS alone gets key fields of its own, so the other lists have to find theirs elsewhere.
    listNamed(u"GOODS"_s)->SetPrimaryFields(u"ID;CODE"_s);
    struct Case
    {
        const char *name;
        QString list;
        bool open;
        QString defaultName;
        QString expected;
    };
    // The cases go down the order of sources. UNITS has no key fields, so the links to it are
    // used: UNITID with A;B beats UNIT2 with the single C, and the property's name is added,
    // giving A;B;UNITID. Nothing links to ORDERS, so its keys come from the data set: the default
    // name if such a field exists, else the first field, CODE. While closed there are no fields to
    // check, and the default comes back as given.
    const Case cases[] = {
        {"the list's key fields", u"GOODS"_s, true, u"ID"_s, u"ID;CODE"_s},
        {"the longest link keys", u"UNITS"_s, true, u"ID"_s, u"A;B;UNITID"_s},
        {"closed: the default", u"ORDERS"_s, false, u"KEY"_s, u"KEY"_s},
        {"a field of that name", u"ORDERS"_s, true, u"NAME"_s, u"NAME"_s},
        {"else the first field", u"ORDERS"_s, true, u"KEY"_s, u"CODE"_s},
        {"no list", QString(), true, u"KEY"_s, u"CODE"_s},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListDataSet *dataSet
            = listDataSet(u"Keys%1"_s.arg(++made), {{u"CODE"_s, ftString}, {u"NAME"_s, ftString}});
        controlOf(dataSet)->SetDescByName(c.list);
        if (c.open)
            dataSet->Open();
        EXPECT_EQ(controlOf(dataSet)->DefaultKeyFields(c.defaultName), c.expected);
    }
}

TEST_F(ListServices, TheCurrentSearchOnlyWhenSearchesAreKeptOrTakenByDefault)
{
    TListDataSet *dataSet = listDataSet(u"Goods"_s, {{u"NAME"_s, ftString}});
    TListControl *control = controlOf(dataSet);
    control->SetDescByName(u"GOODS"_s);
    TKIVSearchObjects *searches = listNamed(u"GOODS"_s)->SearchObjects();
    TKIVSearchObject *search = searches->Add();
    search->SetDisplayText(u"Наименование = болт"_s);
    // The search is current in all three cases, so the empty result of the first one comes from
    // the two settings and not from a lack of searches.
    search->SetCurrent(true);
    struct Case
    {
        const char *name;
        bool saveFilter;
        int defaultCount;
        TKIVSearchObject *expected;
    };
    // Either setting is enough by itself. The last case allows two default searches while one
    // exists, so the count need not be reached.
    const Case cases[] = {
        {"neither", false, 0, nullptr},
        {"kept searches", true, 0, search},
        {"default searches", false, 2, search},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the control's own text, so that what GetSearchText() returns below can come only
        // from the current search.
        control->SetSearchText(QString());
        searches->SetSaveFilter(c.saveFilter);
        searches->SetDefaultSearchCount(c.defaultCount);
        EXPECT_EQ(control->CurrentSearch(), c.expected);
        EXPECT_EQ(control->GetSearchText(), c.expected ? u"Наименование = болт"_s : QString());
    }
}

TEST_F(ListServices, ClearLookupCacheEmptiesTheBoundListsCache)
{
    TListDataSet *dataSet = listDataSet(u"Units"_s, {{u"ID"_s, ftInteger}});
    TListControl *control = controlOf(dataSet);
    TListDesc *units = listNamed(u"UNITS"_s);
    // The cache belongs to the list, not to the control, so it can be filled before a control is
    // bound to it.
    TKIVLookupList *cache = units->LookupList(u"ID"_s);
    cache->AddValue(1);
    control->ClearLookupCache();
    // The control has no list yet, so it has no cache to reach, and the value added above must
    // survive.
    EXPECT_EQ(cache->Count(), 1) << "unbound: nothing cleared";
    control->SetDesc(units);
    control->ClearLookupCache();
    EXPECT_EQ(cache->Count(), 0);
}

TEST_F(ListServices, CalculatedFieldsShowTheirDefaultUnlessUnidirectional)
{
    struct Case
    {
        const char *name;
        bool unidirectional;
        QString expected;
    };
    const Case cases[] = {{"bidirectional", false, u"товар"_s}, {"unidirectional", true, u""_s}};
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListDataSet *dataSet = listDataSet(u"Calc%1"_s.arg(++made), {{u"NAME"_s, ftString}});
        // Set before the open, so that the data set is already unidirectional when its row is
        // added and calculated.
        dataSet->unidirectional = c.unidirectional;
        controlOf(dataSet)->SetDescByName(u"GOODS"_s);
        dataSet->Open();
        addRow(dataSet, {u"болт"_s});
        // KIND is not a column of this data set; the field comes from the property in GOODS. In
        // the unidirectional case it still exists but shows no default.
        EXPECT_EQ(dataSet->FieldByName(u"KIND"_s)->AsString(), c.expected);
    }
}

// Every row is calculated with the fields and properties of the moment: a row before the change
// and a row after it, in one data set.
TEST_F(ListServices, CalculatedFieldsFollowTheirPropertiesFromRowToRow)
{
    struct Case
    {
        const char *name;
        // Applied between the two rows, with the data set open.
        std::function<void(TListDataSet *, TListControl *)> change;
        QString expected;
        // The calculated field the change adds, "" when none.
        QString size;
    };
    TPropDesc *unitKind = listNamed(u"UNITS"_s)->Props()->PropByName(u"KIND"_s);
    ASSERT_NE(unitKind, nullptr);
    // An empty name keeps the list. The binding is changed while the data set is closed, so the
    // next open builds the fields from the new list.
    const auto reopen = [](TListDataSet *dataSet, TListControl *control, const QString &list) {
        dataSet->Close();
        if (!list.isEmpty())
            control->SetDescByName(list);
        dataSet->Open();
    };
    // Binding the whole list to UNITS changes the default to that of UNITS and brings SIZE along.
    // Binding just the KIND field to the UNITS property changes the text in the same way but adds
    // no field, since the list is still GOODS. An unbound field stays in the data set and turns
    // empty.
    const std::vector<Case> cases = {
        {"reopened", [&](TListDataSet *d, TListControl *c) { reopen(d, c, {}); }, u"товар"_s, {}},
        {"another list between opens",
            [&](TListDataSet *d, TListControl *c) { reopen(d, c, u"UNITS"_s); }, u"штука"_s,
            u"малый"_s},
        {"the field bound to another property",
            [&](TListDataSet *d, TListControl *) {
                PropControlOf(d->FieldByName(u"KIND"_s))->SetDesc(unitKind);
            },
            u"штука"_s, {}},
        {"the field unbound",
            [&](TListDataSet *d, TListControl *) {
                PropControlOf(d->FieldByName(u"KIND"_s))->SetDesc(nullptr);
            },
            u""_s, {}},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListDataSet *dataSet = listDataSet(u"Follow%1"_s.arg(++made), {{u"NAME"_s, ftString}});
        TListControl *control = controlOf(dataSet);
        control->SetDescByName(u"GOODS"_s);
        dataSet->Open();
        addRow(dataSet, {u"болт"_s});
        // Fixes the value before the change; without it the case that expects the same text
        // afterwards would prove little.
        ASSERT_EQ(dataSet->FieldByName(u"KIND"_s)->AsString(), u"товар"_s);
        c.change(dataSet, control);
        // The new row is the current one afterwards, so the checks below read a record calculated
        // after the change.
        addRow(dataSet, {u"гайка"_s});
        EXPECT_EQ(dataSet->FieldByName(u"KIND"_s)->AsString(), c.expected);
        // Looked up with FindField because only the switch to UNITS creates this field; a missing
        // one counts as empty text.
        TField *size = dataSet->FindField(u"SIZE"_s);
        EXPECT_EQ(size ? size->AsString() : QString(), c.size);
    }
}

TEST_F(ListServices, AnAttachedPropertyComponentGetsItsSecondFlag)
{
    TListDataSet *goods = listDataSet(u"Goods"_s, {{u"NAME"_s, ftString}});
    controlOf(goods)->SetDescByName(u"GOODS"_s);
    goods->Open();
    // The attaching control belongs to another data set than the field, so the flag on the
    // property can come only through the attached component.
    TListControl *control = controlOf(listDataSet(u"Query"_s, {{u"NAME"_s, ftString}}));
    TPropDesc *kind = listNamed(u"GOODS"_s)->Props()->PropByName(u"KIND"_s);
    EXPECT_FALSE(kind->GetSecondFlag());
    TComponent *plain = TComponent::Create(owner());
    control->AttachComponent(plain);
    EXPECT_EQ(control->AttachedComponent(), plain);
    // A component that has nothing to do with a property is attached all the same, but sets no
    // flag.
    EXPECT_FALSE(kind->GetSecondFlag());
    // A field bound to its property stands for it.
    TField *field = goods->FieldByName(u"KIND"_s);
    ASSERT_EQ(PropDescOf(field), kind);
    control->AttachComponent(field);
    // The second attachment replaces the first. The control keeps the field itself, while the flag
    // goes to the property the field is bound to.
    EXPECT_EQ(control->AttachedComponent(), field);
    EXPECT_TRUE(kind->GetSecondFlag());
}

} // namespace
} // namespace kiv
