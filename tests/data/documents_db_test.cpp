/*
 * Runs the blob helpers against real documents in a private demo database on a PostgreSQL server.
 * Each test opens a query over the documents table, reads the body field through
 * CompressedBlobToString or fills it through LoadBlobFromFile, and compares the result byte for
 * byte or as text. Edits travel back to the table through the update object attached to the query.
 */
#include "data/datasets/kivdshelpers.h"
#include "data/pgconnection.h"
#include "foundation/kivsys.h"
#include "platform/core/compression.h"
#include "platform/core/random.h"
#include "platform/db/tblobfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"
#include "support/demodatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace documents_db_test {

// The documents of a private copy of the demo database.
class DbDocuments : public testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on a live
    // connection.
    void SetUp() override
    {
        ASSERT_TRUE(demo.isReady());
        ASSERT_TRUE(datatest::connectToServer(conn, demo.pgConnectionText()));
    }

    // The condition is pasted into the SQL as it stands. Rows come in id order, which the expected
    // list below depends on. The update statement finds its row by OLD_id, the id as it was before
    // the edit, and writes nothing but body.
    TZQuery *documents(const QString &where)
    {
        TZQuery *query = TZQuery::Create(owner.get());
        query->SetConnection(conn);
        query->SQL()->SetText(
            u"select id, body from documents where "_s + where + u" order by id"_s);
        TZUpdateSQL *update = TZUpdateSQL::Create(owner.get());
        update->ModifySQL()->SetText(u"update documents set body = :body where id = :OLD_id"_s);
        query->SetUpdateObject(update);
        query->Open();
        return query;
    }
    static TBlobField *body(TDataSet *query)
    {
        return AsClassOrNil<TBlobField>(query->FieldByName(u"body"_s));
    }

    // The declaration order matters: conn is created with owner, so it has to follow it, and demo
    // comes first so that it is destroyed last, after the connection.
    kivtest::DemoDatabase demo;
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    TZConnection *conn = TZConnection::Create(owner.get());
};

TEST_F(DbDocuments, StoredDocumentsReadAsTheirText)
{
    TZQuery *query = documents(u"id in (1, 7, 8)"_s);
    ASSERT_NE(body(query), nullptr);
    // One text for each id in the order 1, 7, 8. The row with id 8 must read as empty, not fail.
    const std::vector<QString> expected = {u"Счёт на оплату № 2401. Бумага офисная, 10 пачек."_s,
        u"Документ без сжатия: обычный текст."_s, QString()};
    for (const QString &text : expected) {
        SCOPED_TRACE(query->FieldByName(u"id"_s)->AsInteger());
        ASSERT_FALSE(query->Eof());
        EXPECT_EQ(QString::fromUtf8(CompressedBlobToString(body(query))), text);
        query->Next();
    }
    EXPECT_TRUE(query->Eof());
}

TEST_F(DbDocuments, AFileWrittenIntoADocumentReadsBackAsItsBytes)
{
    QByteArray bytes(48 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    setRandomSeed(33);
    for (char &byte : bytes)
        byte = char(Random(256));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"scan.bin"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    TZQuery *query = documents(u"id = 2"_s);
    query->Edit();
    ASSERT_TRUE(LoadBlobFromFile(path, body(query)));
    query->Post();

    // A second query fetches the row from the server, so the check does not read the first query's
    // own buffer.
    TZQuery *again = documents(u"id = 2"_s);
    EXPECT_EQ(body(again)->bytesValue(), zlibCompress(bytes)) << "the bare zlib stream is stored";
    EXPECT_EQ(CompressedBlobToString(body(again)), bytes);
}

} // namespace documents_db_test
} // namespace kiv
