#include "support/probeform.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TFocusProbe : public TComponent
{
    KIV_CLASS(TFocusProbe, TComponent)
public:
    QStringList log;
    void entered(TObject *sender)
    {
        log << u"enter "_s + static_cast<TComponent *>(sender)->Name();
    }
    void left(TObject *sender) { log << u"exit "_s + static_cast<TComponent *>(sender)->Name(); }

protected:
    using TComponent::TComponent;
};

// Regression: the control that held the focus as its window first became active never heard
// OnEnter, and so never OnExit when the focus moved on (a data-aware edit then did not write
// its text on leaving).
TEST(WindowFocus, aControlFocusedAsItsWindowFirstActivatesEntersAndLaterExits)
{
    registerProbes();
    OwnedPtr<TProbeForm> form(TForm::CreateNew<TProbeForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    auto *probe = TFocusProbe::Create(form.get());
    TEdit *edits[2] = {};
    for (int i = 0; i < 2; ++i) {
        edits[i] = TEdit::Create(form.get());
        edits[i]->SetName(u"Edit%1"_s.arg(i + 1));
        edits[i]->SetParent(form.get());
        edits[i]->SetBounds(8, 8 + 30 * i, 100, 21);
        edits[i]->OnEnter = MakeMethod<&TFocusProbe::entered>(probe);
        edits[i]->OnExit = MakeMethod<&TFocusProbe::left>(probe);
    }
    form->Show();
    edits[0]->SetFocus();
    QApplication::setActiveWindow(form->Handle());
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->log, QStringList {u"enter Edit1"_s});
    edits[1]->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->log, (QStringList {u"enter Edit1"_s, u"exit Edit1"_s, u"enter Edit2"_s}));
}

// A window hidden and shown again gives the focus to the control that had it (or one chosen
// while it was hidden), else to its first tab stop: Qt, when nothing else became active
// meanwhile, neither activates the window again nor focuses anything in it.
TEST(WindowFocus, everyShowingFocusesTheActiveControlElseTheFirstStop)
{
    registerProbes();
    struct Case
    {
        const char *name;
        int focusedBefore;
        int chosenWhileHidden; // -1: none
        int hiddenWhileHidden; // -1: none
        int expected;
    };
    const Case cases[] = {
        {"the one that had it", 1, -1, -1, 1},
        {"the first had it", 0, -1, -1, 0},
        {"one chosen while hidden", 0, 2, -1, 2},
        {"the one that had it was hidden meanwhile", 1, -1, 1, 0},
        {"the first was hidden meanwhile", 0, -1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPtr<TProbeForm> form(TForm::CreateNew<TProbeForm>(nullptr));
        form->SetBounds(0, 0, 300, 200);
        TEdit *edits[3] = {};
        for (int i = 0; i < 3; ++i) {
            edits[i] = TEdit::Create(form.get());
            edits[i]->SetName(u"Edit%1"_s.arg(i + 1));
            edits[i]->SetParent(form.get());
            edits[i]->SetBounds(8, 8 + 30 * i, 100, 21);
        }
        form->Show();
        QApplication::setActiveWindow(form->Handle());
        edits[c.focusedBefore]->SetFocus();
        QCoreApplication::processEvents();
        form->Hide();
        QCoreApplication::processEvents();
        if (c.hiddenWhileHidden >= 0)
            edits[c.hiddenWhileHidden]->SetVisible(false);
        if (c.chosenWhileHidden >= 0)
            form->SetActiveControl(edits[c.chosenWhileHidden]);
        for (int showing = 2; showing <= 3; ++showing) {
            SCOPED_TRACE(showing);
            form->Show();
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), edits[c.expected]->Handle());
            EXPECT_EQ(form->ActiveControl(), edits[c.expected]);
            form->Hide();
            QCoreApplication::processEvents();
        }
    }
}

} // namespace
} // namespace kiv
