#include "data/bindings/tlistcontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tlinklist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/trnfakes.h"
#include "foundation/kivdbintf.h"
#include "platform/core/datetime.h"
#include "platform/db/tfield.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeossplist_lookup_db_test {

// The demo's lists, bound by their ids as the forms bind them, every data set on the test's one
// connection: a list with looked-up columns and the lists it looks up share it.
class DbSPListLookups : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        loadDemoLists();
        // Automatic saving: each posted change is committed at once.
        RootEnv()->setService<IrTrnCtrl>(actions);
    }
    void TearDown() override { conn->setStatementObserver({}); }
    // The statements this test's connection sends from now on.
    void listenToStatements()
    {
        conn->setStatementObserver(
            [this](const TZStatementTiming &statement) { sent.append(statement.text); });
    }
    TKIVZeosSPList *procList(const QString &name, const QString &listID)
    {
        auto *made = static_cast<TKIVZeosSPList *>(
            CreateProcList(owner.get(), name, listID, u":FILTER, :ORDER"_s, {}, nullptr));
        made->Open();
        return made;
    }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions
        = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
    QStringList sent;
};

TEST_F(DbSPListLookups, DocumentsOpenWithTheirDefaultSearchOfTheLastThirtyDays)
{
    // The demo's documents lie on both sides of the thirty days, so the filter has rows to drop.
    ASSERT_NE(seenByOthers(u"select count(*) from documents where docdate < current_date - 30"_s),
        u"0"_s);
    TKIVZeosSPList *documents = procList(u"Docs"_s, u"документы"_s);
    const QString since = QDate::currentDate().addDays(-30).toString(u"yyyy-MM-dd"_s);
    EXPECT_EQ(documents->Params()->ParamByName(u"FILTER"_s)->AsString(),
        u"DOCDATE>='"_s + since + u"'"_s);
    const int recent
        = seenByOthers(u"select count(*) from documents where docdate >= current_date - 30"_s)
              .toInt();
    EXPECT_GT(recent, 0);
    EXPECT_EQ(documents->RecordCount(), recent);
    for (documents->First(); !documents->Eof(); documents->Next())
        EXPECT_GE(documents->FieldByName(u"DOCDATE"_s)->AsDateTime(), Date() - 30);
    auto *search = QueryObjectInterface<ISearchDataSet>(documents->ListControl());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetSearchText(), u"Последние 30 дней"_s);
}

// The looked-up columns read the linked lists, which were read whole before the documents'
// rows began to arrive on the same connection.
TEST_F(DbSPListLookups, ALookedUpColumnShowsTheLinkedListsValueOfTheRowsKey)
{
    TKIVZeosSPList *documents = procList(u"Docs"_s, u"документы"_s);
    struct Case
    {
        const char *field;
        const char *key;
        QString listID;
        QString linkedSQL;
    };
    const std::vector<Case> cases = {
        {"CONTRNAME", "CONTRID", u"контрагенты"_s,
            u"select name from counterparties where id = %1"_s},
        {"UNITCODE", "UNITID", u"единицы"_s, u"select code from units where id = %1"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        TField *shown = documents->FindField(QString::fromLatin1(c.field));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->FieldKind(), fkLookup);
        TDataSet *linked = lookupDataSetOf(c.listID);
        ASSERT_NE(linked, nullptr);
        EXPECT_EQ(shown->LookupDataSet(), linked);
        EXPECT_EQ(GetDataSetListID(linked), c.listID) << "bound to the list it reads";
        int withKey = 0;
        for (documents->First(); !documents->Eof(); documents->Next()) {
            TField *key = documents->FieldByName(QString::fromLatin1(c.key));
            if (key->IsNull()) {
                EXPECT_TRUE(shown->IsNull());
                continue;
            }
            ++withKey;
            EXPECT_EQ(shown->AsString(), seenByOthers(c.linkedSQL.arg(key->AsInteger())))
                << "document " << documents->FieldByName(u"ID"_s)->AsInteger();
        }
        EXPECT_GT(withKey, 0);
    }
}

// A list of the lookups reads all its rows, not only those of a search of its own, and opens
// once for every list that looks it up.
TEST_F(DbSPListLookups, TheLinkedListIsReadOnceForEveryListThatLooksItUp)
{
    procList(u"Docs"_s, u"документы"_s);
    TDataSet *units = lookupDataSetOf(u"единицы"_s);
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->Active());
    EXPECT_EQ(units->RecordCount(), seenByOthers(u"select count(*) from units"_s).toInt());
    listenToStatements();
    procList(u"Docs2"_s, u"документы"_s);
    ASSERT_EQ(sent.size(), 1) << sent.join(u'|').toStdString();
    EXPECT_TRUE(sent.first().contains(u"документы("_s));
}

// The units' modify statement begins with a blank: their lookups are kept, those of the
// counterparties are not.
TEST_F(DbSPListLookups, UnitsServeRepeatedLookupsFromTheirCachesWithoutAStatement)
{
    TKIVZeosSPList *parties = procList(u"Parties"_s, u"контрагенты"_s);
    EXPECT_EQ(parties->LookupCache(), nullptr);
    TKIVZeosSPList *units = procList(u"Units"_s, u"единицы"_s);
    ASSERT_NE(units->LookupCache(), nullptr);
    const QString code = seenByOthers(u"select code from units where id = 2"_s);
    listenToStatements();
    for (int time = 0; time < 2; ++time)
        EXPECT_EQ(units->Lookup(u"ID"_s, 2, u"CODE"_s).toString(), code);
    EXPECT_EQ(units->Lookup(u"ID"_s, 999, u"CODE"_s), Null());
    EXPECT_EQ(units->Lookup(u"ID"_s, 999, u"CODE"_s), Null());
    EXPECT_TRUE(sent.isEmpty()) << sent.join(u'|').toStdString();
    EXPECT_EQ(units->LookupCache()->Count(), 1);
    EXPECT_EQ(units->LookupKeyCache()->Count(), 1);

    // A change posted through the list's own statement: the next lookup answers the new code.
    ASSERT_TRUE(units->Locate(u"ID"_s, 2, {}));
    units->Edit();
    units->FieldByName(u"CODE"_s)->SetAsString(u"кг2"_s);
    units->Post();
    EXPECT_EQ(seenByOthers(u"select code from units where id = 2"_s), u"кг2"_s);
    EXPECT_EQ(units->Lookup(u"ID"_s, 2, u"CODE"_s).toString(), u"кг2"_s);
}

// The documents' looked-up unit codes go through the units' lookup data set and its caches:
// one answer kept per unit the documents name.
TEST_F(DbSPListLookups, ALookedUpColumnIsServedFromTheLinkedListsCaches)
{
    TKIVZeosSPList *documents = procList(u"Docs"_s, u"документы"_s);
    auto *units = dynamic_cast<TKIVZeosSPList *>(lookupDataSetOf(u"единицы"_s));
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->LookupCache(), nullptr);
    QSet<int> named;
    for (documents->First(); !documents->Eof(); documents->Next()) {
        documents->FieldByName(u"UNITCODE"_s)->AsString();
        if (!documents->FieldByName(u"UNITID"_s)->IsNull())
            named.insert(documents->FieldByName(u"UNITID"_s)->AsInteger());
    }
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(units->LookupCache()->Count(), named.size());
}

} // namespace zeossplist_lookup_db_test
} // namespace kiv
