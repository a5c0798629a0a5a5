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

} // namespace
} // namespace kiv
