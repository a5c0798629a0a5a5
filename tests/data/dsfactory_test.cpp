/*
 * Tests the functions that create data sets through the root environment's factory, and those that
 * reach transaction scopes and lookups through interfaces. A recording factory is installed for
 * each test; it notes what it was asked for and answers with a probe list whose members show how
 * it was set up. A second probe logs the scope and lookup calls that arrive at it. No database is
 * involved: the tests compare recorded arguments, owners and property values.
 */
#include "data/datasets/kivdshelpers.h"
#include "env/trootenv.h"
#include "platform/classes/rtti.h"
#include "platform/db/tdatasource.h"
#include "procfixture.h"
#include "support/datafixture.h"

#include <tuple>

namespace kiv {
using namespace Qt::StringLiterals;
namespace dsfactory_test {

using datatest::DataLayerTest;
using proctest::TProcProbe;

// A procedure list as the factory makes it: its list id, master and unique key fields published.
class TListProbe : public TProcProbe
{
    KIV_CLASS(TListProbe, TProcProbe)

public:
    // Ties the published names to plain members, so a test can read directly what CreateProcList
    // set on the list.
    static void describe(ClassBuilder<TListProbe> &c)
    {
        c.prop(u"DataSource"_s, &TListProbe::m_dataSource);
        c.prop(u"UniqueKeyFields"_s, &TListProbe::m_uniqueKeyFields);
    }

    TDataSource *m_dataSource = nullptr;
    QString m_uniqueKeyFields;
    QString listID;

    QString GetListID() override { return listID; }
    void SetListID(const QString &id) override { listID = id; }

protected:
    using TProcProbe::TProcProbe;
};

class RecordingDataSets : public IrDataSets
{
public:
    // Answers no interface at all, and clears the out pointer so that a caller is not left with a
    // stale one.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // Makes a TListProbe whatever kind is asked for, which is what lets the tests cast the result
    // of CreateProcList with static_cast.
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner) override
    {
        asked.emplace_back(kind, list, owner);
        return TListProbe::Create(owner);
    }

    std::vector<std::tuple<TDataSetKind, TObject *, TComponent *>> asked;
};

// Scopes and lookups, counted.
class TScopeProbe : public TMemDataSet, public ITransactionControl, public ILookupDataSet
{
    KIV_CLASS(TScopeProbe, TMemDataSet)

public:
    static void describe(ClassBuilder<TScopeProbe> &c)
    {
        c.implements<ITransactionControl>();
        c.implements<ILookupDataSet>();
    }

    QStringList calls;

    void BeginScope() override { calls << u"begin"_s; }
    void EndScope() override { calls << u"end"_s; }
    void CancelScope() override { calls << u"cancel"_s; }
    // Logs the arguments before overwriting them. The order matters: the log must show what the
    // caller sent, CODE=A1, while the caller gets back ID and 2 through the same references.
    bool LookupLocate(QString &keyFields, Variant &keyValues, TLocateOptions) override
    {
        calls << u"locate "_s + keyFields + u'=' + VarToStr(keyValues);
        keyFields = u"ID"_s;
        keyValues = 2;
        return true;
    }

protected:
    using TMemDataSet::TMemDataSet;
};

class KivDSFactory : public DataLayerTest
{
protected:
    // The environment has to exist before the factory can be set on it. The factory member is
    // already built here, since members are initialised before the constructor body runs.
    KivDSFactory()
    {
        InitRootEnv();
        RootEnv()->SetDataSets(factory);
    }
    // Takes the environment down after each test, while the fixture's own reference still keeps
    // the factory alive.
    ~KivDSFactory() override { DoneRootEnv(); }

    std::shared_ptr<RecordingDataSets> factory = std::make_shared<RecordingDataSets>();
};

// The shortcuts differ only in the kind they pass. The list argument stays null, and the owner is
// handed through unchanged.
TEST_F(KivDSFactory, TheShortcutsAskForTheirKindsWithTheOwner)
{
    EXPECT_NE(NewQueryDataSet(owner()), nullptr);
    EXPECT_NE(NewSelectProcDataSet(owner()), nullptr);
    EXPECT_NE(NewProcListDataSet(owner()), nullptr);
    using Asked = std::tuple<TDataSetKind, TObject *, TComponent *>;
    EXPECT_EQ(factory->asked,
        (std::vector<Asked> {{dskQLocation, nullptr, owner()}, {dskSelectProc, nullptr, owner()},
            {dskSPList, nullptr, owner()}}));
}

TEST_F(KivDSFactory, CreateProcListNamesAndWiresTheNewList)
{
    TDataSource *master = TDataSource::Create(owner());
    auto *list = static_cast<TListProbe *>(
        CreateProcList(owner(), u"Lines"_s, u"GOODS"_s, u":ID, :KIND"_s, u"ID;LINE"_s, master));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Owner(), owner());
    EXPECT_EQ(list->Name(), u"Lines"_s);
    EXPECT_EQ(list->listID, u"GOODS"_s);
    EXPECT_EQ(list->m_dataSource, master);
    EXPECT_EQ(list->Exec()->Params(), u":ID, :KIND"_s);
    EXPECT_EQ(list->m_uniqueKeyFields, u"ID;LINE"_s);

    // With no parameters, key fields or master given, the matching properties stay empty instead
    // of keeping values from the first list.
    auto *bare = static_cast<TListProbe *>(
        CreateProcList(owner(), u"Bare"_s, u"GOODS"_s, {}, {}, nullptr));
    EXPECT_EQ(bare->m_dataSource, nullptr);
    EXPECT_EQ(bare->Exec()->Params(), u""_s);
    EXPECT_EQ(bare->m_uniqueKeyFields, u""_s);
}

TEST_F(KivDSFactory, CreateProcListForTakesTheSourcesOwnerAndBecomesItsDataSet)
{
    // A separate component owns the source, so the owner check can tell the source's owner from
    // the fixture's.
    TComponent *form = TComponent::Create(owner());
    TDataSource *source = TDataSource::Create(form);
    TDataSet *list = CreateProcListFor(source, u"Lines"_s, u"GOODS"_s, {}, {}, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Owner(), form);
    EXPECT_EQ(source->DataSet(), list);
}

TEST_F(KivDSFactory, ScopesAndLookupsGoThroughTheirInterfaces)
{
    TScopeProbe *probe = TScopeProbe::Create(owner());
    EndTransactionScope(probe);
    CancelTransactionScope(probe);
    // Both variables are passed by reference and rewritten by the lookup, so they cannot be
    // constants or temporaries.
    QString fields = u"CODE"_s;
    Variant values = u"A1"_s;
    EXPECT_TRUE(LocateLookup(probe, fields, values, {}));
    EXPECT_EQ(fields, u"ID"_s) << "what the lookup hands back reaches the caller";
    EXPECT_EQ(values, Variant(2));
    EXPECT_EQ(probe->calls, (QStringList {u"end"_s, u"cancel"_s, u"locate CODE=A1"_s}));
}

} // namespace dsfactory_test
} // namespace kiv
