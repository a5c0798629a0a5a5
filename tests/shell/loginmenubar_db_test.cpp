// The login panel shows no menu of the session; the first work window brings the menu bar.
#include "demologinrun.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/containers/tcustompanel.h"

#include <QAction>
#include <QMenuBar>

namespace kiv::loginmenubar_db_test {
using namespace Qt::StringLiterals;

class DbLoginMenuBar : public shelltest::DemoLoginRun
{
protected:
    // The titles of the menus a person sees in the window's bar.
    static QStringList barTitles(TBrowForm *form)
    {
        QStringList titles;
        for (const QMenuBar *bar : form->Handle()->findChildren<QMenuBar *>())
            if (bar->isVisible())
                for (const QAction *action : bar->actions())
                    if (action->isVisible())
                        titles << action->text();
        return titles;
    }
};

TEST_F(DbLoginMenuBar, theMenuBarComesWithTheLoginNotBefore)
{
    bool panelShown = false;
    bool menuAtLogin = true;
    QStringList atLogin {u"not looked at"_s};
    atLoginPanel = [&](TBrowForm *form) {
        panelShown = form->FormPanel->Visible();
        menuAtLogin = form->Menu() != nullptr;
        atLogin = barTitles(form);
    };
    runLoggedIn([](TBrowForm *form) {
        EXPECT_FALSE(form->FormPanel->Visible());
        EXPECT_EQ(form->Menu(), form->MainMenu);
        EXPECT_EQ(barTitles(form), (QStringList {u"Операции"_s, u"Поиск"_s, u"Печать"_s}));
    });
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(menuAtLogin);
    EXPECT_EQ(atLogin, QStringList {});
}

} // namespace kiv::loginmenubar_db_test
