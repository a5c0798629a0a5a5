#pragma once

#include "foundation/tcopersistent.h"
#include "platform/classes/weakref.h"
#include "platform/core/datetime.h"
#include "platform/core/variant.h"

#include <QChar>
#include <QString>

#include <cstdint>

namespace kiv {

class TField;
class TYA;

// A value holder of an argument array: native code, stored forms and scenarios pass values to
// each other as arrays of these. Conversions a holder does not offer raise the base texts.
class TYR : public TCoPersistent
{
    KIV_CLASS(TYR, TCoPersistent)

public:
    // The holder that carries the value: itself, or what a reference stands for.
    virtual TYR *GetValue();
    virtual double AsFloat();
    virtual void AsVariant(Variant &value);
    virtual void AssignToField(TField *field);
    // A field compares through IsEqualField; anything else raises.
    virtual bool IsEqual(TObject *object);
    virtual bool IsEqualField(TField *field);

    Variant AsVariant()
    {
        Variant value;
        AsVariant(value);
        return value;
    }

    // A float holder (or a descendant): a flag, not a class test, on the arithmetic's path.
    bool IsFloatHolder() const { return m_floatHolder; }

protected:
    TYR() = default;

    // A field destination gets edit mode, then the value; others go to the base (which fails).
    void AssignTo(TPersistent *dest) override;
    // Leaves its array when freed by someone else than the array.
    void runDestruction() override;

    bool m_floatHolder = false;

private:
    friend class TYA;
    TYA *m_array = nullptr;
};

// The class name of an object for the texts; "nil" for none.
QString TYRClassNameOf(const TObject *object);

} // namespace kiv
