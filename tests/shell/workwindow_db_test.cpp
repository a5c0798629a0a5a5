// A stored work-window form that builds no window, on a copy of the demo database with the
// program's own application object: the login is accepted, the login panel stays for another
// try, and the message names the stored form and what is wrong with it. A window built with a
// failing part opens, and the message names the form too.
#include "demologinrun.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/tapplication.h"
#include "shell/windows/kivmainf.h"

namespace kiv::workwindow_db_test {
using namespace Qt::StringLiterals;

class BrokenWorkWindow : public shelltest::DemoLoginRun
{ };

TEST_F(BrokenWorkWindow, theMessageNamesTheStoredFormAndItsFault)
{
    const QString lead = u"Рабочее окно не открыто: "_s;
    struct Case
    {
        const char *name;
        const char *form;
        bool framed;
        QStringList shown;
    };
    const Case cases[] {
        {"empty", "", false, {lead + u"сохранённая форма «.Дерево» пуста."_s}},
        {"a class name that is no class", ".TreeDM:TTreeDM\n.ClientForm:TClientFormX", false,
            {lead
                + u"в сохранённой форме «.Дерево» не найдено ни класса, ни сценария с именем "
                  u"«TClientFormX»."_s}},
        {"a property the form has not", ".TreeDM:TTreeDM\n.ClientForm:TClientForm\nFoo = 1", true,
            {u"Ошибка чтения: Свойство 'Foo' не существует on line 2"_s,
                u"Сохранённая форма «.Дерево» построена с ошибкой (строка 2)."_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.requests.clear();
        ASSERT_TRUE(watcher
                        .exec("update setup_scripts set script = $1 where rootid = '.Дерево'",
                            {std::string(c.form)})
                        .ok);
        bool panelStayed = false;
        bool framed = false;
        runLoggedIn([&](TBrowForm *form) {
            panelStayed = form->FormPanel->Visible() && form->OKBtn->Enabled()
                && form->CancelBtn->Enabled();
            framed = !BrowserFrames().empty();
        });
        EXPECT_EQ(framed, c.framed);
        EXPECT_EQ(panelStayed, !c.framed);
        EXPECT_EQ(shown(), c.shown);
    }
}

} // namespace kiv::workwindow_db_test
