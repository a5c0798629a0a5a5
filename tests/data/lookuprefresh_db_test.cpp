#include "data/datasets/kivdshelpers.h"
#include "data/datasets/kivlookup.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/trnfakes.h"
#include "platform/db/tfield.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace lookuprefresh_db_test {

// The documents with their looked-up counterparty and unit, on the demo's lists; a second
// session changes the linked lists behind them.
class DbLookupRefresh : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        loadDemoLists();
        RootEnv()->setService<IrTrnCtrl>(actions);
        documents = openProcList(u"Docs"_s, u"документы"_s);
    }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions
        = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
    TKIVZeosSPList *documents = nullptr;
};

struct LinkedCase
{
    const char *shown; // the documents' looked-up column
    const char *key; // the documents' key column
    QString listID; // the linked list
    QString resultColumn; // what the column shows of the linked row
    QString addRow; // a row added by the other session, key 0: first in the list's order
    QString renameRow; // the other session's new text for the row of key %1
};

const LinkedCase kLinked[] = {
    {"CONTRNAME", "CONTRID", u"контрагенты"_s, u"NAME"_s,
        u"insert into counterparties (id, name) values (0, 'Новый контрагент')"_s,
        u"update counterparties set name = 'Переименован' where id = %1"_s},
    // The units' lookups are kept in the field's own list: it is read again too.
    {"UNITCODE", "UNITID", u"единицы"_s, u"CODE"_s,
        u"insert into units (id, code, name) values (0, 'нов', 'Новая единица')"_s,
        u"update units set code = 'перем' where id = %1"_s},
};

// A row added and a row renamed by another session: after the refresh the lookup list has the
// new row and is still on the row it was on (which moved down one), and the documents show the
// new text of their key, without moving off their row.
TEST_F(DbLookupRefresh, TheLookupListsReadTheOtherSessionsRowsAndKeepTheirPlace)
{
    for (const LinkedCase &c : kLinked) {
        SCOPED_TRACE(c.shown);
        TDataSet *lookup = lookupDataSetOf(c.listID);
        ASSERT_NE(lookup, nullptr);
        ASSERT_TRUE(lookup->Active());
        const int rowsBefore = lookup->RecordCount();
        ASSERT_GT(rowsBefore, 2);
        lookup->SetRecNo(2);
        const Variant placeBefore = lookup->FieldByName(u"ID"_s)->Value();

        // A document with a key in the list, not on the first row.
        documents->Last();
        while (!documents->Bof() && documents->FieldByName(QString::fromLatin1(c.key))->IsNull())
            documents->Prior();
        ASSERT_FALSE(documents->FieldByName(QString::fromLatin1(c.key))->IsNull());
        const int documentRow = documents->RecNo();
        const int key = documents->FieldByName(QString::fromLatin1(c.key))->AsInteger();
        const QString shownBefore
            = documents->FieldByName(QString::fromLatin1(c.shown))->AsString();

        changeByOthers(c.addRow);
        changeByOthers(c.renameRow.arg(key));
        EXPECT_EQ(lookup->RecordCount(), rowsBefore) << "nothing read before the refresh";
        EXPECT_EQ(documents->FieldByName(QString::fromLatin1(c.shown))->AsString(), shownBefore);

        EXPECT_GE(RefreshLookups(), 2);
        EXPECT_EQ(lookup->RecordCount(), rowsBefore + 1);
        EXPECT_EQ(lookup->FieldByName(u"ID"_s)->Value(), placeBefore) << "on the same row";
        EXPECT_EQ(lookup->RecNo(), 3) << "the new row came before it";
        EXPECT_EQ(lookup->Lookup(u"ID"_s, 0, c.resultColumn).toString(),
            seenByOthers(u"select %1 from %2 where id = 0"_s.arg(c.resultColumn.toLower(),
                c.listID == u"единицы"_s ? u"units"_s : u"counterparties"_s)));
        EXPECT_EQ(documents->RecNo(), documentRow) << "the documents stay where they were";
        const QString shownAfter = documents->FieldByName(QString::fromLatin1(c.shown))->AsString();
        EXPECT_NE(shownAfter, shownBefore);
        EXPECT_TRUE(shownAfter == u"Переименован"_s || shownAfter == u"перем"_s)
            << shownAfter.toStdString();
    }
}

// A document in edit keeps what was typed, its new key included, and shows the text of the row
// the other session added for that key.
TEST_F(DbLookupRefresh, ADocumentInEditKeepsItsTypedValues)
{
    changeByOthers(kLinked[0].addRow);
    documents->First();
    const int id = documents->FieldByName(u"ID"_s)->AsInteger();
    documents->Edit();
    documents->FieldByName(u"DOCNO"_s)->SetAsString(u"Набрано"_s);
    documents->FieldByName(u"CONTRID"_s)->SetAsInteger(0);
    EXPECT_TRUE(documents->FieldByName(u"CONTRNAME"_s)->IsNull()) << "not read yet";

    RefreshLookups();
    EXPECT_EQ(documents->State(), dsEdit);
    EXPECT_TRUE(documents->Modified());
    EXPECT_EQ(documents->FieldByName(u"ID"_s)->AsInteger(), id);
    EXPECT_EQ(documents->FieldByName(u"DOCNO"_s)->AsString(), u"Набрано"_s);
    EXPECT_EQ(documents->FieldByName(u"CONTRID"_s)->AsInteger(), 0);
    EXPECT_EQ(documents->FieldByName(u"CONTRNAME"_s)->AsString(), u"Новый контрагент"_s);
    documents->Cancel();
    EXPECT_NE(documents->FieldByName(u"DOCNO"_s)->AsString(), u"Набрано"_s);
}

// Without an open lookup list nothing is read.
TEST_F(DbLookupRefresh, ClosedLookupListsStayClosed)
{
    for (const LinkedCase &c : kLinked) {
        if (TDataSet *lookup = lookupDataSetOf(c.listID))
            lookup->Close();
    }
    EXPECT_EQ(RefreshLookups(), 0);
    for (const LinkedCase &c : kLinked) {
        SCOPED_TRACE(c.shown);
        TDataSet *lookup = lookupDataSetOf(c.listID);
        ASSERT_NE(lookup, nullptr);
        EXPECT_FALSE(lookup->Active());
    }
}

} // namespace lookuprefresh_db_test
} // namespace kiv
