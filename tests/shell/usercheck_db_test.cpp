#include "data/connections/tconndesclist.h"
#include "data/connections/tzconnectioncontrol.h"
#include "data/datasets/datasetclasses.h"
#include "data/datasets/tkivzeossplist.h"
#include "env/databasekind.h"
#include "foundation/kivlog.h"
#include "platform/classes/supports.h"
#include "platform/classes/tstrings.h"
#include "platform/core/environment.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"
#include "shell/login/usercheck.h"
#include "shell/setup/tkivsetupaliasestable.h"
#include "shell/windows/kivbrowf.h"
#include "shell/windows/kivmainf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>

namespace kiv::usercheck_db_test {
using namespace Qt::StringLiterals;

// Sets the connection up from libpq's text of the demo database ("key=value ..."); the password
// comes from the private server's password file (PGPASSFILE).
void connectToDemo(TZConnection *connection)
{
    connection->SetProtocol(u"postgresql-8"_s);
    const QString text = QString::fromStdString(kivtest::demoPgConnectionText());
    for (const QString &pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = pair.section(u'=', 0, 0);
        const QString value = pair.section(u'=', 1);
        if (key == u"host")
            connection->SetHostName(value);
        else if (key == u"port")
            connection->SetPort(value.toInt());
        else if (key == u"dbname")
            connection->SetDatabase(value);
        else if (key == u"user")
            connection->SetUser(value);
    }
    connection->Connect();
}

// The data set of the login's user check as the main window prepares it: the program's procedure
// list on the alias "KIV", after the setup aliases were read over the connection.
TDataSet *userCheckDataSet(TComponent *owner, TZConnection *connection)
{
    const QString text = QString::fromStdString(kivtest::demoConnectionText());
    SetDatabaseKind(text);
    OpenSetupAliasesOnce(owner, connection, text);
    BindConnectionFirst(connection, ConnDescList()->ForceConn(QString()));
    auto *made = static_cast<TZAbstractRODataset *>(DataSetClassOf(dskList)->create(owner));
    made->SetConnection(connection);
    Supports<ILocationControl>(made)->SetListID(QString::fromUtf16(kActiveQueryListId));
    return made;
}

QStringList &debugTexts()
{
    static QStringList texts;
    return texts;
}

void recordDebugText(const QString &text)
{
    debugTexts() << text;
}

class DbUserCheck : public shelltest::ShellTest
{
protected:
    // The demo's lists declare script classes when the setup loads.
    DbUserCheck()
    {
        scriptHost->keepClasses = true;
        RootEnv()->SetHost(scriptHost);
        debugTexts().clear();
        setDebugHook(&recordDebugText);
    }
    ~DbUserCheck() override
    {
        setDebugHook(nullptr);
        ResetDatabaseKind();
    }

    std::shared_ptr<scripttest::FakeClsRoot> scriptHost
        = std::make_shared<scripttest::FakeClsRoot>();
};

// The user check of the login against the demo database's own procedure.
TEST_F(DbUserCheck, theDemoUsersAgainstTheServersProcedure)
{
    OwnedPtr<TZConnection> connection(TZConnection::Create(nullptr));
    ASSERT_NO_THROW(connectToDemo(connection.get()));
    OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
    TDataSet *query = userCheckDataSet(owner.get(), connection.get());
    ASSERT_NE(dynamic_cast<TKIVZeosSPList *>(query), nullptr);
    struct Case
    {
        const char *name;
        QString user;
        QString password;
        int id;
    };
    const Case cases[] {
        {"operator", u"operator"_s, u"demo123"_s, 1},
        {"a Cyrillic name and password", u"Петрова"_s, u"весна2024"_s, 2},
        {"a wrong password", u"operator"_s, u"demo124"_s, 0},
        {"an unknown user", u"nobody"_s, u"demo123"_s, 0},
        {"a quote and a comment stay a value", u"operator' --"_s, u"x') or true --"_s, 0},
        {"the name in another case", u"OPERATOR"_s, u"demo123"_s, 0},
    };
    const TDatabaseKindRecord postgres {TDatabaseKind::PostgreSQL, false, false};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TUserCheckCall call = UserCheckCallFor(postgres, c.user, c.password);
        PrepareUserCheck(query, call);
        const TUserCheckResult result = RunUserCheck(query, call);
        EXPECT_EQ(result.Id, c.id);
        EXPECT_FALSE(result.Privileged);
    }
    // The debug texts (DEBUG=Y) show the statement, never a password typed.
    EXPECT_TRUE(debugTexts().join(u'\n').contains(u"XP_USER"_s));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &text : debugTexts())
            EXPECT_FALSE(text.contains(c.password)) << text.toStdString();
    }
    EXPECT_EQ(static_cast<TKIVZeosSPList *>(query)->SQL()->Text().trimmed(),
        u"SELECT * FROM XP_USER(:UNAME, :UPASS, :ID, :LICNAME)"_s);
}

// The data-set factory of this test: the program's procedure list for the user check.
class TDemoDataSets : public TComponent, public IrDataSets
{
    KIV_CLASS(TDemoDataSets, TComponent)

public:
    static void describe(ClassBuilder<TDemoDataSets> &c) { c.implements<IrDataSets>(); }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        if (kind != dskList)
            return nullptr;
        return static_cast<TDataSet *>(DataSetClassOf(kind)->create(owner));
    }

protected:
    using TComponent::TComponent;
};

// The login panel of the main window against the demo database: a wrong password is refused
// with the attention text and changes no title; the right one gives the title and caption
// user + "@KIV" and asks the application object for the work window.
class DbLogin : public shelltest::ShellTest
{
protected:
    DbLogin()
    {
        setProgramArguments({u"kivb"_s, QString::fromStdString(kivtest::demoConnectionText()),
            u"operator/demo124"_s});
        SetLoginConnectionText(QString());
        Application()->SetTitle(u"KIV"_s);
        RootEnv()->setService<IrApp>(app.get());
        RootEnv()->setService<IrDataSets>(dataSets.get());
        // The demo's lists declare script classes when the setup loads.
        scriptHost->keepClasses = true;
        RootEnv()->SetHost(scriptHost);
        setLoginConnector([this](const QString &text) {
            connected.append(text);
            return connection.get();
        });
    }
    ~DbLogin() override
    {
        if (window.get())
            window->Free();
        setLoginConnector({});
        setProgramArguments({});
        SetLoginConnectionText(QString());
        ResetDatabaseKind();
    }

    OwnedPtr<TZConnection> connection {TZConnection::Create(nullptr)};
    std::shared_ptr<scripttest::FakeClsRoot> scriptHost
        = std::make_shared<scripttest::FakeClsRoot>();
    OwnedPtr<shelltest::TFakeApp> app {shelltest::TFakeApp::Create(nullptr)};
    OwnedPtr<TDemoDataSets> dataSets {TDemoDataSets::Create(nullptr)};
    AnsweringPresenter presenter {std::deque<int> {IDOK}};
    ScopedMessagePresenter scopedPresenter {presenter};
    QStringList connected;
    WeakRef<TBrowForm> window;
};

TEST_F(DbLogin, aWrongPasswordThenTheRightOne)
{
    ASSERT_NO_THROW(connectToDemo(connection.get()));
    window = TBrowForm::Create(nullptr);
    TBrowForm *form = window.get();
    EXPECT_EQ(form->UserNameComboBox->Text(), u"operator"_s);
    form->OKBtn->Click();
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text, u"Пользователь или пароль не определен!"_s);
    EXPECT_EQ(Application()->Title(), u"KIV"_s);
    EXPECT_EQ(form->Caption(), u"Идентификация пользователя"_s);
    EXPECT_TRUE(app->opened.isEmpty());

    form->PasswordEdit->SetText(u"demo123"_s);
    form->OKBtn->Click();
    EXPECT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(Application()->Title(), u"operator@KIV"_s);
    EXPECT_EQ(form->Caption(), u"operator@KIV"_s);
    EXPECT_EQ(app->opened, QStringList {u"BrowForm .Дерево дерево_элемент nil"_s});
    // The demo's connection text has no empty user and password: it is used as it is.
    const QStringList expected(2, QString::fromStdString(kivtest::demoConnectionText()));
    EXPECT_EQ(connected, expected);
    EXPECT_EQ(DatabaseKind().Kind, TDatabaseKind::PostgreSQL);
}

} // namespace kiv::usercheck_db_test
