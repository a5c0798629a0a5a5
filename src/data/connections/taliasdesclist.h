#pragma once

#include "data/connections/taliasdesc.h"
#include "foundation/tobjectdesclist.h"

namespace kiv {

// The aliases, loaded once from the aliases table.
class TAliasDescList : public TObjectDescList
{
    KIV_CLASS(TAliasDescList, TObjectDescList)

public:
    bool Loaded() const { return m_loaded; }
    // Once: each row with a ROOTID loads into the alias of that name; a row with a blank ROOTID
    // loads into the first alias when asked to and the list has one, else it is skipped.
    void LoadFromDataSet(TDataSet *dataSet, bool useFirstForBlank);
    // After loading (or for a blank name) the alias must exist: a missing one raises the
    // named-list error. Before loading an unknown name makes a new alias.
    TAliasDesc *FindAlias(const QString &name);
    TAliasDesc *ForceAlias(const QString &name);
    TAliasDesc *FindAliasDesc(const QString &name) const
    {
        return static_cast<TAliasDesc *>(FindDesc(name));
    }
    // Nil out of range.
    TAliasDesc *AliasAt(int index) const { return static_cast<TAliasDesc *>(DescAt(index)); }

protected:
    // The item class is TAliasDesc or a descendant.
    explicit TAliasDescList(const ClassInfo *itemClass = TAliasDesc::classInfo())
        : TObjectDescList(itemClass)
    { }

private:
    bool m_loaded = false;
};

} // namespace kiv
