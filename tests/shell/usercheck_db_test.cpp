#include "env/databasekind.h"
#include "platform/classes/tstrings.h"
#include "platform/core/environment.h"
#include "platform/forms/tapplication.h"
#include "platform/forms/tbuttoncontrol.h"
#include "platform/forms/tcustomcombobox.h"
#include "platform/forms/tcustomedit.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/ui/messagebox.h"
#include "shell/kivbrowf.h"
#include "shell/usercheck.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"

#include <gtest/gtest.h>

namespace kiv::usercheck_db_test {
using namespace Qt::StringLiterals;

// A select procedure over a query: its statement is "SELECT * FROM " + procedure + "(" +
// parameter text + ")", as the select procedures of the data layer build it on PostgreSQL.
class TDemoSelectProc : public TZQuery
{
    KIV_CLASS(TDemoSelectProc, TZQuery)

public:
    HRESULT QueryInterface(const InterfaceId &id, void **object) override
    {
        if (&id == &ISelectProc::iid()) {
            *object = static_cast<ISelectProc *>(&m_executor);
            return S_OK;
        }
        return TZQuery::QueryInterface(id, object);
    }

protected:
    using TZQuery::TZQuery;

private:
    class Executor : public ISelectProc
    {
    public:
        explicit Executor(TDemoSelectProc &owner)
            : m_owner(owner)
        { }
        HRESULT QueryInterface(const InterfaceId &, void **object) override
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        QString GetData() override { return {}; }
        void SetData(const QString &) override { }
        QString GetName() override { return m_name; }
        void SetName(const QString &name) override
        {
            m_name = name;
            rebuild();
        }
        QString GetParams() override { return m_params; }
        void SetParams(const QString &params) override
        {
            m_params = params;
            rebuild();
        }

    private:
        void rebuild()
        {
            m_owner.SQL()->SetText(
                m_name.isEmpty() ? QString() : u"SELECT * FROM %1(%2)"_s.arg(m_name, m_params));
        }
        TDemoSelectProc &m_owner;
        QString m_name;
        QString m_params;
    };
    Executor m_executor {*this};
};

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

// The user check of the login against the demo database's own procedure.
TEST(DbUserCheck, theDemoUsersAgainstTheServersProcedure)
{
    OwnedPtr<TZConnection> connection(TZConnection::Create(nullptr));
    ASSERT_NO_THROW(connectToDemo(connection.get()));
    OwnedPtr<TDemoSelectProc> query(TDemoSelectProc::Create(nullptr));
    query->SetConnection(connection.get());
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
        PrepareUserCheck(query.get(), call);
        const TUserCheckResult result = RunUserCheck(query.get(), call);
        EXPECT_EQ(result.Id, c.id);
        EXPECT_FALSE(result.Privileged);
    }
    EXPECT_EQ(
        query->SQL()->Text().trimmed(), u"SELECT * FROM XP_USER(:UNAME, :UPASS, :ID, :LICNAME)"_s);
}

// The data-set factory of this test: select procedures on the demo connection.
class TDemoDataSets : public TComponent, public IrDataSets
{
    KIV_CLASS(TDemoDataSets, TComponent)

public:
    static void describe(ClassBuilder<TDemoDataSets> &c) { c.implements<IrDataSets>(); }
    TZConnection *connection = nullptr;
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *, TComponent *owner) override
    {
        if (kind != dskList)
            return nullptr;
        TDemoSelectProc *query = TDemoSelectProc::Create(owner);
        query->SetConnection(connection);
        return query;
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
    dataSets->connection = connection.get();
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
