#pragma once

#include "data/connections/tdbaliasdesc.h"
#include "data/descriptors/tdbobjectdesc.h"
#include "data/descriptors/tfielddesclist.h"
#include "foundation/tdisplayedobjectdesc.h"
#include "platform/classes/weakref.h"

namespace kiv {

// A list, table or procedure as a source of data, with its property (field) descriptors.
class TDataSetDesc : public TDisplayedObjectDesc
{
    KIV_CLASS(TDataSetDesc, TDisplayedObjectDesc)

public:
    static void describe(ClassBuilder<TDataSetDesc> &c);

    // Not owned: aliases live in the alias list. Nil once the alias is freed.
    TDBAliasDesc *AliasDesc() const { return m_aliasDesc.get(); }
    void SetAliasDesc(TDBAliasDesc *aliasDesc) { m_aliasDesc = aliasDesc; }
    // Owned; made by CreateProps when the descriptor is created.
    TFieldDescList *Props() const { return m_props.get(); }
    // Not owned. Nil once the object descriptor is freed.
    TDBObjectDesc *TableDesc() const { return m_tableDesc.get(); }
    void SetTableDesc(TDBObjectDesc *tableDesc) { m_tableDesc = tableDesc; }

    // A list of TFieldDesc here; descendants answer their own property list classes.
    virtual TFieldDescList *CreateProps();

protected:
    explicit TDataSetDesc(TCollection *collection)
        : TDisplayedObjectDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;

private:
    WeakRef<TDBAliasDesc> m_aliasDesc;
    OwnedPtr<TFieldDescList> m_props;
    WeakRef<TDBObjectDesc> m_tableDesc;
};

} // namespace kiv
