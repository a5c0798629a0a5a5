#pragma once

#include "platform/forms/kernel/tdatamodule.h"

#include <functional>

namespace kiv {

// How a component joins and leaves the component list of the root (work window) that owns it;
// the script host's roots install it. Without one there are no roots to join.
struct TKIVRootMembership
{
    std::function<void(TComponent *)> add;
    std::function<void(TComponent *)> remove;
};
void setKIVRootMembership(TKIVRootMembership membership);
void AddToKIVRoot(TComponent *component);
void RemoveFromKIVRoot(TComponent *component);

// A data module that is a member of its root's component list from its creation to its
// destruction.
class TKIVDataModule : public TDataModule
{
    KIV_CLASS(TKIVDataModule, TDataModule)

public:
    static void describe(ClassBuilder<TKIVDataModule> &c);

    // The root environment's status text (a single blank); what is written goes there.
    QString StatusText() const;
    void SetStatusText(const QString &text);

protected:
    using TDataModule::TDataModule;

    void Init() override;
    void BeforeDestruction() override;
};

} // namespace kiv
