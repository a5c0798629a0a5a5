#include "app/forms/runkivb.h"
#include "foundation/kivlog.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/forms/formsstartup.h"
#include "platform/forms/tapplication.h"
#include "platform/forms/tbuttoncontrol.h"
#include "platform/forms/tcustomcombobox.h"
#include "platform/forms/tcustomedit.h"
#include "platform/ui/messagebox.h"
#include "shell/kivbrowf.h"
#include "shell/kivmdm.h"
#include "support/answeringpresenter.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace kiv::runkivb_test {
using namespace Qt::StringLiterals;

// What the program showed once its event loop ran.
struct Seen
{
    bool window = false;
    QString title;
    QString caption;
    QString user;
    QString password;
    bool debugLogging = false;
    bool mainForm = false;
    bool imageModule = false;
    bool mainModule = false;
};

// The program as the binary runs it, over the test's own QApplication: it starts at the login
// panel with both boxes filled, and Cancel on the panel ends it.
TEST(RunKivb, startsAtTheLoginPanelAndCancelEndsIt)
{
    DoneFormsLayer();
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped(presenter);
    QByteArray arguments[] {"kivb", "DEBUG=Y",
        "Protocol=postgresql-8;HostName=127.0.0.1;Database=kivb_demo", "operator/demo123"};
    char *argv[] {
        arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data()};
    Seen seen;
    QTimer::singleShot(0, [&] {
        TBrowForm *form = BrowForm();
        seen.window = form != nullptr;
        if (!form)
            return Application()->Terminate();
        seen.title = Application()->Title();
        seen.caption = form->Caption();
        seen.user = form->UserNameComboBox->Text();
        seen.password = form->PasswordEdit->Text();
        seen.debugLogging = IsDebugLogging();
        seen.mainForm = Application()->MainForm() == form;
        seen.imageModule = FindGlobalComponent(u"KIVMainDM"_s) != nullptr;
        seen.mainModule = MainDM() != nullptr;
        form->CancelBtn->Click();
    });
    EXPECT_EQ(RunKivb(4, argv), 0);
    EXPECT_TRUE(seen.window);
    EXPECT_EQ(seen.title, u"KIV"_s);
    EXPECT_EQ(seen.caption, u"Идентификация пользователя"_s);
    EXPECT_EQ(seen.user, u"operator"_s);
    EXPECT_EQ(seen.password, u"demo123"_s);
    EXPECT_TRUE(seen.debugLogging);
    EXPECT_TRUE(seen.mainForm);
    EXPECT_TRUE(seen.imageModule);
    EXPECT_TRUE(seen.mainModule);
    EXPECT_TRUE(presenter.requests.isEmpty());
    // Everything the run set up is gone.
    EXPECT_EQ(Application(), nullptr);
    EXPECT_EQ(BrowForm(), nullptr);
    EXPECT_EQ(MainDM(), nullptr);
    EXPECT_FALSE(IsDebugLogging());
    InitFormsLayer();
}

} // namespace kiv::runkivb_test
