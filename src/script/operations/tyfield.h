#pragma once

#include "platform/classes/weakref.h"
#include "platform/db/tfield.h"
#include "script/events/ty.h"

namespace kiv {

class TDataSet;

// A field of a data set by name: Field is the data set's field named FieldName (nil without a
// data set); setting it takes the field's data set and name.
class tyField : public TY
{
    KIV_CLASS(tyField, TY)
    KIV_TY_STEPS(tyField)

public:
    static void describe(ClassBuilder<tyField> &c);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TField *Field()
    {
        TField *found = m_found.get();
        return found && m_dataSet && found->DataSet() == m_dataSet ? found : findField();
    }
    void SetField(TField *field);

protected:
    using TY::TY;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TField *findField();

    TDataSet *m_dataSet = nullptr;
    QString m_fieldName;
    // The field found last: found again only once it is gone or left the data set.
    WeakRef<TField> m_found;
};

// Pushes an object holder of Field (nil without one); 0.
class tyGetField : public tyField
{
    KIV_CLASS(tyGetField, tyField)
    KIV_TY_STEPS(tyGetField)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using tyField::tyField;
};

// Pushes a float holder of the field's value; 1 without a field.
class tyFieldAsFloat : public tyField
{
    KIV_CLASS(tyFieldAsFloat, tyField)
    KIV_TY_STEPS(tyFieldAsFloat)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using tyField::tyField;
    std::int32_t pushedFloat(TYA *args, double &value) override;
};

// Writes the top holder into the field, then takes it off and frees it; 1 without a field or a
// holder.
class tyAssignField : public tyField
{
    KIV_CLASS(tyAssignField, tyField)
    KIV_TY_STEPS(tyAssignField)

public:
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using tyField::tyField;
};

// 0 when the first holder is an object holder of Field; else -1.
class tyCheckField : public tyField
{
    KIV_CLASS(tyCheckField, tyField)
    KIV_TY_STEPS(tyCheckField)

public:
    std::int32_t DoBeforeIt(TYA *args) override;

protected:
    using tyField::tyField;
};

// 0 when the first holder is an object holder of a field named in FieldNames; else -1.
class tyFieldNames : public TY
{
    KIV_CLASS(tyFieldNames, TY)
    KIV_TY_STEPS(tyFieldNames)

public:
    static void describe(ClassBuilder<tyFieldNames> &c);
    const QString &FieldNames() const { return m_fieldNames; }
    void SetFieldNames(const QString &names) { m_fieldNames = names; }
    std::int32_t DoBeforeIt(TYA *args) override;

protected:
    using TY::TY;

private:
    QString m_fieldNames;
};

// The object of the array's first holder when it is an object holder; nil otherwise.
TObject *FirstHolderObject(TYA *args);

} // namespace kiv
