#include "formsharness.h"

#include "app/forms/widgetstartup.h"
#include "app/tstartup.h"
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/forms/graphics/tbrush.h"
#include "platform/forms/graphics/tcanvas.h"
#include "platform/forms/kernel/formresources.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcontrol.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/forms/kernel/ttimer.h"
#include "script/declarations/trootcls.h"

#include <QApplication>

#include <cstdint>

using namespace Qt::StringLiterals;

// The twin's own stored form, in its resources.
static void initHarnessFormResources()
{
    Q_INIT_RESOURCE(harnessforms);
}

namespace kiv::scriptharness {

namespace {

void fillCanvasRoutine(Variant &, TObject *, Variant *args, int)
{
    auto *canvas = CheckClass<TCanvas>(VariantToObject(args[0]));
    canvas->Brush()->SetColor(args[5].toInt());
    canvas->FillRect(TRect {args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt()});
}

void canvasPixelRoutine(Variant &result, TObject *, Variant *args, int)
{
    auto *canvas = CheckClass<TCanvas>(VariantToObject(args[0]));
    result = canvas->Pixels(args[1].toInt(), args[2].toInt());
}

// Runs a script text when its control is clicked; owned by the control.
class TScriptClick : public TComponent
{
    KIV_CLASS(TScriptClick, TComponent)

public:
    void Clicked(TObject *)
    {
        Variant ignored;
        RootCls()->RunFormula(ignored, nullptr, m_text);
    }
    void setText(const QString &text) { m_text = text; }

protected:
    using TComponent::TComponent;

private:
    QString m_text;
};

// "OnClickRun(Control, Text)": the control's OnClick runs the script text.
void onClickRunRoutine(Variant &, TObject *, Variant *args, int)
{
    auto *control = CheckClass<TControl>(VariantToObject(args[0]));
    TScriptClick *handler = TScriptClick::Create(control);
    handler->setText(args[1].toString());
    control->OnClick = MakeMethod<&TScriptClick::Clicked>(handler);
}

// "OnTimerRun(Timer, Text)": the timer's OnTimer runs the script text.
void onTimerRunRoutine(Variant &, TObject *, Variant *args, int)
{
    auto *timer = CheckClass<TTimer>(VariantToObject(args[0]));
    TScriptClick *handler = TScriptClick::Create(timer);
    handler->setText(args[1].toString());
    timer->SetOnTimer(MakeMethod<&TScriptClick::Clicked>(handler));
}

// Sets a form's modal result when its timer fires; owned by the timer.
class TTimedModalResult : public TComponent
{
    KIV_CLASS(TTimedModalResult, TComponent)

public:
    void Fired(TObject *)
    {
        if (TCustomForm *form = m_form.get())
            form->SetModalResult(m_result);
    }
    void set(TCustomForm *form, int result)
    {
        m_form = form;
        m_result = result;
    }

protected:
    using TComponent::TComponent;

private:
    WeakRef<TCustomForm> m_form;
    int m_result = 0;
};

// "OnTimerModalResult(Timer, Form, Result)": the timer's OnTimer sets the form's ModalResult,
// for forms a script holds only in a variable.
void onTimerModalResultRoutine(Variant &, TObject *, Variant *args, int)
{
    auto *timer = CheckClass<TTimer>(VariantToObject(args[0]));
    auto *form = CheckClass<TCustomForm>(VariantToObject(args[1]));
    TTimedModalResult *handler = TTimedModalResult::Create(timer);
    handler->set(form, args[2].toInt());
    timer->SetOnTimer(MakeMethod<&TTimedModalResult::Fired>(handler));
}

// A form class whose components come from its stored form (":/kivscript-forms/storedform.txt").
class TStoredFixtureForm : public TForm
{
    KIV_CLASS(TStoredFixtureForm, TForm)

protected:
    using TForm::TForm;
};

// "ActivateForm(F)": shows the form and makes it the active window, as a person bringing it to
// the front does (the offscreen platform activates nothing by itself).
void activateFormRoutine(Variant &, TObject *, Variant *args, int)
{
    auto *form = CheckClass<TCustomForm>(VariantToObject(args[0]));
    form->Show();
    QApplication::setActiveWindow(form->Handle());
}

void addTwinSteps(TStartup &startup)
{
    AddWidgetStartupSteps(startup);
    startup.add({u"harness canvas routines"_s,
        [] {
            static constexpr std::uint8_t kSix[] = {0, 0, 0, 0, 0, 0};
            static constexpr std::uint8_t kThree[] = {0, 0, 0};
            RootCls()->AddProc(u"FillCanvas"_s, &fillCanvasRoutine, kSix);
            RootCls()->AddFunc(u"CanvasPixel"_s, &canvasPixelRoutine, kThree);
            static constexpr std::uint8_t kTwo[] = {0, 0};
            RootCls()->AddProc(u"OnClickRun"_s, &onClickRunRoutine, kTwo);
            RootCls()->AddProc(u"OnTimerRun"_s, &onTimerRunRoutine, kTwo);
            RootCls()->AddProc(u"OnTimerModalResult"_s, &onTimerModalResultRoutine, kThree);
            RegisterConst(u"Screen:TScreen"_s, ObjectToVariant(Screen()));
            static constexpr std::uint8_t kOne[] = {0};
            RootCls()->AddProc(u"ActivateForm"_s, &activateFormRoutine, kOne);
        },
        {}});
    startup.add({u"harness stored form"_s,
        [] {
            initHarnessFormResources();
            const ClassInfo *cls = TStoredFixtureForm::classInfo();
            RegisterClass(cls);
            RegisterFormResource(cls, u":/kivscript-forms/storedform.txt"_s);
            RegisterScriptClasses({cls});
        },
        [] {
            UnregisterFormResource(TStoredFixtureForm::classInfo());
            UnRegisterClass(TStoredFixtureForm::classInfo());
        }});
}

// The form of the text, of the class the text names; anything but a form is refused.
TComponent *readForm(const QByteArray &text)
{
    TMemoryStream stream(text);
    TComponent *root = ReadComponent(&stream, nullptr);
    if (!AsClassOrNil<TCustomForm>(root)) {
        root->Free();
        throw Exception(u"kivscript-forms: the fixture is not a form"_s);
    }
    return root;
}

} // namespace

FormsSystem::FormsSystem()
    : m_system(&addTwinSteps, &readForm)
{ }

} // namespace kiv::scriptharness
