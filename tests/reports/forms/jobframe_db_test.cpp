// The job frame in the logged-in program over a copy of the demo database: the jobs' folder of
// the work window shows the job's text, runs it as a report, saves and cancels edits.
#include "controls/kivmemo.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/methodinfo.h"
#include "platform/core/codepage.h"
#include "platform/db/tdataset.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/controlwidget.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"
#include "reports/forms/kivjobfr.h"
#include "reports/forms/kivvorndlgform.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/demologinrun.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"
#include "support/userregistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace kiv::jobframe_db_test {
using namespace Qt::StringLiterals;

class DbJobFrame : public shelltest::DemoLoginRun
{
protected:
    // The program's options and the users' own grid set-ups read at login come from a store of
    // the test's own, never the user's.
    QTemporaryDir storeDir;
    kivtest::ScopedUserRegistry userStore {storeDir.filePath(u"registry.xml"_s)};

    // The panel of the jobs' folder, chosen in the tree of the work window opened at login.
    static TWinControl *jobsFolder()
    {
        TKIVApp *app = KIVAppIfAny();
        TKIVRoot *root = app ? app->LastRoot() : nullptr;
        auto *dm = root ? dynamic_cast<TTreeDM *>(root->FindComponent(u"TreeDM"_s)) : nullptr;
        if (!dm)
            return nullptr;
        dm->GotoNode(9, false);
        QCoreApplication::processEvents();
        return dm->ContentPanel();
    }
    // The job frame of the jobs' folder, on the job `job`.
    static TJobFrame *openJobs(int job)
    {
        TWinControl *panel = jobsFolder();
        auto *objects = panel ? dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s)) : nullptr;
        auto *frame
            = panel ? dynamic_cast<TJobFrame *>(panel->FindComponent(u"JobFrame"_s)) : nullptr;
        if (!objects || !frame)
            return nullptr;
        TDataSet *jobs = objects->ObjTable();
        jobs->Open();
        if (!jobs->Locate(u"ID"_s, Variant(job), {}))
            return nullptr;
        QCoreApplication::processEvents();
        return frame;
    }
    std::string storedText(int job)
    {
        return watcher.query("select text from jobs where id = " + std::to_string(job))
            .text(0, "text");
    }
    // The memo's text as typed by the user: the job text set goes into editing.
    static void type(TJobFrame *frame, const QString &text)
    {
        TDataSet *jobText = frame->JobText();
        jobText->Edit();
        jobText->FieldByName(u"TEXT"_s)->SetAsString(text);
    }
    static QString saving(const QString &file, const QString &text)
    {
        return u"-SAVETOFILE \""_s + file + u"\" \""_s + text + u'"';
    }
};

// The stored form builds the frame by name in the folder's panel, over the current job's text,
// with its three operations.
TEST_F(DbJobFrame, theJobsFolderShowsTheCurrentJobsText)
{
    runLoggedIn([this](TBrowForm *) {
        try {
            EXPECT_EQ(GetClass(u"TJobFrame"_s), TJobFrame::classInfo());
            // Stored forms and scripts reach the run's message callback by name.
            const MethodInfo *callback = TJobFrame::classInfo()->methodAddress(u"OnVornMessage"_s);
            ASSERT_NE(callback, nullptr);
            EXPECT_TRUE(callback->hasSignature<void(const AnsiString &)>());
            TJobFrame *frame = openJobs(1);
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->JobText(), nullptr);
            EXPECT_EQ(frame->JobText()->Name(), u"JobText"_s);
            EXPECT_TRUE(frame->JobText()->Active());
            EXPECT_EQ(frame->JobDBMemo->GetText().toStdString(), storedText(1));
            EXPECT_FALSE(frame->JobDBMemo->WordWrap());
            EXPECT_EQ(frame->JobDBMemo->ScrollBars(), ssBoth);
            struct Case
            {
                TAction *action;
                const char16_t *caption;
                const char16_t *hint;
                int image;
                const char16_t *keys;
            };
            const Case cases[] = {
                {frame->RunOneJobAction, u"Выполнить", u"Выполнить сценарий задания", 163,
                    u"Ctrl+R"},
                {frame->PostJobAction, u"Сохранить сценарий", u"Сохранить сценарий задания", 82,
                    u"Ctrl+S"},
                {frame->CanceJobAction, u"Отменить изменения в сценарии",
                    u"Отменить изменения в сценарии задания", 10, u""},
            };
            for (const Case &c : cases) {
                ASSERT_NE(c.action, nullptr);
                SCOPED_TRACE(c.action->Name().toStdString());
                EXPECT_EQ(c.action->Category(), u"*\\Операции"_s);
                EXPECT_EQ(c.action->Caption(), QString::fromUtf16(c.caption));
                EXPECT_EQ(c.action->Hint(), QString::fromUtf16(c.hint));
                EXPECT_EQ(c.action->ImageIndex(), c.image);
                EXPECT_EQ(ShortCutToText(c.action->ShortCut()), QString::fromUtf16(c.keys));
            }
            // The empty job: an empty memo.
            ASSERT_EQ(openJobs(2), frame);
            EXPECT_EQ(frame->JobDBMemo->GetText(), QString());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// Chosen in the tree, the jobs' folder shows its first job's text and names the job in the
// question: its panel holds no list that would open the jobs for the frame.
TEST_F(DbJobFrame, theJobsFolderChosenInTheTreeShowsTheFirstJob)
{
    runLoggedIn([this](TBrowForm *) {
        try {
            TWinControl *panel = jobsFolder();
            ASSERT_NE(panel, nullptr);
            auto *frame = dynamic_cast<TJobFrame *>(panel->FindComponent(u"JobFrame"_s));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->JobDBMemo->GetText().toStdString(), storedText(1));
            presenter.addAnswer(IDNO);
            frame->RunOneJobAction->Execute();
            ASSERT_EQ(presenter.requests.size(), 1);
            EXPECT_EQ(presenter.requests[0].text.toStdString(),
                "Выполнить задание \"Демонстрационное задание\"?");
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// Ctrl+R asks with the job's name; Yes runs the memo's text as it stands, unsaved edit included,
// and leaves the stored text alone; No runs nothing.
TEST_F(DbJobFrame, ctrlRAsksAndRunsTheMemosTextOnlyOnYes)
{
    runLoggedIn([this](TBrowForm *form) {
        try {
            TJobFrame *frame = openJobs(1);
            ASSERT_NE(frame, nullptr);
            QTemporaryDir folder;
            const QString file = folder.filePath(u"задание.txt"_s);
            type(frame, saving(file, u"готово"_s));
            frame->JobDBMemo->SetFocus();

            presenter.addAnswer(IDNO);
            keys(form, Qt::Key_R, Qt::ControlModifier);
            ASSERT_EQ(presenter.requests.size(), 1);
            EXPECT_EQ(
                presenter.requests[0].text, u"Выполнить задание \"Демонстрационное задание\"?"_s);
            EXPECT_FALSE(QFile::exists(file)) << "No runs nothing";

            presenter.addAnswer(IDYES);
            keys(form, Qt::Key_R, Qt::ControlModifier);
            ASSERT_EQ(presenter.requests.size(), 2);
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "Yes runs the edited text";
            const QByteArray bytes = written.readAll();
            EXPECT_EQ(
                fromAnsi(std::string_view(bytes.constData(), bytes.size())).trimmed(), u"готово"_s);
            EXPECT_EQ(frame->JobText()->State(), dsEdit) << "the run saves nothing";
            frame->CanceJobAction->Execute();
            EXPECT_NE(storedText(1).find("-DIALOG"), std::string::npos);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// Ctrl+R on the demo job shows its dialog window with an item of every kind, in its own look
// and, edited, in the framed one; Next goes on and the counterparties' report is written into
// the temporary folder each time.
TEST_F(DbJobFrame, theDemoJobShowsItsDialogAndWritesItsReport)
{
    runLoggedIn([this](TBrowForm *form) {
        try {
            TJobFrame *frame = openJobs(1);
            ASSERT_NE(frame, nullptr);
            const QString stored = QString::fromStdString(storedText(1));
            const QDir reportsFolder(QDir::tempPath() + u"/KIVVorn"_s);
            const QString pictures = QCoreApplication::applicationDirPath() + u"/job-output"_s;
            QDir().mkpath(pictures);
            for (const QString &look : {u"Default"_s, u"KIV4"_s}) {
                SCOPED_TRACE(look.toStdString());
                if (look != u"Default"_s)
                    type(frame, QString(stored).replace(u"STYLE Default"_s, u"STYLE "_s + look));
                const QStringList before = reportsFolder.entryList(QDir::Files);
                QStringList kinds;
                QString header;
                bool shown = false;
                // Looks at each turn of the event loop until the dialog window is up.
                QTimer watch;
                watch.setInterval(0);
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    auto *dialog = dynamic_cast<TDlgForm *>(
                        ControlEventFilter::controlOf(QApplication::activeModalWidget()));
                    if (!dialog || !dialog->Visible())
                        return;
                    watch.stop();
                    shown = true;
                    dialog->Handle()->grab().save(pictures + u"/job-dialog-"_s + look + u".png"_s);
                    // The framed look shows the caption in its header, the others in the title.
                    header = dialog->lbTop->Caption().isEmpty() ? dialog->Caption()
                                                                : dialog->lbTop->Caption();
                    for (const TDlgItemControls &item : dialog->Items) {
                        const std::pair<bool, const char16_t *> parts[]
                            = {{item.Edit, u"edit"}, {item.Radio, u"radio"}, {item.Combo, u"combo"},
                                {item.List, u"list"}, {item.Memo, u"text"}, {item.Line, u"line"},
                                {item.HintLabel, u"date"}, {item.Button, u"file"}};
                        for (const auto &[present, kind] : parts)
                            if (present && !kinds.contains(QString::fromUtf16(kind)))
                                kinds.append(QString::fromUtf16(kind));
                    }
                    if (TButton *next = dialog->ButtonOf(buttForward))
                        next->Click();
                    else
                        dialog->Close();
                });
                watch.start();
                frame->JobDBMemo->SetFocus();
                presenter.addAnswer(IDYES);
                keys(form, Qt::Key_R, Qt::ControlModifier);
                watch.stop();
                ASSERT_TRUE(shown);
                EXPECT_EQ(header, u"Параметры задания"_s);
                kinds.sort();
                EXPECT_EQ(kinds,
                    (QStringList {u"combo"_s, u"date"_s, u"edit"_s, u"file"_s, u"line"_s, u"list"_s,
                        u"radio"_s, u"text"_s}));
                bool written = false;
                for (const QString &name : reportsFolder.entryList(QDir::Files)) {
                    QFile file(reportsFolder.filePath(name));
                    if (before.contains(name) || !file.open(QIODevice::ReadOnly))
                        continue;
                    // Text reports are written in the Windows code page.
                    const QByteArray bytes = file.readAll();
                    const QString text
                        = fromAnsi(std::string_view(bytes.constData(), bytes.size()));
                    if (text.contains(u"ООО «Ромашка»"_s)
                        && text.contains(u"АО «Волжский завод»"_s)) {
                        written = true;
                        file.remove();
                    }
                }
                EXPECT_TRUE(written) << "no new report of the counterparties in "
                                     << reportsFolder.path().toStdString();
            }
            frame->CanceJobAction->Execute();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// Post and Cancel act on a pending edit only: Post writes the text through the list's modify
// statement, Cancel brings the stored text back, and neither does anything without an edit.
TEST_F(DbJobFrame, postSavesAndCancelDropsAnEditOfTheText)
{
    runLoggedIn([this](TBrowForm *) {
        try {
            TJobFrame *frame = openJobs(2);
            ASSERT_NE(frame, nullptr);
            TDataSet *jobText = frame->JobText();
            frame->PostJobAction->Execute();
            frame->CanceJobAction->Execute();
            EXPECT_EQ(jobText->State(), dsBrowse);

            ASSERT_EQ(openJobs(1), frame);
            const std::string before = storedText(1);
            type(frame, u"-LET A 1"_s);
            frame->CanceJobAction->Execute();
            EXPECT_EQ(jobText->State(), dsBrowse);
            EXPECT_EQ(frame->JobDBMemo->GetText().toStdString(), before);
            EXPECT_EQ(storedText(1), before);

            type(frame, u"-LET A 2"_s);
            frame->PostJobAction->Execute();
            EXPECT_EQ(jobText->State(), dsBrowse);
            EXPECT_EQ(storedText(1), "-LET A 2");
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

// A frame made while the last root holds no object module (a root just opened) has no master:
// no text, no name in the question, and a run of the empty text runs nothing and succeeds.
TEST_F(DbJobFrame, withoutAnObjectModuleTheQuestionHasNoName)
{
    runLoggedIn([this](TBrowForm *) {
        try {
            TKIVApp *app = KIVAppIfAny();
            ASSERT_NE(app, nullptr);
            OwnedPtr<TKIVRoot> bare(TKIVRoot::Create(app));
            ASSERT_EQ(app->LastRoot(), bare.get());
            OwnedPtr<TForm> host(TForm::CreateNew<TForm>(nullptr));
            auto *frame = static_cast<TJobFrame *>(TJobFrame::Create(host.get()));
            ASSERT_NE(frame->JobText(), nullptr);
            EXPECT_EQ(frame->JobText()->DataSource(), nullptr);
            EXPECT_TRUE(frame->JobText()->Active());
            EXPECT_EQ(frame->JobDBMemo->GetText(), QString());
            presenter.addAnswer(IDYES);
            frame->RunOneJobAction->Execute();
            ASSERT_EQ(presenter.requests.size(), 1);
            EXPECT_EQ(presenter.requests[0].text, u"Выполнить задание?"_s);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    });
}

} // namespace kiv::jobframe_db_test
