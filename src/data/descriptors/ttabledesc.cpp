/*
 * Describes a table that keeps its own indexes but no transaction state. Begin, end and cancel
 * each find the connection anew, from the table's collection to the alias to its connection, and
 * forward the call. Where that path breaks off, they do nothing.
 */
#include "data/descriptors/ttabledesc.h"

#include "data/connections/taliasdesc.h"
#include "data/connections/tconndesc.h"
#include "data/descriptors/ttabledesclist.h"
#include "foundation/tnamedcollectionitem.h"

namespace kiv {

using namespace Qt::StringLiterals;

void TTableDesc::describe(ClassBuilder<TTableDesc> &c)
{
    c.implements<ITransactionControl>();
    c.prop(u"SubList"_s, &TTableDesc::SubList, &TTableDesc::SetSubList).defaultValue(false);
}

TTableDesc::TTableDesc(TCollection *collection)
    : TDBObjectDesc(collection)
    , m_indexes(TNamedCollection::Create(TNamedCollectionItem::classInfo()))
{ }

void TTableDesc::runDestruction()
{
    m_indexes.reset();
    inherited::runDestruction();
}

TAliasDesc *TTableDesc::GetAliasDesc() const
{
    // The cast gives nil both for a table in no collection and for one in another kind of
    // collection.
    auto *tables = dynamic_cast<TTableDescList *>(Collection());
    return tables ? tables->AliasDesc() : nullptr;
}

ITransactionControl *TTableDesc::connectionScopes() const
{
    // Nothing is cached, so a scope ends on whichever connection the alias gives at that moment.
    TAliasDesc *alias = GetAliasDesc();
    return alias ? alias->GetConnDesc() : nullptr;
}

void TTableDesc::BeginScope()
{
    if (ITransactionControl *scopes = connectionScopes())
        scopes->BeginScope();
}

void TTableDesc::EndScope()
{
    if (ITransactionControl *scopes = connectionScopes())
        scopes->EndScope();
}

void TTableDesc::CancelScope()
{
    if (ITransactionControl *scopes = connectionScopes())
        scopes->CancelScope();
}

} // namespace kiv
