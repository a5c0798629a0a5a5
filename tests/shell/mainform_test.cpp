/*
 * Drives the shell's login and browser window from outside, with typed text, clicks, key presses
 * and messages, and checks what a person, the data layer and the work windows get from it. One
 * fixture swaps the surroundings for fakes: the application object, the data-set factory, the tick
 * source, the message boxes and the SQL drivers. A typical test opens the window, sets the
 * identifier the user check will answer, logs in, then reads back titles, opened windows, recorded
 * boxes and connection texts. Much of this state is global to the program, so the fixture and the
 * tests put back what they set before they end.
 */
#include "data/connections/getconnection.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivappdata.h"
#include "env/setupmode.h"
#include "foundation/kivco.h"
#include "foundation/kivlog.h"
#include "platform/classes/tmessage.h"
#include "platform/core/environment.h"
#include "platform/core/tickcount.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/containers/tstatusbar.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/sql/loginprompt.h"
#include "platform/sql/sqltesting.h"
#include "platform/sql/tzconnection.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "shell/modules/kivmdm.h"
#include "shell/setup/tkivsetupaliasestable.h"
#include "shell/shellstartup.h"
#include "shell/windows/kivbrowf.h"
#include "shelltesting.h"
#include "support/answeringpresenter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace kiv::mainform_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// Time stands still at zero and a pause returns at once, its length kept in the list. This lets a
// test check a pause of seconds without waiting for it.
class NoSleep : public TickSource
{
public:
    std::vector<quint32> sleeps;
    quint64 ticks() override { return 0; }
    void sleep(quint32 milliseconds) override { sleeps.push_back(milliseconds); }
};

// The widget that takes the typed keys of a box: an editable combo box's line edit.
QWidget *keyTarget(TWinControl *control)
{
    // A combo box without an editable line has a null lineEdit(), so the second condition sends it
    // to the plain case below with the other controls.
    if (auto *combo = qobject_cast<QComboBox *>(control->Handle()); combo && combo->lineEdit())
        return combo->lineEdit();
    return control->Handle();
}

// The main window with a fake application object and data-set factory; message boxes are
// answered, pauses recorded.
class MainWindow : public ShellTest
{
protected:
    MainWindow()
    {
        // The first argument is the program's own name; open() puts it in front of the real
        // arguments in the same way.
        setProgramArguments({u"kivb"_s});
        // The text is shared by the whole program. Emptying it here keeps a text left by an
        // earlier test out of this one, and the destructor empties it again.
        SetLoginConnectionText(QString());
        Application()->SetTitle(u"KIV"_s);
        RootEnv()->setService<IrApp>(app.get());
        RootEnv()->setService<IrDataSets>(dataSets.get());
        setTickSource(&ticks);
        // No server here: the texts a login connects with are noted, and the connections run
        // on recording drivers; the first one answers the aliases select with no aliases.
        setLoginConnector([this](const QString &text) {
            // The text is noted before the connection is made, so an attempt that throws in
            // GetConnection still appears in connected but adds nothing to connections.
            connected.append(text);
            connections.push_back(GetConnection(text));
            return connections.back();
        });
        // A result with a column and no rows: the select succeeds and finds nothing.
        RecordingDriver::Result aliases;
        aliases.columns.push_back(RecordingDriver::column(u"ROOTID"_s, ftString, 60));
        drivers.next().setResult(u"select * from ALIASES"_s, aliases);
        // The setup alias's lists and properties are read after it: none.
        RecordingDriver::Result lists;
        lists.columns.push_back(RecordingDriver::column(u"ROOTID"_s, ftString, 60));
        drivers.next().setResult(u"SELECT * FROM SETUP_LISTS_V"_s, lists);
        // Starts as a copy of the lists' result, so ROOTID stays the first column and the loop
        // appends the others behind it. No row is added here either.
        RecordingDriver::Result fields = lists;
        for (const char16_t *name :
            {u"FIELDNAME", u"LINKLISTID", u"LINKID", u"SEARCH", u"DISPLAYFORMAT", u"EDITFORMAT",
                u"VISIBLE", u"PROPERTYVISIBLE", u"DISPLAYWIDTH", u"NAME", u"DISPLAYLABEL", u"HINT",
                u"SELFFIELDNAME", u"PARENTFIELDNAME", u"PARAMNAME", u"DEFAULTVALUE"})
            fields.columns.push_back(
                RecordingDriver::column(QString::fromUtf16(name), ftString, 60));
        drivers.next().setResult(u"SELECT * FROM SETUP_LISTFLD_V"_s, fields);
    }
    // The window goes first and the module after it, while the fakes they use are still alive as
    // members. Then the global hooks are cleared: the connector captures this fixture and the tick
    // source is one of its members, so either would dangle once the fixture is gone.
    ~MainWindow() override
    {
        // The reference is empty when a test has already closed or freed the window.
        if (window.get())
            window->Free();
        mainModule.reset();
        setLoginConnector({});
        setTickSource(nullptr);
        setProgramArguments({});
        SetLoginConnectionText(QString());
    }

    // The arguments are set before the form is created, because creation already fills the boxes
    // and the connection text from them. Only the newest window is tracked, so a test that opens
    // several frees or closes each one before it opens the next.
    TBrowForm *open(const QStringList &arguments = {})
    {
        setProgramArguments(QStringList {u"kivb"_s} + arguments);
        window = TBrowForm::Create(nullptr);
        return window.get();
    }
    // The user check answers this identifier from now on.
    void answerId(int id)
    {
        // Prepares data sets that are still to be made. The window makes the check's data set once
        // and uses it again for later attempts, so this alone would not change the answer after
        // the first login.
        dataSets->prepare = [id](TRecordingProcDataSet *dataSet) {
            dataSet->columns = {{u"xp_user"_s, ftInteger}};
            dataSet->rows = {{Variant(id)}};
        };
        // Changes the answer of the data set made last. For example, three attempts refused with 0
        // are followed by answerId(1), and the fourth attempt reads 1 from the same data set.
        if (TRecordingProcDataSet *made = dataSets->last.get())
            made->rows = {{Variant(id)}};
    }
    // Shown and active, the focus in the control, as a person finds the window.
    void showWithFocus(TWinControl *control)
    {
        window->Show();
        // Qt gives the keyboard focus only to a widget in the active window, so the window is
        // activated before the control asks for the focus; the events are then processed to let
        // both take effect.
        QApplication::setActiveWindow(window->Handle());
        control->SetFocus();
        QCoreApplication::processEvents();
    }
    // Presses the button through the control's own Click and not through its widget, so an
    // exception from the attempt reaches the calling test. Tests that need the program's exception
    // handler click the widget instead.
    void login(const QString &user, const QString &password)
    {
        window->UserNameComboBox->SetText(user);
        window->PasswordEdit->SetText(password);
        window->OKBtn->Click();
    }

    OwnedPtr<TFakeApp> app {TFakeApp::Create(nullptr)};
    OwnedPtr<TFakeDataSets> dataSets {TFakeDataSets::Create(nullptr)};
    OwnedPtr<TMainDM> mainModule {TMainDM::Create(nullptr)};
    // Registered by address in the constructor, so it has to live until the destructor has taken
    // it out again.
    NoSleep ticks;
    RecordingDriverScope drivers;
    QStringList connected;
    std::vector<TZAbstractConnection *> connections;
    AnsweringPresenter presenter;
    // Holds a reference to the presenter above, so it is declared after it: it is built later and
    // destroyed earlier.
    ScopedMessagePresenter scopedPresenter {presenter};
    // Does not own the form. It becomes empty when the form is freed, which is how the tests see
    // that the program's window has closed.
    WeakRef<TBrowForm> window;
};

TEST_F(MainWindow, theLoginPanelAsDrawn)
{
    TBrowForm *form = open();
    EXPECT_EQ(form->Name(), u"BrowForm"_s);
    EXPECT_EQ(BrowForm(), form);
    EXPECT_EQ(MainForm(), form);
    EXPECT_EQ(form->Caption(), u"Идентификация пользователя"_s);
    EXPECT_EQ(form->FormPanel->Align(), alLeft);
    EXPECT_EQ(form->FormPanel->Width(), 400);
    EXPECT_EQ(form->ClientWidth(), 400) << "as wide as the login panel";
    EXPECT_EQ(form->FormPanel->Color(), TColor(16250312));
    EXPECT_EQ(form->TopPanel->Height(), 50);
    EXPECT_EQ(form->TopPanel->Color(), TColor(11045945));
    EXPECT_EQ(form->BottomPanel->Color(), TColor(11045945));
    EXPECT_EQ(form->Label3->Caption(), u"Tellmar"_s);
    EXPECT_TRUE(form->Label3->Font()->Style().contains(fsBold));
    EXPECT_EQ(form->Label3->Color(), clNavy);
    EXPECT_EQ(form->Label4->Caption(),
        u"Для начала работы с компонентами введите имя, фамилию и пароль"_s);
    EXPECT_EQ(form->Label2->Caption(), u"Пользователь:"_s);
    EXPECT_EQ(form->Label1->Caption(), u"Пароль:"_s);
    EXPECT_EQ(form->UserNameComboBox->TabOrder(), 0);
    EXPECT_EQ(form->PasswordEdit->TabOrder(), 1);
    EXPECT_EQ(form->PasswordEdit->PasswordChar(), u'*');
    // The user box comes first in the tab order, yet the focus starts in the password box.
    EXPECT_EQ(form->ActiveControl(), form->PasswordEdit);
    EXPECT_EQ(form->ChangePassword->Caption(), u"- сменить пароль"_s);
    EXPECT_FALSE(form->ChangePassword->Visible());
    EXPECT_EQ(form->OKBtn->Caption(), u"OK"_s);
    EXPECT_TRUE(form->OKBtn->Default());
    EXPECT_EQ(form->OKBtn->ModalResult(), mrOk);
    EXPECT_EQ(form->CancelBtn->Caption(), u"Отмена"_s);
    EXPECT_TRUE(form->CancelBtn->Cancel());
    EXPECT_EQ(form->CancelBtn->ModalResult(), mrCancel);
    EXPECT_EQ(form->UserNameComboBox->Text(), u""_s) << "the default user setting is empty";
}

TEST_F(MainWindow, thePasswordHasTheFocusAndEchoesStars)
{
    TBrowForm *form = open();
    form->Show();
    QCoreApplication::processEvents();
    // The test looks at the native line edit beneath the control, since the echo mode and the
    // displayed text belong to the widget.
    auto *edit = qobject_cast<QLineEdit *>(form->PasswordEdit->Handle());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    QTest::keyClicks(edit, u"demo1"_s);
    // Five typed characters show as five stars, while the control's Text below still gives the
    // password itself.
    EXPECT_EQ(edit->displayText(), u"*****"_s);
    EXPECT_EQ(form->PasswordEdit->Text(), u"demo1"_s);
    EXPECT_TRUE(form->PasswordEdit->Focused());
}

TEST_F(MainWindow, theLoginPanelAloneIsABorderlessCentredBox)
{
    // Created directly and not through open(), so the fixture does not track it and the owning
    // pointer frees it.
    OwnedPtr<TPassForm> form(TPassForm::Create(nullptr));
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 320);
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_TRUE(form->BorderIcons().isEmpty());
    EXPECT_EQ(form->Position(), poScreenCenter);
    // On its own the panel fills the form. In the browser window the same panel is aligned left at
    // a width of 400, with the browser part beside it.
    EXPECT_EQ(form->FormPanel->Align(), alClient);
}

TEST_F(MainWindow, theBrowserPartBesideThePanel)
{
    TBrowForm *form = open();
    EXPECT_TRUE(form->BrowFormPanel->Visible());
    EXPECT_EQ(form->BrowFormPanel->BevelOuter(), bvRaised);
    EXPECT_EQ(form->PageControl->PageCount(), 0);
    EXPECT_FALSE(form->StatusBar->Visible());
    // An assertion and not an expectation, because the lines below index the three panels.
    ASSERT_EQ(form->StatusBar->Panels()->Count(), 3);
    // The date and time panels are sized to their texts in the bar's font when created.
    const QFontMetrics metrics(form->StatusBar->Font()->toQFont());
    // The widths come from sample texts made of eights plus 8 pixels. They are measured here with
    // the bar's own font, so the expected numbers follow the font of the machine the test runs on.
    EXPECT_EQ(form->StatusBar->Panels()->Items(0)->Width(),
        metrics.horizontalAdvance(u"88.88.8888"_s) + 8);
    EXPECT_EQ(
        form->StatusBar->Panels()->Items(1)->Width(), metrics.horizontalAdvance(u"88:88:88"_s) + 8);
    EXPECT_EQ(form->StatusBar->Panels()->Items(2)->Width(), 50);
    struct Row
    {
        TAction *action;
        QString caption;
        TShortCut shortCut;
    };
    // Key codes of the function keys follow one another, so VK_F1 + 3 is F4: Ctrl+F4 closes the
    // window and Alt+F4 leaves the program.
    const Row rows[] {
        {form->NewWinAction, u"Новое"_s, ShortCut(u'N', {ssCtrl})},
        {form->CloseAction, u"Закрыть"_s, ShortCut(VK_F1 + 3, {ssCtrl})},
        {form->ExitAction, u"Выйти"_s, ShortCut(VK_F1 + 3, {ssAlt})},
    };
    for (const Row &row : rows) {
        // Stops before the pointer is used if the form did not create the action.
        ASSERT_NE(row.action, nullptr);
        SCOPED_TRACE(qPrintable(row.caption));
        EXPECT_EQ(row.action->Caption(), row.caption);
        EXPECT_EQ(row.action->ShortCut(), row.shortCut);
        EXPECT_EQ(row.action->Category(), u"Окно"_s);
    }
    EXPECT_FALSE(mainModule->DesignAction->Enabled()) << "nobody privileged before login";
    EXPECT_FALSE(form->PopUpShowAllFields->Enabled());
    EXPECT_FALSE(form->PopUpDesignerMI->Enabled());
}

TEST_F(MainWindow, cancelClosesTheProgramOnlyWhileThePanelShows)
{
    TBrowForm *form = open();
    // Hiding the panel puts the form in the state it has once a work window has taken the panel's
    // place.
    form->FormPanel->SetVisible(false);
    form->CancelBtn->Click();
    // Pending deletions are run before the window is looked for; otherwise a window about to be
    // freed could still pass as alive.
    flushDeletes();
    ASSERT_NE(window.get(), nullptr) << "a work window shows: Cancel does nothing";
    form->FormPanel->SetVisible(true);
    form->CancelBtn->Click();
    flushDeletes();
    EXPECT_EQ(window.get(), nullptr);
}

// Regression: closing answered Yes went through the module as the sender, which skips the
// connections' commit, so nothing was saved. The alias list's commit and rollback are recorded.
TEST_F(MainWindow, closingAsksToSaveWhileChangesWait)
{
    struct Case
    {
        const char *name;
        // The button the presenter answers with; log lists the calls expected from it and closed
        // tells whether the window must be gone afterwards.
        int answer;
        QStringList log;
        bool closed;
    };
    const Case cases[] {
        {"yes commits every connection", IDYES, {u"commitAll"_s}, true},
        {"no rolls every connection back", IDNO, {u"rollbackAll"_s}, true},
        {"cancel keeps the window", IDCANCEL, {}, false},
    };
    QStringList log;
    // As the alias list's own, they end the pending state.
    setAliasTransactions({[this, &log] {
                              log.append(u"commitAll"_s);
                              mainModule->SetPending(false);
                          },
        [this, &log] {
            log.append(u"rollbackAll"_s);
            mainModule->SetPending(false);
        }});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        presenter.requests.clear();
        // Queued before Close, since the question is asked and answered inside that call.
        presenter.addAnswer(c.answer);
        // Gives the application object a root, so there is something for the closing window to
        // free. After the answer "cancel" it must still be there.
        app->OpenRoot(nullptr, u"a"_s, u"b"_s, nullptr);
        TBrowForm *form = open();
        // Set after the window exists and just before it closes, so the question can only come
        // from this pending state.
        mainModule->SetPending(true);
        form->Close();
        flushDeletes();
        ASSERT_EQ(presenter.requests.size(), 1);
        EXPECT_EQ(presenter.requests[0].text, u"Сохранить изменения?"_s);
        EXPECT_EQ(presenter.requests[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(window.get() == nullptr, c.closed);
        EXPECT_EQ(app->GetLastRoot() == nullptr, c.closed) << "closing frees every root";
        // After "cancel" the window is still open. Free destroys it without asking again, although
        // changes are still pending.
        if (window.get())
            window->Free();
    }
    setAliasTransactions({});
    mainModule->SetPending(false);
    open()->Close();
    // The one request is the question left from the "cancel" case, as the list is not cleared
    // after the loop. A second entry would mean that this last Close had asked too.
    EXPECT_EQ(presenter.requests.size(), 1) << "nothing waits: no question";
}

TEST_F(MainWindow, refusalsThenAnAcceptedLogin)
{
    TBrowForm *form = open();
    answerId(0);
    // Each attempt has a password of its own, so the connection texts noted further down can be
    // told apart.
    for (int attempt = 1; attempt <= 3; ++attempt)
        login(u"operator"_s, u"wrong"_s + QString::number(attempt));
    ASSERT_EQ(presenter.requests.size(), 3);
    EXPECT_EQ(presenter.requests[0].text, u"Пользователь или пароль не определен!"_s);
    EXPECT_EQ(presenter.requests[2].text,
        u"Попытка взлома системы! Послано сообщение Главному системному администратору!"_s);
    // One entry for three refusals: the pause of 7000 milliseconds goes with the third, the one
    // that shows the other message.
    EXPECT_EQ(ticks.sleeps, std::vector<quint32> {7000});
    EXPECT_EQ(Application()->Title(), u"KIV"_s);
    EXPECT_EQ(form->Caption(), u"Идентификация пользователя"_s);
    EXPECT_TRUE(app->opened.isEmpty());
    // The OK button carries mrOk, yet a refused login must not leave that result on the form.
    EXPECT_EQ(form->ModalResult(), mrNone);
    EXPECT_EQ(form->Handle()->windowTitle(), u"Идентификация пользователя"_s);

    // The check's data set already exists at this point, so it is its stored row that changes from
    // 0 to 1.
    answerId(1);
    login(u"operator"_s, u"demo123"_s);
    EXPECT_EQ(Application()->Title(), u"operator@KIV"_s);
    EXPECT_EQ(form->Caption(), u"operator@KIV"_s);
    EXPECT_EQ(form->Handle()->windowTitle(), u"operator@KIV"_s) << "what the person sees";
    // The accepted login opens one work window with the stored form and the tree list; the refused
    // attempts opened none.
    EXPECT_EQ(app->opened, QStringList {u"BrowForm .Дерево дерево_элемент nil"_s});
    EXPECT_EQ(form->FailureCount(), 3) << "never reset";
    EXPECT_FALSE(PrivilegedUser()) << "on PostgreSQL only the built-in name is privileged";
    EXPECT_EQ(dataSets->kinds, (std::vector<TDataSetKind> {dskQLocation, dskList}))
        << "the commit query at creation, the check's data set once";
    ASSERT_NE(mainModule->CommitQ(), nullptr);
    EXPECT_EQ(mainModule->CommitQ()->Name(), u"CommitQ"_s);
    // The form owns the commit query, so the query goes when the form is freed.
    EXPECT_EQ(mainModule->CommitQ()->Owner(), form);

    // The last data set made is the one for the user check, because the commit query was made
    // earlier, with the window.
    TRecordingProcDataSet *query = dataSets->last.get();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Name(), u"ActiveQuery"_s);
    EXPECT_EQ(query->Tag(), -1);
    EXPECT_EQ(query->Owner(), form);
    EXPECT_EQ(query->log.mid(0, 2), (QStringList {u"list KIV"_s, u"params "_s}))
        << "the list id comes before the procedure";

    // The built-in connection text, filled afresh for every attempt.
    ASSERT_EQ(connected.size(), 4);
    EXPECT_TRUE(connected[0].contains(u";Password=\"wrong1\";"_s));
    EXPECT_TRUE(connected[3].contains(u";Password=\"demo123\";"_s));
    EXPECT_TRUE(connected[3].contains(u";User ID=\"operator\";"_s));
    // User and password go into a copy of the text. Were they written into the shared one, the
    // next attempt would start from the values of the previous one.
    EXPECT_TRUE(LoginConnectionText().contains(u";User ID=;"_s)) << "the template stays empty";
}

// The setup's aliases are read on the first connection only; every attempt clears the setup
// mode and puts its connection first in the descriptor the aliases share.
TEST_F(MainWindow, theFirstLoginReadsTheAliasesOnceAndEachTakesItsConnection)
{
    open();
    // Taken before any login, so it is the driver that holds the aliases' result. After the
    // attempts driver() gives a different one, and the first can still be asked for its SQL log.
    RecordingDriver &firstDriver = drivers.driver();
    const auto aliasSelects = [](const RecordingDriver &driver) {
        return driver.sqlLog().count(u"select * from ALIASES"_s);
    };
    // The descriptor for the empty name is the one the aliases share; found() gives the first
    // connection registered in it.
    TConnDesc *shared = ConnDescList()->ForceConn(QString());
    const auto found = [shared] { return shared->FindControl(TZAbstractConnection::classInfo()); };
    struct Attempt
    {
        const char *name;
        int id;
        QString user;
        QString password;
    };
    // User and password differ from one attempt to the next, so each one makes a connection of its
    // own: three attempts, three connections.
    const Attempt attempts[] {
        {"refused", 0, u"operator"_s, u"wrong"_s},
        {"another user", 0, u"viewer"_s, u"x"_s},
        {"accepted", 1, u"operator"_s, u"demo123"_s},
    };
    for (const Attempt &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        answerId(attempt.id);
        // Switched on before every attempt, so that finding it off afterwards shows this very
        // attempt cleared it.
        SetSetupModeActive(true);
        login(attempt.user, attempt.password);
        EXPECT_FALSE(SetupModeActive());
        EXPECT_TRUE(SetupLoaded());
        // The earlier connections may still be in the descriptor; what counts is that a search
        // meets the newest one first.
        EXPECT_EQ(found(), connections.back());
    }
    EXPECT_EQ(aliasSelects(firstDriver), 1);
    EXPECT_EQ(aliasSelects(drivers.driver()), 0) << "the last attempt's own driver";
    EXPECT_NE(&drivers.driver(), &firstDriver);
    EXPECT_EQ(connections.size(), 3u);
}

TEST_F(MainWindow, aPagesCloseButtonFreesItAndTheAddButtonOpensAWorkWindow)
{
    SetLoginAccepted(true); // a session's window
    TBrowForm *form = open();
    TPageControl *pages = form->PageControl;
    EXPECT_EQ(pages->Options(), (TCTabControlOptions {nboShowCloseButtons, nboShowAddTabButton}));
    form->Show();
    TTabSheet *sheet = TTabSheet::Create(form);
    // The sheet belongs to the form, so the test only watches it. The reference turns empty when
    // the close button frees the page.
    const WeakRef<TTabSheet> page(sheet);
    sheet->SetCaption(u"Окно"_s);
    sheet->SetPageControl(pages);
    // The button is found on the tab itself, at its right side, so the click takes the same way as
    // a person's.
    auto *close
        = qobject_cast<QAbstractButton *>(pages->tabBar()->tabButton(0, QTabBar::RightSide));
    ASSERT_NE(close, nullptr);
    close->click();
    flushDeletes();
    EXPECT_EQ(page.get(), nullptr);
    EXPECT_EQ(pages->PageCount(), 0);
    // Closing a page opens nothing. The add button below then opens the same work window as an
    // accepted login.
    EXPECT_TRUE(app->opened.isEmpty());
    QTest::mouseClick(pages->addTabButton(), Qt::LeftButton);
    EXPECT_EQ(app->opened, QStringList {u"BrowForm .Дерево дерево_элемент nil"_s});
}

// A connection that cannot be made stops the attempt where it fails: an error in the attention
// box, a cancelled password prompt silently; the panel stays, nothing counts as refused. One
// press of OK is one attempt, a click or Enter in either box (regression: Enter ran a failing
// attempt again from every widget around the box, three boxes or prompts for one key).
TEST_F(MainWindow, aConnectionThatFailsLeavesThePanelForTheNextTry)
{
    struct Case
    {
        const char *name;
        QString connection;
        bool shown;
    };
    // The port "5x" cannot be read as a number and makes an error that is shown. The password "?"
    // calls the prompt handler, whose refusal ends the attempt without a box.
    const Case cases[] {
        {"a port that is no number", u"Protocol=postgresql-8;HostName=h;Port=5x;User=u"_s, true},
        {"a cancelled password prompt", u"Protocol=postgresql-8;HostName=h;User=u;Password=?"_s,
            false},
    };
    enum class Press { click, enterInPassword, enterInUser };
    const std::pair<Press, const char *> presses[] {{Press::click, "a click on OK"},
        {Press::enterInPassword, "Enter in the password box"},
        {Press::enterInUser, "Enter in the user box"}};
    int prompts = 0;
    // Returning false stands for a cancelled prompt. The count shows whether one key press asked
    // more than once.
    setLoginPromptHandler([&prompts](const QString &, QString &, QString &) {
        ++prompts;
        return false;
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[press, pressName] : presses) {
            SCOPED_TRACE(pressName);
            presenter.requests.clear();
            prompts = 0;
            TBrowForm *form = open({c.connection, u"operator/demo123"_s});
            // The user check would accept this login. An unchanged title and no opened window
            // therefore show that the attempt ended at the connection, before the check could
            // matter.
            answerId(1);
            if (press == Press::click) {
                // Through the button's widget, as a click reaches the program's exception
                // handler.
                qobject_cast<QAbstractButton *>(form->OKBtn->Handle())->click();
            } else {
                // The two boxes have different types, so both are cast to their common base to
                // give the conditional a single type.
                TWinControl *box = press == Press::enterInUser
                    ? static_cast<TWinControl *>(form->UserNameComboBox)
                    : static_cast<TWinControl *>(form->PasswordEdit);
                showWithFocus(box);
                QTest::keyClick(keyTarget(box), Qt::Key_Return);
            }
            // Exactly one box for the error and none for the cancelled prompt, for each of the
            // three ways to press OK.
            ASSERT_EQ(presenter.requests.size(), c.shown ? 1 : 0);
            if (c.shown) {
                EXPECT_EQ(presenter.requests[0].caption, u"Внимание!"_s);
            }
            EXPECT_EQ(prompts, c.shown ? 0 : 1);
            EXPECT_EQ(Application()->Title(), u"KIV"_s);
            EXPECT_TRUE(form->FormPanel->Visible());
            // A failed connection is not a refusal, so it does not move the count towards the
            // intruder message and its pause.
            EXPECT_EQ(form->FailureCount(), 0);
            EXPECT_TRUE(app->opened.isEmpty());
            window->Free();
            flushDeletes();
        }
    }
    // The handler refers to the local counter, so it is removed before that counter goes out of
    // scope.
    setLoginPromptHandler({});
}

TEST_F(MainWindow, theBuiltInNameIsPrivilegedInAnyCase)
{
    TBrowForm *form = open();
    answerId(9);
    // The name is typed in lower case and must still be recognised as the built-in one.
    login(u"adm"_s, u"x"_s);
    EXPECT_TRUE(PrivilegedUser());
    EXPECT_TRUE(BuiltInUser());
    EXPECT_TRUE(GetAppData()->GetPrivilegedUser()) << "published for the data layer";
    EXPECT_TRUE(GetAppData()->GetBuiltInPrivilegedUser());
    EXPECT_TRUE(form->PopUpShowAllFields->Enabled());
    EXPECT_TRUE(form->PopUpDesignerMI->Enabled()) << "the designer is the privileged user's";
}

TEST_F(MainWindow, argumentsFillTheConnectionTextAndBothBoxes)
{
    // Each argument lands in its own place: DEBUG=Y changes neither the text nor the boxes, the
    // second becomes the connection text as it stands, and the third is split at the slash into
    // user and password.
    TBrowForm *form
        = open({u"DEBUG=Y"_s, u"Protocol=postgresql-8;HostName=h"_s, u"Петрова/весна2024"_s});
    EXPECT_EQ(LoginConnectionText(), u"Protocol=postgresql-8;HostName=h"_s);
    EXPECT_EQ(form->UserNameComboBox->Text(), u"Петрова"_s);
    EXPECT_EQ(form->PasswordEdit->Text(), u"весна2024"_s);
}

// A stored work-window form that builds no window: the login is accepted, the panel stays with
// OK and Отмена for another try, and the one who keeps the setup is told which stored form is
// wrong and how (regression: nothing was said, the panel just stayed). A form that builds its
// frame leaves the panel and says nothing.
TEST_F(MainWindow, aWorkWindowFormThatBuildsNoWindowIsTold)
{
    const QString lead = u"Рабочее окно не открыто: "_s;
    struct Case
    {
        const char *name;
        // Whether the fake application builds a browser frame for the form.
        bool framed;
        // Whether the fake opens the form at all. A frame is expected only when this and framed
        // are both true.
        bool opens;
        QString form;
        // The names left on the fake's name stack, as after a failed build. When the stored form
        // is the only one, the message gives just the line; with an include as well, it lists the
        // scripts too.
        QStringList failing;
        int line;
        QString message;
    };
    // The expected texts show how the reason is chosen. White space alone counts as an empty form.
    // Unknown names are gathered into one message, with the text after // left out. A name that is
    // a stored script is not reported as unknown, so that form gets the general message. A window
    // built with a failing part is told without the lead, since a window did open. A missing tree
    // list is named instead of the form.
    const Case cases[] {
        {"the demo's form", true, true, u".TreeDM:TTreeDM\n.ClientForm:TClientForm"_s, {}, 0,
            QString()},
        {"an empty form", false, true, u" \r\n\t\n"_s, {}, 0,
            lead + u"сохранённая форма «.Дерево» пуста."_s},
        {"a class name that is no class", false, true,
            u".TreeDM:TTreeDM\n.ClientForm:TClientFormX // окно\n!Диалог:TForm:Нет"_s, {}, 0,
            lead
                + u"в сохранённой форме «.Дерево» не найдено ни класса, ни сценария с именем "
                  u"«TClientFormX», «Нет»."_s},
        {"a stored script after the colon", false, true, u".ClientForm:Окно.Панель:TPanel"_s, {}, 0,
            lead + u"сохранённая форма «.Дерево» не построила окна."_s},
        {"a build that failed", false, true, u".ClientForm:TClientForm\nFoo = 1"_s, {u".Дерево"_s},
            0, lead + u"сохранённая форма «.Дерево» построена с ошибкой (строка 1)."_s},
        {"a build that failed in an include", false, true, u"..Общее\n.ClientForm:TClientForm"_s,
            {u".Дерево"_s, u"..Общее"_s}, 4,
            lead
                + u"сохранённая форма «.Дерево» построена с ошибкой (сценарии «.Дерево», "
                  u"«..Общее», строка 5)."_s},
        {"a window built with a failing part", true, true, u".ClientForm:TClientForm\n..Общее"_s,
            {u".Дерево"_s, u"..Общее"_s}, 0,
            u"Сохранённая форма «.Дерево» построена с ошибкой (сценарии «.Дерево», «..Общее», "
            u"строка 1)."_s},
        {"no tree list", true, false, u".ClientForm:TClientForm"_s, {}, 0,
            lead + u"список «дерево_элемент» не описан."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.requests.clear();
        // The title belongs to the application and outlasts the window, so an accepted login of
        // the previous case would otherwise still show in it.
        Application()->SetTitle(u"KIV"_s);
        // "Окно" is stored in every case, so the form that names it after the colon refers to a
        // script that exists.
        app->scripts = {{u".Дерево"_s, c.form}, {u"Окно"_s, u".Окно:TPanel"_s}};
        app->buildsFrame = c.framed;
        app->opens = c.opens;
        app->failingNames = c.failing;
        app->line = c.line;
        app->nameStack.clear();
        TBrowForm *form = open();
        answerId(1);
        login(u"operator"_s, u"demo123"_s);
        EXPECT_EQ(Application()->Title(), u"operator@KIV"_s) << "the login itself was accepted";
        const bool framed = c.framed && c.opens;
        EXPECT_EQ(BrowserFrames().size(), framed ? 1u : 0u);
        // The panel gives way only to a frame that was really built; otherwise it stays as the
        // place for another try.
        EXPECT_EQ(form->FormPanel->Visible(), !framed);
        if (!framed) {
            EXPECT_TRUE(form->OKBtn->Visible() && form->OKBtn->Enabled());
            EXPECT_TRUE(form->CancelBtn->Visible() && form->CancelBtn->Enabled());
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(presenter.requests.empty());
        } else {
            ASSERT_EQ(presenter.requests.size(), 1);
            EXPECT_EQ(presenter.requests[0].text, c.message);
            EXPECT_EQ(presenter.requests[0].caption, u"Внимание!"_s);
        }
        // The names of the failed build are still there and no others were added, so finding the
        // reason did not disturb the stack.
        EXPECT_EQ(app->nameStack, c.failing) << "looking at the form left no names";
        window->Free();
        // Roots are held by the application object and not by the window, so they are freed one by
        // one until none is left; a frame kept alive here would spoil the count of the next case.
        while (TObject *root = app->GetLastRoot())
            root->Free();
        flushDeletes();
    }
}

TEST_F(MainWindow, aLoginWithoutADataSetForTheCheckFailsClearly)
{
    // Registers an empty pointer in place of the fixture's factory, before the window is created,
    // so the user check finds nothing to make its data set with.
    RootEnv()->setService<IrDataSets>(std::shared_ptr<IrDataSets>());
    TBrowForm *form = open();
    // The exception arrives here because login() presses the button through the control and not
    // through its widget.
    EXPECT_THROW(login(u"operator"_s, u"demo123"_s), EDatabaseError);
    EXPECT_EQ(Application()->Title(), u"KIV"_s);
    EXPECT_EQ(form->FailureCount(), 0);
}

TEST_F(MainWindow, mainWindowServices)
{
    SetLoginAccepted(true); // a session's window
    TBrowForm *form = open();
    IrMainF *service = RootEnv()->service<IrMainF>();
    // The form itself is the registered service, so the pointers must agree after the cast to the
    // interface.
    ASSERT_EQ(service, static_cast<IrMainF *>(form));
    EXPECT_FALSE(service->HasSetupPanel());
    // The call first opens a work window in the hope that a panel registers itself. The fake
    // application registers none, so it ends in the exception.
    try {
        service->RequireSetupPanel();
        ADD_FAILURE() << "no panel registers itself";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"Панель настроек не найдена"_s);
    }
    EXPECT_EQ(app->opened.size(), 1) << "a work window was opened for the panel";
    EXPECT_EQ(service->ActiveChild(), nullptr);

    OwnedPtr<TComponent> current(TComponent::Create(nullptr));
    service->SetCurrentComponent(current.get());
    EXPECT_EQ(service->GetCurrentComponent(), current.get());
    // The service must not keep a pointer to a component that is gone, so after this it answers
    // null.
    current.reset();
    EXPECT_EQ(service->GetCurrentComponent(), nullptr) << "forgotten when freed";

    window->Free();
    // Freeing the window also takes its service out of the environment; a later lookup would
    // otherwise reach a dead form.
    EXPECT_EQ(RootEnv()->service<IrMainF>(), nullptr);
}

// A browser frame as the main window sees it: it notes the messages it gets.
class TProbeFrame : public TPanel
{
    KIV_CLASS(TProbeFrame, TPanel)

public:
    static void describe(ClassBuilder<TProbeFrame> &c)
    {
        // Ties each message number to its handler. Perform and SendToLastFrame reach the two
        // methods below through this table.
        c.message<&TProbeFrame::RefreshTree>(AMRefreshTree);
        c.message<&TProbeFrame::GotoObject>(AMGotoObject);
    }
    QStringList log;
    void RefreshTree(TMessage &) { log.append(u"refresh"_s); }
    void GotoObject(TMessage &message)
    {
        // Both parameters are written down, so SendToLastFrame(42) is noted as "goto 42 0".
        log.append(u"goto %1 %2"_s.arg(message.WParam).arg(message.LParam));
    }

protected:
    using TPanel::TPanel;
};

TEST_F(MainWindow, framesHearTheTreeRefreshAndTheNewestTheGoTo)
{
    TBrowForm *form = open();
    OwnedPtr<TProbeFrame> older(TProbeFrame::Create(nullptr));
    OwnedPtr<TProbeFrame> newer(TProbeFrame::Create(nullptr));
    // No frame is registered yet, so the number 5 has nowhere to go; it must not turn up in either
    // log later.
    form->SendToLastFrame(5);
    // The order of registration decides which frame is the newest, not the order of creation.
    RegisterBrowserFrame(older.get());
    RegisterBrowserFrame(newer.get());
    form->Perform(AMRefreshTree, 0, 0);
    form->SendToLastFrame(42);
    EXPECT_EQ(older->log, QStringList {u"refresh"_s});
    EXPECT_EQ(newer->log, (QStringList {u"refresh"_s, u"goto 42 0"_s}));
    // With the newer frame gone from the list, the older one is the last again and gets the next
    // go-to.
    UnregisterBrowserFrame(newer.get());
    form->SendToLastFrame(7);
    EXPECT_EQ(older->log, (QStringList {u"refresh"_s, u"goto 7 0"_s}));
    // The list is shared by the program and holds frames it does not own, so they are taken out
    // before the owning pointers free them.
    UnregisterBrowserFrame(older.get());
    EXPECT_TRUE(BrowserFrames().empty());
}

// An object data module: registered as alive, it rebuilds its window when asked.
class TProbeObjDM : public TComponent, public IUpdateClient
{
    KIV_CLASS(TProbeObjDM, TComponent)

public:
    // Declares the interface in the class description as well as in the C++ base list, so the
    // class system knows of it too.
    static void describe(ClassBuilder<TProbeObjDM> &c) { c.implements<IUpdateClient>(); }
    QStringList log;
    bool UpdateClient(TDataSet *dataSet, bool rebuild) override
    {
        // The name of the data set and the flag together show which data set arrived and whether a
        // rebuild was asked for.
        log.append(dataSet->Name() + (rebuild ? u" rebuild"_s : u" keep"_s));
        return true;
    }

protected:
    using TComponent::TComponent;
};

TEST_F(MainWindow, updateClientsLogsADeadModuleOrDataSet)
{
    QTemporaryDir folder;
    // The log writes into the temporary folder, which is declared first and so outlives the log.
    DiagnosticLog log([&] { return folder.path(); });
    ScopedDiagnosticLog scoped(log);
    TBrowForm *form = open();
    OwnedPtr<TProbeObjDM> module(TProbeObjDM::Create(nullptr));
    OwnedPtr<TRecordingProcDataSet> dataSet(TRecordingProcDataSet::Create(nullptr));
    dataSet->SetName(u"Objects"_s);
    RegisterAlive(module.get());
    RegisterAlive(dataSet.get());
    // The two objects travel as plain integers in the message parameters. The receiver cannot tell
    // from a number whether the object still exists, which is why it goes by the registry of live
    // objects.
    const auto perform = [form](TObject *objDM, TObject *data) {
        form->Perform(AMUpdateClients, reinterpret_cast<std::intptr_t>(objDM),
            reinterpret_cast<std::intptr_t>(data));
    };
    // Four calls: no module, no data set, both alive, and a module no longer registered. The third
    // is the one that reaches UpdateClient.
    perform(nullptr, dataSet.get());
    perform(module.get(), nullptr);
    perform(module.get(), dataSet.get());
    UnregisterAlive(module.get());
    // The module still exists and is merely out of the registry, so the test can show that
    // registration decides without touching freed memory.
    perform(module.get(), dataSet.get());
    UnregisterAlive(dataSet.get());

    EXPECT_EQ(module->log, QStringList {u"Objects rebuild"_s});
    QFile file(log.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the last line break, so the count below is the
    // count of written lines.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected {u" : AMUpdateClients : ObjDM is not exists (0 -> 0)"_s,
        u" : AMUpdateClients : DataSet is not exists (0 -> 0)"_s,
        u" : AMUpdateClients : ObjDM is not exists (0 -> 0)"_s};
    ASSERT_EQ(lines.size(), expected.size());
    // Only the end of each line is compared, because what comes before the message is not fixed by
    // this test.
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(expected[i])) << qPrintable(lines[i]);
}

// As a person logs in from the keyboard: Enter in either box presses OK, Escape presses
// "Отмена" (which closes the program while the panel shows).
TEST_F(MainWindow, enterInTheBoxesLogsInAndEscapeCancels)
{
    struct Case
    {
        const char *name;
        bool fromUserBox;
    };
    const Case cases[] {{"Enter in the password box", false}, {"Enter in the user box", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake application lives through both cases, so the windows opened by the first are
        // forgotten here.
        app->opened.clear();
        Application()->SetTitle(u"KIV"_s);
        TBrowForm *form = open();
        answerId(1);
        form->Show();
        QApplication::setActiveWindow(form->Handle());
        form->UserNameComboBox->SetText(u"operator"_s);
        form->PasswordEdit->SetFocus();
        QCoreApplication::processEvents();
        // The password is always typed in its own box. The focus then moves to the box under test,
        // and Enter is pressed there.
        QTest::keyClicks(keyTarget(form->PasswordEdit), u"demo123"_s);
        TWinControl *box = c.fromUserBox ? static_cast<TWinControl *>(form->UserNameComboBox)
                                         : static_cast<TWinControl *>(form->PasswordEdit);
        box->SetFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(keyTarget(box), Qt::Key_Return);
        EXPECT_EQ(Application()->Title(), u"operator@KIV"_s);
        EXPECT_EQ(app->opened, QStringList {u"BrowForm .Дерево дерево_элемент nil"_s});
        // back() needs at least one element, so the test stops here if no connection was tried.
        ASSERT_FALSE(connected.isEmpty());
        EXPECT_TRUE(connected.back().contains(u";Password=\"demo123\";"_s));
        window->Free();
        flushDeletes();
    }

    TBrowForm *form = open();
    form->Show();
    QApplication::setActiveWindow(form->Handle());
    form->PasswordEdit->SetFocus();
    QCoreApplication::processEvents();
    // The logins of the loop are already counted, so the check at the end compares with this
    // number and not with zero.
    const qsizetype attempts = connected.size();
    QTest::keyClick(keyTarget(form->PasswordEdit), Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(window.get(), nullptr) << "Escape pressed Отмена: the program closes";
    EXPECT_EQ(connected.size(), attempts) << "no login was tried";
}

// A "?" password in the connection text: the shell's prompt asks in a masked dialog; the typed
// password is the one the connection logs in with, and a cancelled dialog shows nothing and
// leaves the panel.
TEST_F(MainWindow, aQuestionMarkPasswordIsAskedInTheShellsDialog)
{
    struct Case
    {
        const char *name;
        bool accept;
        QString host;
    };
    // Hosts of their own: a connection made once is reused from the cache without asking.
    const Case cases[] {{"typed and confirmed", true, u"h1"_s}, {"cancelled", false, u"h2"_s}};
    InstallLoginPrompt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presenter.requests.clear();
        app->opened.clear();
        TBrowForm *form
            = open({u"Protocol=postgresql-8;HostName=%1;User=u;Password=?"_s.arg(c.host)});
        answerId(1);
        QString echoModeSeen;
        QString promptSeen;
        // Set up before the click, because the click does not return while the modal dialog is
        // open. The timer fires inside the dialog's own event loop and answers it there.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            // With no dialog open the lambda leaves both texts empty, and the expectations after
            // the click then fail.
            if (!dialog)
                return;
            echoModeSeen = dialog->textEchoMode() == QLineEdit::Password ? u"masked"_s : u"plain"_s;
            promptSeen = dialog->labelText();
            // The text is filled in before a cancel too, so a value typed and then rejected must
            // not lead to a login.
            dialog->setTextValue(u"s3cret"_s);
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        form->UserNameComboBox->SetText(u"operator"_s);
        qobject_cast<QAbstractButton *>(form->OKBtn->Handle())->click();
        EXPECT_EQ(echoModeSeen, u"masked"_s) << "the dialog showed";
        // The prompt names the user in the connection text, u, and not the operator typed in the
        // user box.
        EXPECT_EQ(promptSeen, u"Пароль пользователя u:"_s);
        EXPECT_TRUE(presenter.requests.empty()) << "no error either way";
        EXPECT_EQ(Application()->Title(), c.accept ? u"operator@KIV"_s : u"KIV"_s);
        if (c.accept) {
            // The typed password has replaced the "?" by the time the driver connects.
            EXPECT_EQ(drivers.driver().connectParams().password, u"s3cret"_s);
            EXPECT_EQ(app->opened.size(), 1);
        } else {
            EXPECT_TRUE(app->opened.isEmpty());
            EXPECT_TRUE(form->FormPanel->Visible());
        }
        window->Free();
        flushDeletes();
        Application()->SetTitle(u"KIV"_s);
    }
    // The prompt handler is global, so it is taken out for the tests that follow, and the check
    // below makes sure that none is left.
    RemoveLoginPrompt();
    EXPECT_FALSE(loginPromptHandler());
}

// Regression: Ctrl+F4 did nothing in the browser window; the base form's disabled, hidden
// "Выход" with the same key came first in the action list and kept it.
TEST_F(MainWindow, ctrlF4ClosesTheBrowserWindow)
{
    TBrowForm *form = open();
    // These two conditions make the test meaningful: a disabled action and the close action share
    // one key, and the key must go past the first to the second.
    ASSERT_FALSE(form->WizCancelAction->Enabled());
    ASSERT_EQ(form->WizCancelAction->ShortCut(), form->CloseAction->ShortCut());
    showWithFocus(form->PasswordEdit);
    QTest::keyClick(keyTarget(form->PasswordEdit), Qt::Key_F4, Qt::ControlModifier);
    flushDeletes();
    EXPECT_EQ(window.get(), nullptr);
}

// Tab and Shift+Tab on the login panel stop at the controls a person sees and can use, in the
// panel's tab order, each looking other with the focus than without it.
TEST_F(MainWindow, tabStopsAtTheLoginPanelsControlsInTheirOrder)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList stops;
    };
    // The walk starts in the password box, the last of the two edits. Tab goes on to OK and Cancel
    // and wraps round to the user box; Shift+Tab takes the same ring backwards. Four presses lead
    // back to the start.
    const Case cases[] {
        {"Tab", Qt::Key_Tab, Qt::NoModifier,
            {u"OKBtn"_s, u"CancelBtn"_s, u"UserNameComboBox"_s, u"PasswordEdit"_s}},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier,
            {u"UserNameComboBox"_s, u"CancelBtn"_s, u"OKBtn"_s, u"PasswordEdit"_s}},
    };
    TBrowForm *form = open();
    form->UserNameComboBox->SetText(u"operator"_s);
    form->PasswordEdit->SetText(u"demo123"_s);
    showWithFocus(form->PasswordEdit);
    // Pictures of the controls without the focus are needed for comparison, so no control may hold
    // it while they are taken.
    QApplication::focusWidget()->clearFocus();
    QHash<QString, QImage> unfocused;
    for (TWinControl *control : {static_cast<TWinControl *>(form->UserNameComboBox),
             static_cast<TWinControl *>(form->PasswordEdit),
             static_cast<TWinControl *>(form->OKBtn), static_cast<TWinControl *>(form->CancelBtn)})
        unfocused.insert(control->Name(), control->Handle()->grab().toImage());
    // The stop as a person meets it: its name, "hidden" when it shows nothing, "no focus seen"
    // when it looks as without the focus.
    const auto stop = [&unfocused] {
        // The widget with the focus may be an inner one, such as the line edit of the combo box,
        // so it is traced back to its control before the name is read.
        TControl *control = ControlEventFilter::controlOf(QApplication::focusWidget());
        if (!control)
            return u"none"_s;
        QString seen = control->Name();
        QWidget *widget = control->Handle();
        // A widget can count as visible and still show nothing, for instance when its parent clips
        // it completely; the empty visible region catches that.
        if (!widget->isVisible() || widget->visibleRegion().isEmpty())
            seen += u" hidden"_s;
        if (widget->grab().toImage() == unfocused.value(control->Name()))
            seen += u" no focus seen"_s;
        return seen;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each direction starts again from the password box, whatever the previous case left
        // behind.
        showWithFocus(form->PasswordEdit);
        QStringList stops;
        for (qsizetype i = 0; i < c.stops.size(); ++i) {
            // The key goes to whichever widget holds the focus at that moment, so every press
            // continues from the last stop.
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            stops.append(stop());
        }
        EXPECT_EQ(stops, c.stops);
    }
}

} // namespace kiv::mainform_test
