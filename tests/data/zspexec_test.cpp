/*
 * Checks how a select-procedure probe builds its SQL text from a procedure name, a parameter text,
 * the bound list's descriptor, the alias and the server kind. The fixture sets up the environment,
 * the alias list and the descriptors. Its tests bind a list and choose the kinds, then hand name
 * and parameters to Exec() and compare GetSQLText(). Binding and kinds come before the SetData
 * whose text is compared, because that call is what builds it.
 */
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tzspexec.h"
#include "data/descriptors/tdblistdesc.h"
#include "data/registry/tdbdesclist.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "procfixture.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace zspexec_test {

using datatest::DataLayerTest;
using proctest::TProcProbe;

// A select-procedure stand-in bound to a list of the program's alias "KIV", whose objects are
// written with the prefix "s.".
class KivZSPExec : public DataLayerTest
{
protected:
    // The default initialisers of descs and probe run before this body, so both exist before
    // InitRootEnv() is called.
    KivZSPExec()
    {
        InitRootEnv();
        ResetDatabaseKind();
        program.reset(AliasListOf(nullptr));
        main = program->FindAlias(u"KIV"_s);
        main->SetObjectPrefix(u"s."_s);
    }
    // Everything is released by hand because member destructors run only after this body, when the
    // root environment is already gone. The probe goes first, since its list control refers to a
    // descriptor held by descs.
    ~KivZSPExec() override
    {
        probe.reset();
        descs.reset();
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        program.reset();
        ClearAliasLists();
        DoneConnDescList();
        ResetDatabaseKind();
        DoneRootEnv();
    }

    // The cast is unchecked, so descs must hold TDBListDesc items.
    TDBListDesc *bindList(const QString &name)
    {
        auto *list = static_cast<TDBListDesc *>(descs->ForceItem(name));
        probe->ListControl()->SetDesc(list);
        return list;
    }
    // The server kind is set without naming an object and undone by ResetDatabaseKind(), while the
    // procedure kind belongs to the connection of the alias.
    void useKinds(TDatabaseKind server, TSelectProcKind kind)
    {
        SetServerKind(server);
        main->GetConnDesc()->SetSelectProcKind(kind);
    }

    OwnedPtr<TKIVAliasList> program;
    // Borrowed from program; it dangles once program is reset.
    TAliasDesc *main = nullptr;
    OwnedPtr<TDBDescList> descs {TDBDescList::Create()};
    OwnedPtr<TProcProbe> probe {TProcProbe::Create(nullptr)};
};

struct CallCase
{
    const char *name;
    TDatabaseKind server;
    TSelectProcKind kind;
    // A leading star forces a plain select whatever the kind: "*g" with ":A" under spkExec gives
    // SELECT * FROM s.g(:A), not an EXEC.
    QString procName;
    QString params;
    // On PostgreSQL this name replaces procName and takes no "s." prefix. A "?" or "/" splits it
    // into a preparing call and a row source: "prep?rows" drops :ORDER from the parameters,
    // "prep/rows" drops :FILTER as well.
    QString execName;
    QString resultTables;
    QString expected;
};

TEST_F(KivZSPExec, TheCallTextFollowsTheServerAndTheList)
{
    const QString untouched = u"SELECT 'untouched'"_s;
    const std::vector<CallCase> cases = {
        {"exec kind", TDatabaseKind::Other, spkExec, u"f"_s, u":A, :B"_s, {}, {},
            u"EXEC s.f :A, :B"_s},
        {"select kind", TDatabaseKind::PostgreSQL, spkSelect, u"f"_s, u":A, :B"_s, {}, {},
            u"SELECT * FROM s.f(:A, :B)"_s},
        {"cursor kind without result table", TDatabaseKind::Oracle, spkCursor, u"f"_s, u":A, :B"_s,
            {}, {}, u"SELECT * FROM TABLE(s.f(:A, :B))"_s},
        {"cursor kind with result table", TDatabaseKind::Oracle, spkCursor, u"f"_s, u":A, :B"_s, {},
            u"RES_F/RES_G"_s, u"CALL s.f(:A, :B)"_s},
        {"star name on exec kind", TDatabaseKind::Other, spkExec, u"*g"_s, u":A"_s, {}, {},
            u"SELECT * FROM s.g(:A)"_s},
        {"star name on cursor kind", TDatabaseKind::Oracle, spkCursor, u"*g"_s, u":A"_s, {}, {},
            u"SELECT * FROM s.g(:A)"_s},
        {"unknown kind keeps the text", TDatabaseKind::PostgreSQL, spkUnknown, u"f"_s, u":A"_s, {},
            {}, untouched},
        {"call kind keeps the text", TDatabaseKind::Oracle, spkCall, u"f"_s, u":A"_s, {}, {},
            untouched},
        {"list call text", TDatabaseKind::PostgreSQL, spkExec, u"f"_s, u":A, :B"_s, u"pkg_list"_s,
            {}, u"SELECT * FROM pkg_list(:A, :B)"_s},
        {"list call text with ?", TDatabaseKind::PostgreSQL, spkSelect, u"f"_s,
            u":A, :ORDER, :FILTER"_s, u"prep?rows"_s, {},
            u"SELECT prep(:A, :FILTER) ; SELECT * FROM rows"_s},
        {"list call text with /", TDatabaseKind::PostgreSQL, spkSelect, u"f"_s,
            u":A,:ORDER,:FILTER"_s, u"prep/rows"_s, {}, u"SELECT prep(:A) ; SELECT * FROM rows"_s},
        {"list call text off PostgreSQL", TDatabaseKind::Other, spkExec, u"f"_s, u":A"_s,
            u"pkg_list"_s, {}, untouched},
    };
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDBListDesc *list = bindList(u"GOODS"_s);
        // Both values are set in each case, empty ones included, so nothing carries over from the
        // case before if the same descriptor comes back.
        list->SetExecName(c.execName);
        list->SetTempTableNames(c.resultTables);
        useKinds(c.server, c.kind);
        // Starting from a known text lets the cases that expect no rewriting tell an untouched
        // text from a leftover one.
        probe->SetSQLText(untouched);
        // Name and parameters travel as one string parted at the first space; later spaces, as in
        // "f :A, :B", belong to the parameters.
        probe->Exec()->SetData(c.procName + u' ' + c.params);
        EXPECT_EQ(probe->GetSQLText(), c.expected);
    }
}

TEST_F(KivZSPExec, ACursorCallAddsANonEmptyFilter)
{
    bindList(u"GOODS"_s);
    useKinds(TDatabaseKind::Oracle, spkCursor);
    probe->Exec()->SetData(u"f :A, :FILTER"_s);
    EXPECT_EQ(probe->GetSQLText(), u"SELECT * FROM TABLE(s.f(:A, :FILTER))"_s)
        << "an unfilled filter adds nothing";
    // The lower-case name finds :FILTER. Its value is then appended as a condition, with RES
    // naming the table function's rows.
    probe->Params()->ParamByName(u"filter"_s)->SetValue(u"QTY > 1"_s);
    probe->Exec()->Changed({});
    EXPECT_EQ(probe->GetSQLText(), u"SELECT * FROM TABLE(s.f(:A, :FILTER)) RES where QTY > 1"_s);
}

TEST_F(KivZSPExec, TheMainListCallsTheTableOfTheRegistryList)
{
    // The entry is found by the procedure name, and its table name is used whole, so PKG.F_ROWS
    // gets no "s." prefix.
    TListDesc *known = DescLists()->AddListDesc(u"f"_s);
    known->SetTableName(u"PKG.F_ROWS"_s);
    bindList(u"KIV"_s);
    useKinds(TDatabaseKind::Oracle, spkCursor);
    probe->Exec()->SetData(u"f :A"_s);
    EXPECT_EQ(probe->GetSQLText(), u"SELECT * FROM TABLE(PKG.F_ROWS(:A))"_s);
    probe->Exec()->SetData(u"other :A"_s);
    EXPECT_EQ(probe->GetSQLText(), u"SELECT * FROM TABLE(s.other(:A))"_s)
        << "a name the registry does not know stays qualified";
}

TEST_F(KivZSPExec, NothingChangesWhileOpenOrWithoutAliasOrName)
{
    const QString before = u"SELECT 1"_s;
    useKinds(TDatabaseKind::PostgreSQL, spkSelect);
    probe->SetSQLText(before);
    probe->Exec()->SetData(u"f :A"_s);
    EXPECT_EQ(probe->GetSQLText(), before) << "no list or alias bound";

    bindList(u"GOODS"_s);
    probe->Exec()->SetName(QString());
    EXPECT_EQ(probe->GetSQLText(), before) << "no name";

    probe->FieldDefs()->Add(u"ID"_s, ftInteger, 0);
    probe->Open();
    // While the list is open, name and parameters are stored but the text stays. The last check
    // relies on this: its s.f can only come from the name given here, as the name was emptied
    // before.
    probe->Exec()->SetData(u"f :A"_s);
    probe->Exec()->SetParams(u":B"_s);
    EXPECT_EQ(probe->GetSQLText(), before) << "open";

    probe->Close();
    probe->Exec()->SetParams(u":C"_s);
    EXPECT_EQ(probe->GetSQLText(), u"SELECT * FROM s.f(:C)"_s);
}

TEST_F(KivZSPExec, ParametersNoRuleFillsGoAsIntegerNullsUnlessTyped)
{
    bindList(u"GOODS"_s);
    useKinds(TDatabaseKind::PostgreSQL, spkSelect);
    // This text brings the KEPT parameter into being, so it can get a value before the call text
    // replaces it. The pointer is read again afterwards, so the object has to survive the
    // replacement.
    probe->SetSQLText(u"SELECT :KEPT"_s);
    TParam *kept = probe->Params()->ParamByName(u"KEPT"_s);
    kept->SetAsString(u"given"_s);
    probe->Exec()->SetData(u"f :KEPT, :FREE"_s);

    TParam *free = probe->Params()->ParamByName(u"FREE"_s);
    EXPECT_EQ(free->DataType(), ftInteger);
    EXPECT_TRUE(free->Value().isNull());
    EXPECT_EQ(kept->DataType(), ftString);
    EXPECT_EQ(kept->Value(), Variant(u"given"_s));
    // The null is a default: a master's field of the name fills it when the list opens (a
    // detail list under its parent answered no rows while it counted as set).
    EXPECT_FALSE(free->Bound());
    EXPECT_TRUE(kept->Bound());
}

TEST_F(KivZSPExec, TheSameTextIsNotSetAgain)
{
    bindList(u"GOODS"_s);
    useKinds(TDatabaseKind::PostgreSQL, spkSelect);
    probe->Exec()->SetData(u"f :A"_s);
    // Changed({}) builds SELECT * FROM s.f(:A) again, which equals the current text and leaves the
    // counter alone; the new parameter :B raises it by one.
    const int sets = probe->sqlSets;
    probe->Exec()->Changed({});
    EXPECT_EQ(probe->sqlSets, sets);
    probe->Exec()->SetParams(u":B"_s);
    EXPECT_EQ(probe->sqlSets, sets + 1);
}

} // namespace zspexec_test
} // namespace kiv
