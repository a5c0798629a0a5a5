#pragma once

#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "script/declarations/tcls.h"
#include "script/declarations/tentrycls.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/trootcls.h"

#include <algorithm>
#include <initializer_list>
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

// What an input leaves in the model once its declarations are freed: no entry of the given
// signatures below the root class (a type may still be named "Program"), no program variables,
// and every registered class still a live class.
inline bool modelIsClean(std::initializer_list<const TCls *> entrySignatures)
{
    TRootCls *root = RootCls();
    for (int i = 0; i < root->ComponentCount(); ++i) {
        const auto *entry = dynamic_cast<const TEntryItem *>(root->Components(i));
        if (entry
            && std::find(entrySignatures.begin(), entrySignatures.end(), entry->EntryCls())
                != entrySignatures.end())
            return false;
    }
    TCompItem *item = nullptr;
    if (ProgramSignatureCls()->FindOwnItem(QStringLiteral("Vars"), item))
        return false;
    return std::ranges::all_of(RegisteredClasses(), [](const TCls *cls) {
        return cls->InheritsFrom(TCls::classInfo()) && cls->CompItemCount() >= 0;
    });
}

} // namespace kiv::fuzz
