#include "platform/forms/kernel/postmessage.h"

#include "platform/classes/tmessage.h"
#include "platform/classes/tobject.h"
#include "platform/core/deferredwork.h"
#include "platform/forms/kernel/tcontrol.h"
#include "platform/ui/exceptionboundary.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

namespace kiv {

namespace {

// Pending messages are counted by the target's life token and number: the token stays while a
// message holds it, so a new object at a freed one's address is never taken for it.
using PendingKey = std::pair<const LifeToken *, std::uint32_t>;

QHash<PendingKey, int> &pending()
{
    static QHash<PendingKey, int> counts;
    return counts;
}

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessageEvent : public QEvent
{
public:
    PostedMessageEvent(TObject *target, const TMessage &message)
        : QEvent(kPostedMessage)
        , m_target(target->weakRef())
        , m_token(target->lifeToken())
        , m_message(message)
    {
        ++pending()[key()];
    }
    ~PostedMessageEvent() override { countOff(); }
    PostedMessageEvent(const PostedMessageEvent &) = delete;
    PostedMessageEvent &operator=(const PostedMessageEvent &) = delete;

    // The same message posted anew; it counts as pending from now on.
    std::unique_ptr<PostedMessageEvent> again() const
    {
        return std::unique_ptr<PostedMessageEvent>(new PostedMessageEvent(*this, m_message));
    }

    void deliver()
    {
        // Counted off before delivery, so the handler may post the next one.
        countOff();
        TObject *target = m_target.get();
        if (!target)
            return;
        TMessage message = m_message;
        if (target->InheritsFrom(TControl::classInfo()))
            static_cast<TControl *>(target)->Perform(message.Msg, message.WParam, message.LParam);
        else
            target->Dispatch(message);
    }

private:
    PostedMessageEvent(const PostedMessageEvent &held, const TMessage &message)
        : QEvent(kPostedMessage)
        , m_target(held.m_target)
        , m_token(held.m_token)
        , m_message(message)
    {
        ++pending()[key()];
    }

    PendingKey key() const { return {m_token.get(), m_message.Msg}; }
    void countOff()
    {
        if (m_countedOff)
            return;
        m_countedOff = true;
        const auto it = pending().find(key());
        if (it != pending().end() && --it.value() <= 0)
            pending().erase(it);
    }

    WeakObjectRef m_target;
    std::shared_ptr<const LifeToken> m_token;
    TMessage m_message;
    bool m_countedOff = false;
};

// The one receiver of posted messages: they are delivered in the order they were posted,
// whatever their targets.
class MessageReceiver : public QObject
{
    Q_OBJECT

public:
    bool event(QEvent *event) override
    {
        if (event->type() != kPostedMessage)
            return QObject::event(event);
        auto *posted = static_cast<PostedMessageEvent *>(event);
        if (deferredWorkHeld()) {
            hold(*posted);
            return true;
        }
        guardEntryPoint([posted] { posted->deliver(); });
        return true;
    }

private:
    // Posted again when the hold ends, still pending meanwhile.
    void hold(const PostedMessageEvent &posted)
    {
        auto again = std::make_shared<std::unique_ptr<PostedMessageEvent>>(posted.again());
        holdDeferredWork([receiver = QPointer<MessageReceiver>(this), again] {
            if (receiver && *again)
                QCoreApplication::postEvent(receiver, again->release());
        });
    }
};

MessageReceiver *receiver()
{
    static QPointer<MessageReceiver> instance;
    if (!instance) {
        instance = new MessageReceiver;
        instance->setParent(QCoreApplication::instance());
    }
    return instance;
}

} // namespace

void PostMessage(TObject *target, std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (!target)
        return;
    QCoreApplication::postEvent(
        receiver(), new PostedMessageEvent(target, TMessage {message, wParam, lParam, 0}));
}

bool IsMessagePending(const TObject *target, std::uint32_t message)
{
    return PendingMessageCount(target, message) > 0;
}

int PendingMessageCount(const TObject *target, std::uint32_t message)
{
    if (!target)
        return 0;
    return pending().value({target->lifeToken().get(), message});
}

} // namespace kiv

#include "postmessage.moc"
