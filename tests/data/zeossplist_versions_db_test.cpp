#include "data/connections/tconnectioncontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "data/pgconnection.h"
#include "data/trnfakes.h"
#include "foundation/kivparam.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzupdatesql.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Two users changing the same row of a demo list, each through a list data set of their own on a
// connection of their own: the rows carry their version, the lists' statements refuse a stale
// one, and a post takes the version the statement answers.
namespace kiv::zeossplist_versions_db_test {
using namespace Qt::StringLiterals;

const QString kChangedByOther
    = u"Запись изменена другим пользователем. Обновите список и повторите изменение."_s;

struct RowCase
{
    const char *name;
    QString list;
    QString table;
    QString field; // a text field both users type into
    int key;
};

void PrintTo(const RowCase &row, std::ostream *out)
{
    *out << row.name;
}

const RowCase kRows[] = {
    {"counterparties", u"контрагенты"_s, u"counterparties"_s, u"TOWN"_s, 1},
    {"documents", u"документы"_s, u"documents"_s, u"DOCNO"_s, 2},
    {"units", u"единицы"_s, u"units"_s, u"NAME"_s, 1},
    {"samples", u"образцы"_s, u"samples"_s, u"MATERIAL"_s, 1},
    {"bookmarks", u"закладки"_s, u"bookmarks"_s, u"NAME"_s, 1},
};

class DbListVersions : public datatest::DemoAliasTest
{
protected:
    void SetUp() override
    {
        DemoAliasTest::SetUp();
        actions = std::make_shared<datatest::RecordingTrnActions>(&actionLog);
        RootEnv()->setService<IrTrnCtrl>(actions);
        loadDemoLists();
        otherConn = TZConnection::Create(owner.get());
        ASSERT_TRUE(datatest::connectToServer(otherConn, demo.pgConnectionText()));
    }

    // The list as this program's user has it, on the program's connection.
    TKIVZeosSPList *mine(const QString &list) { return openProcList(u"Mine"_s, list); }
    // The same list as another user has it: another data set on a connection of its own.
    TKIVZeosSPList *others(const QString &list)
    {
        auto *made = static_cast<TKIVZeosSPList *>(
            CreateProcList(owner.get(), u"Others"_s, list, u":FILTER, :ORDER"_s, {}, nullptr));
        made->SetConnection(otherConn);
        made->Open();
        return made;
    }

    static void type(TKIVZeosSPList *data, const RowCase &row, const QString &value)
    {
        ASSERT_TRUE(data->Locate(u"ID"_s, row.key, {}));
        data->Edit();
        data->FieldByName(row.field)->SetAsString(value);
    }
    // The message of a refused post or delete; empty when it went through.
    static QString refusal(const std::function<void()> &step)
    {
        try {
            step();
        } catch (const Exception &e) {
            return e.message().isEmpty() ? u"(no text)"_s : e.message();
        }
        return {};
    }

    QString stored(const RowCase &row, const QString &column)
    {
        return seenByOthers(
            u"select %1::text from %2 where id = %3"_s.arg(column, row.table).arg(row.key));
    }

    // Ends the backend of the program's connection from the other user's session; its end has
    // reached the program's side after.
    void terminateProgramSession()
    {
        const QString pid = seenByProgram(u"select pg_backend_pid()"_s);
        changeByOthers(u"select pg_terminate_backend(%1, 60000)"_s.arg(pid));
        ASSERT_TRUE(conn->driver()->awaitServerInput(60000));
    }
    QString seenByProgram(const QString &sql)
    {
        OwnedPtr<TZQuery> read {TZQuery::Create(nullptr)};
        read->SetConnection(conn);
        read->SQL()->SetText(sql);
        read->Open();
        return read->Fields(0)->AsString();
    }

    QStringList actionLog;
    std::shared_ptr<datatest::RecordingTrnActions> actions;
    TZConnection *otherConn = nullptr;
};

class DbListVersionsOfRows : public DbListVersions, public ::testing::WithParamInterface<RowCase>
{ };

TEST_P(DbListVersionsOfRows, TheSecondUsersPostIsRefusedAndKeepsTheTyping)
{
    const RowCase &row = GetParam();
    TKIVZeosSPList *first = mine(row.list);
    TKIVZeosSPList *second = others(row.list);
    type(first, row, u"первый"_s);
    type(second, row, u"второй"_s);
    ASSERT_EQ(refusal([&] { first->Post(); }), QString());

    const QString message = refusal([&] { second->Post(); });
    EXPECT_TRUE(message.contains(kChangedByOther)) << message.toStdString();
    EXPECT_EQ(second->State(), dsEdit) << "the refused row stays in edit";
    EXPECT_EQ(second->FieldByName(row.field)->AsString(), u"второй"_s) << "with its typing";
    EXPECT_EQ(stored(row, row.field), u"первый"_s) << "the first user's change stays";
    EXPECT_EQ(stored(row, u"rowver"_s), u"2"_s);

    // Read again, the second user's change goes through.
    second->Cancel();
    second->RefreshPosition();
    ASSERT_TRUE(second->Locate(u"ID"_s, row.key, {}));
    EXPECT_EQ(second->FieldByName(row.field)->AsString(), u"первый"_s);
    type(second, row, u"второй"_s);
    EXPECT_EQ(refusal([&] { second->Post(); }), QString());
    EXPECT_EQ(stored(row, row.field), u"второй"_s);
}

TEST_P(DbListVersionsOfRows, TheSameUserPostsTheSameRowAgainAndAgain)
{
    const RowCase &row = GetParam();
    TKIVZeosSPList *data = mine(row.list);
    ASSERT_TRUE(data->Locate(u"ID"_s, row.key, {}));
    EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), 1);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        const QString value = u"шаг %1"_s.arg(step);
        type(data, row, value);
        ASSERT_EQ(refusal([&] { data->Post(); }), QString());
        EXPECT_EQ(stored(row, row.field), value);
        EXPECT_EQ(stored(row, u"rowver"_s), QString::number(step + 1));
        EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), step + 1)
            << "the row holds the version the change answered";
    }
}

TEST_P(DbListVersionsOfRows, ADeletionAfterAnotherUsersChangeIsRefused)
{
    const RowCase &row = GetParam();
    TKIVZeosSPList *first = mine(row.list);
    TKIVZeosSPList *second = others(row.list);
    type(second, row, u"другой"_s);
    ASSERT_EQ(refusal([&] { second->Post(); }), QString());

    ASSERT_TRUE(first->Locate(u"ID"_s, row.key, {}));
    const QString message = refusal([&] { first->Delete(); });
    EXPECT_TRUE(message.contains(kChangedByOther)) << message.toStdString();
    EXPECT_EQ(stored(row, row.field), u"другой"_s) << "the row stays";
    EXPECT_TRUE(first->Locate(u"ID"_s, row.key, {})) << "and stays in the list";
}

INSTANTIATE_TEST_SUITE_P(Lists, DbListVersionsOfRows, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<RowCase> &param) { return std::string(param.param.name); });

// A row the user added takes the version its insert answered: changing and deleting it after are
// no conflict.
TEST_F(DbListVersions, ANewRowIsChangedAndDeletedByItsUserWithoutAConflict)
{
    TKIVZeosSPList *data = mine(u"контрагенты"_s);
    data->Append();
    const int id = data->FieldByName(u"ID"_s)->AsInteger();
    data->FieldByName(u"NAME"_s)->SetAsString(u"ООО «Новое»"_s);
    ASSERT_EQ(refusal([&] { data->Post(); }), QString());
    EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), 1);
    const RowCase row {"new", u"контрагенты"_s, u"counterparties"_s, u"TOWN"_s, id};
    for (const QString &town : {u"Омск"_s, u"Томск"_s}) {
        type(data, row, town);
        ASSERT_EQ(refusal([&] { data->Post(); }), QString()) << town.toStdString();
        EXPECT_EQ(stored(row, row.field), town);
    }
    EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), 3);
    ASSERT_TRUE(data->Locate(u"ID"_s, id, {}));
    EXPECT_EQ(refusal([&] { data->Delete(); }), QString());
    EXPECT_EQ(stored(row, u"rowver"_s), u"(none)"_s);
}

// A row another user deleted is not found, however fresh its version.
TEST_F(DbListVersions, AChangeOfARowAnotherUserDeletedIsNotFound)
{
    const RowCase row = kRows[3];
    TKIVZeosSPList *first = mine(row.list);
    TKIVZeosSPList *second = others(row.list);
    ASSERT_TRUE(second->Locate(u"ID"_s, row.key, {}));
    ASSERT_EQ(refusal([&] { second->Delete(); }), QString());
    type(first, row, u"поздно"_s);
    const QString message = refusal([&] { first->Post(); });
    EXPECT_TRUE(message.contains(u"не найден(а)"_s)) << message.toStdString();
    EXPECT_EQ(first->State(), dsEdit);
}

// Manual saving: posts wait in one transaction. When it ends unsaved, rolled back by the user, its
// COMMIT refused by the server (a deferred check) or lost with the connection, the lists are read
// again with the values and versions the server holds (after a loss once the user's next action
// has connected again and is over), and the same row is changed and saved without a false
// conflict.
TEST_F(DbListVersions, AfterUnsavedWorkEndsTheRowIsChangedWithoutAFalseConflict)
{
    changeByOthers(u"create function отказ_города() returns trigger language plpgsql as $$ "
                   "begin if new.town = 'Нигде' then raise exception 'город Нигде не "
                   "принимается'; end if; return new; end $$"_s);
    changeByOthers(u"create constraint trigger проверка_города after update on counterparties "
                   "deferrable initially deferred for each row execute function отказ_города()"_s);
    enum class Ending { RolledBack, CommitRefused, LostThenSaved, LostThenRolledBack };
    struct Case
    {
        const char *name;
        QString unsaved; // the second of two posts of the work that ends unsaved
        Ending ending;
        QString saved; // typed and saved after
    };
    const Case cases[] = {
        {"rolled back", u"Омск"_s, Ending::RolledBack, u"Саратов"_s},
        {"commit refused", u"Нигде"_s, Ending::CommitRefused, u"Самара"_s},
        {"connection lost, then saved", u"Тула"_s, Ending::LostThenSaved, u"Пермь"_s},
        {"connection lost, then rolled back", u"Псков"_s, Ending::LostThenRolledBack, u"Орёл"_s},
    };
    actions->manualSave = true;
    const RowCase row = kRows[0];
    TKIVZeosSPList *data = mine(row.list);
    int version = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = stored(row, row.field);
        type(data, row, u"Томск"_s);
        data->Post();
        type(data, row, c.unsaved);
        data->Post();
        EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), version + 2);
        EXPECT_EQ(stored(row, u"rowver"_s), QString::number(version)) << "nothing committed yet";
        switch (c.ending) {
        case Ending::RolledBack:
            program->RollbackAll();
            break;
        case Ending::CommitRefused:
            EXPECT_THROW(program->CommitAll(), Exception);
            break;
        case Ending::LostThenSaved:
        case Ending::LostThenRolledBack: {
            // A second list of the lost work, still in edit of another row when the lists are
            // read again: the typing stays, and the list is read again after the cancel.
            const RowCase &unitRow = kRows[2];
            TKIVZeosSPList *units = openProcList(u"Units"_s, unitRow.list);
            type(units, unitRow, u"шт. потерянные"_s);
            units->Post();
            ASSERT_TRUE(units->Locate(u"ID"_s, 2, {}));
            units->Edit();
            units->FieldByName(unitRow.field)->SetAsString(u"набрано"_s);
            terminateProgramSession();
            const bool saved = c.ending == Ending::LostThenSaved;
            if (saved)
                EXPECT_EQ(refusal([&] { program->CommitAll(); }), QString::fromUtf16(kLostWork));
            else
                program->RollbackAll();
            // The user's next action is elsewhere: told of the loss already, it connects.
            EXPECT_EQ(refusal([&] { openProcList(u"Docs"_s, u"документы"_s)->Free(); }), QString());
            EXPECT_EQ(data->FieldByName(row.field)->AsString(), c.unsaved) << "not yet";
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            EXPECT_EQ(units->State(), dsEdit);
            EXPECT_EQ(units->FieldByName(unitRow.field)->AsString(), u"набрано"_s);
            units->Cancel();
            ASSERT_TRUE(units->Locate(u"ID"_s, unitRow.key, {}));
            EXPECT_EQ(units->FieldByName(unitRow.field)->AsString(), stored(unitRow, unitRow.field))
                << "read again after the cancel";
            units->Free();
            // The save keeps telling of the lost work until the user discards it.
            if (saved)
                program->RollbackAll();
            break;
        }
        }
        EXPECT_EQ(stored(row, row.field), before);
        ASSERT_TRUE(data->Locate(u"ID"_s, row.key, {}));
        EXPECT_EQ(data->FieldByName(row.field)->AsString(), before) << "read again";
        EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), version);

        type(data, row, c.saved);
        EXPECT_EQ(refusal([&] { data->Post(); }), QString());
        program->CommitAll();
        EXPECT_EQ(stored(row, row.field), c.saved);
        EXPECT_EQ(stored(row, u"rowver"_s), QString::number(version + 1));
        version += 1;
    }
}

// A row posted in work the connection lost, and in edit again when the loss is seen: the server
// went back to the row as it was before that work, and the next post is checked against that
// version. It goes through when nobody else changed the row meanwhile; a change by another user
// is refused as any conflict is, the typing kept.
TEST_F(DbListVersions, ARowPostedInLostWorkAndInEditAgainIsPostedAgainstTheServersRow)
{
    struct Case
    {
        const char *name;
        bool changedByOther;
    };
    const Case cases[] = {
        {"nobody else changed it", false},
        {"another user changed it meanwhile", true},
    };
    actions->manualSave = true;
    const RowCase row = kRows[0];
    TKIVZeosSPList *data = mine(row.list);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(data->Locate(u"ID"_s, row.key, {}));
        const int version = stored(row, u"rowver"_s).toInt();
        ASSERT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), version);
        const QString before = stored(row, row.field);
        type(data, row, u"потеряно"_s);
        data->Post();
        ASSERT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), version + 1);
        type(data, row, u"набрано"_s);
        terminateProgramSession();
        if (c.changedByOther)
            changeByOthers(u"update counterparties set town = town where id = %1"_s.arg(row.key));
        // The user discards the lost work; that connects again.
        program->RollbackAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_EQ(data->State(), dsEdit);
        EXPECT_EQ(data->FieldByName(row.field)->AsString(), u"набрано"_s);

        const QString message = refusal([&] { data->Post(); });
        if (c.changedByOther) {
            EXPECT_TRUE(message.contains(kChangedByOther)) << message.toStdString();
            EXPECT_EQ(data->State(), dsEdit);
            EXPECT_EQ(data->FieldByName(row.field)->AsString(), u"набрано"_s);
            EXPECT_EQ(stored(row, row.field), before);
            data->Cancel();
            program->RollbackAll();
            continue;
        }
        EXPECT_EQ(message, QString());
        program->CommitAll();
        EXPECT_EQ(stored(row, row.field), u"набрано"_s);
        EXPECT_EQ(stored(row, u"rowver"_s), QString::number(version + 1));
        ASSERT_TRUE(data->Locate(u"ID"_s, row.key, {}));
        EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), version + 1);
    }
}

// A row inserted in work that ended unsaved (rolled back, lost with the connection) is not on the
// server. Still in edit when the work ends, its post inserts it again with the values typed, and
// its deletion has nothing to delete; a row deleted in that work is on the server again and comes
// back when the list is read again after the post or the deletion.
TEST_F(DbListVersions, ARowInsertedInUnsavedWorkIsInsertedAgainAndADeletedOneComesBack)
{
    enum class Ending { RolledBack, LostThenRolledBack, LostThenTheRowsAction };
    enum class Action { Post, Delete };
    struct Case
    {
        const char *name;
        Ending ending;
        Action action;
    };
    const Case cases[] = {
        {"rolled back, then posted", Ending::RolledBack, Action::Post},
        {"connection lost and discarded, then posted", Ending::LostThenRolledBack, Action::Post},
        {"connection lost, the post connects", Ending::LostThenTheRowsAction, Action::Post},
        {"rolled back, then deleted", Ending::RolledBack, Action::Delete},
        {"connection lost, the deletion connects", Ending::LostThenTheRowsAction, Action::Delete},
    };
    actions->manualSave = true;
    TKIVZeosSPList *data = mine(u"контрагенты"_s);
    const auto addRow = [&](const QString &name) {
        data->Append();
        data->FieldByName(u"NAME"_s)->SetAsString(name);
        data->Post();
        return data->FieldByName(u"ID"_s)->AsInteger();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RowCase doomed {"doomed", u"контрагенты"_s, u"counterparties"_s, u"TOWN"_s,
            addRow(u"ООО «Удаляемое»"_s)};
        ASSERT_EQ(refusal([&] { program->CommitAll(); }), QString());
        ASSERT_TRUE(data->Locate(u"ID"_s, doomed.key, {}));
        ASSERT_EQ(refusal([&] { data->Delete(); }), QString());
        const RowCase added {
            "added", u"контрагенты"_s, u"counterparties"_s, u"TOWN"_s, addRow(u"ООО «Новое»"_s)};
        ASSERT_EQ(seenByProgram(u"select name from counterparties where id = %1"_s.arg(added.key)),
            u"ООО «Новое»"_s)
            << "inserted in the work";
        type(data, added, u"Ейск"_s);

        switch (c.ending) {
        case Ending::RolledBack:
            program->RollbackAll();
            break;
        case Ending::LostThenRolledBack:
            terminateProgramSession();
            program->RollbackAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            break;
        case Ending::LostThenTheRowsAction:
            terminateProgramSession();
            break;
        }
        ASSERT_EQ(data->State(), dsEdit);
        EXPECT_EQ(data->FieldByName(u"TOWN"_s)->AsString(), u"Ейск"_s) << "the typing stays";

        const auto act = [&] {
            return refusal([&] {
                if (c.action == Action::Post)
                    data->Post();
                else
                    data->Delete();
            });
        };
        if (c.ending == Ending::LostThenTheRowsAction) {
            EXPECT_NE(act(), QString()) << "the loss is told once";
            ASSERT_EQ(data->State(), dsEdit);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        EXPECT_EQ(act(), QString());
        EXPECT_EQ(data->State(), dsBrowse);
        // The action that connected is over: the lists are read again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        ASSERT_TRUE(data->Locate(u"ID"_s, doomed.key, {})) << "read again, the row is back";
        const bool posted = c.action == Action::Post;
        EXPECT_EQ(data->Locate(u"ID"_s, added.key, {}), posted);
        const QString town = seenByProgram(
            u"select coalesce((select town from counterparties where id = %1), '(none)')"_s.arg(
                added.key));
        EXPECT_EQ(town, posted ? u"Ейск"_s : u"(none)"_s);
        if (c.ending == Ending::LostThenTheRowsAction) {
            // The save tells of the lost work until the user discards it, this work with it.
            EXPECT_EQ(refusal([&] { program->CommitAll(); }), QString::fromUtf16(kLostWork));
            program->RollbackAll();
            continue;
        }
        ASSERT_EQ(refusal([&] { program->CommitAll(); }), QString());
        if (posted) {
            EXPECT_EQ(stored(added, u"name"_s), u"ООО «Новое»"_s);
            EXPECT_EQ(stored(added, u"town"_s), u"Ейск"_s);
            ASSERT_TRUE(data->Locate(u"ID"_s, added.key, {}));
            EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), 1);
        }

        // Both rows as any others: changed and deleted without a word.
        type(data, doomed, u"Азов"_s);
        EXPECT_EQ(refusal([&] { data->Post(); }), QString());
        EXPECT_EQ(refusal([&] { data->Delete(); }), QString());
        if (c.action == Action::Post) {
            type(data, added, u"Кимры"_s);
            EXPECT_EQ(refusal([&] { data->Post(); }), QString());
            EXPECT_EQ(refusal([&] { data->Delete(); }), QString());
        }
        ASSERT_EQ(refusal([&] { program->CommitAll(); }), QString());
        EXPECT_EQ(stored(doomed, u"name"_s), u"(none)"_s);
        EXPECT_EQ(stored(added, u"name"_s), u"(none)"_s);
    }
}

// What a post takes from its statement's answer: a single row's columns that name fields. A list
// whose statements answer nothing of the kind keeps the row as typed, as it always did.
TEST_F(DbListVersions, APostTakesOnlyASingleAnsweredRowsColumnsThatNameFields)
{
    const QString call = u"контрагенты_изм(:OLD_ID, :ID, :NAME, :TOWN, :INN, :ACTIVE, :CREDIT, "
                         ":SINCE, :примечание, :OLD_ROWVER)"_s;
    struct Case
    {
        const char *name;
        QString modifySQL;
        bool taken; // whether the row takes the answered version
    };
    const Case cases[] = {
        {"the list's own statement", u"select * from "_s + call, true},
        {"no answer", u"update counterparties set town = :TOWN where id = :OLD_ID"_s, false},
        {"two rows", u"select x.rowver from "_s + call + u" x cross join generate_series(1, 2)"_s,
            false},
        {"no field's name", u"select x.rowver as версия from "_s + call + u" x"_s, false},
    };
    const RowCase row = kRows[0];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        changeByOthers(u"update counterparties set town = 'Тверь' where id = 1"_s);
        auto *data = static_cast<TKIVZeosSPList *>(NewProcListDataSet(owner.get()));
        SetDataSetListID(data, u"KIV"_s);
        data->SQL()->SetText(u"SELECT * FROM контрагенты(:FILTER, :ORDER)"_s);
        data->SetUniqueKeyFields(u"ID"_s);
        TZUpdateSQL *update = TZUpdateSQL::Create(data);
        update->ModifySQL()->SetText(c.modifySQL);
        data->SetUpdateObject(update);
        data->Open();
        const int read = data->FieldByName(u"ROWVER"_s)->AsInteger();
        type(data, row, u"Псков"_s);
        ASSERT_EQ(refusal([&] { data->Post(); }), QString());
        EXPECT_EQ(stored(row, row.field), u"Псков"_s);
        EXPECT_EQ(stored(row, u"rowver"_s).toInt(), read + 1);
        EXPECT_EQ(data->FieldByName(u"ROWVER"_s)->AsInteger(), c.taken ? read + 1 : read);
        EXPECT_EQ(data->FieldByName(u"TOWN"_s)->AsString(), u"Псков"_s);
        data->Free();
    }
}

} // namespace kiv::zeossplist_versions_db_test
