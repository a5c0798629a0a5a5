/*
 * Runs the whole program through RunKivb on the demo database and checks who can open the designer
 * with Ctrl+Shift+Space. RunKivb blocks until the program ends, so the test's steps are queued as
 * zero timers beforehand and run inside the program's own event loops. What they find is copied
 * into locals and judged after the run, when the windows are no longer needed. The fixture swaps
 * the forms layer, the current folder and the root environment before a run and puts the process
 * back afterwards.
 */
#include "app/forms/runkivb.h"
#include "env/trootenv.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/ttreenodes.h"
#include "platform/forms/controls/ttreeview.h"
#include "platform/forms/kernel/formsstartup.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/grids/tdrawgrid.h"
#include "platform/ui/messagebox.h"
#include "shell/login/kivusers.h"
#include "shell/windows/kivbrowf.h"
#include "shell/windows/kivdsgn.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"
#include "support/demodatabase.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kiv::inspector_db_test {
using namespace Qt::StringLiterals;

// What the designer showed while it was open.
struct Seen
{
    QString className;
    bool applicationFirst = false;
    bool mainWindowBelow = false;
    // The two row texts are taken from the grid, which puts strings in quotes; windowCaption is
    // the property itself, without them.
    QString captionRow;
    QString captionAfterEnter;
    QString windowCaption;
};

// The program as the binary runs it, on the demo database, from a folder whose settings name
// "operator" the built-in user: that user is privileged without a flag in the database.
class DbInspector : public ::testing::Test
{
protected:
    DbInspector()
    {
        // The members, app among them, are already built when this body runs. The forms layer
        // stays down until the destructor calls InitFormsLayer again for the tests that follow.
        DoneFormsLayer();
        QFile settings(folder.filePath(u"KIV.INI"_s));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Connection]\nBuiltInUser=operator\n");
        settings.close();
        // Kept so the destructor can leave the temporary folder before the folder member is
        // destroyed and removes it from disk.
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        InitRootEnv();
        RootEnv()->setService<IrApp>(app.get());
    }
    ~DbInspector() override
    {
        app.reset();
        DoneRootEnv();
        // The login of the run must not decide what a later test in this process may do.
        SetLoginFlags({});
        QDir::setCurrent(previous);
        InitFormsLayer();
    }

    // click() runs the button's handlers before it returns, so the caller sees their effect on the
    // next line.
    static void press(TButton *button)
    {
        qobject_cast<QAbstractButton *>(button->Handle())->click();
    }

    // Runs the program logged in as the user; act is called with the main window.
    int runLoggedIn(const QByteArray &user, const std::function<void(TBrowForm *)> &act)
    {
        // These arrays own the characters argv points into, so they have to live until RunKivb
        // returns.
        QByteArray connection = kivtest::demoConnectionText().c_str();
        QByteArray login = user;
        char program[] = "kivb";
        char *argv[] {program, connection.data(), login.data()};
        // Queued before the blocking call and fired once a loop runs. This frame outlasts the run,
        // so act can be captured by reference.
        QTimer::singleShot(0, [&act] {
            TBrowForm *form = BrowForm();
            if (!form) {
                // Without a main window nothing else would end the run, and the test would hang.
                Application()->Terminate();
                return;
            }
            press(form->OKBtn);
            act(form);
            // The work window has put the login panel away: the run ends as the window closes.
            if (form->FormPanel->Visible())
                press(form->CancelBtn);
            else
                Application()->Terminate();
        });
        return kiv::RunKivb(3, argv);
    }

    // Declared before scoped, which refers to it and is therefore destroyed first.
    AnsweringPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
    QTemporaryDir folder;
    QString previous;
    OwnedPtr<shelltest::TFakeApp> app {shelltest::TFakeApp::Create(nullptr)};
};

TEST_F(DbInspector, ctrlShiftSpaceOpensTheDesignerWhoseEditsChangeTheLiveWindow)
{
    Seen seen;
    bool opened = false;
    const int code = runLoggedIn("operator/demo123", [&](TBrowForm *form) {
        // Has to be queued before the key click: the click does not return while the designer is
        // modal, so this shot runs inside the designer's loop.
        QTimer::singleShot(0, [&] {
            TKIVDesignerForm *designer = nullptr;
            for (int i = 0; i < Screen()->FormCount(); ++i) {
                auto *shown = dynamic_cast<TKIVDesignerForm *>(Screen()->Forms(i));
                if (shown && shown->Modal())
                    designer = shown;
            }
            // opened stays false here, and the assertion after the run reports it.
            if (!designer)
                return;
            opened = true;
            seen.className = designer->ClassName();
            TTreeNodes *items = designer->KIVAppTreeView->Items();
            TTreeNode *top = items->TopLvlItems(0);
            seen.applicationFirst = top && designer->NodeObject(top) == Application();
            TTreeNode *mainWindow = nullptr;
            for (int i = 0; top && i < top->Count(); ++i) {
                if (designer->NodeObject(top->Items(i)) == form)
                    mainWindow = top->Items(i);
            }
            seen.mainWindowBelow = mainWindow != nullptr;
            if (mainWindow) {
                designer->KIVAppTreeView->SetSelected(mainWindow);
                TStringGrid *grid = designer->PropGrid;
                int row = -1;
                // Row 0 is the heading, so the search starts at 1; row stays -1 when no Caption is
                // listed.
                for (int r = 1; r < grid->RowCount(); ++r)
                    row = grid->Cells(0, r) == u"Caption"_s ? r : row;
                if (row > 0) {
                    seen.captionRow = grid->Cells(1, row);
                    grid->SetRow(row);
                    grid->SetCol(1);
                    grid->SetEditorMode(true);
                    // The typed text replaces the editor's content, and the Enter passed to
                    // OnKeyPress below commits it.
                    if (auto *editor = grid->Handle()->findChild<QLineEdit *>(u"InplaceEditor"_s))
                        editor->setText(u"Проверка дизайнера"_s);
                    QChar enter(u'\r');
                    grid->OnKeyPress(grid, enter);
                    seen.captionAfterEnter = grid->Cells(1, row);
                    seen.windowCaption = form->Caption();
                }
            }
            // Ends the modal loop, so the key click outside returns and the run can go on to its
            // end.
            designer->Close();
        });
        QTest::keyClick(form->Handle(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    });
    EXPECT_EQ(code, 0);
    // Stops here if the designer was not seen, since the fields of seen would then hold just their
    // defaults.
    ASSERT_TRUE(opened) << "Ctrl+Shift+Space showed the designer modally";
    EXPECT_EQ(seen.className, u"TKIVDesignerForm"_s);
    EXPECT_TRUE(seen.applicationFirst);
    EXPECT_TRUE(seen.mainWindowBelow);
    // The work window named the main window after the tree's root.
    EXPECT_EQ(seen.captionRow, u"'Демонстрационная база'"_s);
    EXPECT_EQ(seen.captionAfterEnter, u"'Проверка дизайнера'"_s);
    EXPECT_EQ(seen.windowCaption, u"Проверка дизайнера"_s);
}

TEST_F(DbInspector, anOrdinaryUserPressesTheKeysInVain)
{
    bool opened = false;
    QString caption;
    // Without the settings file no user is named as built in, so the login has no privilege from
    // there.
    QFile::remove(folder.filePath(u"KIV.INI"_s));
    const int code = runLoggedIn("Петрова/весна2024", [&](TBrowForm *form) {
        // The application's title names the user; the window is named after the work window.
        caption = Application()->Title();
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < Screen()->FormCount(); ++i) {
                auto *shown = dynamic_cast<TKIVDesignerForm *>(Screen()->Forms(i));
                if (shown && shown->Modal()) {
                    // The designer is closed even though its showing is the failure, because an
                    // open modal loop would keep the run from ending.
                    opened = true;
                    shown->Close();
                }
            }
        });
        QTest::keyClick(form->Handle(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
        // The single shot runs here when no modal loop took it.
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(code, 0);
    // Proves that the login went through; otherwise a failed login would also leave opened false
    // and the test would pass for the wrong reason.
    EXPECT_EQ(caption, u"Петрова@KIV"_s) << "logged in";
    EXPECT_FALSE(opened);
}

} // namespace kiv::inspector_db_test
