/*
 * Runs native routines by name for late-bound callers. Two factories fix the mode: the root class
 * acts as its own object with no instance passed on, while any other object is paired with a class
 * and handed to the routine. A call checks that the object is alive, picks the entry by name and
 * lets the entry's Call fill the result.
 */
#include "script/declarations/tclsdsp.h"

#include "foundation/kivsys.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"

#include <vector>

namespace kiv {

TClsDsp::TClsDsp(TObject *object, TCls *cls, bool passInstance)
    : m_wrapper(object)
    , m_cls(cls)
    , m_passInstance(passInstance)
{ }

std::shared_ptr<TClsDsp> TClsDsp::OfRoot(TCls *root)
{
    return std::shared_ptr<TClsDsp>(new TClsDsp(root, root, false));
}

std::shared_ptr<TClsDsp> TClsDsp::OfObject(TObject *object, TCls *cls)
{
    return std::shared_ptr<TClsDsp>(new TClsDsp(object, cls, true));
}

HRESULT TClsDsp::QueryInterface(const InterfaceId &id, void **object)
{
    if (&id == &IDispatchLike::iid() || &id == &IInterface::iid()) {
        *object = static_cast<IDispatchLike *>(this);
        return S_OK;
    }
    return m_wrapper.QueryInterface(id, object);
}

// The root view looks only at the root's own routines (the globals); an object's view walks its
// class and the ancestors below the root, whose routines are not members of any class.
TEntryItem *TClsDsp::findRoutine(const QString &name) const
{
    TCls *cls = m_cls.get();
    // For the root view the stop marker is null and the step yields null, so the body runs at most
    // once.
    const TCls *root = m_passInstance ? RootCls() : nullptr;
    for (; cls && cls != root; cls = m_passInstance ? cls->ClsParent() : nullptr) {
        TCompItem *item = nullptr;
        // The nearest class owning the name decides: if its item is no TEntryItem the answer is
        // nil, and ancestors are not tried.
        if (cls->FindOwnItem(name, item))
            return AsClassOrNil<TEntryItem>(item);
    }
    return nullptr;
}

Variant TClsDsp::invoke(const QString &name, std::span<const Variant> args)
{
    TObject *object = m_wrapper.GetObject();
    if (!object)
        RaiseArgsError({"Invoke", name, "object freed"});
    TEntryItem *entry = findRoutine(name);
    if (!entry)
        RaiseArgsError({"Invoke", name, "unknown name"});
    std::vector<Variant> arguments(args.begin(), args.end());
    // An empty vector may have a null data(), so one unassigned Variant is put in; high still
    // comes from args.size(), giving -1 for no arguments and 1 for two.
    if (arguments.empty())
        arguments.emplace_back();
    Variant result;
    entry->Call(result, m_passInstance ? object : nullptr, arguments.data(), int(args.size()) - 1);
    return result;
}

} // namespace kiv
