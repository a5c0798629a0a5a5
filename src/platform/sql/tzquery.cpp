/*
 * Writes a query's posts and deletes to the server through its update object before the row in the
 * record store changes. A post goes through beginPost, writeUpdate, changePosted and then the base
 * class; an exception from writeUpdate skips the later steps, so the edit is kept. Query and
 * update object point at each other, and SetUpdateObject keeps both ends in step.
 */
#include "platform/sql/tzquery.h"

#include "platform/db/dbmessages.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzabstractconnection.h"
#include "platform/sql/tzupdatesql.h"

namespace kiv {

void TZQuery::describe(ClassBuilder<TZQuery> &c)
{
    c.prop(QStringLiteral("ReadOnly"), &TZQuery::ReadOnly, &TZQuery::SetReadOnly)
        .defaultValue(false);
    c.prop(QStringLiteral("UpdateObject"), &TZQuery::UpdateObject, &TZQuery::SetUpdateObject);
}

TZQuery::TZQuery(TComponent *owner)
    : TZAbstractRODataset(owner)
{ }

TZQuery::~TZQuery() = default;

void TZQuery::runDestruction()
{
    // Done first, while this is still a whole TZQuery, so that the update object keeps no pointer
    // to it.
    SetUpdateObject(nullptr);
    TZAbstractRODataset::runDestruction();
}

void TZQuery::Notification(TComponent *component, TOperation operation)
{
    TZAbstractRODataset::Notification(component, operation);
    if (operation == opRemove && component == m_updateObject)
        m_updateObject = nullptr;
}

void TZQuery::SetUpdateObject(TZUpdateSQL *updateObject)
{
    if (updateObject == m_updateObject)
        return;
    if (m_updateObject) {
        m_updateObject->RemoveFreeNotification(this);
        if (m_updateObject->DataSet() == this)
            m_updateObject->SetDataSet(nullptr);
    }
    if (updateObject) {
        // An object serves one query: its former one lets go first, which also clears the object's
        // DataSet.
        if (auto *previous = dynamic_cast<TZQuery *>(updateObject->DataSet()))
            previous->SetUpdateObject(nullptr);
        updateObject->FreeNotification(this);
        updateObject->SetDataSet(this);
    }
    m_updateObject = updateObject;
}

void TZQuery::writeUpdate(TUpdateKind kind)
{
    if (!m_updateObject)
        DatabaseError(QString::fromUtf16(sqlmsg::kNoUpdateObject), this);
    TZAbstractConnection &connection = readyConnection();
    executeStatements(connection, m_updateObject->boundStatements(kind, connection.dialect()));
}

void TZQuery::InternalPost()
{
    beginPost();
    // postInsertsAgain is asked only in dsEdit. An edited row whose insert was rolled back gives
    // ukInsert, since a modify would find no row.
    const TUpdateKind kind = State() == dsEdit && !postInsertsAgain() ? ukModify : ukInsert;
    writeUpdate(kind);
    changePosted(kind);
    TZAbstractRODataset::InternalPost();
}

void TZQuery::InternalDelete()
{
    if (!deletesRowNotOnServer())
        writeUpdate(ukDelete);
    TZAbstractRODataset::InternalDelete();
}

} // namespace kiv
