#include "platform/classes/methodinfo.h"

#include "platform/classes/classesmessages.h"
#include "platform/classes/tobject.h"
#include "platform/core/exceptions.h"

#include <unordered_set>

namespace kiv {

namespace {

// Every method entry alive; built before the first entry, so it outlives them all.
std::unordered_set<const void *> &entries()
{
    static std::unordered_set<const void *> set;
    return set;
}

} // namespace

MethodInfo::MethodInfo(const std::type_info &signature, Thunk thunk, const ClassInfo *(*classOf)())
    : m_signature(&signature)
    , m_thunk(thunk)
    , m_classOf(classOf)
{
    entries().insert(this);
}

MethodInfo::~MethodInfo()
{
    entries().erase(this);
}

const MethodInfo *MethodInfo::fromCode(const void *code)
{
    return code && entries().contains(code) ? static_cast<const MethodInfo *>(code) : nullptr;
}

void MethodInfo::signatureMismatch() const
{
    throw EInvalidCast(classesmsg::text(classesmsg::kMethodSignature)
                           .arg(QString::fromLatin1(m_signature->name())));
}

void MethodInfo::checkReceiver(TObject *receiver, const ClassInfo *cls)
{
    // Most handlers are called on an object of their own class: one compare, no walk.
    if (receiver && receiver->ClassType() == cls)
        return;
    if (!receiver)
        throw EInvalidCast(
            classesmsg::text(classesmsg::kInvalidCast).arg(QStringLiteral("nil"), cls->name()));
    if (!receiver->InheritsFrom(cls))
        throw EInvalidCast(
            classesmsg::text(classesmsg::kInvalidCast).arg(receiver->ClassName(), cls->name()));
}

} // namespace kiv
