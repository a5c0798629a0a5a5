/*
 * Checks the helpers that pass parameter values and master sources to a data set and read keys and
 * parameter descriptions from it, using small probe classes as targets. The description tests
 * follow a longer path: GetParamDescription asks the root environment's factory for a procedure
 * list, sets its parameters and opens it, and the probe records that call and answers a canned row
 * that becomes the text. Server kind, alias lists and root environment are shared state, so the
 * fixtures set them up before a test and undo them after it.
 */
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/kivdbparams.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "platform/classes/rtti.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "procfixture.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace dbparams_test {

using datatest::DataLayerTest;
using datatest::messageOf;
using proctest::TProcProbe;

class KivDbParams : public DataLayerTest
{
protected:
    KivDbParams()
    {
        // Drops a server kind that an earlier test may have left, since the conversions depend on
        // it.
        ResetDatabaseKind();
        probe->SetName(u"Orders"_s);
        // The parameter P comes from this text; param() and the conversion cases need it to exist.
        probe->SetSQLText(u"SELECT :P"_s);
    }
    ~KivDbParams() override
    {
        probe.reset();
        ResetDatabaseKind();
    }

    TParam *param() { return probe->Params()->ParamByName(u"P"_s); }

    OwnedPtr<TProcProbe> probe {TProcProbe::Create(nullptr)};
};

// One call of SetDataSetParam and its outcome. A typeCode of 0 leaves the type to the value and
// the server: true becomes ftInteger with 1 on Oracle, but ftBoolean with true on PostgreSQL.
struct ParamCase
{
    const char *name;
    TDatabaseKind server;
    Variant value;
    int typeCode;
    TFieldType type;
    // The value expected in the parameter afterwards, compared by variant type as well as by
    // content.
    Variant stored;
};

TEST_F(KivDbParams, SetDataSetParamConvertsWhatTheServerCannotTake)
{
    const TDateTime day = StrToDateTime(u"15.12.2026 10:30:00"_s);
    // Date-time text is turned into a date-time value for Oracle only; PostgreSQL gets the text as
    // it is. Empty text stays empty on Oracle too. In the last case the integer 5 keeps its value
    // while the given code makes the parameter ftString.
    const std::vector<ParamCase> cases = {
        {"Oracle Boolean true", TDatabaseKind::Oracle, true, 0, ftInteger, 1},
        {"Oracle Boolean false", TDatabaseKind::Oracle, false, 0, ftInteger, 0},
        {"PostgreSQL Boolean", TDatabaseKind::PostgreSQL, true, 0, ftBoolean, true},
        {"Oracle date-time text", TDatabaseKind::Oracle, u"15.12.2026 10:30:00"_s, ftDateTime,
            ftDateTime, Variant::fromDateTime(day)},
        {"Oracle empty date-time text", TDatabaseKind::Oracle, u""_s, ftDateTime, ftDateTime,
            u""_s},
        {"PostgreSQL date-time text", TDatabaseKind::PostgreSQL, u"15.12.2026"_s, ftDateTime,
            ftDateTime, u"15.12.2026"_s},
        {"a type code wins", TDatabaseKind::PostgreSQL, 5, ftString, ftString, 5},
    };
    for (const ParamCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetServerKind(c.server);
        // All cases share one parameter, so its type is reset; otherwise the type left by the case
        // before could pass for the result of this one.
        param()->SetDataType(ftUnknown);
        // The name is given in lower case although the text says :P, so each case also relies on a
        // lookup that ignores case.
        SetDataSetParam(probe.get(), u"p"_s, c.value, c.typeCode);
        EXPECT_EQ(param()->DataType(), c.type);
        // Checked apart from the value, so that an integer 1 cannot pass for a Boolean true.
        EXPECT_EQ(VarType(param()->Value()), VarType(c.stored));
        EXPECT_EQ(param()->Value(), c.stored);
    }
}

TEST_F(KivDbParams, SetDataSetParamNamesTheMissingParameterAndTheDataSet)
{
    EXPECT_EQ(messageOf([&] { SetDataSetParam(probe.get(), u"Q"_s, 1, 0); }),
        u"Orders: Parameter \"Q\" not found"_s);
    TDataSet *plain = makeDataSet(u"Plain"_s);
    EXPECT_EQ(messageOf([&] { SetDataSetParam(plain, u"Q"_s, 1, 0); }),
        u"Plain: Parameter \"Q\" not found"_s);
    // The failed calls must not have touched the parameter that does exist.
    EXPECT_TRUE(param()->Value().isNull());
}

// A data set with the master properties it is asked to publish.
class TMasterProbe : public TMemDataSet
{
    KIV_CLASS(TMasterProbe, TMemDataSet)

public:
    // Publishes the members under the names by which SetMasterSource can find them; a property
    // missing here is missing for it too.
    static void describe(ClassBuilder<TMasterProbe> &c)
    {
        c.prop(u"DataSource"_s, &TMasterProbe::m_dataSource);
        c.prop(u"MasterSource"_s, &TMasterProbe::m_masterSource);
        c.prop(u"MasterFields"_s, &TMasterProbe::m_masterFields);
    }

    TDataSource *m_dataSource = nullptr;
    TDataSource *m_masterSource = nullptr;
    // Starts filled, so that keeping and clearing the fields give different results.
    QString m_masterFields = u"ID"_s;

protected:
    using TMemDataSet::TMemDataSet;
};

// Lacks both DataSource and MasterFields, so the source has to go to MasterSource, and a request
// to clear the fields finds nothing to clear.
class TMasterOnlyProbe : public TMemDataSet
{
    KIV_CLASS(TMasterOnlyProbe, TMemDataSet)

public:
    static void describe(ClassBuilder<TMasterOnlyProbe> &c)
    {
        c.prop(u"MasterSource"_s, &TMasterOnlyProbe::m_masterSource);
    }

    TDataSource *m_masterSource = nullptr;

protected:
    using TMemDataSet::TMemDataSet;
};

TEST_F(KivDbParams, SetMasterSourcePrefersDataSource)
{
    TDataSource *source = TDataSource::Create(owner());
    TMasterProbe *both = TMasterProbe::Create(owner());
    SetMasterSource(both, source, MasterFields::Keep);
    EXPECT_EQ(both->m_dataSource, source);
    // With both properties published only DataSource is set; the two are never filled together.
    EXPECT_EQ(both->m_masterSource, nullptr);
    EXPECT_EQ(both->m_masterFields, u"ID"_s);
    // A nil source removes the link, again through DataSource.
    SetMasterSource(both, nullptr, MasterFields::Clear);
    EXPECT_EQ(both->m_dataSource, nullptr);
    EXPECT_EQ(both->m_masterFields, u""_s);

    TMasterOnlyProbe *masterOnly = TMasterOnlyProbe::Create(owner());
    SetMasterSource(masterOnly, source, MasterFields::Clear);
    EXPECT_EQ(masterOnly->m_masterSource, source);

    TDataSet *neither = makeDataSet(u"Plain"_s);
    // Neither a data set without master properties nor a nil data set is an error.
    EXPECT_NO_THROW(SetMasterSource(neither, source, MasterFields::Clear));
    EXPECT_NO_THROW(SetMasterSource(nullptr, source, MasterFields::Clear));
}

// Answers a fixed key.
class TKeyProbe : public TMemDataSet, public IPrimaryKeyControl
{
    KIV_CLASS(TKeyProbe, TMemDataSet)

public:
    // Registers the interface with the class, so that a query on the object can find it.
    static void describe(ClassBuilder<TKeyProbe> &c) { c.implements<IPrimaryKeyControl>(); }

    TDataSet *GetDataSet() override { return this; }
    void Apply() override { }
    void Requery() override { }
    void RememberKey() override { }
    void ClearCaches() override { }
    QString GetKeyFieldNames() override { return u"ID;LINE"_s; }
    // A single number despite two key fields: the helper must pass on what the interface answers
    // without matching it to the names.
    Variant GetKeyValue() override { return 17; }
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }

protected:
    using TMemDataSet::TMemDataSet;
};

TEST_F(KivDbParams, ThePrimaryKeyComesThroughItsInterface)
{
    TKeyProbe *keyed = TKeyProbe::Create(owner());
    EXPECT_EQ(GetPrimaryKeyValues(keyed), Variant(17));
    EXPECT_EQ(GetPrimaryKeyFields(keyed), u"ID;LINE"_s);
    TDataSet *plain = makeDataSet(u"Plain"_s);
    EXPECT_TRUE(GetPrimaryKeyValues(plain).isNull()) << "Null, not Unassigned";
    EXPECT_EQ(GetPrimaryKeyFields(plain), u""_s);
}

// The procedure list the description asks for: a select procedure on the list's own name, whose
// open answers the canned row and records the parameters it was opened with.
class TDescribingProbe : public TProcProbe
{
    KIV_CLASS(TDescribingProbe, TProcProbe)

public:
    // Left empty, the open succeeds but yields no row.
    std::optional<std::pair<QString, QString>> row;
    bool failOpen = false;
    // Borrowed from the factory and written on open, so it must be set before that. The record has
    // to live outside the probe, because the probe is already freed when the tests read it.
    QStringList *openedWith = nullptr;

    // Uses the list ID as the procedure name, which is how it ends up after FROM in the recorded
    // call.
    void SetListID(const QString &listID) override { Exec()->SetName(listID); }

protected:
    using TProcProbe::TProcProbe;

    // Adds two strings per open: the SQL text, then the parameters joined as in "ROOTID=4, TAG=3,
    // PROC=sp_goods, NUMBER=2".
    void InternalOpen() override
    {
        QStringList values;
        for (int i = 0; i < Params()->Count(); ++i)
            values << Params()->Items(i)->Name() + u'=' + VarToStr(Params()->Items(i)->Value());
        *openedWith << GetSQLText() << values.join(u", "_s);
        // Raised after the recording but before the inherited open, so the data set never becomes
        // active.
        if (failOpen)
            throw EDatabaseError(u"no such function"_s);
        // The definitions have to be there before the inherited open, as DoAfterOpen looks up both
        // fields by name.
        FieldDefs()->Add(u"FIELDNAME"_s, ftString, 40);
        FieldDefs()->Add(u"PARMNAME"_s, ftString, 40);
        TProcProbe::InternalOpen();
    }
    // The row is added here because Append and Post need a data set that is already open.
    void DoAfterOpen() override
    {
        TProcProbe::DoAfterOpen();
        if (!row)
            return;
        Append();
        FieldByName(u"FIELDNAME"_s)->SetAsString(row->first);
        FieldByName(u"PARMNAME"_s)->SetAsString(row->second);
        Post();
    }
};

// Kind 5 gives the describing probe on the alias "KIV" of a PostgreSQL server.
class DescribingDataSets : public IrDataSets
{
public:
    // Offers no further interfaces; the out pointer is cleared as COM callers expect.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        // Any other kind gets nil, so only a request for a procedure list reaches the probe.
        if (kind != dskSPList)
            return nullptr;
        TDescribingProbe *probe = TDescribingProbe::Create(owner);
        probe->row = row;
        probe->failOpen = failOpen;
        probe->openedWith = &openedWith;
        // Ties the list to the alias, whose connection description the fixture has set to call
        // procedures with SELECT.
        probe->ListControl()->SetDesc(alias);
        made = probe;
        return probe;
    }

    TAliasDesc *alias = nullptr;
    std::optional<std::pair<QString, QString>> row;
    bool failOpen = false;
    QStringList openedWith;
    // Does not keep the probe alive: it turns empty when the caller frees the list, which is what
    // the tests look for.
    WeakRef<TObject> made;
};

class KivParamDescription : public DataLayerTest
{
protected:
    // The root environment comes first, since the factory is installed in it. The alias must be
    // found before the factory can hand it to a probe.
    KivParamDescription()
    {
        InitRootEnv();
        ResetDatabaseKind();
        SetServerKind(TDatabaseKind::PostgreSQL);
        program.reset(AliasListOf(nullptr));
        factory->alias = program->FindAlias(u"KIV"_s);
        factory->alias->GetConnDesc()->SetSelectProcKind(spkSelect);
        RootEnv()->SetDataSets(factory);
        calls = makeDataSet(u"Calls"_s);
        calls->Append();
        // The surrounding spaces, the EXEC and the arguments are there to be stripped: only
        // sp_goods may reach the PROC parameter.
        calls->FieldByName(u"NAME"_s)->SetAsString(u"  EXEC sp_goods :1, :2  "_s);
    }
    // Takes things down roughly in reverse: the alias list goes before the shared lists are
    // cleared, and the root environment goes last.
    ~KivParamDescription() override
    {
        program.reset();
        DoneDescLists();
        ClearAliasLists();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    QString describe(int tag)
    {
        // Starts with a text of its own, so an empty result proves that the helper overwrote it
        // and did not just leave it alone.
        QString description = u"stale"_s;
        // The 4 arrives as ROOTID and the 2 as NUMBER; the tag is passed as TAG without its sign.
        GetParamDescription(description, calls->FieldByName(u"NAME"_s), 4, tag, 2);
        return description;
    }

    OwnedPtr<TKIVAliasList> program;
    std::shared_ptr<DescribingDataSets> factory = std::make_shared<DescribingDataSets>();
    TDataSet *calls = nullptr;
};

TEST_F(KivParamDescription, ARowGivesTheTagTheFieldAndTheParameterName)
{
    factory->row = {u"QTY"_s, u"Количество"_s};
    EXPECT_EQ(describe(3), u":3   QTY, параметр № 3 - Количество"_s);
    // The minus sign is kept in the text although the query is made with 3.
    EXPECT_EQ(describe(-3), u":-3   QTY, параметр № -3 - Количество"_s);
    const QString call = u"SELECT * FROM поле_по_тэгу(:ROOTID, :TAG, :PROC, :NUMBER)"_s;
    // Two descriptions give two opens with two strings each, and the four are identical in pairs.
    EXPECT_EQ(factory->openedWith,
        QStringList({call, u"ROOTID=4, TAG=3, PROC=sp_goods, NUMBER=2"_s, call,
            u"ROOTID=4, TAG=3, PROC=sp_goods, NUMBER=2"_s}))
        << "the absolute tag and the procedure's name alone";
    EXPECT_FALSE(factory->made) << "the list is freed";
}

TEST_F(KivParamDescription, AnEmptyParameterNameShowsAsQuestionMark)
{
    factory->row = {u"QTY"_s, u""_s};
    EXPECT_EQ(describe(1), u":1   QTY, параметр № 1 - ?"_s);
}

TEST_F(KivParamDescription, NoRowGivesAnEmptyText)
{
    // No row was set in the factory, so the list opens empty.
    EXPECT_EQ(describe(1), u""_s);
}

TEST_F(KivParamDescription, AFailedOpenFreesTheListAndPassesTheError)
{
    // The error comes from inside the open, so the list has to be freed on that path too, and the
    // message must arrive unchanged.
    factory->failOpen = true;
    EXPECT_EQ(messageOf([&] { describe(1); }), u"no such function"_s);
    EXPECT_FALSE(factory->made);
}

TEST_F(KivParamDescription, NoFactoryGivesAnEmptyText)
{
    // Takes away the factory that the fixture installed, so no list can be made; the result is an
    // empty text, not an error.
    RootEnv()->SetDataSets(std::shared_ptr<IrDataSets>());
    EXPECT_EQ(describe(1), u""_s);
}

} // namespace dbparams_test
} // namespace kiv
