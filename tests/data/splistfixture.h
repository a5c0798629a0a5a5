/*
 * Gives tests of procedure lists a ready environment and scripted answers. The constructor sets up
 * process-wide state, namely the root environment, server kind, alias list, connection and debug
 * hook, and the destructor takes it down again. Between them, rows() ties an answer to an SQL text
 * and spList() makes a list on the shared connection.
 */
#pragma once

#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/debuglines.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

// Procedure lists over a recording driver on a PostgreSQL connection, with the program's alias
// "KIV" calling select procedures with SELECT; debug texts recorded.
namespace kiv::splisttest {

class RecordedSPListTest : public testing::Test
{
protected:
    RecordedSPListTest()
    {
        InitRootEnv();
        SetServerKind(TDatabaseKind::PostgreSQL);
        program.reset(AliasListOf(nullptr));
        program->FindAlias(QStringLiteral("KIV"))->GetConnDesc()->SetSelectProcKind(spkSelect);
        conn = GetConnection(QStringLiteral("HostName=h;Database=d"));
        // Cleared so that lines recorded by an earlier test do not show up in this one.
        datatest::debugLines().clear();
        setDebugHook(&datatest::recordDebugLine);
    }
    ~RecordedSPListTest() override
    {
        // Lists made by spList() belong to owner, so it goes first, while their connection and the
        // aliases still exist.
        owner.reset();
        setDebugHook(nullptr);
        // A test may end without a registry having been created.
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        program.reset();
        ClearAliasLists();
        ClearConnectionCache();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    RecordingDriver &driver() { return drivers.driver(); }

    // On the test's connection.
    TKIVZeosSPList *spList(const QString &name = QStringLiteral("L"))
    {
        TKIVZeosSPList *made = TKIVZeosSPList::Create(owner.get());
        made->SetName(name);
        made->SetConnection(conn);
        return made;
    }
    // Rows of (ID, CODE) answered for the text; a null code is Null.
    void rows(const QString &sql, const std::vector<std::pair<int, QString>> &values)
    {
        RecordingDriver::Result result;
        result.columns = {RecordingDriver::column(QStringLiteral("ID"), ftInteger),
            RecordingDriver::column(QStringLiteral("CODE"), ftString, 20)};
        // A default QString() gives Null, while an empty but non-null string stays an empty value.
        for (const auto &[id, code] : values)
            result.addRow({Variant(id), code.isNull() ? Null() : Variant(code)});
        driver().setResult(sql, result);
    }

    // Declared first, so it is destroyed after the other members.
    RecordingDriverScope drivers;
    OwnedPtr<TKIVAliasList> program;
    TZConnection *conn = nullptr;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
};

} // namespace kiv::splisttest
