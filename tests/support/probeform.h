/*
 * Gives GUI tests forms and controls that leave a trail of what happened to them. Handlers and the
 * freeing of controls append lines to one shared log, so a test can check the order of events as a
 * list of strings. readForm registers the probe classes and then builds a form from its text; the
 * test sets the form's public members to choose what the handlers do. A widget may still be
 * waiting for its deletion after its control is freed, so flushDeletes comes before a check that
 * it is gone.
 */
#pragma once

#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tbuttoncontrol.h"
#include "platform/forms/controls/tcustomedit.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/graphics/tpaintbox.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kiv {

// What the probes and the probe form's handlers did, in order.
inline QStringList &probeLog()
{
    // The function is inline, so all source files that include it share this one list. Nothing
    // here empties it: a test that compares the whole log has to clear it first.
    static QStringList log;
    return log;
}

// Looks the address up among the application's widgets and never follows the pointer, so a
// dangling one may be passed. Null gives false.
inline bool isLiveWidget(const QWidget *widget)
{
    return widget && QApplication::allWidgets().contains(const_cast<QWidget *>(widget));
}

// Logs its freeing: "free Name" with whether its own widget and its parent's are alive then
// ("own:live", "own:none", "own:dead"; likewise "parent:").
inline QString widgetState(const QWidget *widget)
{
    // Null is told apart first, because isLiveWidget answers false for it too and it would read as
    // dead.
    if (!widget)
        return QStringLiteral("none");
    return isLiveWidget(widget) ? QStringLiteral("live") : QStringLiteral("dead");
}

// Defines a control that logs its freeing and counts its FirstShow calls. The line is written
// before Base::BeforeDestruction runs, so it shows the state before the base's own clean-up. No
// parent gives "parent:none"; a parent that still points to a widget already gone gives
// "parent:dead", as in "free Edit1 own:live parent:dead".
#define KIV_PROBE_CONTROL(Cls, Base)                                                               \
    class Cls : public Base                                                                        \
    {                                                                                              \
        KIV_CLASS(Cls, Base)                                                                       \
    public:                                                                                        \
        int firstShows = 0;                                                                        \
                                                                                                   \
    protected:                                                                                     \
        using Base::Base;                                                                          \
        void BeforeDestruction() override                                                          \
        {                                                                                          \
            probeLog().append(QStringLiteral("free %1 own:%2 parent:%3")                           \
                                  .arg(Name(), widgetState(widget()),                              \
                                      widgetState(Parent() ? Parent()->widget() : nullptr)));      \
            Base::BeforeDestruction();                                                             \
        }                                                                                          \
        void FirstShow() override                                                                  \
        {                                                                                          \
            ++firstShows;                                                                          \
            Base::FirstShow();                                                                     \
        }                                                                                          \
    };

KIV_PROBE_CONTROL(TProbePanel, TPanel)
KIV_PROBE_CONTROL(TProbeEdit, TEdit)
KIV_PROBE_CONTROL(TProbeLabel, TLabel)
KIV_PROBE_CONTROL(TProbeButton, TButton)

// A form whose published handlers log their calls; a handler may also run a test's action.
class TProbeForm : public TForm
{
    KIV_CLASS(TProbeForm, TForm)
public:
    // Pairs each published name with its member. The names are plain strings, so renaming a member
    // does not change them.
    static void describe(ClassBuilder<TProbeForm> &c)
    {
        c.method<&TProbeForm::ButtonClick>(QStringLiteral("ButtonClick"));
        c.method<&TProbeForm::BoxPaint>(QStringLiteral("BoxPaint"));
        c.method<&TProbeForm::FormCreate>(QStringLiteral("FormCreate"));
        c.method<&TProbeForm::FormClose>(QStringLiteral("FormClose"));
        c.method<&TProbeForm::FormCloseQuery>(QStringLiteral("FormCloseQuery"));
        c.method<&TProbeForm::Tick>(QStringLiteral("Tick"));
        c.method<&TProbeForm::MouseLeft>(QStringLiteral("MouseLeft"));
        c.method<&TProbeForm::AppException>(QStringLiteral("AppException"));
        c.method<&TProbeForm::KeyDownLog>(QStringLiteral("KeyDownLog"));
        c.method<&TProbeForm::KeyPressLog>(QStringLiteral("KeyPressLog"));
        c.method<&TProbeForm::KeyUpLog>(QStringLiteral("KeyUpLog"));
        c.field(QStringLiteral("Button1"), &TProbeForm::Button1);
    }
    void Tick(TObject *sender)
    {
        // The sender is cast unchecked, so it must be a TComponent. The entry goes in before the
        // action, so whatever the action logs comes after it.
        probeLog().append(QStringLiteral("tick ") + static_cast<TComponent *>(sender)->Name());
        if (onTickAction)
            onTickAction(sender);
    }
    // Keys: "down Edit1 65"; a key in swallowKeys becomes 0, a character in replaceChars is
    // replaced.
    void KeyDownLog(TObject *sender, Word &key, TShiftState)
    {
        // Logged before the swallowing, so the entry has the key as it arrived: with 65 in
        // swallowKeys the log says "down Edit1 65" and the caller gets 0 back through the
        // reference.
        probeLog().append(
            QStringLiteral("down %1 %2").arg(static_cast<TComponent *>(sender)->Name()).arg(key));
        if (swallowKeys.contains(key))
            key = 0;
    }
    void KeyPressLog(TObject *sender, QChar &key)
    {
        probeLog().append(
            QStringLiteral("press %1 %2").arg(static_cast<TComponent *>(sender)->Name(), key));
        // The lookup is guarded because value() answers a null character for a missing key, which
        // would wipe out the characters that are not in the hash.
        if (replaceChars.contains(key))
            key = replaceChars.value(key);
    }
    void KeyUpLog(TObject *sender, Word &key, TShiftState)
    {
        probeLog().append(
            QStringLiteral("up %1 %2").arg(static_cast<TComponent *>(sender)->Name()).arg(key));
    }
    void AppException(TObject *, Exception *e)
    {
        probeLog().append(QStringLiteral("exception ") + e->message());
    }
    void ButtonClick(TObject *sender)
    {
        probeLog().append(QStringLiteral("click ") + static_cast<TComponent *>(sender)->Name());
        // Calling an empty std::function throws, so this test is what makes the action optional.
        if (onClickAction)
            onClickAction();
    }
    void MouseLeft(TObject *sender)
    {
        probeLog().append(QStringLiteral("left ") + static_cast<TComponent *>(sender)->Name());
    }
    void BoxPaint(TObject *) { probeLog().append(QStringLiteral("paint")); }
    void FormCreate(TObject *) { probeLog().append(QStringLiteral("create")); }
    void FormHide(TObject *sender)
    {
        probeLog().append(QStringLiteral("hide ") + static_cast<TComponent *>(sender)->Name());
    }
    void FormClose(TObject *, TCloseAction &action)
    {
        probeLog().append(QStringLiteral("close"));
        // A negative closeAction leaves the action the caller proposed; any other number is cast
        // to TCloseAction unchecked.
        if (closeAction >= 0)
            action = TCloseAction(closeAction);
    }
    void FormCloseQuery(TObject *, bool &canClose)
    {
        probeLog().append(QStringLiteral("closequery"));
        canClose = allowClose;
    }

    TButton *Button1 = nullptr;
    std::function<void()> onClickAction;
    std::function<void(TObject *)> onTickAction;
    int closeAction = -1;
    QList<Word> swallowKeys;
    QHash<QChar, QChar> replaceChars;
    bool allowClose = true;

protected:
    using TForm::TForm;
};

inline void registerProbes()
{
    // readForm calls this for each form it reads, so registering the same classes again has to be
    // harmless.
    RegisterClasses<TProbeForm, TProbePanel, TProbeEdit, TProbeLabel, TProbeButton>();
}

// Reads a form text into a new form of the text's class.
template<class T = TProbeForm> OwnedPtr<T> readForm(const QString &text)
{
    registerProbes();
    TStringStream input(text);
    TReader reader(&input);
    TComponent *read = reader.ReadRootComponent(nullptr);
    // The cast is unchecked: T must be the class the text names or a base of it. The OwnedPtr
    // takes over the new form.
    return OwnedPtr<T>(static_cast<T *>(read));
}

// Lets the widgets of freed controls go.
inline void flushDeletes()
{
    // A deferred deletion normally waits for the event loop. Null as the receiver takes in the
    // events of all objects, and the event type limits the call to deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kiv
