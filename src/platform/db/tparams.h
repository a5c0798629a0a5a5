#pragma once

#include "platform/classes/tcollection.h"
#include "platform/db/sqlparamparser.h"
#include "platform/db/tparam.h"

#include <vector>

namespace kiv {

// The parameters of a statement. Names ignore case. ParamByName raises "Parameter "%s" not
// found", with the owner's name in front when the owner is a named component.
class TParams : public TCollection
{
    KIV_CLASS(TParams, TCollection)

public:
    TParam *Items(int index) const { return static_cast<TParam *>(TCollection::Items(index)); }
    TParam *operator[](int index) const { return Items(index); }
    TParam *FindParam(const QString &name) const;
    TParam *ParamByName(const QString &name) const;
    TParam *CreateParam(TFieldType type, const QString &name, TParamType paramType);
    void AddParam(TParam *param);
    void RemoveParam(TParam *param);
    // Copies the values (and types) of the other list's parameters of the same names.
    void AssignValues(const TParams *values);
    // Replaces every parameter with a copy of the other list's.
    void Assign(TPersistent *source) override;
    bool IsEqual(const TParams *other) const;
    // The parameters named in "A;B", raising for a missing one.
    void GetParamList(std::vector<TParam *> &list, const QString &names) const;
    // The values of the parameters named in "A;B" (a Variant array for several).
    Variant ParamValues(const QString &names) const;

    // Finds the ":name" markers. With doCreate the list becomes the parameters of the text, in
    // order of first use (a name used twice is one parameter); parameters whose names remain keep
    // their values and types. Answers the text with each marker replaced by "?". The dialect is
    // the connection's where the list's data set knows it (ParseSQLParams).
    QString ParseSQL(
        const QString &sql, bool doCreate, SqlDialect dialect = SqlDialect::PostgreSQL);

    TPersistent *GetOwner() const override { return m_owner; }

protected:
    // Created with TParams::Create(owner) and freed with Free (an OwnedPtr).
    explicit TParams(TPersistent *owner = nullptr)
        : TCollection(TParam::classInfo())
        , m_owner(owner)
    { }

private:
    TPersistent *m_owner;
};

} // namespace kiv
