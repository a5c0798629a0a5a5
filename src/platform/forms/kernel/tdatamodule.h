#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"

namespace kiv {

// A container without a window for data sets, actions and the like. Created by class it reads
// its resource like a form, then runs OnCreate; CreateNew reads nothing. The screen lists it,
// and references "Module.Component" find it by name.
class TDataModule : public TComponent
{
    KIV_CLASS(TDataModule, TComponent)

public:
    static void describe(ClassBuilder<TDataModule> &c);

    static TDataModule *CreateNew(const ClassInfo *cls, TComponent *owner);
    template<class T> static T *CreateNew(TComponent *owner)
    {
        return static_cast<T *>(CreateNew(T::classInfo(), owner));
    }

    void GetChildren(const TGetChildProc &proc, TComponent *root) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    explicit TDataModule(TComponent *owner);

    void Init() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
};

} // namespace kiv
