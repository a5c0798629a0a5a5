/*
 * Finds, builds and compares a statement's parameters. Lookups by name go through FindParam, so
 * the caseless match and the rule that the first of equal names wins hold for them alike. ParseSQL
 * uses the markers from ParseSQLParams twice: forwards to rebuild the list, then backwards to put
 * the placeholders into the text.
 */
#include "platform/db/tparams.h"

#include "platform/classes/tcomponent.h"
#include "platform/db/dbmessages.h"

namespace kiv {

TParam *TParams::FindParam(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (QString::compare(Items(i)->Name(), name, Qt::CaseInsensitive) == 0)
            return Items(i);
    }
    return nullptr;
}

TParam *TParams::ParamByName(const QString &name) const
{
    TParam *param = FindParam(name);
    if (!param) {
        // Stays null for an owner that is no component, or for none.
        const TComponent *component = nullptr;
        if (m_owner && m_owner->InheritsFrom(TComponent::classInfo()))
            component = static_cast<const TComponent *>(m_owner);
        DatabaseError(DbMessage::ParameterNotFound, {name}, component);
    }
    return param;
}

TParam *TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    TParam *param = TCollection::Add<TParam>();
    param->SetName(name);
    param->SetDataType(type);
    param->SetParamType(paramType);
    return param;
}

void TParams::AddParam(TParam *param)
{
    param->SetCollection(this);
}

void TParams::RemoveParam(TParam *param)
{
    // A parameter that belongs to another list stays there.
    if (param->Collection() == this)
        param->SetCollection(nullptr);
}

void TParams::AssignValues(const TParams *values)
{
    for (int i = 0; i < values->Count(); ++i) {
        const TParam *source = values->Items(i);
        // Names unknown here are skipped without an error, and parameters that `values` lacks stay
        // as they are.
        if (TParam *target = FindParam(source->Name()))
            target->Assign(const_cast<TParam *>(source));
    }
}

void TParams::Assign(TPersistent *source)
{
    TCollection::Assign(source);
}

bool TParams::IsEqual(const TParams *other) const
{
    if (!other || other->Count() != Count())
        return false;
    // Compared by position, so the same parameters in another order are not equal.
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->IsEqual(other->Items(i)))
            return false;
    }
    return true;
}

void TParams::GetParamList(std::vector<TParam *> &list, const QString &names) const
{
    // Empty parts are skipped, so "A;;B;" gives A and B. When a name is missing, those before it
    // are already in `list` as the error is raised.
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            list.push_back(ParamByName(name));
    }
}

Variant TParams::ParamValues(const QString &names) const
{
    std::vector<TParam *> list;
    GetParamList(list, names);
    if (list.size() == 1)
        return list.front()->Value();
    std::vector<Variant> values;
    for (const TParam *param : list)
        values.push_back(param->Value());
    return VarArrayOf(values);
}

QString TParams::ParseSQL(const QString &sql, bool doCreate, SqlDialect dialect)
{
    const std::vector<TSqlParamMarker> markers = ParseSQLParams(sql, TParamCheck::On, dialect);
    if (doCreate) {
        BeginUpdate();
        try {
            int next = 0;
            for (const TSqlParamMarker &marker : markers) {
                // Indexes below `next` hold the parameters already met, so one found there is a
                // repeat. With the list B, A and the text ":A :B :A", A moves to 0, B to 1, and
                // the second :A is skipped.
                TParam *param = FindParam(marker.name);
                if (param && param->Index() < next)
                    continue;
                if (!param)
                    param = CreateParam(ftUnknown, marker.name, ptUnknown);
                param->SetIndex(next++);
            }
            // What remains from `next` on has no marker in the text.
            while (Count() > next)
                Delete(Count() - 1);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }
    QString text = sql;
    // From the last marker to the first, as each replacement shifts the text after it: in "a=:x
    // and b=:yy", replacing ":x" first would move ":yy" from 11 to 10.
    for (auto marker = markers.rbegin(); marker != markers.rend(); ++marker)
        text.replace(marker->position, marker->length, u'?');
    return text;
}

} // namespace kiv
