#pragma once

#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/debuglines.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/pgconnection.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzreadonlyquery.h"
#include "support/demodatabase.h"
#include "support/fakeclsroot.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Data sets of the program on a private copy of the demo database.
namespace kiv::datatest {

// The program's data-set factory for a direct connection, every data set on the test's
// connection; `make` may stand in for the class table.
class DirectDataSets : public IrDataSets
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        TZAbstractRODataset *made = make ? make(kind, owner) : nullptr;
        if (!made)
            made = static_cast<TZAbstractRODataset *>(DataSetClassOf(kind)->create(owner));
        made->SetConnection(conn);
        return made;
    }

    TZConnection *conn = nullptr;
    std::function<TZAbstractRODataset *(TDataSetKind, TComponent *)> make;
};

// A private copy of the demo database through the program's alias "KIV", whose select
// procedures are called with SELECT, as the aliases table sets it for PostgreSQL; debug texts
// recorded.
class DemoAliasTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitRootEnv();
        ASSERT_TRUE(demo.isReady());
        conn = GetConnection(QString::fromStdString(demo.connectionText()));
        ASSERT_EQ(DatabaseKind().Kind, TDatabaseKind::PostgreSQL);
        program.reset(AliasListOf(nullptr));
        program->FindAlias(QStringLiteral("KIV"))->GetConnDesc()->SetSelectProcKind(spkSelect);
        factory->conn = conn;
        RootEnv()->SetDataSets(factory);
        debugLines().clear();
        setDebugHook(&recordDebugLine);
    }
    ~DemoAliasTest() override
    {
        owner.reset();
        setDebugHook(nullptr);
        program.reset();
        DoneDescLists();
        ClearAliasLists();
        ClearConnectionCache();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    // The demo's lists and their properties in the registry, as the shell loads them after login.
    void loadDemoLists()
    {
        // Each list declares its script class on loading: the shell's script host is installed
        // by then.
        if (!RootEnv()->Host()) {
            scriptHost->keepClasses = true;
            RootEnv()->SetHost(scriptHost);
        }
        TKIVDescList *registry = DescLists();
        registry->LoadListsFrom(metadata(QStringLiteral("select * from setup_lists_v")));
        registry->ResolveLinks();
        registry->LoadPropsFrom(metadata(QStringLiteral("select * from setup_listfld_v")));
        registry->ResolveLinks();
    }

    // A procedure list of the demo list with the filter and order parameters, made as the forms
    // make it, and opened.
    TKIVZeosSPList *openProcList(const QString &name, const QString &listID)
    {
        auto *made = static_cast<TKIVZeosSPList *>(CreateProcList(
            owner.get(), name, listID, QStringLiteral(":FILTER, :ORDER"), {}, nullptr));
        made->Open();
        return made;
    }

    // The first value of the first row a second session reads with the text; "(none)" for no row.
    QString seenByOthers(const QString &sql)
    {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        TZQuery *read = secondSession(holder.get(), sql);
        read->Open();
        return read->IsEmpty() ? QStringLiteral("(none)") : read->Fields(0)->AsString();
    }
    // Through a second session, committed at once.
    void changeByOthers(const QString &sql)
    {
        OwnedPtr<TComponent> holder {TComponent::Create(nullptr)};
        secondSession(holder.get(), sql)->ExecSQL();
    }
    // The lookup data set the list's links made; nil before one was asked for.
    static TDataSet *lookupDataSetOf(const QString &listID)
    {
        TListDesc *list = DescLists()->FindList(listID);
        return list && list->Links()->HasLookupDataSet() ? list->Links()->GetLookupDataSet()
                                                         : nullptr;
    }

    kivtest::DemoDatabase demo;
    TZConnection *conn = nullptr;
    OwnedPtr<TKIVAliasList> program;
    std::shared_ptr<DirectDataSets> factory = std::make_shared<DirectDataSets>();
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    std::shared_ptr<scripttest::FakeClsRoot> scriptHost
        = std::make_shared<scripttest::FakeClsRoot>();

private:
    TDataSet *metadata(const QString &sql)
    {
        TZReadOnlyQuery *rows = TZReadOnlyQuery::Create(owner.get());
        rows->SetConnection(conn);
        rows->SQL()->SetText(sql);
        rows->Open();
        return rows;
    }
    // A query with the text on a connection of its own, both held by the holder.
    TZQuery *secondSession(TComponent *holder, const QString &sql)
    {
        TZConnection *session = TZConnection::Create(holder);
        connectToServer(session, demo.pgConnectionText());
        TZQuery *query = TZQuery::Create(holder);
        query->SetConnection(session);
        query->SQL()->SetText(sql);
        return query;
    }
};

} // namespace kiv::datatest
