#include "platform/forms/kernel/tapplication.h"

#include "platform/forms/kernel/tcustomform.h"
#include "platform/forms/kernel/tscreen.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kiv {

namespace {

// The boundary's handler when OnException holds a method: the method is called with the
// application as sender, unless its receiver is gone.
struct MethodExceptionHandler
{
    TMethod method;
    WeakObjectRef receiver;

    void operator()(const Exception &e) const
    {
        if (method.Data && !receiver.get())
            return;
        const TExceptionEvent handler(method);
        handler(Application(), const_cast<Exception *>(&e));
    }
};

std::function<void()> &haltProcedure()
{
    static std::function<void()> procedure;
    return procedure;
}

} // namespace

// Set by the forms layer's start-up (formsstartup.cpp).
TApplication *g_application = nullptr;
TScreen *g_screen = nullptr;

TApplication *Application()
{
    return g_application;
}

TScreen *Screen()
{
    return g_screen;
}

const TypeInfo *ValueTraits<Exception *>::type()
{
    static const TypeInfo info = TypeInfo::forClass(QStringLiteral("Exception"), nullptr);
    return &info;
}

void TApplication::describe(ClassBuilder<TApplication> &c)
{
    c.prop(QStringLiteral("HelpFile"), &TApplication::HelpFile, &TApplication::SetHelpFile);
    c.prop(QStringLiteral("Hint"), &TApplication::Hint, &TApplication::SetHint);
    c.prop(QStringLiteral("HintColor"), &TApplication::HintColor, &TApplication::SetHintColor)
        .type(TypeInfoOfColor())
        .defaultValue(clInfoBk);
    c.prop(QStringLiteral("HintHidePause"), &TApplication::HintHidePause,
         &TApplication::SetHintHidePause)
        .defaultValue(2500);
    c.prop(QStringLiteral("HintPause"), &TApplication::HintPause, &TApplication::SetHintPause)
        .defaultValue(500);
    c.prop(QStringLiteral("HintShortPause"), &TApplication::HintShortPause,
         &TApplication::SetHintShortPause)
        .defaultValue(0);
    c.prop(QStringLiteral("ShowHint"), &TApplication::ShowHint, &TApplication::SetShowHint)
        .defaultValue(true);
    c.prop(QStringLiteral("ShowMainForm"), &TApplication::ShowMainForm,
         &TApplication::SetShowMainForm)
        .defaultValue(true);
    c.prop(QStringLiteral("Title"), &TApplication::Title, &TApplication::SetTitle);
    c.prop(QStringLiteral("UpdateFormatSettings"), &TApplication::UpdateFormatSettings,
         &TApplication::SetUpdateFormatSettings)
        .defaultValue(true);
    c.prop(
        QStringLiteral("OnException"), &TApplication::OnException, &TApplication::SetOnException);
}

TApplication::TApplication(TComponent *owner)
    : TComponent(owner)
{ }

TApplication::~TApplication() = default;

void TApplication::BeforeDestruction()
{
    Terminate();
    TComponent::BeforeDestruction();
}

QString TApplication::Title() const
{
    return m_title.isNull() ? QCoreApplication::applicationName() : m_title;
}

void TApplication::SetTitle(const QString &title)
{
    m_title = title;
}

void TApplication::CreateForm(const ClassInfo *cls, TComponent *&reference)
{
    TComponent *created = cls->create(this);
    reference = created;
    if (!m_mainForm && created->InheritsFrom(TCustomForm::classInfo()))
        m_mainForm = static_cast<TCustomForm *>(created);
}

void TApplication::formDestroyed(TCustomForm *form)
{
    if (m_mainForm == form)
        m_mainForm = nullptr;
}

// Loops

void TApplication::Run()
{
    if (m_terminated)
        return;
    if (m_mainForm && m_showMainForm)
        m_mainForm->Show();
    QEventLoop loop;
    enterLoop(&loop);
    while (!m_terminated)
        loop.exec();
    leaveLoop(&loop);
}

void TApplication::Terminate()
{
    m_terminated = true;
    for (QEventLoop *loop : m_loops)
        loop->exit(0);
}

void TApplication::enterLoop(QEventLoop *loop)
{
    m_loops.push_back(loop);
}

void TApplication::leaveLoop(QEventLoop *loop)
{
    std::erase(m_loops, loop);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Exceptions

TExceptionEvent TApplication::OnException() const
{
    const ApplicationExceptionHandler &handler = applicationExceptionHandler();
    if (!handler)
        return {};
    if (const auto *method = handler.target<MethodExceptionHandler>())
        return TExceptionEvent(method->method);
    // A handler of native code (the foundation's): kept, so that assigning the value read here
    // back restores it.
    m_foreignHandler = handler;
    return TExceptionEvent(
        MakeMethod<&TApplication::foreignExceptionHandler>(const_cast<TApplication *>(this)));
}

void TApplication::SetOnException(const TExceptionEvent &handler)
{
    const TMethod method = handler.method();
    if (!method.Code) {
        setApplicationExceptionHandler({});
        return;
    }
    if (method == MakeMethod<&TApplication::foreignExceptionHandler>(this)) {
        setApplicationExceptionHandler(m_foreignHandler);
        return;
    }
    auto *receiver = static_cast<TObject *>(method.Data);
    setApplicationExceptionHandler(
        MethodExceptionHandler {method, receiver ? receiver->weakRef() : WeakObjectRef()});
}

void TApplication::foreignExceptionHandler(TObject *, Exception *e)
{
    if (m_foreignHandler && e)
        m_foreignHandler(*e);
}

void TApplication::HandleException(TObject *)
{
    kiv::HandleException();
}

void TApplication::ShowException(const Exception *e)
{
    if (e)
        MessageBox(e->message(), Title(), MB_OK | MB_ICONERROR);
}

// The rest

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

bool TApplication::HelpCommand(int, std::intptr_t)
{
    return false;
}

bool TApplication::HelpContext(int)
{
    return false;
}

bool TApplication::Active() const
{
    return QApplication::activeWindow() != nullptr;
}

void TApplication::BringToFront()
{
    if (m_mainForm && m_mainForm->widget()) {
        m_mainForm->widget()->raise();
        m_mainForm->widget()->activateWindow();
    }
}

int TApplication::MessageBox(const QString &text, const QString &caption, int flags)
{
    return kiv::MessageBox(text, caption.isEmpty() ? Title() : caption, flags);
}

void setHaltProcedure(std::function<void()> procedure)
{
    haltProcedure() = std::move(procedure);
}

void Halt(int exitCode)
{
    exitCode = std::clamp(exitCode, 0, 255);
    if (const std::function<void()> procedure = haltProcedure()) {
        try {
            procedure();
        } catch (...) { }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // No static destructors: Qt's objects are still alive on main's stack.
    std::_Exit(exitCode);
}

} // namespace kiv
