/*
 * Holds the insert, modify and delete texts of an updatable query and turns the one for a change
 * into bound statements. boundStatements picks the text by kind, refuses an empty one, and has
 * bindSqlText ask valueOf for the value of a parameter name. valueOf reads the data set's current
 * row, so the call belongs before the row takes its new state. The data set is not owned; a free
 * notification clears the pointer when it goes away.
 */
#include "platform/sql/tzupdatesql.h"

#include "platform/classes/tstringlist.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfmtbcdfield.h"
#include "platform/db/tparams.h"
#include "platform/sql/sqlbinding.h"
#include "platform/sql/sqllog.h"
#include "platform/sql/sqlmessages.h"
#include "platform/sql/tzabstractrodataset.h"

namespace kiv {

void TZUpdateSQL::describe(ClassBuilder<TZUpdateSQL> &c)
{
    c.prop(QStringLiteral("DeleteSQL"), &TZUpdateSQL::DeleteSQL, &TZUpdateSQL::SetDeleteSQL);
    c.prop(QStringLiteral("InsertSQL"), &TZUpdateSQL::InsertSQL, &TZUpdateSQL::SetInsertSQL);
    c.prop(QStringLiteral("ModifySQL"), &TZUpdateSQL::ModifySQL, &TZUpdateSQL::SetModifySQL);
    c.prop(QStringLiteral("Params"), &TZUpdateSQL::Params, &TZUpdateSQL::SetParams);
}

TZUpdateSQL::TZUpdateSQL(TComponent *owner)
    : TComponent(owner)
    , m_insertSQL(TStringList::Create())
    , m_modifySQL(TStringList::Create())
    , m_deleteSQL(TStringList::Create())
    , m_params(TParams::Create(this))
{ }

TZUpdateSQL::~TZUpdateSQL() = default;

void TZUpdateSQL::runDestruction()
{
    SetDataSet(nullptr);
    TComponent::runDestruction();
}

void TZUpdateSQL::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_dataSet)
        m_dataSet = nullptr;
}

TStrings *TZUpdateSQL::InsertSQL() const
{
    return m_insertSQL.get();
}

void TZUpdateSQL::SetInsertSQL(TStrings *lines)
{
    // The owned list is filled, not replaced, so a pointer got from InsertSQL stays valid.
    m_insertSQL->Assign(lines);
}

TStrings *TZUpdateSQL::ModifySQL() const
{
    return m_modifySQL.get();
}

void TZUpdateSQL::SetModifySQL(TStrings *lines)
{
    m_modifySQL->Assign(lines);
}

TStrings *TZUpdateSQL::DeleteSQL() const
{
    return m_deleteSQL.get();
}

void TZUpdateSQL::SetDeleteSQL(TStrings *lines)
{
    m_deleteSQL->Assign(lines);
}

void TZUpdateSQL::SetParams(TParams *params)
{
    m_params->Assign(params);
}

void TZUpdateSQL::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The old data set is let go before the pointer moves, so that its removal no longer notifies
    // this object.
    if (m_dataSet)
        m_dataSet->RemoveFreeNotification(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->FreeNotification(this);
}

TStrings *TZUpdateSQL::SQL(TUpdateKind kind) const
{
    switch (kind) {
    case ukInsert:
        return m_insertSQL.get();
    case ukModify:
        return m_modifySQL.get();
    case ukDelete:
        break;
    }
    return m_deleteSQL.get();
}

std::vector<SqlStatement> TZUpdateSQL::boundStatements(TUpdateKind kind, SqlDialect dialect)
{
    const QString text = SQL(kind)->Text();
    if (text.trimmed().isEmpty()) {
        // Indexed by kind, so the names must stand in the order of TUpdateKind's values.
        static const char *const kNames[] = {"ModifySQL", "InsertSQL", "DeleteSQL"};
        DatabaseError(
            QString::fromUtf16(sqlmsg::kNoUpdateStatement).arg(QLatin1String(kNames[kind])),
            m_dataSet);
    }
    return bindSqlText(
        text, TParamCheck::On, dialect, [&](const QString &name) { return valueOf(name, text); });
}

SqlParam TZUpdateSQL::valueOf(const QString &name, const QString &statement)
{
    if (m_dataSet) {
        // The whole name is tried first: a field really called OLD_CODE wins over the old value of
        // CODE.
        if (const TField *field = m_dataSet->FindField(name))
            return {ParamValueOf(field), field->DataType()};
        // Drops the four characters of the prefix: OLD_CODE gives CODE. The result is used only
        // once a prefix has matched.
        const QString bare = name.mid(4);
        if (name.startsWith(u"NEW_", Qt::CaseInsensitive)) {
            if (const TField *field = m_dataSet->FindField(bare))
                return {ParamValueOf(field), field->DataType()};
        }
        if (name.startsWith(u"OLD_", Qt::CaseInsensitive)) {
            if (const TField *field = m_dataSet->FindField(bare)) {
                // A TZAbstractRODataset answers the version to check against even after a
                // rollback; another data set gives its plain OldValue.
                auto *query = dynamic_cast<TZAbstractRODataset *>(m_dataSet);
                return {
                    query ? query->updateOldValue(field) : field->OldValue(), field->DataType()};
            }
        }
    }
    if (const TParam *param = m_params->FindParam(name))
        return {param->Value(), param->DataType()};
    // The separator keeps text and name apart, and the upper case makes :Code and :CODE one entry.
    // A changed text warns anew.
    const QString key = statement + u'\x1f' + name.toUpper();
    if (!m_warned.contains(key)) {
        m_warned.insert(key);
        qCWarning(lcSql).noquote()
            << (m_dataSet ? m_dataSet->Name() : Name()) << ": the update parameter" << name
            << "names no field and no parameter; it is bound as Null";
    }
    return {Null(), ftUnknown};
}

} // namespace kiv
