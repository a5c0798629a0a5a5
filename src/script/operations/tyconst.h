/*
 * Declares operations that each carry one value of a fixed type and put it on the argument array
 * when DoAfterIt runs. The value is read afresh on each run and a run does not change it, so a
 * value set between two runs shows from the second on. The classes differ in the value's type and
 * in how it is kept: the object is only watched, the others are held by value.
 */
#pragma once

#include "platform/classes/weakref.h"
#include "platform/core/datetime.h"
#include "script/events/ty.h"

#include <QChar>
#include <QString>

namespace kiv {

// Constants: each pushes a new holder of its Value and answers 0.

class tyFloat : public TY
{
    KIV_CLASS(tyFloat, TY)
    KIV_TY_STEPS(tyFloat)

public:
    static void describe(ClassBuilder<tyFloat> &c);
    double Value() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    // An unset constant pushes 0.
    double m_value = 0;
};

class tyDateTime : public TY
{
    KIV_CLASS(tyDateTime, TY)
    KIV_TY_STEPS(tyDateTime)

public:
    static void describe(ClassBuilder<tyDateTime> &c);
    TDateTime Value() const { return m_value; }
    void SetValue(TDateTime value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    TDateTime m_value = 0;
};

class tyInteger : public TY
{
    KIV_CLASS(tyInteger, TY)
    KIV_TY_STEPS(tyInteger)

public:
    static void describe(ClassBuilder<tyInteger> &c);
    // Signed 32 bits, so whole numbers above 2147483647 do not fit here.
    std::int32_t Value() const { return m_value; }
    void SetValue(std::int32_t value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    std::int32_t m_value = 0;
};

class tyBoolean : public TY
{
    KIV_CLASS(tyBoolean, TY)
    KIV_TY_STEPS(tyBoolean)

public:
    static void describe(ClassBuilder<tyBoolean> &c);
    bool Value() const { return m_value; }
    void SetValue(bool value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    bool m_value = false;
};

// A UTF-16 unit.
class tyChar : public TY
{
    KIV_CLASS(tyChar, TY)
    KIV_TY_STEPS(tyChar)

public:
    static void describe(ClassBuilder<tyChar> &c);
    // One unit cannot hold a character beyond U+FFFF: U+1F600 takes the two units D83D and DE00
    // and needs a tyString.
    QChar Value() const { return m_value; }
    void SetValue(QChar value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    // A default QChar is U+0000, so an unset constant pushes that character.
    QChar m_value;
};

class tyString : public TY
{
    KIV_CLASS(tyString, TY)
    KIV_TY_STEPS(tyString)

public:
    static void describe(ClassBuilder<tyString> &c);
    // The reference points into this component: copy the text if it must outlive the component or
    // a later SetValue.
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    QString m_value;
};

// Holds its object weakly: nil once the object is freed.
class tyObject : public TY
{
    KIV_CLASS(tyObject, TY)
    KIV_TY_STEPS(tyObject)

public:
    static void describe(ClassBuilder<tyObject> &c);
    TObject *Value() const { return m_value.get(); }
    // Takes no ownership; the object may be freed elsewhere while it is set here.
    void SetValue(TObject *value) { m_value = value; }
    std::int32_t DoAfterIt(TYA *args) override;

protected:
    using TY::TY;

private:
    WeakRef<TObject> m_value;
};

} // namespace kiv
