/*
 * Tests the database interface layer: fixed GUIDs and enumeration orders, helpers that query a
 * data set, source or field for an optional interface, rules for values and required fields, and
 * the guards that end a transaction or enable controls again. The optional interfaces come from
 * fakes attached with bindTo; a helper called on the data set reaches the fake, and the test then
 * checks the answer or the calls the fake recorded. Guards do their work when the last reference
 * goes, so block scopes and the order of release matter in those tests. Errors raised while a
 * guard ends go to the application exception handler, which the guard fixture collects.
 */
#include "dbfakes.h"
#include "dbfixture.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "foundation/tautoenablecontrols.h"
#include "foundation/ttrnautosave.h"
#include "platform/classes/supports.h"
#include "platform/core/varianttesting.h"
#include "platform/db/tstringfield.h"
#include "platform/ui/exceptionboundary.h"

#include <cstring>
#include <gtest/gtest.h>
#include <utility>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace dbfixture;
using namespace dbfakes;
namespace {

// Objects are looked up by these GUIDs, so a changed text would break the lookup. Two pairs share
// one GUID and must go on doing so: ISelectProc with IMasterControl, and IrDataValue with
// IrDataItem.
TEST(KivDbIntfContract, InterfacesKeepTheirGuids)
{
    struct Case
    {
        const InterfaceId &id;
        const char *guid;
    };
    const Case cases[] = {
        {IDataActions::iid(), "{77C248CC-EA24-44B2-8E62-807F3B211198}"},
        {IConnectionRef::iid(), "{E3727C0C-5B2A-48D9-A5A7-38A55F88F9B2}"},
        {ITrnControl::iid(), "{72FE3045-DFEC-4998-9FE0-7E8849A24533}"},
        {IConnName::iid(), "{211B7972-4B89-4EE6-9C54-0BE77C4EF087}"},
        {IDataSetRef::iid(), "{A9634E54-3D1F-4A48-A23F-51D2E62E3372}"},
        {IrDataSet::iid(), "{DD44C20A-0EFF-444A-B1DE-70CBCD050B02}"},
        {ILookupQuery::iid(), "{C7FCE721-40C4-4E3D-A2AF-D54F6DAB826F}"},
        {IBatchUpdateControl::iid(), "{3B4AE39B-E577-41C3-AB85-0C342D8C2916}"},
        {IPrimaryKeyControl::iid(), "{96E725C7-B0C4-445B-8256-2582E06370DC}"},
        {ISortedDataSet::iid(), "{C7FE0693-8A01-4671-BC2A-B9F104751680}"},
        {ILookupDataSet::iid(), "{D3FECFFB-8E5E-45FF-AD37-F5B5309B51ED}"},
        {ISmartLookupDataSet::iid(), "{CE9FCDFC-447A-406D-875F-E739FA97FADC}"},
        {IHidenDataSet::iid(), "{50197DAB-02B9-44CD-823F-6828FE772C3E}"},
        {IQueryControl::iid(), "{67754654-A9B8-4260-B2C0-213FE8630B92}"},
        {ILocationControl::iid(), "{84F00BF5-5A7B-40DD-B077-419AF0168AB3}"},
        {IDataSetControl::iid(), "{37F1F376-6ED8-424C-B8FA-25DEB6256233}"},
        {ISelectProc::iid(), "{3CC2C6BA-0588-43C7-9DA5-5C4C18E9402A}"},
        {IMasterControl::iid(), "{3CC2C6BA-0588-43C7-9DA5-5C4C18E9402A}"},
        {IrParamDataSet::iid(), "{12C8922F-D477-4F3C-AF00-6C10356EDEA0}"},
        {IrDataItems::iid(), "{55AF4178-CBCE-4079-BDB2-0BC53736CBF6}"},
        {IrDataParams::iid(), "{9D072730-9017-4B59-B09A-9BC806F6FA3F}"},
        {IrDataValue::iid(), "{AD273A5E-3F43-44DA-A523-8BD90981CEC1}"},
        {IrDataItem::iid(), "{AD273A5E-3F43-44DA-A523-8BD90981CEC1}"},
        {IrDataSets::iid(), "{2F4338B0-4EAC-4B83-A204-55987B82481F}"},
        {ICanceledDataSet::iid(), "{938C7866-90A3-4A3E-ADE4-86F6D1769F36}"},
        {ITableDesc::iid(), "{B6957986-C38D-4351-B3ED-9904CE85A932}"},
        {ISearchDataSet::iid(), "{0D3E3B5A-5C3F-48A1-BF13-D97954F393D4}"},
        {IrEntryDesc::iid(), "{735EFFDC-2FCE-4FCF-8442-4210405DDFDD}"},
        {IrListDesc::iid(), "{F29F4917-2317-49BC-9312-2DBD01F00F5D}"},
        {IrLists::iid(), "{1FA8BD3B-F5E0-4807-AEB1-8C61167A383E}"},
        {IrLinkDesc::iid(), "{9AF68C93-51AF-4072-BDDA-9066BAAEF902}"},
        {IrFieldDesc::iid(), "{CD54CAFA-6569-4A66-9A30-0EA09AAB5678}"},
        {IrDisplayedFieldDesc::iid(), "{282D0068-D311-4AF1-87A1-2EC84F0DC637}"},
        {IrCellDesc::iid(), "{D65C544C-88BC-464F-8CA1-D628F1EC6936}"},
        {IrFlippedCellDesc::iid(), "{F9298C42-F8EA-448B-BCA1-D7F8CF408E24}"},
        {IrSearchCellDesc::iid(), "{11E2733E-3D45-411B-8CD9-B082A3BB7827}"},
        {IrSearchFieldDesc::iid(), "{5798AAF2-796E-47D9-8568-AF6B20FB40FE}"},
        {IrPropDesc::iid(), "{5FFC8C15-CB68-45A9-AAFC-9F1B1F2EAF1C}"},
        {IrViewDesc::iid(), "{494BCE63-76C9-4A2E-AC20-12735C6DC665}"},
        {IrColumnDesc::iid(), "{F7CE4728-4AE9-4FFB-8843-B3E11AA5935A}"},
        {IrFieldControl::iid(), "{93817017-9951-430C-BB6E-173FB77C19D9}"},
        {IrPropControl::iid(), "{4244F259-8FB5-4A96-93EF-A589ADD4C697}"},
        {IrListControl::iid(), "{A858AB83-506B-442B-B931-A6545ED3650F}"},
        {IrAliases::iid(), "{016AE4F8-ADEE-4E94-B43A-60C26DBE5F98}"},
        {ITransactionControl::iid(), "{4D11957D-7E6A-48CE-9542-A37D7A3DDD14}"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.id.guid, c.guid) << c.id.name;
    // These two interfaces carry no GUID at all; the check is for a null pointer, not for a blank
    // text.
    EXPECT_EQ(IFieldRef::iid().guid, nullptr);
    EXPECT_EQ(IrFieldList::iid().guid, nullptr);
}

// Compares the names joined in declaration order, so inserting, renaming or moving a value fails
// the test. Code that stores or passes the ordinal depends on that order.
TEST(KivDbIntfContract, EnumerationsKeepTheirOrder)
{
    // The null pointers are only tags: their static type selects the enumeration, and nothing is
    // read through them.
    const std::pair<const TypeInfo *, const char *> cases[] = {
        {typeInfoOf(static_cast<const TCDataSetKind *>(nullptr)),
            "cdkUnknown cdkCommand cdkFile cdkQuery cdkTable"},
        {typeInfoOf(static_cast<const TDataSetKind *>(nullptr)),
            "dskTable dskLocation dskList dskQLocation dskSelectProc dskSPList"},
        {typeInfoOf(static_cast<const TSelectProcKind *>(nullptr)),
            "spkUnknown spkExec spkSelect spkCursor spkCall"},
        {typeInfoOf(static_cast<const TKIVListKind *>(nullptr)),
            "lkTable lkSelectProc lkStoredProc lkSelectADOProc"},
        {typeInfoOf(static_cast<const TKIVDataSetFlag *>(nullptr)),
            "dfLocationChanging dfUpdated dfFieldChanging dfTableEvent dfNewRecord dfCanceled "
            "dfCanceledInsert dfFormatEvent"},
        {typeInfoOf(static_cast<const TKIVDBControlOption *>(nullptr)),
            "dcoFixedObjectName dcoFixedDatabaseName dcoFixedSessionName"},
        {typeInfoOf(static_cast<const TCellDisplayType *>(nullptr)),
            "cdtTitle cdtStandard cdtSelectedRow cdtSelectedCell cdtSumTitle"},
    };
    for (const auto &[type, names] : cases)
        EXPECT_EQ(type->enumNames().join(u' '), QString::fromUtf8(names))
            << type->name().toStdString();
}

// An executor answers ISelectProc; a query by the GUID text both share finds it, a typed query
// for IMasterControl does not.
class TFakeExecutor : public TCoObject, public ISelectProc
{
    KIV_CLASS(TFakeExecutor, TCoObject)

public:
    // Puts ISelectProc among the interfaces the class answers for. IMasterControl is not listed,
    // and the typed query in the test below depends on that.
    static void describe(ClassBuilder<TFakeExecutor> &c) { c.implements<ISelectProc>(); }
    QString GetData() override { return u"proc :a"_s; }
    // The setters ignore their argument; the getters return fixed texts, which is enough to
    // recognise the object behind a found interface.
    void SetData(const QString &) override { }
    QString GetName() override { return u"proc"_s; }
    void SetName(const QString &) override { }
    QString GetParams() override { return u":a"_s; }
    void SetParams(const QString &) override { }

protected:
    TFakeExecutor() = default;
};

TEST(KivDbIntfContract, SharedGuidAnswersWhicheverInterfaceTheObjectHas)
{
    OwnedPtr<TFakeExecutor> executor(TFakeExecutor::Create());
    void *found = nullptr;
    ASSERT_TRUE(
        executor->GetInterface(GuidQuery("{3CC2C6BA-0588-43C7-9DA5-5C4C18E9402A}"), &found));
    // A GUID query yields an untyped pointer. The cast must name the interface the object really
    // implements, here ISelectProc, although IMasterControl has the same GUID.
    EXPECT_EQ(static_cast<ISelectProc *>(found)->GetName(), u"proc"_s);
    // The typed query tells the two interfaces apart where the GUID alone cannot, so it finds
    // nothing on an object that has only ISelectProc.
    EXPECT_EQ(Supports<IMasterControl>(executor.get()), nullptr);
}

class KivDbIntfHelpers : public DataSetTest
{
protected:
    // Creates a fake and keeps it in the fixture. The returned pointer is borrowed: the test must
    // not free it, and it stays valid until the fixture is destroyed, after the test body and
    // TearDown().
    template<class T> T *fake()
    {
        m_fakes.emplace_back(T::Create());
        return static_cast<T *>(m_fakes.back().get());
    }

private:
    std::vector<OwnedPtr<TObject>> m_fakes;
};

// A data set without the actions interface allows everything, and a bound one takes away only what
// it denies: here delete and insert are refused while edit stays allowed. No data set at all means
// no permission.
TEST_F(KivDbIntfHelpers, PermissionsAreOptInRestrictions)
{
    TMemDataSet *plain = makeDataSet({{"ID", ftInteger}}, {{1}});
    TMemDataSet *restricted = makeDataSet({{"ID", ftInteger}}, {{1}});
    TFakeActions *actions = fake<TFakeActions>();
    actions->canDelete = false;
    actions->canInsert = false;
    bindTo(restricted, actions);

    EXPECT_TRUE(DataSetCanDelete(plain));
    EXPECT_TRUE(DataSetCanEdit(plain));
    EXPECT_TRUE(DataSetCanInsert(plain));
    EXPECT_FALSE(DataSetCanDelete(restricted));
    EXPECT_TRUE(DataSetCanEdit(restricted));
    EXPECT_FALSE(DataSetCanInsert(restricted));
    EXPECT_FALSE(DataSetCanEdit(nullptr));
    EXPECT_FALSE(DataSetCanDelete(nullptr));
    EXPECT_FALSE(DataSetCanInsert(nullptr));

    // A source answers for itself when it has the interface, else through its data set.
    TDataSource *overRestricted = makeSource(restricted);
    EXPECT_FALSE(DataSourceCanDelete(overRestricted));
    EXPECT_FALSE(DataSourceCanInsert(overRestricted));
    EXPECT_TRUE(DataSourceCanEdit(overRestricted));
    TFakeActions *sourceActions = fake<TFakeActions>();
    // From here the source has actions of its own, and they replace the data set's instead of
    // adding to them: delete and insert become allowed although the data set still refuses both.
    bindTo(overRestricted, sourceActions);
    EXPECT_TRUE(DataSourceCanDelete(overRestricted));
    EXPECT_TRUE(DataSourceCanInsert(overRestricted));
    sourceActions->canEdit = false;
    EXPECT_FALSE(DataSourceCanEdit(overRestricted));
    EXPECT_FALSE(DataSourceCanEdit(nullptr));
    EXPECT_FALSE(DataSourceCanDelete(nullptr));
    // A source that exists but has no data set is refused just like a null source.
    EXPECT_FALSE(DataSourceCanInsert(makeSource(nullptr)));
}

// With no record to edit, editing would have to begin by inserting one, so the source's edit right
// also depends on canInsert. Once a record is there, the insert right no longer matters.
TEST_F(KivDbIntfHelpers, EditingAnEmptyDataSetNeedsTheRightToInsert)
{
    TMemDataSet *empty = makeDataSet({{"ID", ftInteger}});
    TFakeActions *actions = fake<TFakeActions>();
    bindTo(empty, actions);
    TDataSource *source = makeSource(empty);

    EXPECT_TRUE(DataSourceCanEdit(source));
    // canEdit is left as it was, so the refusal that follows can come only from the insert right.
    actions->canInsert = false;
    EXPECT_FALSE(DataSourceCanEdit(source));
    // Called on the data set directly, past the permission helpers. It puts the still empty data
    // set into the insert state, which counts as having a record.
    empty->Insert();
    EXPECT_TRUE(DataSourceCanEdit(source)) << "a record being inserted is there to edit";
    empty->Cancel();

    TMemDataSet *filled = makeDataSet({{"ID", ftInteger}}, {{1}});
    // The same actions object, with canInsert still false: the one existing row is enough to allow
    // editing.
    bindTo(filled, actions);
    EXPECT_TRUE(DataSourceCanEdit(makeSource(filled)));
}

TEST_F(KivDbIntfHelpers, FieldLookupsGoThroughTheListControl)
{
    TMemDataSet *plain = makeDataSet({{"ID", ftInteger}, {"NAME", ftString, 20}}, {{1, u"a"_s}});
    TMemDataSet *listed = makeDataSet({{"ID", ftInteger}, {"NAME", ftString, 20}}, {{1, u"a"_s}});
    TFakeListDataSet *list = fake<TFakeListDataSet>();
    list->dataSet = listed;
    // An alias maps to a real field name. Lookups ignore case, so both "caption" and "Caption"
    // lead to the NAME field of the listed data set.
    list->aliases.insert(u"CAPTION"_s, u"NAME"_s);
    bindTo(listed, list);

    // The cast matters: an object with several interfaces has a different address for each, so the
    // fake is converted to the interface type before the pointers are compared.
    EXPECT_EQ(ListControlIntfOf(listed), static_cast<IrListControl *>(list));
    EXPECT_EQ(ListControlIntfOf(plain), nullptr);
    EXPECT_EQ(ListDescOfDataSet(plain), nullptr);
    EXPECT_EQ(PropControlIntfOf(listed), nullptr);
    EXPECT_EQ(PropDescOfControl(listed), nullptr);

    EXPECT_EQ(FindDataSetField(listed, u"caption"_s), listed->FieldByName(u"NAME"_s));
    EXPECT_EQ(DataSetFieldByName(listed, u"Caption"_s), listed->FieldByName(u"NAME"_s));
    // Without a list control there are no aliases to consult. Only the real field name is found,
    // again ignoring case, as the next line shows.
    EXPECT_EQ(FindDataSetField(plain, u"caption"_s), nullptr);
    EXPECT_EQ(FindDataSetField(plain, u"name"_s), plain->FieldByName(u"NAME"_s));
    EXPECT_EQ(FindDataSetField(nullptr, u"name"_s), nullptr);
    // The Find variant returns null for an unknown name, while this one throws. The exception is
    // caught by hand because its message, which quotes the name asked for, is checked too;
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        DataSetFieldByName(listed, u"MISSING"_s);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"Поле/свойство 'MISSING' не найдено"_s);
    }
    EXPECT_THROW(DataSetFieldByName(plain, u"CAPTION"_s), EDatabaseError);
}

// Each field descriptor holds "key=value" strings. The search walks from a key and value to the
// field whose descriptor has that pair, and the value is compared without regard to case.
TEST_F(KivDbIntfHelpers, FieldFoundByItsDescriptorsParameter)
{
    TMemDataSet *dataSet = makeDataSet(
        {{"ID", ftInteger}, {"NAME", ftString, 20}, {"CODE", ftString, 20}}, {{1, u"a"_s}});
    TFakeFieldDesc *nameDesc = fake<TFakeFieldDesc>();
    nameDesc->values->Add(u"ROLE=Caption"_s);
    TFakeFieldDesc *codeDesc = fake<TFakeFieldDesc>();
    codeDesc->values->Add(u"KIND=x"_s);
    // A second pair in the same descriptor, so CODE must be found through ROLE as well as through
    // KIND, whatever the position of the pair.
    codeDesc->values->Add(u"ROLE=key"_s);
    bindTo(dataSet->FieldByName(u"NAME"_s), nameDesc);
    bindTo(dataSet->FieldByName(u"CODE"_s), codeDesc);

    const struct
    {
        QString key, value, field;
    } cases[] = {
        {u"ROLE"_s, u"caption"_s, u"NAME"_s},
        {u"ROLE"_s, u"KEY"_s, u"CODE"_s},
        {u"KIND"_s, u"X"_s, u"CODE"_s},
        {u"ROLE"_s, u"none"_s, {}},
        {u"OTHER"_s, u""_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.key + u'=' + c.value).toStdString());
        TField *found = FindFieldByDescValue(dataSet, c.key, c.value);
        // A row without a field name expects no match; a null result is turned into a null string
        // so that both outcomes fit one comparison.
        EXPECT_EQ(found ? found->FieldName() : QString(), c.field);
    }
    EXPECT_EQ(FindFieldByDescValue(nullptr, u"ROLE"_s, u"key"_s), nullptr);
}

TEST_F(KivDbIntfHelpers, ParametersKeysAndMasters)
{
    TMemDataSet *plain = makeDataSet({{"ID", ftInteger}}, {{1}});
    TMemDataSet *listed = makeDataSet({{"ID", ftInteger}, {"DOC", ftInteger}}, {{1, 5}});
    TFakeListDataSet *list = fake<TFakeListDataSet>();
    list->dataSet = listed;
    TFakeParam *param = fake<TFakeParam>();
    param->name = u"DOCID"_s;
    param->value = 42;
    list->params.push_back(param);
    list->keyFields = u"ID;DOC"_s;
    // A compound key: the names are joined with a semicolon and the values form an array in the
    // same order, so ID is 1 and DOC is 5.
    list->keyValue = VarArrayOf({1, 5});
    bindTo(listed, list);

    // Parameters are found by name without regard to case: "docid" finds DOCID.
    EXPECT_EQ(GetDataSetParam(listed, u"docid"_s), static_cast<IrDataItem *>(param));
    EXPECT_EQ(GetDataSetParam(listed, u"OTHER"_s), nullptr);
    EXPECT_EQ(GetDataSetParam(plain, u"DOCID"_s), nullptr);

    TField *doc = listed->FieldByName(u"DOC"_s);
    // A field can be assigned only while its data set is in an edit state, and FieldFromParam does
    // not enter one itself here.
    listed->Edit();
    // Copies the parameter's value into the field and reports whether the parameter was found: DOC
    // goes from 5 to 42.
    EXPECT_TRUE(FieldFromParam(doc, listed, u"DOCID"_s));
    EXPECT_EQ(doc->AsInteger(), 42);
    EXPECT_FALSE(FieldFromParam(doc, listed, u"OTHER"_s));
    EXPECT_FALSE(FieldFromParam(doc, plain, u"DOCID"_s));
    // Neither failed call, one with an unknown parameter and one with a data set without
    // parameters, may overwrite the field, so it still holds 42.
    EXPECT_EQ(doc->AsInteger(), 42);
    listed->Cancel();

    EXPECT_EQ(DataSetKeyFields(listed), u"ID;DOC"_s);
    EXPECT_TRUE(VarValuesEqual(DataSetKeyValue(listed), VarArrayOf({1, 5})));
    // Without a list control the key helpers answer with a null string and an empty variant rather
    // than throwing.
    EXPECT_EQ(DataSetKeyFields(plain), QString());
    EXPECT_TRUE(VarIsEmpty(DataSetKeyValue(plain)));

    TMemDataSet *detail = makeDataSet({{"ID", ftInteger}});
    TDataSource *master = makeSource(plain);
    // The master belongs to the detail data set's side: the lookup gives null for plain, although
    // plain is what the master source shows.
    detail->SetMasterSource(master);
    EXPECT_EQ(GetMasterSource(detail), master);
    EXPECT_EQ(GetMasterSource(plain), nullptr);
    EXPECT_EQ(GetMasterSource(nullptr), nullptr);
}

TEST_F(KivDbIntfHelpers, DataEventsReachTheLinks)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}}, {{1}});
    struct EventLink : TDataLink
    {
        std::vector<std::pair<TDataEvent, std::intptr_t>> events;
        // Records the events and does not call the inherited handler, so the link reacts in no
        // other way.
        void DataEvent(TDataEvent event, std::intptr_t info) override
        {
            events.emplace_back(event, info);
        }
    } link;
    link.SetDataSource(makeSource(dataSet));
    // Attaching the link can itself raise events, so the record is emptied to leave only those
    // sent below.
    link.events.clear();
    SendDataEvent(dataSet, dePropertyChange, 7);
    DataSetDataEvent(dataSet, dePropertyChange, 8);
    // A null data set is skipped quietly, so three sends give two recorded events, with the values
    // 7 and 8 in the order they were sent.
    SendDataEvent(nullptr, dePropertyChange, 9);
    ASSERT_EQ(link.events.size(), 2u);
    EXPECT_EQ(link.events[0], std::make_pair(dePropertyChange, std::intptr_t(7)));
    EXPECT_EQ(link.events[1], std::make_pair(dePropertyChange, std::intptr_t(8)));
    // The link is a local variable, so it is detached before it goes out of scope.
    link.SetDataSource(nullptr);
}

// A given type wins whatever the value is, as in the first pair of rows, where a string stays
// ftFloat. Only ftUnknown makes the variant's own type decide.
TEST(KivDbIntfValues, ValueFieldTypeFollowsTheVariantOnlyWhenNoTypeIsGiven)
{
    // Integers up to 32 bits share ftInteger and a signed 64-bit one becomes ftLargeint, but an
    // unsigned 64-bit one has no match and stays ftUnknown, like null, empty and array values.
    // Money counts as ftFloat.
    const std::tuple<Variant, TFieldType, TFieldType> cases[] = {
        {Variant(u"a"_s), ftUnknown, ftString},
        {Variant(u"a"_s), ftFloat, ftFloat},
        {Variant(short(1)), ftUnknown, ftInteger},
        {Variant(1), ftUnknown, ftInteger},
        {Variant(static_cast<unsigned char>(1)), ftUnknown, ftInteger},
        {Variant(1u), ftUnknown, ftInteger},
        {Variant(1.5f), ftUnknown, ftFloat},
        {Variant(1.5), ftUnknown, ftFloat},
        {money(15000), ftUnknown, ftFloat},
        {date(45000), ftUnknown, ftDateTime},
        {Variant(true), ftUnknown, ftBoolean},
        {Variant(1LL), ftUnknown, ftLargeint},
        {Variant(1ULL), ftUnknown, ftUnknown},
        {Variant::null(), ftUnknown, ftUnknown},
        {Variant(), ftUnknown, ftUnknown},
        {VarArrayOf({1, 2}), ftUnknown, ftUnknown},
        {Variant::null(), ftDate, ftDate},
    };
    for (const auto &[value, given, expected] : cases)
        EXPECT_EQ(ValueFieldType(value, given), expected) << ::testing::PrintToString(value);
}

TEST(KivDbIntfValues, DataValueEqualsComparesTypeAndValue)
{
    OwnedPtr<TFakeParam> item(TFakeParam::Create());
    item->dataType = ftInteger;
    item->value = 5;
    // Types are compared as well as values, and an unknown type is judged by the variant. So 5.0
    // counts as a float and differs from the integer 5, while the text "5" equals it once the
    // caller says ftInteger.
    const std::tuple<Variant, TFieldType, bool> cases[] = {
        {Variant(5), ftUnknown, true},
        {Variant(6), ftUnknown, false},
        {Variant(u"5"_s), ftUnknown, false},
        {Variant(u"5"_s), ftInteger, true},
        {Variant(5.0), ftUnknown, false},
        {Variant(5), ftFloat, false},
    };
    for (const auto &[value, type, equal] : cases)
        EXPECT_EQ(DataValueEquals(item.get(), value, type), equal)
            << ::testing::PrintToString(value) << " " << int(type);
    EXPECT_FALSE(DataValueEquals(nullptr, Variant(5), ftUnknown));
}

class KivDbIntfRequired : public DataSetTest
{ };

// Goes through three things in turn: which values count as blank, which required field gets
// reported, and which fields are exempt from the check.
TEST_F(KivDbIntfRequired, BlankFieldsAndTheFirstRequiredOneMissing)
{
    // One row with a mix of values: a text, a float zero, the integer 3 and a null. The zero
    // quantity counts as blank just as the null does.
    TMemDataSet *dataSet = makeDataSet(
        {{"NAME", ftString, 20}, {"QTY", ftFloat}, {"N", ftInteger}, {"NOTE", ftString, 20}},
        {{u"a"_s, 0.0, 3, Variant::null()}});
    const std::tuple<const char *, bool> blanks[]
        = {{"NAME", false}, {"QTY", true}, {"N", false}, {"NOTE", true}};
    for (const auto &[name, blank] : blanks)
        EXPECT_EQ(FieldIsBlank(dataSet->FieldByName(QString::fromUtf8(name))), blank) << name;
    dataSet->Edit();
    dataSet->FieldByName(u"NAME"_s)->SetAsString(QString());
    // Float fields are blank within a small tolerance around zero, not only at exact zero: 1e-13
    // still counts as blank, and 1e-9 further down does not.
    dataSet->FieldByName(u"QTY"_s)->SetAsFloat(1e-13);
    EXPECT_TRUE(FieldIsBlank(dataSet->FieldByName(u"NAME"_s)));
    EXPECT_TRUE(FieldIsBlank(dataSet->FieldByName(u"QTY"_s)));
    dataSet->FieldByName(u"QTY"_s)->SetAsFloat(1e-9);
    EXPECT_FALSE(FieldIsBlank(dataSet->FieldByName(u"QTY"_s)));
    // Drops the edits, so the checks below see the original row again, with QTY at 0.0 and N at 3.
    dataSet->Cancel();

    // N holds 3 and passes. QTY and NOTE are blank but not required yet, so they raise nothing.
    dataSet->FieldByName(u"N"_s)->SetRequired(true);
    EXPECT_NO_THROW(CheckRequiredFields(dataSet));
    TField *qty = dataSet->FieldByName(u"QTY"_s);
    qty->SetRequired(true);
    qty->SetDisplayLabel(u"Количество"_s);
    try {
        CheckRequiredFields(dataSet);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"Не задано значение поля \"Количество\""_s);
    }
    // QTY is still required and still zero, but a read-only field is passed over, so the check
    // moves on and reports NOTE. That field has no display label set here, so its field name is
    // quoted.
    qty->SetReadOnly(true);
    dataSet->FieldByName(u"NOTE"_s)->SetRequired(true);
    try {
        CheckRequiredFields(dataSet);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"Не задано значение поля \"NOTE\""_s);
    }
    // No data set means nothing to check, so the call must return without an error.
    EXPECT_NO_THROW(CheckRequiredFields(nullptr));
}

// Display labels may contain carriage returns that break a column title over several lines. The
// message must show the title as one line.
TEST_F(KivDbIntfRequired, TheMissingFieldIsNamedByItsTitleOnOneLine)
{
    // Each pair is a label and its form in the message. A break between words becomes one space,
    // breaks and spaces at the ends are dropped, and a hyphen before a break is taken as word
    // division and removed with it.
    const std::pair<QString, QString> labels[] = {
        {u"Количество\r"_s, u"Количество"_s},
        {u"Количество\rтовара\r\r"_s, u"Количество товара"_s},
        {u"\rЦена "_s, u"Цена"_s},
        {u"Коли-\rчество"_s, u"Количество"_s},
    };
    TMemDataSet *dataSet = makeDataSet({{"QTY", ftFloat}}, {{0.0}});
    TField *qty = dataSet->FieldByName(u"QTY"_s);
    qty->SetRequired(true);
    for (const auto &[label, line] : labels) {
        // Only the label changes between rounds; the quantity stays 0.0, so every round reports
        // the same field.
        qty->SetDisplayLabel(label);
        try {
            CheckRequiredFields(dataSet);
            ADD_FAILURE() << "no exception";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), u"Не задано значение поля \""_s + line + u"\""_s);
        }
    }
}

TEST_F(KivDbIntfRequired, ARequiredCalculatedFieldIsNotChecked)
{
    TMemDataSet *dataSet = TMemDataSet::Create(owner());
    dataSet->FieldDefs()->Add(u"ID"_s, ftInteger);
    // The calculated field is not among the field definitions, so it is built by hand. Name, kind
    // and the required flag are set before it joins the data set, and it joins before Open().
    TField *calc = TStringField::Create(owner());
    calc->SetFieldName(u"LABEL"_s);
    calc->SetFieldKind(fkCalculated);
    calc->SetRequired(true);
    calc->SetDataSet(dataSet);
    dataSet->Open();
    dataSet->Append();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
    // Shows that the field really is blank and required, so the check below passes only because
    // the field is calculated.
    EXPECT_TRUE(FieldIsBlank(calc));
    EXPECT_NO_THROW(CheckRequiredFields(dataSet));
}

// Collects the messages that guards report while ending. The handler is global and captures this
// fixture, so TearDown() must remove it before the fixture is destroyed, or a later report would
// write into a dead object.
class KivDbIntfGuards : public DataSetTest
{
protected:
    void SetUp() override
    {
        setApplicationExceptionHandler([this](const Exception &e) { handled << e.message(); });
    }
    void TearDown() override { setApplicationExceptionHandler({}); }

    QStringList handled;
};

TEST_F(KivDbIntfGuards, TransactionScopeEndsAfterANormalStep)
{
    OwnedPtr<TFakeTransaction> transaction(TFakeTransaction::Create());
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    bindTo(dataSet, transaction.get());
    {
        // The returned reference is the scope: begin is called when it is created and end when it
        // is released. A caller that ignored the result would end the transaction at once.
        const IInterfacePtr guard = AutoSaveTransaction(dataSet);
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(transaction->calls, QStringList {u"begin"_s});
    }
    EXPECT_EQ(transaction->calls, (QStringList {u"begin"_s, u"end"_s}));
    // A data set without transaction control gives no guard, and neither does a null one; nothing
    // is begun in either case.
    EXPECT_EQ(AutoSaveTransaction(makeDataSet({{"ID", ftInteger}})), nullptr);
    EXPECT_EQ(AutoSaveTransaction(nullptr), nullptr);
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(KivDbIntfGuards, failedStepIsRolledBackNeverCommitted)
{
    OwnedPtr<TFakeTransaction> transaction(TFakeTransaction::Create());
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    bindTo(dataSet, transaction.get());
    try {
        // The guard is released by stack unwinding when the step throws. It must notice this and
        // call cancel instead of end, so the recorded calls contain no "end".
        const IInterfacePtr guard = AutoSaveTransaction(dataSet);
        throw EDatabaseError(u"step failed"_s);
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"step failed"_s) << "the step's own exception goes on";
    }
    EXPECT_EQ(transaction->calls, (QStringList {u"begin"_s, u"cancel"_s}));

    // A rollback that fails as well is reported; the step's exception still goes on.
    transaction->calls.clear();
    // Makes the rollback itself fail. The guard runs during unwinding, where a second exception
    // leaving a destructor would terminate the program, so the failure has to go to the handler
    // instead.
    transaction->failCancel = true;
    EXPECT_THROW(
        {
            const IInterfacePtr guard = AutoSaveTransaction(dataSet);
            throw EAbort(u"stop"_s);
        },
        EAbort);
    // The failed cancel is still recorded, and it is tried just once.
    EXPECT_EQ(transaction->calls, (QStringList {u"begin"_s, u"cancel"_s}));
    EXPECT_EQ(handled, QStringList {u"rollback failed"_s});
}

TEST_F(KivDbIntfGuards, failingEndCancelsTheScopeAndIsReported)
{
    OwnedPtr<TFakeTransaction> transaction(TFakeTransaction::Create());
    transaction->failEnd = true;
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    bindTo(dataSet, transaction.get());
    // The block holds nothing but the guard, so begin and end follow each other directly. When end
    // fails the guard calls cancel, and the error goes to the handler, because a guard must not
    // throw while it is being released.
    EXPECT_NO_THROW({ const IInterfacePtr guard = AutoSaveTransaction(dataSet); });
    EXPECT_EQ(transaction->calls, (QStringList {u"begin"_s, u"end"_s, u"cancel"_s}));
    EXPECT_EQ(handled, QStringList {u"commit failed"_s});
}

// Every nested guard adds its own begin and closes it again. How one scope ends depends on its own
// step alone, so a failed inner step does not turn the outer end into a cancel.
TEST_F(KivDbIntfGuards, NestedScopesEndInnerFirstAndAFailedInnerStepLeavesTheOuterOne)
{
    OwnedPtr<TFakeTransaction> transaction(TFakeTransaction::Create());
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    bindTo(dataSet, transaction.get());
    {
        const IInterfacePtr outer = AutoSaveTransaction(dataSet);
        {
            const IInterfacePtr inner = AutoSaveTransaction(dataSet);
        }
        try {
            const IInterfacePtr inner = AutoSaveTransaction(dataSet);
            // Caught inside the outer scope, so the outer guard is later released normally and
            // calls end.
            throw EDatabaseError(u"inner failed"_s);
        } catch (const EDatabaseError &) { }
        // A copy keeps the scope open until the last holder goes.
        IInterfacePtr copy = outer;
        // Five calls so far: begin for the outer scope, begin and end for the first inner one,
        // begin and cancel for the second. The sixth, the outer end, comes only after both outer
        // and copy are gone.
        EXPECT_EQ(transaction->calls.size(), 5);
    }
    EXPECT_EQ(transaction->calls,
        (QStringList {u"begin"_s, u"begin"_s, u"end"_s, u"begin"_s, u"cancel"_s, u"end"_s}));
}

TEST_F(KivDbIntfGuards, ControlsStayDisabledForTheStepAndGuardsDoNotStack)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}}, {{1}, {2}, {3}});
    CountingLink link;
    link.SetDataSource(makeSource(dataSet));
    // Attaching the link can count as a change, so the counter starts again from zero here.
    link.changes = 0;

    // The second argument says whether to disable at all; with false there is no guard and the
    // controls stay enabled.
    EXPECT_EQ(DisableControlsGuard(dataSet, false), nullptr);
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_EQ(DisableControlsGuard(nullptr, true), nullptr);
    {
        const IInterfacePtr outer = DisableControlsGuard(dataSet, true);
        ASSERT_NE(outer, nullptr);
        EXPECT_TRUE(dataSet->ControlsDisabled());
        {
            // The controls are already disabled, so no second guard is made. Releasing inner
            // therefore cannot enable them early, while the outer step is still running.
            const IInterfacePtr inner = DisableControlsGuard(dataSet, true);
            EXPECT_EQ(inner, nullptr) << "controls already disabled";
        }
        EXPECT_TRUE(dataSet->ControlsDisabled());
        // Three moves that would normally reach the link; while the controls are disabled neither
        // counter may rise.
        dataSet->Next();
        dataSet->Next();
        dataSet->First();
        EXPECT_EQ(link.changes, 0);
        EXPECT_EQ(link.scrolls, 0);
    }
    EXPECT_FALSE(dataSet->ControlsDisabled());
    // Enabling sends one change for the whole step, not one for each move.
    EXPECT_EQ(link.changes, 1);

    // An exception leaving the step enables them too.
    EXPECT_THROW(
        {
            const IInterfacePtr guard = DisableControlsGuard(dataSet, true);
            throw EAbort(u"stop"_s);
        },
        EAbort);
    // The guard is released while the exception unwinds the block, so the controls are enabled on
    // this way out too.
    EXPECT_FALSE(dataSet->ControlsDisabled());

    // Controls disabled by someone else stay so.
    dataSet->DisableControls();
    // The direct DisableControls() call came first, so there is no guard to undo it; only the
    // matching EnableControls() below does.
    EXPECT_EQ(DisableControlsGuard(dataSet, true), nullptr);
    EXPECT_TRUE(dataSet->ControlsDisabled());
    dataSet->EnableControls();
    link.SetDataSource(nullptr);
}

// A step may free the very data set its guard was made for. The guard must then notice that the
// data set is gone and leave it alone when released.
TEST_F(KivDbIntfGuards, guardOutlivingItsDataSetDoesNothing)
{
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}});
    IInterfacePtr guard = DisableControlsGuard(dataSet, true);
    ASSERT_NE(guard, nullptr);
    dataSet->Free();
    // Released after the data set was freed: enabling controls now would touch a destroyed object,
    // and the handler must have nothing to report either.
    guard.reset();
    EXPECT_TRUE(handled.isEmpty());
}

} // namespace
} // namespace kiv
