#pragma once

#include "data/descriptors/tdbobjectdesc.h"
#include "foundation/kivdbintf.h"
#include "foundation/tnamedcollection.h"

namespace kiv {

class TAliasDesc;

// A table of an alias. Its transaction scopes are those of its alias's connection.
class TTableDesc : public TDBObjectDesc, public ITransactionControl
{
    KIV_CLASS(TTableDesc, TDBObjectDesc)

public:
    static void describe(ClassBuilder<TTableDesc> &c);

    // Plain named items, owned.
    TNamedCollection *Indexes() const { return m_indexes.get(); }
    bool SubList() const { return m_subList; }
    void SetSubList(bool subList) { m_subList = subList; }
    // The alias owning the table list; nil outside one.
    TAliasDesc *GetAliasDesc() const;

    void BeginScope() override;
    void EndScope() override;
    void CancelScope() override;

protected:
    explicit TTableDesc(TCollection *collection);

    void runDestruction() override;

private:
    ITransactionControl *connectionScopes() const;

    OwnedPtr<TNamedCollection> m_indexes;
    bool m_subList = false;
};

} // namespace kiv
