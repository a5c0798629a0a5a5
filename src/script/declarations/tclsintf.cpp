/*
 * Wraps an object weakly and answers IClsIntf or IInterface by comparing identifier addresses,
 * with nil and E_NOINTERFACE for others.
 */
#include "script/declarations/tclsintf.h"

namespace kiv {

TClsIntf::TClsIntf(TObject *object)
    : m_object(object ? object->weakRef() : WeakObjectRef())
{ }

HRESULT TClsIntf::QueryInterface(const InterfaceId &id, void **object)
{
    const bool known = &id == &IClsIntf::iid() || &id == &IInterface::iid();
    *object = known ? static_cast<IClsIntf *>(this) : nullptr;
    return known ? S_OK : E_NOINTERFACE;
}

} // namespace kiv
