/*
 * Checks that component text can build real forms, frames and buttons whose events work. The text
 * is parsed and executed; the tests then click buttons to reach script routines, or read the log
 * that TScriptedForm writes when it is shown and freed. Forms run modally close themselves through
 * a timer, so a run returns without a user. A Tag of -999, or the MDI child style, makes the run
 * stop at that form and leave it alive.
 */
#include "platform/classes/treader.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tcustomframe.h"
#include "script/compprep_fixture.h"
#include "script/forms/scriptforms.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest/QTest>

namespace kiv::hostingtest {
namespace {

// A form that logs its showing and its freeing; shown modally it closes itself from the loop.
class TScriptedForm : public TForm
{
    KIV_CLASS(TScriptedForm, TForm)

public:
    static void describe(ClassBuilder<TScriptedForm> &c)
    {
        // Publishes the method by name, so that the line "OnShow = FormShow" in a form's text can
        // find it.
        c.method<&TScriptedForm::FormShow>(u"FormShow"_s);
    }
    // Shared by the forms of this class, which the build creates and a test cannot hand a log to.
    // The fixture points it at its own list and clears it again in TearDown.
    static inline QStringList *log = nullptr;

    void FormShow(TObject *)
    {
        note(u"show "_s);
        const WeakRef<TScriptedForm> self(this);
        // The zero delay lets the showing finish first; the timer fires once the modal loop runs
        // and ends it with mrOk. The weak reference covers a form freed before that. Without this
        // step a modal form would wait forever.
        QTimer::singleShot(0, [self] {
            if (TScriptedForm *form = self.get(); form && form->Tag() != -999)
                form->SetModalResult(mrOk);
        });
    }

protected:
    using TForm::TForm;
    // Logs before the base class begins its teardown, while the form still has its name.
    void BeforeDestruction() override
    {
        note(u"free "_s);
        TForm::BeforeDestruction();
    }

private:
    void note(const QString &what)
    {
        // Outside a test the pointer is null and nothing is written.
        if (log)
            log->append(what + Name());
    }
};

class TScriptedFrame : public TFrame
{
    KIV_CLASS(TScriptedFrame, TFrame)

protected:
    using TFrame::TFrame;
};

class CompBuildForms : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        InstallScriptForms();
        RegisterClasses<TScriptedForm, TScriptedFrame, TButton>();
        TScriptedForm::log = &log;
    }
    void TearDown() override
    {
        // Cleared first, so forms freed later in the teardown do not write to the fixture's list.
        TScriptedForm::log = nullptr;
        RemoveScriptForms();
        PreparationTest::TearDown();
    }
    void run(const QStringList &lines) { parse(lines)->Execute(owner()); }
    // The text of one form, ready to be joined with others. With the default tag 0 the form closes
    // itself; -999 keeps it open. Lines added after it still belong to the same form, as the MDI
    // test uses.
    static QStringList form(const QString &name, int tag = 0)
    {
        return {u"!"_s + name + u":TScriptedForm"_s, u"Width = 200"_s, u"Height = 100"_s,
            u"Tag = %1"_s.arg(tag), u"OnShow = FormShow"_s};
    }

    QStringList log;
};

TEST_F(CompBuildForms, AButtonsOnClickRunsARoutineOfTheFormsCode)
{
    run({u".Dialog:TScriptedForm"_s, u"Width = 300"_s, u"Height = 120"_s, u"object Ok: TButton"_s,
        u"Left = 8"_s, u"Top = 8"_s, u"Width = 75"_s, u"Height = 25"_s, u"OnClick = Нажали"_s,
        u"end"_s, u":"_s, u"procedure TДиалог.Нажали(Sender: TObject); begin Note('нажали') end;"_s,
        u":"_s});
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    auto *dialog = dynamic_cast<TScriptedForm *>(owner()->FindComponent(u"Dialog"_s));
    ASSERT_NE(dialog, nullptr);
    auto *ok = dynamic_cast<TButton *>(dialog->FindComponent(u"Ok"_s));
    ASSERT_NE(ok, nullptr);
    // The button needs a shown window and a round of events before a real mouse click can reach
    // it.
    dialog->Show();
    QCoreApplication::processEvents();
    QTest::mouseClick(ok->Handle(), Qt::LeftButton);
    EXPECT_EQ(notes(), QStringList {u"нажали"_s});
}

TEST_F(CompBuildForms, AFrameClassItemIsMarkedInline)
{
    // One header makes both the form Host and the frame Part inside it; the Width line that
    // follows applies to Part, the last in the path.
    run({u".Host:TScriptedForm.Part:TScriptedFrame"_s, u"Width = 50"_s});
    auto *host = owner()->FindComponent(u"Host"_s);
    ASSERT_NE(host, nullptr);
    auto *part = dynamic_cast<TScriptedFrame *>(host->FindComponent(u"Part"_s));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->ComponentState().contains(csInline));
    EXPECT_EQ(part->Width(), 50);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
}

TEST_F(CompBuildForms, AFrameWithNothingToLoadIntoIsReadInlineAndBound)
{
    // The build makes a frame, its script answers none, and the frame's text is read on its own.
    app->answers[u"Gone"_s] = nullptr;
    parse({u".TScriptedFrame:Gone"_s, u"Width = 150"_s, u"Height = 60"_s, u"object Ok: TButton"_s,
              u"Left = 8"_s, u"Top = 8"_s, u"Width = 75"_s, u"Height = 25"_s, u"OnClick = Нажали"_s,
              u"end"_s, u":"_s,
              u"procedure TКадр.Нажали(Sender: TObject); begin Note('кадр') end;"_s, u":"_s})
        ->Execute(nullptr);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_FALSE(ScriptBuild().ErrorFlag);
    std::vector<TScriptedFrame *> frames;
    for (int i = 0; i < app->ComponentCount(); ++i)
        if (auto *frame = dynamic_cast<TScriptedFrame *>(app->Components(i)))
            frames.push_back(frame);
    // Both frames belong to app, in the order they were made: first the one from the build, then
    // the one read from the text. Only the second has the width 150.
    ASSERT_EQ(frames.size(), 2U);
    TScriptedFrame *read = frames[1];
    EXPECT_NE(frames[0]->Width(), 150);
    EXPECT_EQ(read->Width(), 150);
    EXPECT_TRUE(frames[0]->ComponentState().contains(csInline));
    EXPECT_TRUE(read->ComponentState().contains(csInline));
    auto *ok = dynamic_cast<TButton *>(read->FindComponent(u"Ok"_s));
    ASSERT_NE(ok, nullptr);

    // A frame has no window of its own on screen, so it is put on a form before its button is
    // clicked.
    TForm *host = TForm::Create(owner());
    host->SetBounds(0, 0, 200, 100);
    read->SetParent(host);
    host->Show();
    QCoreApplication::processEvents();
    QTest::mouseClick(ok->Handle(), Qt::LeftButton);
    EXPECT_EQ(notes(), QStringList {u"кадр"_s});
}

TEST_F(CompBuildForms, TheRunShowsModalDialogsInOrderAndFreesThem)
{
    // First has to close before Second is shown, as modal forms do. The freeing waits until both
    // have been shown and then goes backwards.
    run(form(u"First"_s) + form(u"Second"_s));
    EXPECT_EQ(
        log, QStringList({u"show First"_s, u"show Second"_s, u"free Second"_s, u"free First"_s}));
}

TEST_F(CompBuildForms, AModelessFormStaysShowingAndEndsTheRun)
{
    // The first form stays open, so the second is never shown. It still exists, since the run
    // makes its components before it shows them. No "free" line appears either: both are kept.
    run(form(u"Modeless"_s, -999) + form(u"Never"_s));
    EXPECT_EQ(log, QStringList {u"show Modeless"_s});
    auto *modeless = dynamic_cast<TCustomForm *>(owner()->FindComponent(u"Modeless"_s));
    ASSERT_NE(modeless, nullptr);
    EXPECT_TRUE(modeless->Visible());
    EXPECT_NE(owner()->FindComponent(u"Never"_s), nullptr);
}

TEST_F(CompBuildForms, AnMdiChildEndsTheRun)
{
    // The added line makes Child an MDI child. The run must end there without firing OnShow for
    // either form, yet both remain with the owner.
    run(form(u"Child"_s) + QStringList {u"FormStyle = fsMDIChild"_s} + form(u"Never"_s));
    EXPECT_EQ(log, QStringList {});
    EXPECT_NE(owner()->FindComponent(u"Child"_s), nullptr);
    EXPECT_NE(owner()->FindComponent(u"Never"_s), nullptr);
}

} // namespace
} // namespace kiv::hostingtest
