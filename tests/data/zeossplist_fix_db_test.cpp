#include "data/datasets/kivdbparams.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tdbpropdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/trnfakes.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace zeossplist_fix_db_test {

// Lists of the demo metadata, made as the forms make them, with a recording transaction service.
class DbSPListOfDemo : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        RootEnv()->setService<IrTrnCtrl>(actions);
        loadDemoLists();
    }
    TDBPropDesc *prop(const QString &listID, const QString &name)
    {
        return static_cast<TDBPropDesc *>(DescLists()->FindList(listID)->Props()->PropByName(name));
    }
    QString partiesSeenByOthers() { return seenByOthers(u"select count(*) from counterparties"_s); }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
};

// The server's counter function knows no counter 9: its refusal reaches the caller, the record
// stays with its other defaults, can be neither posted without a key nor kept, and the period
// goes on (the failed counter statement aborts no transaction).
TEST_F(DbSPListOfDemo, ACounterThatCannotAnswerRaisesAndTheNewRecordStays)
{
    for (const bool manualSave : {false, true}) {
        SCOPED_TRACE(manualSave ? "manual saving" : "automatic saving");
        actions->manualSave = manualSave;
        prop(u"контрагенты"_s, u"ID"_s)->SetParamName(u"COUNTER1"_s);
        prop(u"контрагенты"_s, u"TOWN"_s)->SetDefaultValue(u"Тверь"_s);
        TKIVZeosSPList *parties = openProcList(u"Parties"_s, u"контрагенты"_s);
        const QString before = partiesSeenByOthers();
        // A row of the period before the failure, still pending in manual saving.
        parties->Append();
        parties->FieldByName(u"NAME"_s)->SetAsString(u"ООО «До сбоя»"_s);
        parties->Post();
        const int saved = parties->FieldByName(u"ID"_s)->AsInteger();
        const int rows = parties->RecordCount();
        EXPECT_EQ(partiesSeenByOthers().toInt(), before.toInt() + (manualSave ? 0 : 1));

        prop(u"контрагенты"_s, u"ID"_s)->SetParamName(u"COUNTER9"_s);
        try {
            parties->Append();
            ADD_FAILURE() << "the key came from nowhere";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(u"Счётчик 9 не описан"_s))
                << e.message().toStdString();
        }
        EXPECT_EQ(parties->State(), dsInsert);
        EXPECT_TRUE(parties->FieldByName(u"ID"_s)->IsNull());
        EXPECT_EQ(parties->FieldByName(u"TOWN"_s)->AsString(), u"Тверь"_s);

        parties->FieldByName(u"NAME"_s)->SetAsString(u"ООО «Без ключа»"_s);
        EXPECT_THROW(parties->Post(), Exception) << "the key is required";
        EXPECT_EQ(parties->State(), dsInsert);
        EXPECT_EQ(parties->FieldByName(u"NAME"_s)->AsString(), u"ООО «Без ключа»"_s);
        parties->Cancel();
        EXPECT_EQ(parties->State(), dsBrowse);
        EXPECT_EQ(parties->RecordCount(), rows);
        EXPECT_EQ(parties->FieldByName(u"ID"_s)->AsInteger(), saved) << "back on its row";

        // The next record gets its key again.
        prop(u"контрагенты"_s, u"ID"_s)->SetParamName(u"COUNTER1"_s);
        parties->Append();
        EXPECT_FALSE(parties->FieldByName(u"ID"_s)->IsNull());
        parties->Cancel();
        program->CommitAll();
        EXPECT_EQ(partiesSeenByOthers().toInt(), before.toInt() + 1)
            << "the row before the failure is saved, the keyless one is not";
        parties->Free();
    }
}

// Made without key fields, the list keeps its row by the list's key "ID": a row whose name
// another session changed is found again after a refresh.
TEST_F(DbSPListOfDemo, AListMadeWithoutKeysKeepsItsRowByTheListsKey)
{
    TKIVZeosSPList *parties = openProcList(u"Parties"_s, u"контрагенты"_s);
    EXPECT_EQ(parties->UniqueKeyFields(), u"ID"_s);
    EXPECT_EQ(DataSetKeyFields(parties), u"ID"_s);
    ASSERT_TRUE(parties->Locate(u"ID"_s, 30, {}));
    EXPECT_EQ(DataSetKeyValue(parties), Variant(30));
    changeByOthers(u"update counterparties set name = 'ЯЯЯ Последний' where id = 30"_s);
    parties->Refresh();
    EXPECT_EQ(parties->FieldByName(u"ID"_s)->AsInteger(), 30);
    EXPECT_EQ(parties->FieldByName(u"NAME"_s)->AsString(), u"ЯЯЯ Последний"_s);
}

// Counts the posts a data set begins.
class TPostCounter : public TComponent
{
    KIV_CLASS(TPostCounter, TComponent)

public:
    void count(TDataSet *) { ++posts; }
    int posts = 0;

protected:
    using TComponent::TComponent;
};

// A detail row the server refuses while every change is saved at once: the rollback of the
// step's own transaction re-reads the master, which must not post the detail's row again. The
// error reaches the caller once, the row stays as the user had it, nothing reaches the table.
TEST_F(DbSPListOfDemo, ARefusedDetailRowIsPostedOnceAndStaysAsTheUserHadIt)
{
    actions->manualSave = false;
    changeByOthers(
        u"alter table counterparties add constraint no_refused_name check (name <> 'Отказ')"_s);
    TKIVZeosSPList *master = openProcList(u"Master"_s, u"контрагенты"_s);
    TKIVZeosSPList *detail = openProcList(u"Detail"_s, u"контрагенты"_s);
    TDataSource *source = TDataSource::Create(owner.get());
    source->SetDataSet(master);
    SetMasterSource(detail, source, MasterFields::Keep);
    ASSERT_TRUE(detail->Active());
    ASSERT_TRUE(detail->Locate(u"ID"_s, 30, {}));
    const QString stored = seenByOthers(u"select name from counterparties where id = 30"_s);
    TPostCounter *posts = TPostCounter::Create(owner.get());
    detail->BeforePost = MakeMethod<&TPostCounter::count>(posts);

    detail->Edit();
    detail->FieldByName(u"NAME"_s)->SetAsString(u"Отказ"_s);
    try {
        detail->Post();
        ADD_FAILURE() << "the server took a name its check refuses";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u"no_refused_name"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(posts->posts, 1) << "the row was posted again while its refusal was undone";
    EXPECT_EQ(detail->State(), dsEdit);
    EXPECT_EQ(detail->FieldByName(u"NAME"_s)->AsString(), u"Отказ"_s);
    EXPECT_EQ(master->State(), dsBrowse);
    EXPECT_EQ(seenByOthers(u"select name from counterparties where id = 30"_s), stored);

    // The user mends the row: it is saved at once, once.
    detail->FieldByName(u"NAME"_s)->SetAsString(u"ООО «Принято»"_s);
    detail->Post();
    EXPECT_EQ(posts->posts, 2);
    EXPECT_EQ(detail->State(), dsBrowse);
    EXPECT_EQ(seenByOthers(u"select name from counterparties where id = 30"_s), u"ООО «Принято»"_s);
}

} // namespace zeossplist_fix_db_test
} // namespace kiv
