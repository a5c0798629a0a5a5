#pragma once

#include "data/descriptors/tparametrizedobjectdesc.h"
#include "platform/classes/weakref.h"

namespace kiv {

class TConnectionDesc;

// A database alias: its parameters are the columns of its row in the aliases table.
class TDBAliasDesc : public TParametrizedObjectDesc
{
    KIV_CLASS(TDBAliasDesc, TParametrizedObjectDesc)

public:
    static void describe(ClassBuilder<TDBAliasDesc> &c);

    // Not owned: connections live in the global connection list. Nil once that one is freed.
    TConnectionDesc *ConnDesc() const { return m_connDesc.get(); }
    void SetConnDesc(TConnectionDesc *connDesc);

protected:
    explicit TDBAliasDesc(TCollection *collection)
        : TParametrizedObjectDesc(collection)
    { }

private:
    WeakRef<TConnectionDesc> m_connDesc;
};

} // namespace kiv
