/*
 * Checks that published properties can be written and read by name through a Variant, with the
 * conversions this involves. Each test gets a fresh TRttiLeaf from the fixture and addresses it as
 * a plain TObject, so the access rests on run-time type information and not on the static type. A
 * table drives the successful round trips; the other tests cover values that do not convert,
 * references to a freed object and the defaults of variant and currency properties.
 */
#include "platform/classes/rtti.h"
#include "platform/classes/weakref.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "rttifixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace rttifixture;
namespace {

class RttiVariant : public ::testing::Test
{
protected:
    OwnedPtr<TRttiLeaf> m_leaf {TRttiLeaf::Create(nullptr)};
    // Initialised from m_leaf, so it has to stay declared after it. It owns nothing.
    TObject *m_object = m_leaf.get();
};

TEST_F(RttiVariant, everyKindRoundTripsThroughVariant)
{
    OwnedPtr<TRttiBase> buddy(TRttiBase::Create(nullptr));
    auto holder = MakeShared<TValueHolder>(3);
    const TMethod click = MakeMethod<&TRttiLeaf::LeafClick>(m_leaf.get());
    struct Row
    {
        const char *name;
        Variant in;
        // The type expected on reading, which may differ from the type written: the text -17 goes
        // into Count and comes back as varInteger.
        TVarType outType;
        std::function<void(const Variant &)> check;
    };
    // The rows run in order on one object, so a later row overwrites an earlier one for the same
    // property. Some values show a conversion rule: $1F is hexadecimal, 16 + 15 = 31; fractions
    // use a decimal comma; Letter keeps only the first character of a longer text. The Amount row
    // is the upper limit of Currency, which counts in units of 1/10000, so its raw value is the
    // largest signed 64-bit integer.
    const Row rows[] = {
        {"Count", Variant(42), varInteger, [](const Variant &v) { EXPECT_EQ(v.toInt(), 42); }},
        {"Count", Variant(u"-17"_s), varInteger,
            [](const Variant &v) { EXPECT_EQ(v.toInt(), -17); }},
        {"Count", Variant(u"$1F"_s), varInteger,
            [](const Variant &v) { EXPECT_EQ(v.toInt(), 31); }},
        {"Visible", Variant(true), varBoolean, [](const Variant &v) { EXPECT_TRUE(v.toBool()); }},
        {"Visible", Variant(u"false"_s), varBoolean,
            [](const Variant &v) { EXPECT_FALSE(v.toBool()); }},
        {"Align", Variant(u"paBottom"_s), varString,
            [](const Variant &v) { EXPECT_EQ(v.toString(), u"paBottom"_s); }},
        {"Align", Variant(1), varString,
            [](const Variant &v) { EXPECT_EQ(v.toString(), u"paTop"_s); }},
        {"Styles", Variant(u"[psItalic]"_s), varString,
            [](const Variant &v) { EXPECT_EQ(v.toString(), u"[psItalic]"_s); }},
        {"Letter", Variant(u"Щука"_s), varString,
            [](const Variant &v) { EXPECT_EQ(v.toString(), u"Щ"_s); }},
        {"Caption", Variant(12.5), varString,
            [](const Variant &v) { EXPECT_EQ(v.toString(), u"12,5"_s); }},
        {"Ratio", Variant(u"0,25"_s), varDouble,
            [](const Variant &v) { EXPECT_EQ(v.toDouble(), 0.25); }},
        {"Big", Variant(-5'000'000'000LL), varInt64,
            [](const Variant &v) { EXPECT_EQ(v.toInt64(), -5'000'000'000LL); }},
        {"Amount", Variant(u"922337203685477,5807"_s), varCurrency,
            [](const Variant &v) { EXPECT_EQ(v.toCurrency().raw(), 9223372036854775807LL); }},
        {"Stamp", Variant(u"31.12.2024"_s), varDate,
            [](const Variant &v) { EXPECT_EQ(VarToStr(v), u"31.12.2024"_s); }},
        {"Data", VarArrayOf({Variant(1), Variant(u"два"_s)}), varArray | varVariant,
            [](const Variant &v) { EXPECT_EQ(VarArrayGet(v, 1).toString(), u"два"_s); }},
        {"Buddy", Variant(buddy->weakRef()), 20,
            [&](const Variant &v) { EXPECT_EQ(v.toObject(), buddy.get()); }},
        {"OnClick", Variant(click), varString,
            [&](const Variant &v) { EXPECT_EQ(v.toMethod(), click); }},
        {"Value", Variant::fromInterface(holder), varUnknown,
            [&](const Variant &v) {
                // The interface part of the holder may lie at another address than the object
                // itself, so the holder is cast to IInterface before the pointers are compared.
                EXPECT_EQ(v.toInterface().get(), static_cast<IInterface *>(holder.get()));
            }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SetPropValue(m_object, QString::fromLatin1(r.name), r.in);
        const Variant out = GetPropValue(m_object, QString::fromLatin1(r.name));
        EXPECT_EQ(out.type(), r.outType);
        r.check(out);
    }
    // Passing false asks for the number instead of the names. The last rows for these properties
    // left paTop, which is 1, and psItalic, the second style and so bit 1, which is 2.
    EXPECT_EQ(GetPropValue(m_object, u"Align"_s, false).toInt(), 1);
    EXPECT_EQ(GetPropValue(m_object, u"Styles"_s, false).toInt(), 2);
    EXPECT_EQ(GetVariantProp(m_object, u"Data"_s).type(), varArray | varVariant);
}

// The exception class tells the cases apart: text that is no number raises EConvertError, an
// unknown enumeration name EPropertyConvertError, and a number given for an object reference
// EPropertyError.
TEST_F(RttiVariant, numbersFromBadTextRaiseConvertErrors)
{
    EXPECT_THROW(SetPropValue(m_object, u"Count"_s, Variant(u"12x"_s)), EConvertError);
    EXPECT_THROW(SetPropValue(m_object, u"Ratio"_s, Variant(u"1.5.2"_s)), EConvertError);
    EXPECT_THROW(SetPropValue(m_object, u"Amount"_s, Variant(u"много"_s)), EConvertError);
    EXPECT_THROW(SetPropValue(m_object, u"Align"_s, Variant(u"paMiddle"_s)), EPropertyConvertError);
    EXPECT_THROW(SetPropValue(m_object, u"Buddy"_s, Variant(5)), EPropertyError);
    // Still the initial zero, so the failed conversion of 12x did not store the 12 it starts with.
    EXPECT_EQ(GetOrdProp(m_object, u"Count"_s), 0);
}

TEST_F(RttiVariant, objectValuesTurnNilWhenTheObjectDies)
{
    TRttiBase *buddy = TRttiBase::Create(nullptr);
    SetPropValue(m_object, u"Buddy"_s, Variant(buddy->weakRef()));
    const Variant held = GetPropValue(m_object, u"Buddy"_s);
    ASSERT_EQ(held.toObject(), buddy);
    const WeakRef<TRttiBase> weak(buddy);
    // From here until the next write the test does not read Buddy, because the field behind it is
    // a plain pointer. Only the Variant and the WeakRef, which notice the end of the object, are
    // examined.
    buddy->Free();
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(held.toObject(), nullptr);
    // The Variant now yields null, so writing it clears the property instead of restoring the old
    // address.
    SetPropValue(m_object, u"Buddy"_s, held);
    EXPECT_EQ(GetObjectProp(m_object, u"Buddy"_s), nullptr);
    SetPropValue(m_object, u"Buddy"_s, Null());
    EXPECT_EQ(GetPropValue(m_object, u"Buddy"_s).toObject(), nullptr);
}

TEST_F(RttiVariant, variantAndCurrencyDefaults)
{
    const PropInfo *data = GetPropInfo(m_object, u"Data"_s);
    const PropInfo *amount = GetPropInfo(m_object, u"Amount"_s);
    EXPECT_EQ(data->kind(), tkVariant);
    EXPECT_EQ(amount->kind(), tkFloat);
    EXPECT_EQ(amount->typeInfo()->floatType(), TFloatType::ftCurr);
    // Neither property declares a default in describe(), yet the untouched values count as
    // default: an unassigned Variant and a zero amount.
    EXPECT_TRUE(IsDefaultPropValue(m_object, data));
    EXPECT_TRUE(IsDefaultPropValue(m_object, amount));
    // Null is a value of its own, distinct from the unassigned Variant of a fresh object, so Data
    // is no longer at its default afterwards.
    SetVariantProp(m_object, u"Data"_s, Null());
    SetFloatProp(m_object, u"Amount"_s, 0.5);
    EXPECT_FALSE(IsDefaultPropValue(m_object, data));
    EXPECT_FALSE(IsDefaultPropValue(m_object, amount));
    // One half is 5000 units of 1/10000, so it passes through Currency without rounding and can be
    // compared exactly.
    EXPECT_EQ(GetFloatProp(m_object, u"Amount"_s), 0.5);
}

} // namespace
} // namespace kiv
