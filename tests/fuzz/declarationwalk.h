#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"

#include <unordered_set>
#include <vector>

// How the script targets free an input's declarations again: the components below the root
// class at start are remembered; whatever an input adds below them is found and freed.
namespace kiv::fuzz {

class DeclarationSnapshot
{
public:
    // Remembers every component below `root` (and `root` itself).
    void take(TComponent *root)
    {
        m_known.clear();
        collect(root);
    }

    // The components below `root` that were not there when taken, topmost only.
    std::vector<TComponent *> added(TComponent *root) const
    {
        std::vector<TComponent *> found;
        collectNew(root, found);
        return found;
    }

    // Frees what `added` finds; one freed may take others with it.
    void freeAdded(TComponent *root) const
    {
        std::vector<WeakRef<TComponent>> found;
        for (TComponent *component : added(root))
            found.emplace_back(component);
        for (const WeakRef<TComponent> &component : found) {
            if (TComponent *alive = component.get())
                alive->Free();
        }
    }

private:
    void collect(TComponent *component)
    {
        m_known.insert(component);
        for (int i = 0; i < component->ComponentCount(); ++i)
            collect(component->Components(i));
    }

    void collectNew(TComponent *component, std::vector<TComponent *> &found) const
    {
        for (int i = 0; i < component->ComponentCount(); ++i) {
            TComponent *child = component->Components(i);
            if (m_known.count(child))
                collectNew(child, found);
            else
                found.push_back(child);
        }
    }

    std::unordered_set<TComponent *> m_known;
};

} // namespace kiv::fuzz
