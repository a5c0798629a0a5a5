#pragma once

#include "data/connections/tdbaliasdesc.h"
#include "data/descriptors/ttabledesclist.h"
#include "platform/classes/weakref.h"

namespace kiv {

class TConnDesc;
class TDataSet;

// An alias of the aliases table: its connection, the prefix and suffix written around the names
// of its objects, and its tables. Its parameters are the columns of its row.
class TAliasDesc : public TDBAliasDesc
{
    KIV_CLASS(TAliasDesc, TDBAliasDesc)

public:
    static void describe(ClassBuilder<TAliasDesc> &c);

    const QString &ObjectPrefix() const { return m_objectPrefix; }
    // Stores a changed prefix (with a connection only) and chooses the connection's
    // select-procedure kind: "DBO." in the prefix gives spkExec, else the server kind does.
    void SetObjectPrefix(const QString &prefix);
    const QString &ObjectSuffix() const { return m_objectSuffix; }
    void SetObjectSuffix(const QString &suffix);
    TTableDescList *Tables() const { return m_tables.get(); }
    // The aliases data set the row came from; nil when loaded from a designed one or freed.
    TDataSet *SourceDataSet() const { return m_sourceDataSet.get(); }

    // The connection set for the alias; else the one with the empty name in the global list,
    // which all aliases of the aliases table share (created when missing).
    TConnDesc *GetConnDesc();

    // Reads the current row of an aliases table (missing columns read as empty).
    void LoadFromRow(TDataSet *dataSet);

protected:
    explicit TAliasDesc(TCollection *collection)
        : TDBAliasDesc(collection)
    { }

    void Init() override;
    void runDestruction() override;
    virtual TTableDescList *CreateTables();

private:
    QString m_objectPrefix;
    QString m_objectSuffix;
    WeakRef<TDataSet> m_sourceDataSet;
    OwnedPtr<TTableDescList> m_tables;
};

} // namespace kiv
