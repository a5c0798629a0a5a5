/*
 * Keeps one process-wide list of resolver functions and asks them for a component by name until
 * one returns a non-null pointer.
 */
#include "platform/classes/findglobalcomponent.h"

#include <algorithm>
#include <vector>

namespace kiv {

namespace {

std::vector<TFindGlobalComponent> &resolvers()
{
    static std::vector<TFindGlobalComponent> procs;
    return procs;
}

} // namespace

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc)
{
    auto &procs = resolvers();
    // A null or already listed proc is ignored; registering it again does not renew its place.
    if (proc && std::find(procs.begin(), procs.end(), proc) == procs.end())
        procs.push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc)
{
    auto &procs = resolvers();
    procs.erase(std::remove(procs.begin(), procs.end(), proc), procs.end());
}

TComponent *FindGlobalComponent(const QString &name)
{
    const auto &procs = resolvers();
    // A resolver must not register or unregister procs while it runs, as that would invalidate
    // these iterators.
    for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
        if (TComponent *component = (*it)(name))
            return component;
    }
    return nullptr;
}

} // namespace kiv
