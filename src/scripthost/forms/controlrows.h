#pragma once

#include "platform/classes/tcomponent.h"
#include "scripthost/bindingtable.h"

namespace kiv {

namespace binding {

// Runs the component constructor of the instance's own class with the owner given: called on a
// memo, a constructor registered on TCustomEdit makes a memo. The new control has no parent.
template<class T> void createLike(Variant &result, TObject *instance, Variant *args, int high)
{
    T *self = CheckInstance<T>(instance);
    checkArgCount(high, 1);
    auto *owner = FromVariant<TComponent *>(args[0]);
    result = ObjectToVariant(self->ClassType()->create(owner));
}

} // namespace binding

// A constructor function of the controls' libraries: one value parameter (the owner or nil), the
// new component as the result.
template<class T> TBindingRow ConstructorRow(const QString &name)
{
    return HandFuncRow(name, T::classInfo(), &binding::createLike<T>, {0});
}

} // namespace kiv
