/*
 * Checks when controls and the widgets behind them are made, shown, moved to another parent and
 * destroyed, on forms read from text or built in code. Results are read mainly from the probe log,
 * a shared list of strings that the probe controls and form handlers add to, and from the number
 * of widgets alive in the whole application. Neither record belongs to a form, so both can still
 * be read once the form is gone. The fixture therefore resets both before a test, and the tests
 * empty the log again just before the step they examine.
 */
#include "platform/classes/weakref.h"
#include "platform/forms/kernel/tcustomframe.h"
#include "support/probeform.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Panel1 (owned) holds Edit1 and Label1; Panel2 holds Inner; Button1 sits on the form.
const QString kProbeText = uR"(object ProbeForm: TProbeForm
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Caption = 'Пробы'
  OnCreate = FormCreate
  object Panel1: TProbePanel
    Left = 0
    Top = 0
    Width = 150
    Height = 100
    Align = alLeft
    object Edit1: TProbeEdit
      Left = 8
      Top = 8
      Width = 100
      Height = 21
    end
    object Label1: TProbeLabel
      Left = 8
      Top = 40
      Caption = 'Метка'
    end
  end
  object Panel2: TProbePanel
    Left = 150
    Top = 0
    Width = 150
    Height = 100
    object Inner: TProbePanel
      Left = 4
      Top = 4
      Width = 20
      Height = 20
    end
  end
  object Button1: TProbeButton
    Left = 10
    Top = 150
    Width = 75
    Height = 25
    Caption = 'Нажать'
    OnClick = ButtonClick
  end
end
)"_s;

class Lifetime : public ::testing::Test
{
protected:
    // The flush comes before the count: a widget still waiting for deletion from an earlier test
    // would otherwise enter the baseline, vanish later and hide a leak of the same size.
    void SetUp() override
    {
        flushDeletes();
        m_widgetsBefore = QApplication::allWidgets().size();
        probeLog().clear();
    }
    // Counts the widgets made since SetUp that are still alive. It flushes first, because
    // allWidgets() still lists a widget whose deletion is only pending.
    qsizetype widgetsLeft()
    {
        flushDeletes();
        return QApplication::allWidgets().size() - m_widgetsBefore;
    }
    qsizetype m_widgetsBefore = 0;
};

// Freeing a form frees every control through Free, children first, each while its own widget and
// its parent's are still alive; controls that are only parented go as well.
TEST_F(Lifetime, freeingAShownFormFreesEveryControlChildrenBeforeTheirParentsWidgets)
{
    OwnedPtr<TProbeForm> form = readForm(kProbeText);
    // Parented but owned by nobody.
    TProbePanel *orphan = TProbePanel::Create(nullptr);
    // The log identifies controls by name, so the orphan needs one before it is freed.
    orphan->SetName(u"Orphan"_s);
    orphan->SetParent(static_cast<TWinControl *>(form->FindComponent(u"Panel2"_s)));
    form->Show();
    ASSERT_TRUE(isLiveWidget(form->widget()));
    ASSERT_TRUE(isLiveWidget(orphan->widget()));
    probeLog().clear();

    form.reset();
    const QStringList expected {
        u"free Edit1 own:live parent:live"_s,
        u"free Label1 own:live parent:live"_s,
        u"free Panel1 own:live parent:live"_s,
        u"free Inner own:live parent:live"_s,
        u"free Orphan own:live parent:live"_s,
        u"free Panel2 own:live parent:live"_s,
        u"free Button1 own:live parent:live"_s,
    };
    // Whatever the order, each went while its own widget and its parent's were still alive.
    const QStringList log = probeLog();
    // The seven expected lines differ from each other, so equal sizes plus finding each line also
    // rule out extra and repeated frees.
    EXPECT_EQ(log.size(), expected.size());
    for (const QString &line : expected)
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    EXPECT_EQ(widgetsLeft(), 0);
}

TEST_F(Lifetime, freeingAFormThatWasNeverShownMadeNoWidgets)
{
    OwnedPtr<TProbeForm> form = readForm(kProbeText);
    // The cast holds because every component in the probe text is a control. The loop asks
    // HandleAllocated() and not Handle(), which would make the very widget whose absence is
    // checked.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        auto *control = static_cast<TControl *>(form->Components(i));
        SCOPED_TRACE(control->Name().toStdString());
        EXPECT_FALSE(control->HandleAllocated());
    }
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_EQ(widgetsLeft(), 0);
    probeLog().clear();
    form.reset();
    // One line for each control in the text: Panel1, Edit1, Label1, Panel2, Inner and Button1. The
    // form adds none of its own.
    EXPECT_EQ(probeLog().size(), 6);
    for (const QString &line : probeLog())
        EXPECT_TRUE(line.endsWith(u"own:none parent:none"_s)) << line.toStdString();
    EXPECT_EQ(widgetsLeft(), 0);
}

// Sets the two relations against each other: the form owns the guest, but the frame is its parent,
// and freeing the parent decides.
TEST_F(Lifetime, aControlOwnedByTheFormButParentedInAFrameGoesWithTheFrame)
{
    OwnedPtr<TProbeForm> form(TForm::CreateNew<TProbeForm>(nullptr));
    TFrame *frame = TFrame::Create(form.get());
    frame->SetParent(form.get());
    TProbePanel *guest = TProbePanel::Create(form.get());
    guest->SetName(u"Guest"_s);
    guest->SetParent(frame);
    WeakRef<TProbePanel> weak(guest);
    form->Show();
    probeLog().clear();

    frame->Free();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(probeLog(), QStringList {u"free Guest own:live parent:live"_s});
    // The form owned both the frame and the guest, so zero means that each has left its owner's
    // list. A stale entry would be freed a second time by the reset below.
    EXPECT_EQ(form->ComponentCount(), 0);
    form.reset();
    EXPECT_EQ(widgetsLeft(), 0);
}

TEST_F(Lifetime, aReparentedControlKeepsItsOwnVisible)
{
    OwnedPtr<TProbeForm> form(TForm::CreateNew<TProbeForm>(nullptr));
    TPanel *first = TPanel::Create(form.get());
    first->SetParent(form.get());
    TPanel *second = TPanel::Create(form.get());
    second->SetParent(form.get());
    TPanel *shown = TPanel::Create(form.get());
    shown->SetParent(first);
    TPanel *hidden = TPanel::Create(form.get());
    hidden->SetParent(first);
    // Set before the form is shown, so the control's own flag is false while its parent becomes
    // visible.
    hidden->SetVisible(false);
    form->Show();
    ASSERT_TRUE(shown->widget()->isVisible());

    // Qt hides a widget when its parent changes, so a control whose own Visible is true has to be
    // shown again after the move, and one with Visible false must not be.
    shown->SetParent(second);
    hidden->SetParent(second);
    EXPECT_TRUE(shown->Visible());
    EXPECT_FALSE(hidden->Visible());
    EXPECT_TRUE(shown->widget()->isVisible());
    // A hidden control may or may not have a widget. The allocation test comes first, so widget()
    // is used only when there is one.
    EXPECT_TRUE(!hidden->HandleAllocated() || hidden->widget()->isHidden());
    EXPECT_EQ(shown->widget()->parentWidget(), second->widget());
}

TEST_F(Lifetime, aParentThatWouldBeTheControlOrItsChildIsRefused)
{
    OwnedPtr<TProbeForm> form(TForm::CreateNew<TProbeForm>(nullptr));
    TPanel *outer = TPanel::Create(form.get());
    outer->SetParent(form.get());
    TPanel *inner = TPanel::Create(form.get());
    inner->SetParent(outer);
    TPanel *innermost = TPanel::Create(form.get());
    innermost->SetParent(inner);
    // Tries the control itself, its child and its grandchild, since each would close a loop in the
    // parent chain. After every refusal the chain form, outer, inner, innermost must be unchanged.
    for (TWinControl *bad : {static_cast<TWinControl *>(outer), static_cast<TWinControl *>(inner),
             static_cast<TWinControl *>(innermost)}) {
        EXPECT_THROW(outer->SetParent(bad), EInvalidOperation);
        EXPECT_EQ(outer->Parent(), form.get());
        EXPECT_EQ(inner->Parent(), outer);
        EXPECT_EQ(innermost->Parent(), inner);
    }
}

TEST_F(Lifetime, handlesAreMadeOnShowOrWhenAskedAndFirstShowRunsOnce)
{
    OwnedPtr<TProbeForm> form = readForm(kProbeText);
    auto *edit = static_cast<TProbeEdit *>(form->FindComponent(u"Edit1"_s));
    auto *panel = static_cast<TProbePanel *>(form->FindComponent(u"Panel1"_s));
    // Asking makes the widget and those of its parents, not the form's window shown.
    QWidget *handle = edit->Handle();
    EXPECT_TRUE(isLiveWidget(handle));
    EXPECT_TRUE(panel->HandleAllocated());
    // Having a widget is not being shown, so the counter stays at zero until the form appears.
    EXPECT_EQ(edit->firstShows, 0);

    form->Show();
    // Showing must keep the widget made earlier; a pointer fetched before Show() stays valid.
    EXPECT_EQ(edit->Handle(), handle);
    EXPECT_EQ(edit->firstShows, 1);
    EXPECT_EQ(panel->firstShows, 1);
    form->Hide();
    form->Show();
    EXPECT_EQ(edit->firstShows, 1);
    EXPECT_EQ(panel->firstShows, 1);
}

// OnShow comes before the window and its controls show, as a frame that opens its lists when first
// shown needs; it and OnHide come once for each showing and hiding.
TEST_F(Lifetime, onShowRunsBeforeTheControlsFirstShowAndOncePerShowing)
{
    OwnedPtr<TProbeForm> form = readForm(kProbeText);
    auto *edit = static_cast<TProbeEdit *>(form->FindComponent(u"Edit1"_s));
    QStringList seen;
    // Notes the state at the moment the handler runs: how often the edit has had its first show,
    // and whether the form counts as showing. It captures locals by reference, so it may only run
    // while this test does.
    form->onTickAction = [&](TObject *) {
        seen << u"show edit:%1 window:%2"_s.arg(edit->firstShows).arg(form->Showing());
    };
    form->OnShow = MakeMethod<&TProbeForm::Tick>(form.get());
    form->OnHide = MakeMethod<&TProbeForm::FormHide>(form.get());
    probeLog().clear();
    form->Show();
    EXPECT_EQ(seen, QStringList {u"show edit:0 window:0"_s});
    EXPECT_EQ(edit->firstShows, 1);
    EXPECT_TRUE(form->Showing());
    // Show() on a shown form and Hide() on a hidden one must raise nothing. The later checks rely
    // on it: two entries in seen for two real showings, and a single hide line.
    form->Show();
    form->Hide();
    form->Hide();
    // A control focused by the handler has the focus once the window shows.
    ASSERT_FALSE(form->Button1->Focused());
    form->onTickAction = [&](TObject *) {
        seen << u"show edit:%1 window:%2"_s.arg(edit->firstShows).arg(form->Showing());
        form->Button1->SetFocus();
    };
    form->Show();
    // The second entry has edit:1 because the first show was counted in the earlier showing, and
    // window:0 because the handler again runs before the window appears.
    EXPECT_EQ(seen, (QStringList {u"show edit:0 window:0"_s, u"show edit:1 window:0"_s}));
    EXPECT_EQ(probeLog().filter(u"hide"_s), QStringList {u"hide ProbeForm"_s});
    // Window activation and focus arrive as events, so they are processed before the focus is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->Button1->Focused());
}

TEST_F(Lifetime, aButtonOnAFormNeverShownIsVisibleAndClickFiresOnClick)
{
    OwnedPtr<TProbeForm> form = readForm(kProbeText);
    ASSERT_NE(form->Button1, nullptr);
    // Visible() is the control's own setting, while Showing() also depends on the form being
    // shown, so the two differ here.
    EXPECT_TRUE(form->Button1->Visible());
    EXPECT_FALSE(form->Button1->Showing());
    probeLog().clear();
    form->Button1->Click();
    EXPECT_EQ(probeLog(), QStringList {u"click Button1"_s});
    // Click() calls the handler directly and must not make a widget on the way.
    EXPECT_FALSE(form->Button1->HandleAllocated());
}

TEST_F(Lifetime, repaintPaintsBeforeItReturns)
{
    OwnedPtr<TProbeForm> form(TForm::CreateNew<TProbeForm>(nullptr));
    form->SetBounds(0, 0, 200, 100);
    TPaintBox *box = TPaintBox::Create(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 50, 50);
    box->OnPaint = MakeMethod<&TProbeForm::BoxPaint>(form.get());
    form->Show();
    // Lets the paints caused by showing happen now, so that the log then holds only what Repaint()
    // causes.
    QCoreApplication::processEvents();
    probeLog().clear();
    box->Repaint();
    EXPECT_EQ(probeLog(), QStringList {u"paint"_s});
    // Invalidate() only schedules a paint. No events are processed before the check, so the log
    // must still hold the single line from Repaint().
    box->Invalidate();
    EXPECT_EQ(probeLog().size(), 1);
}

} // namespace
} // namespace kiv
