#pragma once

#include "data/datasets/tkivzeosqlocation.h"

namespace kiv {

// The read-only table location: its text selects the whole table, qualified by the list
// control's alias, in the order of its index fields.
class TKIVZeosTLocation : public TKIVZeosQLocation
{
    KIV_CLASS(TKIVZeosTLocation, TKIVZeosQLocation)

public:
    static void describe(ClassBuilder<TKIVZeosTLocation> &c);

    const QString &TableName() const { return m_tableName; }
    // Only a name that differs: "SELECT * FROM " + the qualified name, " WITH (NOLOCK)" on SQL
    // Server, " ORDER BY " + the index fields (";" as ",", " ASC" dropped, in any case).
    void SetTableName(const QString &name);
    // Always read-only; setting it changes nothing.
    bool ReadOnly() const { return true; }
    void SetReadOnly(bool) { }

protected:
    explicit TKIVZeosTLocation(TComponent *owner);

private:
    QString m_tableName;
};

} // namespace kiv
