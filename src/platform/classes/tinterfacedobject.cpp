/*
 * Answers interface queries from the class's interface table, where describe enters IInterface,
 * and turns a miss into E_NOINTERFACE.
 */
#include "platform/classes/tinterfacedobject.h"

namespace kiv {

void TInterfacedObject::describe(ClassBuilder<TInterfacedObject> &c)
{
    c.implements<IInterface>();
}

HRESULT TInterfacedObject::QueryInterface(const InterfaceId &id, void **object)
{
    return GetInterface(id, object) ? S_OK : E_NOINTERFACE;
}

TInterfacedObject::~TInterfacedObject() = default;

} // namespace kiv
