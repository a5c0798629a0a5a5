#include "data/connections/getconnection.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlinkdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/settingsstore.h"
#include "env/databasekind.h"
#include "env/iappscripts.h"
#include "foundation/kivlog.h"
#include "platform/core/exceptions.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"
#include "shell/setup/kivsetup.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/fakeclsroot.h"
#include "support/pgsession.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>

namespace kiv::setuploading_db_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The loading as the login runs it, on the demo database (or a private copy of it).
class DbSetupLoading : public ShellTest
{
protected:
    DbSetupLoading()
    {
        RootEnv()->setService<IrApp>(app.get());
        // The demo's lists declare script classes.
        scriptHost->keepClasses = true;
        RootEnv()->SetHost(scriptHost);
        setDebugHook(LogDebug);
    }
    ~DbSetupLoading() override
    {
        setDebugHook(nullptr);
        owner.reset();
        RootEnv()->clearServiceIfHeld<IrApp>(app.get());
        ResetDatabaseKind();
    }

    // As the login does: the cached connection of the text.
    void login(const QString &connectionText)
    {
        OpenSetupAliasesOnce(owner.get(), GetConnection(connectionText), connectionText);
    }

    std::shared_ptr<scripttest::FakeClsRoot> scriptHost
        = std::make_shared<scripttest::FakeClsRoot>();
    OwnedPtr<TFakeScriptApp> app {TFakeScriptApp::Create(nullptr)};
    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    AnsweringPresenter presenter {std::deque<int> {IDOK}};
    ScopedMessagePresenter scopedPresenter {presenter};
    // The diagnostic log as DEBUG=Y writes it, in a folder of the test's own.
    QTemporaryDir logFolder;
    DiagnosticLog log {[this] { return logFolder.path(); }};
    ScopedDiagnosticLog scopedLog {log};

    QString logText() const
    {
        QFile file(log.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// The demo database: every list of the lists view with its properties, the links resolved, the
// settings of the values alias and the package script of the setup alias; the view names in the
// log; nothing loaded again by a second login.
TEST_F(DbSetupLoading, theDemoSetupIsLoadedOnceFromItsViews)
{
    const QString text = qs(kivtest::demoConnectionText());
    login(text);
    for (const auto &request : presenter.requests)
        ADD_FAILURE() << "shown: " << request.text.toStdString();
    ASSERT_TRUE(SetupLoaded());

    kivtest::PgSession db(kivtest::demoPgConnectionText());
    const kivtest::PgResult lists = db.query("select rootid from setup_lists_v");
    ASSERT_FALSE(lists.rows.empty());
    for (std::size_t row = 0; row < lists.rows.size(); ++row)
        EXPECT_TRUE(DescLists()->FindList(qs(lists.text(row, "ROOTID"))))
            << lists.text(row, "ROOTID");

    // The documents' properties with the captions of the fields view; their titles balanced to
    // one number of lines.
    TListDesc *documents = DescLists()->FindList(u"документы"_s);
    ASSERT_TRUE(documents);
    const kivtest::PgResult fields = db.query("select fieldname, name from setup_listfld_v "
                                              "where rootid = 'документы' order by fieldindex");
    ASSERT_EQ(documents->Props()->Count(), int(fields.rows.size()));
    const qsizetype titleLines = documents->Props()->PropAt(0)->DisplayLabel().count(u'\r');
    EXPECT_GT(titleLines, 0) << "the two-line titles make every title two lines";
    for (std::size_t row = 0; row < fields.rows.size(); ++row) {
        TPropDesc *prop = documents->Props()->PropByName(qs(fields.text(row, "FIELDNAME")));
        ASSERT_TRUE(prop) << fields.text(row, "FIELDNAME");
        EXPECT_EQ(prop->GetDisplayName(), qs(fields.text(row, "NAME")));
        EXPECT_EQ(prop->DisplayLabel().count(u'\r'), titleLines) << prop->GetName().toStdString();
    }
    // The counterparty's key answers the counterparties' list.
    TPropDesc *counterparty = documents->Props()->PropByName(u"CONTRID"_s);
    ASSERT_TRUE(counterparty);
    EXPECT_EQ(counterparty->Link()->ListDesc(), DescLists()->FindList(u"контрагенты"_s));
    EXPECT_TRUE(counterparty->Link()->ListDesc());

    // The values alias's settings table; the setup alias's scripts with the package script.
    ASSERT_EQ(SettingsDataSets().size(), 1u);
    EXPECT_EQ(GetSettingStr(u"ORGNAME"_s), u"ООО «Демонстрация»"_s);
    EXPECT_EQ(app->sources.size(), 1u);
    EXPECT_EQ(app->compiled, 1);
    // The demo's three package scripts, each once.
    ASSERT_EQ(app->packages.size(), 3) << app->packages.join(u'\n').toStdString();
    for (const QString &start : {u":ДемоПакет function ДемоКвадрат"_s,
             u":Библиотека // The tax part"_s, u":Библиотека2 // The net amount"_s})
        EXPECT_EQ(
            app->packages.filter(QRegularExpression(u"^"_s + QRegularExpression::escape(start)))
                .size(),
            1)
            << start.toStdString();

    const QString written = logText();
    EXPECT_TRUE(written.contains(u"SETUP_LISTS_V"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(written.contains(u"SETUP_LISTFLD_V"_s, Qt::CaseInsensitive));
    EXPECT_FALSE(written.contains(u" LISTS_V"_s, Qt::CaseInsensitive)) << "no alias without prefix";

    // A second login in the process reads nothing again.
    login(text);
    EXPECT_EQ(app->sources.size(), 1u);
    EXPECT_EQ(app->compiled, 1);
    EXPECT_EQ(SettingsDataSets().size(), 1u);
}

// The list's properties by the place of their columns, upper case.
std::vector<std::string> columnOrderOf(TListDesc *list)
{
    std::vector<std::pair<int, std::string>> placed;
    for (int i = 0; i < list->Props()->Count(); ++i) {
        TPropDesc *prop = list->Props()->PropAt(i);
        placed.emplace_back(prop->GetField()->GetIndex(), prop->GetName().toUpper().toStdString());
    }
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> names;
    for (const auto &entry : placed)
        names.push_back(entry.second);
    return names;
}

// Metadata rows changed by UPDATE (the server then keeps them elsewhere): every list still shows
// its columns in the order of their places, whichever of its rows was changed.
TEST_F(DbSetupLoading, anUpdatedPropertyRowKeepsTheListsColumnOrder)
{
    kivtest::DemoDatabase copy;
    ASSERT_TRUE(copy.isReady());
    kivtest::PgSession db(copy.pgConnectionText());
    const struct
    {
        const char *list;
        std::vector<std::string> updated;
    } cases[] {
        {"единицы", {"ID"}},
        {"контрагенты", {"NAME", "INN"}},
        {"документы", {"ID", "DOCDATE", "DOCNO", "CONTRID", "QTY", "AMOUNT", "CREATED"}},
    };
    for (const auto &change : cases)
        for (const std::string &field : change.updated)
            db.query("update setup_listfld set hint = hint || ' ' where rootid = $1 and "
                     "upper(fieldname) = $2",
                {change.list, field});
    login(qs(copy.connectionText()));
    ASSERT_TRUE(SetupLoaded());
    for (const auto &change : cases) {
        SCOPED_TRACE(change.list);
        const kivtest::PgResult fields
            = db.query("select upper(fieldname) as name from setup_listfld where rootid = $1 "
                       "order by fieldindex",
                {change.list});
        std::vector<std::string> expected;
        for (std::size_t row = 0; row < fields.rows.size(); ++row)
            expected.push_back(fields.text(row, "NAME"));
        TListDesc *list = DescLists()->FindList(qs(change.list));
        ASSERT_TRUE(list);
        EXPECT_EQ(columnOrderOf(list), expected);
    }
}

// A copy of the demo database without the lists view: the server's message is shown, nothing is
// left registered and the setup counts as not loaded.
TEST_F(DbSetupLoading, aMissingListsViewIsShownWithTheServersText)
{
    kivtest::DemoDatabase copy;
    ASSERT_TRUE(copy.isReady());
    kivtest::PgSession(copy.pgConnectionText()).query("drop view setup_lists_v");
    login(qs(copy.connectionText()));
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_TRUE(presenter.requests[0].text.contains(u"setup_lists_v"_s))
        << presenter.requests[0].text.toStdString();
    EXPECT_FALSE(SetupLoaded());
    EXPECT_TRUE(app->sources.empty());
    EXPECT_TRUE(SettingsDataSets().empty());
    EXPECT_EQ(app->compiled, 0);
}

// A setup the login cannot read whole: the box names, in Russian, the table or view read and
// what it lacks (the table, the login's read right) before the server's words, and
// nothing is left registered.
TEST_F(DbSetupLoading, anUnreadableSetupTableIsNamedWithWhatItLacks)
{
    struct Case
    {
        const char *name;
        std::vector<const char *> damage;
        std::vector<QString> told;
    };
    const QString notLoaded
        = u"Настройки программы не загружены: ошибка чтения таблицы настроек "_s;
    const Case cases[] = {
        {"the property view missing", {"drop view setup_listfld_v"},
            {notLoaded + u"SETUP_LISTFLD_V."_s,
                u"В базе данных нет таблицы настроек SETUP_LISTFLD_V."_s,
                u"relation \"setup_listfld_v\" does not exist"_s}},
        {"no right to read the lists view", {"revoke select on setup_lists_v from current_user"},
            {notLoaded + u"SETUP_LISTS_V."_s,
                u"Пользователю базы данных «kiv_demo» не дано право чтения (SELECT) таблицы "
                u"настроек SETUP_LISTS_V."_s,
                u"permission denied"_s}},
        {"a property width that is text",
            {"drop view setup_listfld_v",
                "create view setup_listfld_v as select l.*, 'широкий'::text as displaywidth "
                "from (select rootid, fieldname, name, displaylabel, hint, fieldindex, tag, "
                "visible, propertyvisible, search, displayformat, editformat, linklistid, "
                "listfieldname, keyfields, linkid, selffieldname, parentfieldname, paramname, "
                "defaultvalue, customfield, required, propertyname, role from setup_listfld) l"},
            {notLoaded + u"SETUP_LISTFLD_V."_s, u"displaywidth"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivtest::DemoDatabase copy;
        ASSERT_TRUE(copy.isReady());
        {
            kivtest::PgSession damaging(copy.pgConnectionText());
            for (const char *statement : c.damage)
                damaging.query(statement);
        }
        presenter.requests.clear();
        login(qs(copy.connectionText()));
        ASSERT_EQ(presenter.requests.size(), 1);
        const QString &text = presenter.requests[0].text;
        for (const QString &part : c.told)
            EXPECT_TRUE(text.contains(part)) << text.toStdString();
        EXPECT_FALSE(SetupLoaded());
        EXPECT_TRUE(app->sources.empty());
        EXPECT_TRUE(SettingsDataSets().empty());
        ClearConnectionCache();
    }
}

} // namespace kiv::setuploading_db_test
