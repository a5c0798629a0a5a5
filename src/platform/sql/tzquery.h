#pragma once

#include "platform/sql/tzabstractrodataset.h"

namespace kiv {

class TZUpdateSQL;

// The updatable query. Post and Delete write through the update object's statements
// (TZUpdateSQL) inside the operation itself, as one unit (under one savepoint in an open
// PostgreSQL transaction); only when they succeed does the row take its new values, which then
// are also its old ones. A failing statement leaves the edit as it was, the values kept. Without
// an update object, or with an empty statement for the change, Post and Delete raise.
class TZQuery : public TZAbstractRODataset
{
    KIV_CLASS(TZQuery, TZAbstractRODataset)

public:
    static void describe(ClassBuilder<TZQuery> &c);

    TZUpdateSQL *UpdateObject() const { return m_updateObject; }
    // Takes the object from the query it served before.
    void SetUpdateObject(TZUpdateSQL *updateObject);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

protected:
    explicit TZQuery(TComponent *owner);
    ~TZQuery() override;

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;
    bool GetCanModify() const override { return !m_readOnly; }
    void InternalPost() override;
    void InternalDelete() override;
    // Sends the update object's statements of the change as one unit; the row takes its new
    // values only after this succeeded. Descendants wrap it (a transaction scope around it).
    virtual void writeUpdate(TUpdateKind kind);

private:
    TZUpdateSQL *m_updateObject = nullptr;
    bool m_readOnly = false;
};

} // namespace kiv
