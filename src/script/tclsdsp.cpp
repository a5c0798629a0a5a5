/*
 * Lets a script class be called by name: invoke looks the name up among the class's own items,
 * runs the entry found there and hands back its result.
 */
#include "script/tclsdsp.h"

#include "foundation/kivsys.h"
#include "script/tcls.h"
#include "script/tentryitem.h"

#include <vector>

namespace kiv {

TClsDsp::TClsDsp(TCls *cls)
    : m_cls(cls)
{ }

HRESULT TClsDsp::QueryInterface(const InterfaceId &id, void **object)
{
    // Interface ids are compared by address, so only the objects returned by iid() match, not
    // equal copies.
    const bool known = &id == &IDispatchLike::iid() || &id == &IInterface::iid();
    *object = known ? static_cast<IDispatchLike *>(this) : nullptr;
    return known ? S_OK : E_NOINTERFACE;
}

Variant TClsDsp::invoke(const QString &name, std::span<const Variant> args)
{
    TCls *cls = m_cls.get();
    TCompItem *item = nullptr;
    auto *entry = cls && cls->FindOwnItem(name, item) ? AsClassOrNil<TEntryItem>(item) : nullptr;
    if (!entry)
        RaiseArgsError({"Invoke", name, "unknown name"});
    // The entry works on copies, so what it writes to its arguments never reaches args. With no
    // arguments, one empty Variant gives data() an element to point at while the last index passed
    // is still -1.
    std::vector<Variant> arguments(args.begin(), args.end());
    if (arguments.empty())
        arguments.emplace_back();
    Variant result;
    entry->Call(result, nullptr, arguments.data(), int(args.size()) - 1);
    return result;
}

} // namespace kiv
