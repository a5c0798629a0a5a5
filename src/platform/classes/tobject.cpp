/*
 * Takes objects through construction and destruction and answers questions about them from the
 * ClassInfo that the virtual ClassType returns, so lookups start at the actual class. Weak handles
 * share a token with the object, created on first request, whose alive flag is cleared when the
 * object goes.
 */
#include "platform/classes/tobject.h"

namespace kiv {

const ClassInfo *TObject::classInfo()
{
    static ClassInfo info(QStringLiteral("TObject"), nullptr, {}, nullptr);
    return &info;
}

QString TObject::ClassName() const
{
    return ClassType()->name();
}

const ClassInfo *TObject::ClassParent() const
{
    return ClassType()->parent();
}

bool TObject::InheritsFrom(const ClassInfo *ancestor) const
{
    return ClassType()->inheritsFrom(ancestor);
}

bool TObject::ClassNameIs(const QString &name) const
{
    return ClassType()->nameIs(name);
}

void TObject::Free()
{
    // Destruction steps may lead back to Free on the same object; the inner call must not delete
    // it a second time.
    if (m_freeing)
        return;
    m_freeing = true;
    runDestruction();
    // Cleared after the destruction steps, during which weak handles still count as alive, but
    // before any destructor runs.
    if (m_token)
        m_token->alive = false;
    delete this;
}

std::shared_ptr<const LifeToken> TObject::lifeToken() const
{
    if (!m_token)
        m_token = std::make_shared<LifeToken>();
    return m_token;
}

WeakObjectRef TObject::weakRef() const
{
    return WeakObjectRef(const_cast<TObject *>(this), lifeToken(), ClassType());
}

bool TObject::GetInterface(const InterfaceId &id, void **object)
{
    *object = ClassType()->findInterface(id, this);
    return *object != nullptr;
}

const MethodInfo *TObject::MethodAddress(const QString &name) const
{
    return ClassType()->methodAddress(name);
}

QString TObject::MethodName(const void *code) const
{
    return ClassType()->methodName(code);
}

const FieldInfo *TObject::FieldAddress(const QString &name) const
{
    return ClassType()->findField(name);
}

void TObject::Dispatch(TMessage &message)
{
    if (const ClassInfo::MessageHandler handler = ClassType()->findMessageHandler(message.Msg))
        handler(this, message);
    else
        DefaultHandler(message);
}

void TObject::DefaultHandler(TMessage &) { }

TObject::~TObject()
{
    // Covers objects that die without Free, such as a list on the stack.
    if (m_token)
        m_token->alive = false;
}

void TObject::Init() { }

void TObject::AfterConstruction() { }

void TObject::BeforeDestruction() { }

void TObject::runDestruction()
{
    BeforeDestruction();
}

void TObject::finishConstruction()
{
    try {
        Init();
        AfterConstruction();
    } catch (...) {
        // Free runs the normal destruction steps even when Init stopped halfway, so an override of
        // runDestruction or BeforeDestruction must cope with members that were not yet set up.
        Free();
        throw;
    }
}

} // namespace kiv
