/*
 * Exercises a data set's location control: binding it to an alias, qualifying object names,
 * carrying a record's values into the next new record, running defaults and drawing keys from a
 * counter. The fixture builds the alias list, then the data set, then a probe control that logs
 * the default fills asked of it. A copy test calls SetCopyRecord and BeginCopyRecord while the
 * source row is current, then appends and calls NewRecordFill, which uses up the saved values. The
 * data set and control are shared by the steps of a test, so the state flags and options left by
 * one step matter to the next.
 */
#include "data/bindings/tkivlocationcontrol.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/datasets/tkivcounter.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/core/exceptions.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfields.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tlargeintfield.h"
#include "platform/db/tstringfield.h"
#include "support/datafixture.h"

#include <deque>
#include <functional>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::messageOf;
using datatest::TProbeConnection;
using datatest::TProbeDataSet;

// Records what the fill of a new record asks of it; its defaults may raise.
class TFillProbe : public TKIVLocationControl
{
    KIV_CLASS(TFillProbe, TKIVLocationControl)

public:
    QStringList calls;
    // When set, AssignDefaults raises after logging the call and before writing QTY, so the failed
    // call is visible in calls while the field stays untouched.
    bool failDefaults = false;
    // Sampled inside the default fill, because the controls are enabled again once NewRecordFill
    // returns and a check from the test would come too late.
    bool controlsDisabledInDefaults = false;

    // Does not call the inherited fill, so the one default written here is QTY = 1. Source rows
    // that test the copy hold 12, which tells a default from a copied value.
    void AssignDefaults(const QString &fieldNames) override
    {
        calls.append(u"defaults "_s + fieldNames);
        controlsDisabledInDefaults = GetDataSet()->ControlsDisabled();
        if (failDefaults)
            throw Exception(u"default failed"_s);
        GetDataSet()->FieldByName(u"QTY"_s)->SetAsInteger(1);
    }

protected:
    using TKIVLocationControl::TKIVLocationControl;
};

// Hands out the values it is given, in order.
class TListCounter : public TKIVCounter
{
    KIV_CLASS(TListCounter, TKIVCounter)

public:
    std::deque<int> values;

    // Ignores its argument and removes the front value: {41, 42} gives 41, then 42. The queue must
    // not be empty, since front() and pop_front() on an empty deque are undefined.
    int NextValue(int) override
    {
        const int value = values.front();
        values.pop_front();
        return value;
    }

protected:
    using TKIVCounter::TKIVCounter;
};

class KivLocation : public DataLayerTest
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        // Reset here as well as in TearDown, so that a test does not depend on the kind an earlier
        // one left behind.
        ResetDatabaseKind();
        // The program's list exists before the data set's control is made.
        program.reset(AliasListOf(nullptr));
        TAliasDesc *main = program->FindAlias(u"KIV"_s);
        main->SetObjectPrefix(u"dbo."_s);
        main->SetObjectSuffix(u"_V"_s);
        dataSet = makeDataSet(u"Goods"_s);
        // The definitions are added while the data set is closed, and Open then builds the fields
        // from them, next to the ID and NAME that makeDataSet has already supplied.
        dataSet->Close();
        dataSet->FieldDefs()->Add(u"QTY"_s, ftInteger, 0);
        dataSet->FieldDefs()->Add(u"PRICE"_s, ftFloat, 0);
        dataSet->FieldDefs()->Add(u"NOTE"_s, ftMemo, 0);
        dataSet->Open();
        control = track(TFillProbe::Create(dataSet));
    }
    void TearDown() override
    {
        // The fixture's own handle is dropped before the shared lists are cleared, and the root
        // environment, set up first, goes last.
        program.reset();
        ClearAliasLists();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    // The posted row stays current, which is what lets a following BeginCopyRecord read its
    // values.
    void addRow(int id, const QString &name, int qty, double price, const QString &note)
    {
        dataSet->Append();
        dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
        dataSet->FieldByName(u"NAME"_s)->SetAsString(name);
        dataSet->FieldByName(u"QTY"_s)->SetAsInteger(qty);
        dataSet->FieldByName(u"PRICE"_s)->SetAsFloat(price);
        dataSet->FieldByName(u"NOTE"_s)->SetAsString(note);
        dataSet->Post();
    }

    // Takes a plain UTF-16 literal and returns a Variant, so that null and a real value can be
    // checked through the same call.
    Variant value(const char16_t *name)
    {
        return dataSet->FieldByName(QString::fromUtf16(name))->GetAsVariant();
    }

    // Owning handle to the alias list. One test resets it while the control still refers to the
    // list; the two plain pointers below are not freed by this class.
    OwnedPtr<TKIVAliasList> program;
    TProbeDataSet *dataSet = nullptr;
    TFillProbe *control = nullptr;
};

// ---- Binding and names ------------------------------------------------------------------------

TEST_F(KivLocation, BindsByAliasNameThroughTheListItWasMadeWith)
{
    EXPECT_EQ(control->GetAliasList(), program.get());
    // The interface is asked of the data set, not of the control, and must still lead to the
    // control's list.
    IAliasListRef *ref = QueryObjectInterface<IAliasListRef>(dataSet);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetAliasList(), program.get());

    // Written in lower case to show that the lookup ignores case; GetAliasID then gives the
    // alias's own spelling.
    EXPECT_TRUE(control->BindByName(u"kiv"_s));
    EXPECT_EQ(control->Desc(), program->FindAlias(u"KIV"_s));
    EXPECT_EQ(control->GetAliasID(), u"KIV"_s);
    SetStrProp(control, u"AliasID"_s, u"  SETUP  "_s);
    EXPECT_EQ(control->GetAliasID(), u"KIV"_s) << "writing AliasID changes nothing";

    const PropInfo *aliasId = control->ClassType()->findProperty(u"AliasID"_s);
    ASSERT_NE(aliasId, nullptr);
    // Asked before and after the option change: AliasID counts as stored once dcoFixedDatabaseName
    // is set, and not before.
    EXPECT_FALSE(IsStoredProp(control, aliasId));
    control->SetOptions({dcoFixedDatabaseName});
    EXPECT_TRUE(IsStoredProp(control, aliasId));
}

TEST_F(KivLocation, UnknownAliasRaisesOnceTheAliasesTableWasLoaded)
{
    // No row is needed: an open, empty data set with a ROOTID column passes for the loaded table.
    // The failed bind must also leave the control without a descriptor.
    TMemDataSet *rows = TMemDataSet::Create(owner());
    rows->FieldDefs()->Add(u"ROOTID"_s, ftString, 20);
    rows->Open();
    program->LoadFromDataSet(rows, false);
    EXPECT_THROW(control->BindByName(u"NOWHERE"_s), Exception);
    EXPECT_EQ(control->Desc(), nullptr);
}

TEST_F(KivLocation, QualifiesObjectNamesWithTheAliasPrefixAndSuffix)
{
    struct Case
    {
        const char *name;
        bool bound;
        TKIVDBControlOptions options;
        QString object;
        QString qualified;
    };
    // The result is prefix + name + suffix: dbo. + GOODS + _V gives dbo.GOODS_V. An empty name
    // stays empty instead of becoming dbo._V, and a fixed database name or a missing alias leaves
    // the name as given.
    const Case cases[] = {
        {"bound", true, {}, u"GOODS"_s, u"dbo.GOODS_V"_s},
        {"empty name", true, {}, u""_s, u""_s},
        {"fixed database name", true, {dcoFixedDatabaseName}, u"GOODS"_s, u"GOODS"_s},
        {"fixed object name only", true, {dcoFixedObjectName}, u"GOODS"_s, u"dbo.GOODS_V"_s},
        {"no alias", false, {}, u"GOODS"_s, u"GOODS"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Alias and options are both set for each case, because the control is shared and would
        // otherwise keep those of the case before.
        control->SetDesc(c.bound ? program->FindAlias(u"KIV"_s) : nullptr);
        control->SetOptions(c.options);
        EXPECT_EQ(control->QualifyObjectName(c.object), c.qualified);
    }
}

TEST_F(KivLocation, AnswersTheTransactionScopesOfItsAliasConnection)
{
    EXPECT_EQ(QueryObjectInterface<ITransactionControl>(dataSet), nullptr);
    TAliasDesc *main = program->FindAlias(u"KIV"_s);
    control->SetDesc(main);
    // The cast turns the descriptor into its interface base, so that two pointers of the same type
    // are compared.
    EXPECT_EQ(QueryObjectInterface<ITransactionControl>(dataSet),
        static_cast<ITransactionControl *>(main->GetConnDesc()));
}

TEST_F(KivLocation, ListReferenceIsHeldWeakly)
{
    // With the list gone, the control must answer null rather than a dangling pointer.
    program.reset();
    ClearAliasLists();
    EXPECT_EQ(control->GetAliasList(), nullptr);
    // Binding then falls back to the current list, made anew.
    EXPECT_TRUE(control->BindByName(u"KIV"_s));
    // Takes the list that BindByName has just made into the fixture's handle, so that TearDown
    // releases it.
    program.reset(AliasListOf(nullptr));
    EXPECT_EQ(control->Desc(), program->FindAlias(u"KIV"_s));
}

// ---- Copy record ------------------------------------------------------------------------------

TEST(KivLocationFields, CopiesDataFieldsOfPlainTypesAndBlobsOnly)
{
    const OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
    struct Case
    {
        const char *name;
        std::function<TField *(TComponent *)> make;
        QString fieldName;
        TFieldKind kind;
        bool readOnly;
        bool copied;
    };
    const auto string = [](TComponent *o) -> TField * { return TStringField::Create(o); };
    // The first seven rows vary the field class and are copied; the later ones each change one
    // thing that rules the copy out. "Id" shows that the key name is matched without regard to
    // case.
    const Case cases[] = {
        {"string", string, u"NAME"_s, fkData, false, true},
        {"integer", [](TComponent *o) -> TField * { return TIntegerField::Create(o); }, u"QTY"_s,
            fkData, false, true},
        {"float", [](TComponent *o) -> TField * { return TFloatField::Create(o); }, u"PRICE"_s,
            fkData, false, true},
        {"boolean", [](TComponent *o) -> TField * { return TBooleanField::Create(o); }, u"OK"_s,
            fkData, false, true},
        {"date", [](TComponent *o) -> TField * { return TDateField::Create(o); }, u"DAY"_s, fkData,
            false, true},
        {"memo", [](TComponent *o) -> TField * { return TMemoField::Create(o); }, u"NOTE"_s, fkData,
            false, true},
        {"blob", [](TComponent *o) -> TField * { return TBlobField::Create(o); }, u"DATA"_s, fkData,
            false, true},
        {"named ID", string, u"Id"_s, fkData, false, false},
        {"read-only", string, u"NAME"_s, fkData, true, false},
        {"calculated", string, u"NAME"_s, fkCalculated, false, false},
        {"lookup", string, u"NAME"_s, fkLookup, false, false},
        {"large integer", [](TComponent *o) -> TField * { return TLargeintField::Create(o); },
            u"BIG"_s, fkData, false, false},
        {"wide string", [](TComponent *o) -> TField * { return TWideStringField::Create(o); },
            u"WIDE"_s, fkData, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TField *field = c.make(owner.get());
        field->SetFieldName(c.fieldName);
        field->SetFieldKind(c.kind);
        field->SetReadOnly(c.readOnly);
        TProbeDataSet *dataSet = TProbeDataSet::Create(owner.get());
        // Freed at the end of each round, while its data set lives on until the owner goes.
        const OwnedPtr<TKIVLocationControl> control(TKIVLocationControl::Create(dataSet));
        EXPECT_EQ(control->CanCopyField(field), c.copied);
    }
}

TEST_F(KivLocation, NewRecordStartsAsACopyWithoutKeyOrUncopiedFields)
{
    addRow(7, u"Гайка"_s, 12, 2.5, u"примечание"_s);
    // Read-only just while the copy is taken. The field is writable again at the fill, so the
    // saved 12 stays away because of the choice made in BeginCopyRecord.
    dataSet->FieldByName(u"QTY"_s)->SetReadOnly(true);
    control->SetCopyRecord(true);
    control->BeginCopyRecord();
    ASSERT_TRUE(control->GetCopyDataInProgress());
    // One entry per field, ID, NAME, QTY, PRICE and NOTE, including the two whose values are not
    // carried over.
    ASSERT_EQ(control->CopyData()->size(), 5u);

    dataSet->FieldByName(u"QTY"_s)->SetReadOnly(false);
    dataSet->Append();
    control->NewRecordFill();
    EXPECT_EQ(control->calls, QStringList {u"defaults *"_s}) << "the new record is all null";
    EXPECT_TRUE(value(u"ID").isNull());
    EXPECT_EQ(value(u"NAME"), Variant(u"Гайка"_s));
    EXPECT_EQ(value(u"QTY"), Variant(1)) << "a read-only field keeps its default";
    EXPECT_EQ(value(u"PRICE"), Variant(2.5));
    EXPECT_EQ(value(u"NOTE"), Variant(u"примечание"_s));
    EXPECT_FALSE(control->GetCopyDataInProgress());
    dataSet->Cancel();

    // The copy is used once: the next new record gets defaults only.
    dataSet->Append();
    control->NewRecordFill();
    EXPECT_TRUE(value(u"NAME").isNull());
    dataSet->Cancel();
}

TEST_F(KivLocation, NothingIsCopiedWithoutCopyRecordOrFromAnEmptyRecord)
{
    struct Case
    {
        const char *name;
        bool copyRecord;
        bool emptyRecord;
    };
    const Case cases[] = {
        {"copy record off", false, false},
        {"current record all null", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened for each case, as the second one adds no row and needs a current record without
        // values.
        dataSet->Close();
        dataSet->Open();
        if (!c.emptyRecord)
            addRow(1, u"Болт"_s, 3, 1.0, u""_s);
        control->SetCopyRecord(c.copyRecord);
        control->BeginCopyRecord();
        EXPECT_FALSE(control->GetCopyDataInProgress());
    }
}

TEST_F(KivLocation, SavedValuesReturnOnlyWhenTheFieldCountStillMatches)
{
    addRow(7, u"Гайка"_s, 12, 2.5, u""_s);
    control->SetCopyRecord(true);
    control->BeginCopyRecord();
    dataSet->Close();
    // Makes six fields where five were saved. The fill then drops the whole copy, and QTY shows
    // the default 1 instead of the saved 12.
    dataSet->FieldDefs()->Add(u"EXTRA"_s, ftString, 10);
    dataSet->Open();
    dataSet->Append();
    control->NewRecordFill();
    EXPECT_TRUE(value(u"NAME").isNull());
    EXPECT_EQ(value(u"QTY"), Variant(1));
    EXPECT_FALSE(control->GetCopyDataInProgress());
}

// The data set's own new-record handler; it tries to start the fill again.
class TNewRecordHandler : public TComponent
{
    KIV_CLASS(TNewRecordHandler, TComponent)

public:
    TKIVLocationControl *control = nullptr;
    int calls = 0;

    // Asks for another fill from inside the running one. The control must ignore it while
    // dfNewRecord is set, or the handler and the fill would call each other without end.
    void onNewRecord(TDataSet *)
    {
        ++calls;
        control->NewRecordFill();
    }

protected:
    using TComponent::TComponent;
};

TEST_F(KivLocation, FillDisablesControlsWhenAskedAndEndsWithTheDataSetsHandler)
{
    TNewRecordHandler &handler = *TNewRecordHandler::Create(owner());
    handler.control = control;
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "dcOnNewRecord" : "no options");
        control->calls.clear();
        handler.calls = 0;
        control->SetDCOptions(disable ? TKIVDCOptions {dcOnNewRecord} : TKIVDCOptions {});
        dataSet->Append();
        // Attached after Append and detached before the next one, so that the handler runs from
        // NewRecordFill alone and its count stays at 1.
        dataSet->OnNewRecord = MakeMethod<&TNewRecordHandler::onNewRecord>(&handler);
        control->NewRecordFill();
        dataSet->OnNewRecord = {};
        EXPECT_EQ(control->calls, QStringList {u"defaults *"_s}) << "the handler's fill is ignored";
        EXPECT_EQ(handler.calls, 1);
        EXPECT_EQ(control->controlsDisabledInDefaults, disable);
        EXPECT_FALSE(dataSet->ControlsDisabled());
        EXPECT_FALSE(control->TestStateFlag(dfNewRecord));
        dataSet->Cancel();
    }
}

// A default fill that raised left dfNewRecord set, so no later record got its defaults.
TEST_F(KivLocation, FailedDefaultFillLeftNewRecordMarkedAndStoppedAllLaterDefaults)
{
    addRow(7, u"Гайка"_s, 12, 2.5, u""_s);
    control->SetCopyRecord(true);
    control->BeginCopyRecord();
    control->failDefaults = true;
    dataSet->Append();
    EXPECT_EQ(messageOf([&] { control->NewRecordFill(); }), u"default failed"_s);
    // The exception has left NewRecordFill, yet the flag and the copy must both be cleared on the
    // way out; a flag still set would make the next fill do nothing.
    EXPECT_FALSE(control->TestStateFlag(dfNewRecord));
    EXPECT_FALSE(control->GetCopyDataInProgress()) << "a failed fill drops the copy too";

    control->failDefaults = false;
    // Fills the same appended record again, as the failed call wrote no field. Two log entries
    // show that both fills reached AssignDefaults.
    control->NewRecordFill();
    EXPECT_EQ(control->calls, (QStringList {u"defaults *"_s, u"defaults *"_s}));
    EXPECT_EQ(value(u"QTY"), Variant(1));
    dataSet->Cancel();
}

// ---- Keys -------------------------------------------------------------------------------------

TEST_F(KivLocation, KeysComeFromTheCounterOfTheDataSetsOwnConnection)
{
    // The two counters hold values far apart, so the key itself tells its source: 900 comes from
    // the default counter, 41 from the connection's.
    TListCounter *fallback = TListCounter::Create(owner());
    fallback->values = {900, 901};
    SetDefaultCounter(fallback);
    TProbeConnection *connection = TProbeConnection::Create(owner());
    // The connection is made the owner and the counter is handed to nothing else, so ownership is
    // how the control finds it.
    TListCounter *own = TListCounter::Create(connection);
    own->values = {41, 42};
    TField *id = dataSet->FieldByName(u"ID"_s);

    dataSet->Append();
    dataSet->connection = connection;
    EXPECT_TRUE(control->FillKeyFromCounter(id));
    EXPECT_EQ(id->GetAsVariant(), Variant(41));
    EXPECT_FALSE(control->FillKeyFromCounter(id)) << "a key already set stays";
    EXPECT_EQ(id->GetAsVariant(), Variant(41));
    EXPECT_FALSE(control->FillKeyFromCounter(nullptr));

    dataSet->connection = nullptr;
    // Back to null, since a field that already holds a key is not filled.
    id->Clear();
    EXPECT_TRUE(control->FillKeyFromCounter(id));
    EXPECT_EQ(id->GetAsVariant(), Variant(900)) << "no connection: the program's counter";

    // Leaves no source for a key, so the call returns false and ID stays null. It also takes the
    // local counter out of the global setting before its owner frees it.
    SetDefaultCounter(nullptr);
    id->Clear();
    EXPECT_FALSE(control->FillKeyFromCounter(id));
    EXPECT_TRUE(id->IsNull());
    dataSet->Cancel();
}

} // namespace
} // namespace kiv
