#pragma once

#include "data/descriptors/tfielddesc.h"
#include "data/descriptors/tfielddesclist.h"
#include "foundation/kivdbintf.h"
#include "foundation/tsparsetexts.h"
#include "platform/db/dbtypes.h"

namespace kiv {

class TParam;

// A property of a list at the database level: its type code, default value and parameter keyword.
class TDBPropDesc : public TFieldDesc, public virtual IrSearchFieldDesc
{
    KIV_CLASS(TDBPropDesc, TFieldDesc)

public:
    static void describe(ClassBuilder<TDBPropDesc> &c);

    // From a type code of ParamName; 0 otherwise.
    int DataSize() const { return m_dataSize; }
    const QString &DefaultValue() const { return m_dbTexts[DefaultValueText]; }
    void SetDefaultValue(const QString &value) { m_dbTexts.set(DefaultValueText, value); }
    // From a type code of ParamName; ftUnknown otherwise.
    TFieldType FieldType() const { return m_fieldType; }
    const QString &ModifySQL() const { return m_dbTexts[ModifySQLText]; }
    void SetModifySQL(const QString &sql) { m_dbTexts.set(ModifySQLText, sql); }
    const QString &ParamName() const { return m_dbTexts[ParamNameText]; }
    // A type code "=" letter size sets FieldType and DataSize and is not stored; a non-numeric
    // size raises the integer conversion error. Anything else is the keyword.
    void SetParamName(const QString &value);
    bool Search() const { return m_search; }
    void SetSearch(bool search) { m_search = search; }

    // A field gets DefaultValue as its text; a parameter DefaultValue, then the keyword's value.
    void AssignTo(TPersistent *dest) override;

    QString GetName() override { return TFieldDesc::GetName(); }
    QString GetCaption() override { return GetDisplayName(); }
    bool GetSearch() override { return m_search; }
    using TFieldDesc::GetName;

protected:
    explicit TDBPropDesc(TCollection *collection)
        : TFieldDesc(collection)
    { }

private:
    void assignKeyword(TParam *param) const;

    enum { DefaultValueText, ModifySQLText, ParamNameText, DBTextCount };

    // Most properties have none of these texts.
    TSparseTexts<DBTextCount> m_dbTexts;
    int m_dataSize = 0;
    TFieldType m_fieldType = ftUnknown;
    bool m_search = false;
};

class TDBPropDescList : public TFieldDescList
{
    KIV_CLASS(TDBPropDescList, TFieldDescList)

protected:
    using TFieldDescList::TFieldDescList;
};

} // namespace kiv
