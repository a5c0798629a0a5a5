/*
 * Runs statements and set-returning functions on the demo database through locations made by the
 * data set factory and bound by alias. EXEC texts are turned into function calls and sent on the
 * fixture's connection, while a second session reads the same rows to tell pending work from
 * committed work. The last test follows parameter descriptions from an EXEC text held in a field
 * to the descriptions of the procedure it names.
 */
#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivfields.h"
#include "data/datasets/tkivzeosselectproc.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/pgconnection.h"
#include "data/registry/tkivdesclist.h"
#include "env/databasekind.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "platform/classes/tstrings.h"
#include "platform/db/tfield.h"
#include "platform/db/tparams.h"
#include "platform/sql/tzconnection.h"
#include "support/demodatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeosselectproc_db_test {

class DbSelectProc : public datatest::DemoAliasTest
{
protected:
    // The factory returns a general data set that is cast without a check, so T must be the class
    // the factory makes for the given kind. No connection is set here; the alias KIV leads to it.
    template<class T> T *location(const QString &name, TDataSetKind kind)
    {
        auto *made = static_cast<T *>(factory->CreateDataSet(kind, nullptr, owner.get()));
        made->SetName(name);
        made->SetListID(u"KIV"_s);
        return made;
    }
    // What a second session sees of the unit.
    QString unitNameSeenByOthers(int id)
    {
        return seenByOthers(u"select name from units where id = %1"_s.arg(id));
    }
};

TEST_F(DbSelectProc, AListFunctionOpensWithItsParametersSentAsUntypedNulls)
{
    auto *documents = location<TKIVZeosSelectProc>(u"Documents"_s, dskSelectProc);
    // The procedure name and its parameters are written without brackets; the location turns them
    // into a select from the function, with the arguments in brackets.
    documents->SetProcExec(u"документы :FILTER, :ORDER"_s);
    EXPECT_EQ(documents->SQL()->Text().trimmed(), u"SELECT * FROM документы(:FILTER, :ORDER)"_s);
    documents->Open();
    EXPECT_EQ(documents->RecordCount(), 8);
    EXPECT_TRUE(documents->Params()->ParamByName(u"FILTER"_s)->Value().isNull());
    EXPECT_NE(documents->FindField(u"DOCNO"_s), nullptr);
    // The fields are of the system's own classes wherever a field type has one.
    const std::vector<std::pair<QString, const ClassInfo *>> expected = {
        {u"ID"_s, TKIVIntegerField::classInfo()},
        {u"DOCNO"_s, TKIVStringField::classInfo()},
        {u"DOCDATE"_s, TKIVDateField::classInfo()},
        {u"BODY"_s, TKIVBlobField::classInfo()},
    };
    for (const auto &[name, cls] : expected) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(documents->FindField(name), nullptr);
        EXPECT_EQ(documents->FieldByName(name)->ClassType(), cls);
    }
    for (int i = 0; i < documents->FieldCount(); ++i) {
        TField *field = documents->Fields(i);
        SCOPED_TRACE(field->FieldName().toStdString());
        // Types without a class of their own give null and are skipped, so the loop holds for
        // whatever columns the function returns.
        if (const ClassInfo *own = KIVFieldClass(field->DataType())) {
            EXPECT_EQ(field->ClassType(), own);
        }
    }
}

TEST_F(DbSelectProc, AnExecStatementRunsAsAFunctionCallAndIsLogged)
{
    auto *statement = location<TKIVZeosQLocation>(u"Touch"_s, dskQLocation);
    statement->SQL()->SetText(u"EXEC единицы_изм 1, 1, 'шт', 'Штука (изм.)'"_s);
    // The transaction keeps the change pending, so that the other session can be asked before the
    // rollback undoes it.
    conn->StartTransaction();
    ExecQuerySQL(statement);
    const QString call = u"select * from единицы_изм(1, 1, 'шт', 'Штука (изм.)')"_s;
    // The registry made on the way logs its lists too.
    const QStringList lines = datatest::debugLines().filter(QRegularExpression(u"^before "_s));
    ASSERT_EQ(lines.size(), 2) << datatest::debugLines().join(u'|').toStdString();
    // The text is logged as the query holds it, with its line end.
    EXPECT_EQ(lines.at(0).trimmed(), u"before Touch.ExecSQL: "_s + call);
    EXPECT_TRUE(lines.at(1).startsWith(u"before Touch.ExecSQL: "_s + call));
    EXPECT_TRUE(lines.at(1).contains(u"( duration = "_s)) << lines.at(1).toStdString();
    EXPECT_EQ(unitNameSeenByOthers(1), u"Штука"_s) << "still pending";
    conn->Rollback();
}

// Regression: every text lost its first five characters, so "COMMIT" became "select * from T()"
// and the pending work was never committed.
TEST_F(DbSelectProc, CommitThroughExecQuerySQLWasRewrittenIntoACall)
{
    auto *statement = location<TKIVZeosQLocation>(u"Touch"_s, dskQLocation);
    // The change to unit 2 must still be pending when COMMIT is sent, otherwise the second session
    // would see the new name either way.
    conn->StartTransaction();
    statement->SQL()->SetText(u"EXEC единицы_изм 2, 2, 'кг', 'Килограмм (изм.)'"_s);
    ExecQuerySQL(statement);
    EXPECT_EQ(unitNameSeenByOthers(2), u"Килограмм"_s);
    statement->SQL()->SetText(u"COMMIT"_s);
    ExecQuerySQL(statement);
    // A text that is not an EXEC statement is sent and kept as it was written.
    EXPECT_EQ(statement->SQL()->Text().trimmed(), u"COMMIT"_s);
    EXPECT_EQ(unitNameSeenByOthers(2), u"Килограмм (изм.)"_s);
    // The connection has noticed that the transaction ended, although it was ended by a statement
    // text and not by a call to the connection.
    EXPECT_FALSE(conn->InTransaction());
}

// The descriptions are read through the procedure list of the demo's list "поле_по_тэгу".
TEST_F(DbSelectProc, ParameterDescriptionsComeFromTheStatementParameters)
{
    // The demo lists are loaded first, because the procedure list data set is made from one of
    // them.
    loadDemoLists();
    OwnedPtr<TDataSet> made {NewProcListDataSet(nullptr)};
    ASSERT_NE(dynamic_cast<TKIVZeosSPList *>(made.get()), nullptr);
    auto *calls = location<TKIVZeosQLocation>(u"Calls"_s, dskQLocation);
    // The select returns constants, so each field holds an EXEC text under the field name that the
    // cases refer to.
    calls->SQL()->SetText(
        u"select 'EXEC документы_уд :-1' as delete_sql, 'EXEC нет_такой' as other"_s);
    calls->Open();
    struct Case
    {
        const char *name;
        const char *field;
        int tag;
        QString description;
    };
    const std::vector<Case> cases = {
        {"positive tag", "delete_sql", 1, u":1   ID, параметр № 1 - p_old_id"_s},
        {"negative tag", "delete_sql", -1, u":-1   ID, параметр № -1 - p_old_id"_s},
        {"no row", "other", 1, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a filled string shows that the description is emptied when nothing is
        // found, not merely left alone.
        QString description = u"stale"_s;
        GetParamDescription(description, calls->FieldByName(QString::fromLatin1(c.field)),
            u"документы"_s, c.tag, 1);
        EXPECT_EQ(description, c.description);
    }
}

} // namespace zeosselectproc_db_test
} // namespace kiv
