#pragma once

#include "platform/classes/tobject.h"

#include <memory>
#include <utility>

namespace kiv {

// A counted object: held by std::shared_ptr, freed (through Free) when the last holder goes.
// Create one with MakeShared; Init runs before the first holder exists, so shared_from_this is
// usable only afterwards.
class TInterfacedObject : public TObject,
                          public virtual IInterface,
                          public std::enable_shared_from_this<TInterfacedObject>
{
    KIV_CLASS(TInterfacedObject, TObject)

public:
    static void describe(ClassBuilder<TInterfacedObject> &c);

    HRESULT QueryInterface(const InterfaceId &id, void **object) override;

protected:
    TInterfacedObject() = default;
    ~TInterfacedObject() override;
};

template<class T, class... Args> std::shared_ptr<T> MakeShared(Args &&...args)
{
    return std::shared_ptr<T>(T::Create(std::forward<Args>(args)...), FreeDeleter());
}

} // namespace kiv
