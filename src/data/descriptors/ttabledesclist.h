#pragma once

#include "data/descriptors/ttabledesc.h"
#include "foundation/tobjectdesclist.h"
#include "platform/classes/weakref.h"

namespace kiv {

// The tables of one alias.
class TTableDescList : public TObjectDescList
{
    KIV_CLASS(TTableDescList, TObjectDescList)

public:
    // Held weakly: nil once the alias is freed.
    TAliasDesc *AliasDesc() const { return m_alias.get(); }
    TTableDesc *ForceTable(const QString &name);

protected:
    explicit TTableDescList(TAliasDesc *alias);

private:
    WeakRef<TAliasDesc> m_alias;
};

} // namespace kiv
