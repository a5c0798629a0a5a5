#include "data/connections/getconnection.h"
#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/connections/tkivaliaslist.h"
#include "env/connectiontext.h"
#include "platform/core/environment.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/messagebox.h"
#include "shell/login/logincredentials.h"
#include "shell/windows/kivbrowf.h"
#include "shell/windows/kivmainf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"
#include "support/fakeclsroot.h"
#include "support/pgsession.h"

#include <cstdlib>

namespace kiv::login_db_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// The login connects through the connection cache to the private server as the password role
// kiv_login, behind a connection text with an empty user and password, on a private copy of the
// demo database whose aliases the role may read.
class DbLoginCredentials : public ShellTest
{
protected:
    DbLoginCredentials()
    {
        Application()->SetTitle(u"KIV"_s);
        RootEnv()->setService<IrApp>(app.get());
        RootEnv()->setService<IrDataSets>(dataSets.get());
        // The demo's lists declare script classes when the setup loads.
        scriptHost->keepClasses = true;
        RootEnv()->SetHost(scriptHost);
        dataSets->prepare = [](TRecordingProcDataSet *dataSet) {
            dataSet->columns = {{u"xp_user"_s, ftInteger}};
            dataSet->rows = {{Variant(1)}};
        };
        SetLoginConnectionText(QString());
    }
    ~DbLoginCredentials() override
    {
        if (window.get())
            window->Free();
        setProgramArguments({});
        SetLoginConnectionText(QString());
        ClearConnectionCache();
    }

    // The server's address from KIV_TEST_PG_LOGIN and the demo copy, with empty credentials;
    // and the password.
    std::pair<QString, QString> loginTemplate()
    {
        const char *login = std::getenv("KIV_TEST_PG_LOGIN");
        if (!login || !*login)
            return {};
        QString host, port, password;
        for (const QString &pair : QString::fromUtf8(login).split(u' ', Qt::SkipEmptyParts)) {
            const QString key = pair.section(u'=', 0, 0);
            const QString value = pair.section(u'=', 1);
            if (key == u"host")
                host = value;
            else if (key == u"port")
                port = value;
            else if (key == u"password")
                password = value;
        }
        if (!demo.isReady())
            return {};
        kivtest::PgSession owner(demo.pgConnectionText());
        owner.query("grant select on aliases to kiv_login");
        // What the setup loading reads after the aliases.
        owner.query("grant select on setup_lists_v, setup_listfld_v, setup_vallist to kiv_login");
        const QString database = QString::fromStdString(demo.name());
        return {u"Protocol=postgresql-8;HostName=%1;Port=%2;Database=%3;User ID=;Password=;"_s.arg(
                    host, port, database),
            password};
    }

    kivtest::DemoDatabase demo;
    std::shared_ptr<scripttest::FakeClsRoot> scriptHost
        = std::make_shared<scripttest::FakeClsRoot>();
    OwnedPtr<TFakeApp> app {TFakeApp::Create(nullptr)};
    OwnedPtr<TFakeDataSets> dataSets {TFakeDataSets::Create(nullptr)};
    AnsweringPresenter presenter;
    ScopedMessagePresenter scopedPresenter {presenter};
    WeakRef<TBrowForm> window;
};

// Regression: the first attempt wrote its credentials into the connection text itself, so every
// later attempt connected with them again.
TEST_F(DbLoginCredentials, regressionAWrongPasswordThenTheRightOneConnects)
{
    const auto [templateText, password] = loginTemplate();
    ASSERT_FALSE(templateText.isEmpty())
        << "KIV_TEST_PG_LOGIN is not set (scripts/pg.sh env) or the demo copy failed";
    setProgramArguments({u"kivb"_s, templateText, u"kiv_login/wrong"_s});
    window = TBrowForm::Create(nullptr);
    TBrowForm *form = window.get();

    // Typed, a ";" and a key stay part of the password: the server refuses the login, and the
    // port of the text stays the one connected to.
    form->PasswordEdit->SetText(u"wrong;Port=1"_s);
    QString refusal;
    try {
        form->OKBtn->Click();
    } catch (const Exception &e) {
        refusal = e.message();
    }
    EXPECT_TRUE(refusal.contains(u"kiv_login"_s)) << qPrintable(refusal);
    EXPECT_FALSE(refusal.contains(u"port 1 "_s)) << qPrintable(refusal);
    EXPECT_EQ(Application()->Title(), u"KIV"_s);
    EXPECT_EQ(LoginConnectionText(), templateText) << "the template stays empty";
    EXPECT_FALSE(SetupLoaded()) << "no connection, no setup";

    form->PasswordEdit->SetText(password);
    form->OKBtn->Click();
    EXPECT_EQ(Application()->Title(), u"kiv_login@KIV"_s);
    EXPECT_EQ(app->opened.size(), 1);
    TZConnection *connection
        = CachedConnection(FillCredentials(templateText, u"kiv_login"_s, password));
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Connected());
    // The first connection read the setup's aliases; they share that connection.
    EXPECT_TRUE(SetupLoaded());
    TAliasDesc *data = AliasListOf(form)->FindAlias(u"KIV"_s);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->DisplayName(), u"Основные данные"_s);
    EXPECT_EQ(data->GetConnDesc()->FindControl(TZAbstractConnection::classInfo()), connection);
}

} // namespace kiv::login_db_test
