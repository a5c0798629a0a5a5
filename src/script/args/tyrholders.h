#pragma once

#include "script/args/tyr.h"

namespace kiv {

class tyrBoolean : public TYR
{
    KIV_CLASS(tyrBoolean, TYR)

public:
    static void describe(ClassBuilder<tyrBoolean> &c);
    bool Value() const { return m_value; }
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrBoolean(bool value = false)
        : m_value(value)
    { }

private:
    bool m_value;
};

// One UTF-16 unit: the program's text is Unicode.
class tyrChar : public TYR
{
    KIV_CLASS(tyrChar, TYR)

public:
    static void describe(ClassBuilder<tyrChar> &c);
    QChar Value() const { return m_value; }

protected:
    explicit tyrChar(QChar value = {})
        : m_value(value)
    { }

private:
    QChar m_value;
};

// A class, shown to scripts by its name only.
class tyrClass : public TYR
{
    KIV_CLASS(tyrClass, TYR)

public:
    static void describe(ClassBuilder<tyrClass> &c);
    const ClassInfo *Value() const { return m_value; }
    QString ValueName() const;

protected:
    explicit tyrClass(const ClassInfo *value = nullptr)
        : m_value(value)
    { }

private:
    const ClassInfo *m_value;
};

// Holds only a live object, weakly: an address never becomes an object here, so a script cannot
// forge one.
class tyrPointer : public TYR
{
    KIV_CLASS(tyrPointer, TYR)

public:
    static void describe(ClassBuilder<tyrPointer> &c);
    TObject *Value() const { return m_value.get(); }
    void SetValue(TObject *value) { m_value = value; }
    // The registered live object at the address, else nil.
    void SetAddress(const void *address);

protected:
    explicit tyrPointer(TObject *value = nullptr)
        : m_value(value)
    { }

private:
    WeakRef<TObject> m_value;
};

class tyrDateTime : public TYR
{
    KIV_CLASS(tyrDateTime, TYR)

public:
    static void describe(ClassBuilder<tyrDateTime> &c);
    TDateTime Value() const { return m_value; }
    void SetValue(TDateTime value) { m_value = value; }
    double AsFloat() override { return m_value; }
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrDateTime(TDateTime value = 0)
        : m_value(value)
    { }

private:
    TDateTime m_value;
};

class tyrFloat : public TYR
{
    KIV_CLASS(tyrFloat, TYR)

public:
    static void describe(ClassBuilder<tyrFloat> &c);
    double Value() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    // Final, so that the arithmetic's path reads a float without a call.
    TYR *GetValue() final { return this; }
    double AsFloat() override { return m_value; }
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrFloat(double value = 0)
        : m_value(value)
    {
        m_floatHolder = true;
    }

private:
    double m_value;
};

class tyrInteger : public TYR
{
    KIV_CLASS(tyrInteger, TYR)

public:
    static void describe(ClassBuilder<tyrInteger> &c);
    std::int32_t Value() const { return m_value; }
    double AsFloat() override { return m_value; }
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrInteger(std::int32_t value = 0)
        : m_value(value)
    { }

private:
    std::int32_t m_value;
};

class tyrInt64 : public TYR
{
    KIV_CLASS(tyrInt64, TYR)

public:
    static void describe(ClassBuilder<tyrInt64> &c);
    std::int64_t Value() const { return m_value; }
    double AsFloat() override { return double(m_value); }
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrInt64(std::int64_t value = 0)
        : m_value(value)
    { }

private:
    std::int64_t m_value;
};

class tyrString : public TYR
{
    KIV_CLASS(tyrString, TYR)

public:
    static void describe(ClassBuilder<tyrString> &c);
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value) { m_value = value; }
    double AsFloat() override;
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrString(const QString &value = {})
        : m_value(value)
    { }

private:
    QString m_value;
};

class tyrVariant : public TYR
{
    KIV_CLASS(tyrVariant, TYR)

public:
    static void describe(ClassBuilder<tyrVariant> &c);
    const Variant &Value() const { return m_value; }
    double AsFloat() override;
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    void AssignToField(TField *field) override;
    bool IsEqualField(TField *field) override;

protected:
    explicit tyrVariant(const Variant &value = {})
        : m_value(value)
    { }

private:
    Variant m_value;
};

// Holds its object weakly: it reads nil once the object is freed.
class tyrObject : public TYR
{
    KIV_CLASS(tyrObject, TYR)

public:
    static void describe(ClassBuilder<tyrObject> &c);
    TObject *Value() const { return m_value.get(); }
    // A holder: its value; a field: the field's value; anything else raises.
    double AsFloat() override;
    using TYR::AsVariant;
    void AsVariant(Variant &value) override;
    // Nil clears a field that is not required; a persistent object is assigned by the field.
    void AssignToField(TField *field) override;

protected:
    explicit tyrObject(TObject *value = nullptr)
        : m_value(value)
    { }

private:
    WeakRef<TObject> m_value;
};

// Stands for another holder (weakly): GetValue answers that holder's value.
class tyrRef : public TYR
{
    KIV_CLASS(tyrRef, TYR)

public:
    static void describe(ClassBuilder<tyrRef> &c);
    TYR *Value() const { return m_value.get(); }
    TYR *GetValue() override;

protected:
    explicit tyrRef(TYR *value = nullptr)
        : m_value(value)
    { }

private:
    WeakRef<TYR> m_value;
};

// The holder as a float holder; nil for anything else.
inline tyrFloat *FloatHolderOf(TYR *holder)
{
    return holder && holder->IsFloatHolder() ? static_cast<tyrFloat *>(holder) : nullptr;
}

} // namespace kiv
