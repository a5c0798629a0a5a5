#pragma once

#include "platform/classes/tobject.h"
#include "platform/core/interface.h"

#include <memory>
#include <type_traits>

namespace kiv {

// Interface queries. Typed queries (I::iid()) compare interface identities; a query by GUID
// text (from scripts) passes GuidQuery(text) and matches the first entry with that GUID.

inline InterfaceId GuidQuery(const char *guid)
{
    return InterfaceId {guid, nullptr};
}

// The object's own interface table, then, for objects that are themselves an IInterface
// (components, counted objects), their QueryInterface with its fallbacks (a component's bound
// object). Non-counted: the pointer lives as long as the object.
template<class I, class T>
requires std::is_base_of_v<TObject, T> I *Supports(T *object)
{
    if (!object)
        return nullptr;
    void *found = nullptr;
    if (object->GetInterface(I::iid(), &found))
        return static_cast<I *>(found);
    void *unknown = nullptr;
    if (object->GetInterface(IInterface::iid(), &unknown)
        && static_cast<IInterface *>(unknown)->QueryInterface(I::iid(), &found) == S_OK && found)
        return static_cast<I *>(found);
    return nullptr;
}

template<class I> I *Supports(IInterface *intf)
{
    void *found = nullptr;
    if (intf && intf->QueryInterface(I::iid(), &found) == S_OK)
        return static_cast<I *>(found);
    return nullptr;
}

// Counted: the answer shares the holder's count.
template<class I, class T> std::shared_ptr<I> Supports(const std::shared_ptr<T> &holder)
{
    I *found = nullptr;
    if constexpr (std::is_base_of_v<TObject, T>)
        found = Supports<I>(holder.get());
    else
        found = Supports<I>(static_cast<IInterface *>(holder.get()));
    return found ? std::shared_ptr<I>(holder, found) : nullptr;
}

} // namespace kiv
