/*
 * Builds and runs an owning list of value holders that doubles as a small value stack. CreateArgs
 * turns native arguments into holders through HolderOf; PopTop hands an entry to the caller, while
 * RemoveTop and ReplaceTop end in release, which frees the entry or keeps one float as the spare
 * for PushFloat. Notify keeps each holder's m_array in step with the list, and release, forget and
 * the spare logic all rely on that pointer.
 */
#include "script/args/tya.h"

#include "foundation/kivco.h"
#include "platform/core/format.h"
#include "script/args/tyrholders.h"
#include "script/scriptmessages.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

TYR *TYA::HolderOf(const ConstArg &arg)
{
    switch (arg.kind()) {
    case vtInteger:
        return tyrInteger::Create(std::int32_t(arg.value().toInt64()));
    case vtBoolean:
        return tyrBoolean::Create(arg.value().toBool());
    case vtChar:
    case vtWideChar: {
        const QString text = arg.value().toString();
        return tyrChar::Create(text.isEmpty() ? QChar() : text.at(0));
    }
    case vtExtended:
        return tyrFloat::Create(arg.value().toDouble());
    case vtString:
    case vtPChar:
    case vtAnsiString:
    case vtPWideChar:
    case vtWideString:
    case vtUnicodeString:
        return tyrString::Create(arg.value().toString());
    case vtPointer: {
        tyrPointer *holder = tyrPointer::Create();
        holder->SetAddress(arg.pointer());
        return holder;
    }
    case vtObject:
        return tyrObject::Create(arg.object());
    case vtClass:
        return tyrClass::Create(arg.classInfo());
    case vtVariant:
        return tyrVariant::Create(arg.value());
    case vtInt64:
        return tyrInt64::Create(std::int64_t(arg.value().toInt64()));
    default:
        throw Exception(Format(QString::fromUtf16(scriptmsg::kUnsupportedArgument), {arg.kind()}));
    }
}

TYA *TYA::CreateArgs(TObject *context, std::span<const ConstArg> args)
{
    // If HolderOf raises halfway, this pointer frees the array with the holders already added; on
    // success the caller becomes the owner.
    OwnedPtr<TYA> array(TYA::Create(context));
    for (const ConstArg &arg : args)
        array->Add(HolderOf(arg));
    return array.release();
}

void TYA::Add(TYR *holder)
{
    TObjList::Add(holder);
}

TYR *TYA::PopTop()
{
    if (Count() == 0)
        return nullptr;
    auto *top = static_cast<TYR *>(List().back());
    Delete(Count() - 1);
    return top;
}

void TYA::removeTop(int n)
{
    // Stops at an empty list: n = 5 on two entries removes two.
    for (int i = 0; i < n && Count() > 0; ++i) {
        if (!takeBackRecycled())
            release(PopTop());
    }
}

void TYA::ReplaceTop(TYR *holder, int n)
{
    // The old entries go first, so the new holder must not be one of them: it could already be
    // freed.
    RemoveTop(n);
    if (holder)
        Add(holder);
}

// Holders know their array instead of linking free notification both ways: the link would
// give every holder and the array companions, for holders that almost never die elsewhere.
void TYA::Notify(void *item, TListNotification action)
{
    auto *holder = static_cast<TYR *>(item);
    // The first array to take a holder becomes its m_array; another array that takes it too relies
    // on a free notification instead.
    if (action == lnAdded) {
        if (!holder->m_array)
            holder->m_array = this;
        else if (holder->m_array != this)
            LinkFreeNotification(this, holder);
    } else if (holder->m_array == this
        && std::find(List().begin(), List().end(), item) == List().end()) {
        // Cleared only when no entry is left: with one holder at indexes 0 and 2, taking out index
        // 2 keeps m_array set.
        holder->m_array = nullptr;
    }
}

void TYA::untrack(TYR *holder)
{
    if (holder == m_recycled) {
        m_recycled = nullptr;
        m_recycledToken.reset();
        m_recycledSpare = false;
    }
}

void TYA::forget(TYR *holder)
{
    untrack(holder);
    Remove(holder);
}

void TYA::release(TYR *holder)
{
    // A holder still further down this array stays there: only its top entry went.
    if (!holder || holder->m_array == this)
        return;
    // One spare at most, and never a holder that another array has.
    if (!m_recycledSpare && holder->IsFloatHolder() && !holder->m_array) {
        // The one kept before comes back without asking its token again.
        if (holder == m_recycled && m_recycledToken->alive) {
            // The two owners are the holder and m_recycledToken; a third is a weak handle
            // elsewhere, which would see the reused float change its value.
            if (m_recycledToken.use_count() == 2) {
                m_recycledSpare = true;
                return;
            }
        } else if (holder->ClassType() == tyrFloat::classInfo()) {
            // Only an exact tyrFloat gets here, since descendants carry the float flag too.
            std::shared_ptr<const LifeToken> token = holder->lifeToken();
            if (token.use_count() == 2) {
                m_recycled = holder;
                m_recycledToken = std::move(token);
                m_recycledSpare = true;
                return;
            }
        }
    }
    // Untracked before the free, so m_recycled is not left pointing at a dead holder.
    untrack(holder);
    holder->Free();
}

void TYA::runDestruction()
{
    TObjList::runDestruction();
    // A spare is in no list, so the base cannot free it; a tracked float that is not spare is only
    // forgotten here.
    TYR *spare = m_recycledSpare ? m_recycled : nullptr;
    untrack(m_recycled);
    if (spare)
        spare->Free();
}

} // namespace kiv
