// A form read from its text, with a script package as its code: the button's OnClick runs a
// script routine that moves a panel through the control bindings; clicked with the mouse on the
// offscreen platform. The harness's OnClickRun wires it once, the engine's component text with a
// code section once (its stored OnClick bound by the build). A message the form's own control
// answers comes back through PERFORM.
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "formsharness.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/environment.h"
#include "platform/core/streammemory.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/messagebox.h"
#include "script/declarations/trootcls.h"
#include "script/hosting/tkivcustomapp.h"
#include "script/hosting/tkivcustomscript.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace kiv::formclick_test {
namespace {

using namespace Qt::StringLiterals;

// The number after this one is used as a message that no control here handles, so the panel must
// not be given a handler for it.
constexpr std::uint32_t kAskMessage = 0xB7A1;

// A panel that answers one message with a result built from its arguments.
class TAnsweringPanel : public TCustomPanel
{
    KIV_CLASS(TAnsweringPanel, TCustomPanel)

public:
    // Ties the message number to Ask; without this entry the panel would treat the message as
    // unknown, and PERFORM would answer 0.
    static void describe(ClassBuilder<TAnsweringPanel> &c)
    {
        c.message<&TAnsweringPanel::Ask>(kAskMessage);
    }
    // Puts both arguments into one number so that a lost or swapped one shows: 7 and 42 give 7042,
    // whereas swapped they would give 42007.
    void Ask(TMessage &message) { message.Result = message.WParam * 1000 + message.LParam; }

protected:
    using TCustomPanel::TCustomPanel;
};

// Stores no OnClick, since the test attaches the routine itself. The panel starts at 10, 10 with a
// size of 80 by 40, from which the positions after each click are reckoned.
const QByteArray kFormText = "object ClickForm: TForm\r\n"
                             "  Left = 0\r\n"
                             "  Top = 0\r\n"
                             "  Caption = 'Сдвиг'\r\n"
                             "  ClientHeight = 200\r\n"
                             "  ClientWidth = 320\r\n"
                             "  object Target: TAnsweringPanel\r\n"
                             "    Left = 10\r\n"
                             "    Top = 10\r\n"
                             "    Width = 80\r\n"
                             "    Height = 40\r\n"
                             "    Caption = 'Панель'\r\n"
                             "    TabOrder = 0\r\n"
                             "  end\r\n"
                             "  object MoveButton: TButton\r\n"
                             "    Left = 200\r\n"
                             "    Top = 160\r\n"
                             "    Width = 100\r\n"
                             "    Height = 25\r\n"
                             "    Caption = 'Сдвинуть'\r\n"
                             "    TabOrder = 1\r\n"
                             "  end\r\n"
                             "end\r\n"_ba;

// The form's code: what its button runs.
const QByteArray kFormCode = "program ClickForm;\n"
                             "procedure MoveTarget;\n"
                             "begin\n"
                             "  Target.SETBOUNDS(Target.Left + 60, Target.Top + 50, 120, 60);\n"
                             "  Target.CAPTION := 'Сдвинута'\n"
                             "end;\n"
                             "begin\n"
                             "end.\n"_ba;

// Builds the form in the order its parts depend on each other: system, panel class, form, script
// constants, then the form's code.
class FormClick : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript-forms"_s});
        system = std::make_unique<scriptharness::FormsSystem>();
        // Must come before the form is read, because the text names this class and the reader has
        // to find it.
        RegisterClass(TAnsweringPanel::classInfo());
        TMemoryStream text(kFormText);
        form = AsClassOrNil<TCustomForm>(ReadComponent(&text, nullptr));
        // Stops only SetUp; TearDown still runs, which is why it checks the form for null.
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < form->ComponentCount(); ++i) {
            TComponent *component = form->Components(i);
            // Called for its effect, with the result dropped: the class is made known to scripts
            // before a constant of that class is registered.
            ScriptClassOf(component->ClassType());
            // The constant is declared as name and class, for example "Target:TAnsweringPanel".
            // This is how the form's code and the formulas below can use Target and MoveButton by
            // name.
            RegisterConst(
                component->Name() + u':' + component->ClassName(), ObjectToVariant(component));
        }
        TMemoryStream code(kFormCode);
        // Compiled last, because the code refers to the constants registered above. CompileProgram
        // answers with the error text, so an empty one means success.
        ASSERT_EQ(RootCls()->CompileProgram(&code), QString());
    }
    // The form goes first, while its classes and the system are still there; the system goes last.
    void TearDown() override
    {
        if (form)
            form->Free();
        UnRegisterClass(TAnsweringPanel::classInfo());
        system.reset();
    }

    // Evaluates an expression and returns its value, while run below executes a statement and
    // drops the result.
    Variant calc(const QString &text)
    {
        Variant result;
        RootCls()->CalcFormula(result, text);
        return result;
    }
    void run(const QString &text)
    {
        Variant ignored;
        RootCls()->RunFormula(ignored, nullptr, text);
    }

    std::unique_ptr<scriptharness::FormsSystem> system;
    TCustomForm *form = nullptr;
};

TEST_F(FormClick, TheButtonsScriptMovesThePanel)
{
    auto *target = CheckClass<TAnsweringPanel>(form->FindComponent(u"Target"_s));
    auto *button = CheckClass<TButton>(form->FindComponent(u"MoveButton"_s));
    // Attaches the script routine to the button; the statement to run on a click is itself passed
    // as text.
    run(u"OnClickRun(MoveButton, 'MoveTarget;');"_s);
    form->Show();
    // Makes the form the active window before the mouse event; the assertion below then stops the
    // test early if the button is not visible.
    QApplication::setActiveWindow(form->Handle());
    ASSERT_TRUE(button->Showing());

    QTest::mouseClick(button->Handle(), Qt::LeftButton);

    // One click adds 60 and 50 to the start at 10, 10, giving 70, 60, and sets the size to 120 by
    // 60.
    EXPECT_EQ(target->BoundsRect(), TRect::ofBounds(70, 60, 120, 60));
    // The widget is checked apart from the control, since a new position could be stored without
    // the widget having moved.
    EXPECT_EQ(target->Handle()->geometry(), QRect(70, 60, 120, 60));
    EXPECT_EQ(target->Caption(), u"Сдвинута"_s);
    EXPECT_EQ(calc(u"Target.Left"_s).toInt(), 70);

    // The second click starts from where the first one ended: 70 + 60 = 130 and 60 + 50 = 110. It
    // shows that the script reads the current position and that the event stays attached.
    QTest::mouseClick(button->Handle(), Qt::LeftButton);
    EXPECT_EQ(target->BoundsRect(), TRect::ofBounds(130, 110, 120, 60));

    const QImage image = form->Handle()->grab().toImage();
    const QString folder = kivtest::besideExecutable("scripthost-forms-output");
    QDir().mkpath(folder);
    // Only the saving is checked; the picture itself is there to be looked at.
    EXPECT_TRUE(image.save(folder + u"/moved-panel.png"_s));
}

// PERFORM answers what the control's handler stored, 0 when nobody handles the message; the
// 64-bit arguments arrive whole.
TEST_F(FormClick, PerformAnswersTheHandlersResult)
{
    EXPECT_EQ(calc(u"Target.PERFORM(%1, 7, 42)"_s.arg(kAskMessage)).toInt64(), 7042);
    EXPECT_EQ(calc(u"Target.PERFORM(%1, 7, 42)"_s.arg(kAskMessage + 1)).toInt64(), 0);
    // The result, 3000000000005, needs more than 32 bits, so a message cut to that width would
    // answer with another number.
    EXPECT_EQ(calc(u"Target.PERFORM(%1, 3000000000, 5)"_s.arg(kAskMessage)).toInt64(),
        3000000000LL * 1000 + 5);
    // The same message sent to a control without a handler for it: the answer depends on the
    // receiver, not on the number alone.
    EXPECT_EQ(calc(u"MoveButton.PERFORM(%1, 7, 42)"_s.arg(kAskMessage)).toInt64(), 0);
}

// Keeps the text of every box, answered as the unattended presenter does.
class BoxRecorder : public UnattendedMessagePresenter
{
public:
    QStringList texts;
    int messageBox(const QString &text, const QString &caption, int flags) override
    {
        texts << text;
        return UnattendedMessagePresenter::messageBox(text, caption, flags);
    }
    int messageDialog(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons) override
    {
        texts << text;
        return UnattendedMessagePresenter::messageDialog(text, caption, type, buttons);
    }
    int messageDialogAt(const QString &text, const QString &caption, TMsgDlgType type,
        TMsgDlgButtons buttons, const DialogPosition &position) override
    {
        texts << text;
        return UnattendedMessagePresenter::messageDialogAt(text, caption, type, buttons, position);
    }
};

// The form comes from the engine's component text with its code section: the build binds the
// button's stored OnClick to the routine of that code through the engine's notify-event adapter,
// so nothing but the text says what the click runs.
class ScriptedFormClick : public testing::Test
{
protected:
    void SetUp() override
    {
        setProgramArguments({u"kivscript-forms"_s});
        system = std::make_unique<scriptharness::FormsSystem>();
        // The owner is the component in which the built form is later looked up by name.
        owner = TComponent::Create(nullptr);
        app = TKIVCustomApp::Create(owner);
        script = TKIVCustomScript::Create(app);
    }
    // The script is freed before the owner and the system last. The null checks cover a SetUp that
    // did not get through.
    void TearDown() override
    {
        if (script)
            script->Free();
        if (owner)
            owner->Free();
        system.reset();
    }

    // Loads the lines, runs them with "owner" as the target and looks up the form that this
    // created. The result is nil if no component "Mover" came out or if it is no form.
    TCustomForm *build(const QStringList &lines)
    {
        TStringList list;
        list.AddStrings(lines);
        // Boxes are recorded only until this method returns, so the list holds complaints of the
        // build and none from later clicks.
        const ScopedMessagePresenter recording(boxes);
        script->LoadSource(&list);
        script->Execute(owner);
        return AsClassOrNil<TCustomForm>(owner->FindComponent(u"Mover"_s));
    }

    std::unique_ptr<scriptharness::FormsSystem> system;
    TComponent *owner = nullptr;
    TKIVCustomApp *app = nullptr;
    TKIVCustomScript *script = nullptr;
    BoxRecorder boxes;
};

// The component part comes first, and the lines holding only a colon enclose the code section. The
// name stored in OnClick has to match the method declared there. The code copies the button's
// caption to the panel, which needs both components to be visible to it.
const QStringList kMoverText = {u".Mover:TForm"_s, u"Left = 0"_s, u"Top = 0"_s,
    u"Caption = 'Сдвиг'"_s, u"ClientHeight = 200"_s, u"ClientWidth = 320"_s,
    u"object Target: TPanel"_s, u"Left = 10"_s, u"Top = 10"_s, u"Width = 80"_s, u"Height = 40"_s,
    u"Caption = 'Панель'"_s, u"TabOrder = 0"_s, u"end"_s, u"object MoveButton: TButton"_s,
    u"Left = 200"_s, u"Top = 160"_s, u"Width = 100"_s, u"Height = 25"_s, u"Caption = 'Сдвинуть'"_s,
    u"TabOrder = 1"_s, u"OnClick = MoveTargetClick"_s, u"end"_s, u":"_s,
    u"procedure TMover.MoveTargetClick(Sender: TObject);"_s, u"begin"_s,
    u"  Target.SETBOUNDS(Target.Left + 60, Target.Top + 50, 120, 60);"_s,
    u"  Target.CAPTION := MoveButton.CAPTION"_s, u"end;"_s, u":"_s};

TEST_F(ScriptedFormClick, TheStoredOnClickRunsTheFormsCodeAndMovesThePanel)
{
    TCustomForm *mover = build(kMoverText);
    ASSERT_NE(mover, nullptr);
    // Checked before any click: a build that complained could still have left a form behind.
    EXPECT_EQ(boxes.texts, QStringList()) << "the build complained";
    auto *target = CheckClass<TCustomPanel>(mover->FindComponent(u"Target"_s));
    auto *button = CheckClass<TButton>(mover->FindComponent(u"MoveButton"_s));
    mover->Show();
    QApplication::setActiveWindow(mover->Handle());
    ASSERT_TRUE(button->Showing());
    // The position before the click, so that the later check proves a move and not a form built in
    // the wrong place.
    EXPECT_EQ(target->BoundsRect(), TRect::ofBounds(10, 10, 80, 40));

    QTest::mouseClick(button->Handle(), Qt::LeftButton);

    EXPECT_EQ(target->BoundsRect(), TRect::ofBounds(70, 60, 120, 60));
    EXPECT_EQ(target->Handle()->geometry(), QRect(70, 60, 120, 60));
    // This text belongs to the button and differs from the panel's own, so the script must have
    // read one component and written the other.
    EXPECT_EQ(target->Caption(), u"Сдвинуть"_s);

    QTest::mouseClick(button->Handle(), Qt::LeftButton);
    // Another 60 and 50 on top of 70, 60: the stored event works for each click, not just the
    // first.
    EXPECT_EQ(target->BoundsRect(), TRect::ofBounds(130, 110, 120, 60));
    EXPECT_EQ(target->Handle()->geometry(), QRect(130, 110, 120, 60));

    const QImage image = mover->Handle()->grab().toImage();
    const QString folder = kivtest::besideExecutable("scripthost-forms-output");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/scripted-form-click.png"_s));
}

} // namespace
} // namespace kiv::formclick_test
