#pragma once

#include "env/kivclsintf.h"
#include "platform/classes/tobject.h"

namespace kiv {

// A counted wrapper of an object: answers IClsIntf with it. It holds the object weakly, so the
// answer is nil once the object is freed.
class TClsIntf : public IClsIntf
{
public:
    explicit TClsIntf(TObject *object);

    HRESULT QueryInterface(const InterfaceId &id, void **object) override;
    TObject *GetObject() override { return m_object.get(); }

private:
    WeakObjectRef m_object;
};

} // namespace kiv
