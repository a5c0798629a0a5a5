#include "env/scriptvalues.h"
#include "foundation/kivco.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

std::int64_t addressOf(const void *pointer)
{
    return std::int64_t(reinterpret_cast<std::intptr_t>(pointer));
}

class ScriptValues : public testing::Test
{
protected:
    void SetUp() override { resetScriptValueHooks(); }
    void TearDown() override { resetScriptValueHooks(); }
};

TEST_F(ScriptValues, ObjectTravelsAsItsAddressAndComesBack)
{
    const OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    const Variant value = ObjectToVariant(component.get());
    EXPECT_EQ(value.type(), varInt64);
    EXPECT_EQ(value.toInt64(), addressOf(component.get()));
    EXPECT_EQ(VariantToObject(value), component.get());
    // A script that turned it into a plain number still gets it back.
    EXPECT_EQ(VariantToObject(Variant(value.toInt64())), component.get());
}

TEST_F(ScriptValues, NilTravelsAsZero)
{
    const Variant value = ObjectToVariant(nullptr);
    EXPECT_EQ(value.type(), varInt64);
    EXPECT_EQ(value.toInt64(), 0);
    EXPECT_EQ(VariantToObject(value), nullptr);
}

TEST_F(ScriptValues, OnlyLiveRegisteredObjectsComeBack)
{
    const OwnedPtr<TComponent> unregistered(TComponent::Create(nullptr));
    TComponent *freed = TComponent::Create(nullptr);
    const Variant freedValue = ObjectToVariant(freed);
    const std::int64_t freedAddress = addressOf(freed);
    freed->Free();

    struct Case
    {
        const char *name;
        Variant value;
    };
    const Case cases[] = {
        {"address of an object never handed out", Variant(addressOf(unregistered.get()))},
        {"the same as an unsigned number", Variant(std::uint64_t(addressOf(unregistered.get())))},
        {"object Variant of a freed object", freedValue},
        {"address of a freed object", Variant(freedAddress)},
        {"forged address", Variant(std::int64_t(0x1000))},
        {"float", Variant(double(addressOf(unregistered.get())))},
        {"text of an address", Variant(QString::number(addressOf(unregistered.get())))},
        {"Null", Null()},
        {"Unassigned", Unassigned()},
        {"Boolean", Variant(true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VariantToObject(c.value), nullptr);
    }
}

TEST_F(ScriptValues, PointerOfALiveObjectConvertsAsTheObject)
{
    const OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    RegisterAlive(component.get());
    const Variant value = PointerToVariant(component.get());
    EXPECT_TRUE(value.isObject());
    EXPECT_EQ(VariantToObject(value), component.get());

    const int plain = 0;
    const Variant address = PointerToVariant(&plain);
    EXPECT_EQ(address.type(), varInt64);
    EXPECT_EQ(address.toInt64(), addressOf(&plain));
    EXPECT_EQ(VariantToObject(address), nullptr);
}

TEST_F(ScriptValues, MethodsTravelAsMethodValuesOnly)
{
    int receiver = 0;
    const TMethod method {&receiver, &receiver};
    const Variant value = MethodToVariant(method);
    EXPECT_EQ(value.type(), varString);
    EXPECT_EQ(VariantToMethod(value), method);
    EXPECT_EQ(VariantToMethod(Unassigned()), TMethod());
    EXPECT_EQ(VariantToMethod(Null()), TMethod());
    // Sixteen bytes of text are not a code address and a receiver.
    EXPECT_THROW(VariantToMethod(Variant(u"0123456789abcdef"_s)), EVariantTypeCastError);
    EXPECT_THROW(VariantToMethod(Variant(addressOf(&receiver))), EVariantTypeCastError);
}

TObject *g_hookedObject = nullptr;

TEST_F(ScriptValues, ReplacedHooksAreUsedUntilReset)
{
    const OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    g_hookedObject = component.get();
    TScriptValueHooks hooks;
    hooks.objectToVariant = [](TObject *) { return Variant(7); };
    hooks.variantToObject = [](const Variant &) { return g_hookedObject; };
    setScriptValueHooks(hooks);

    EXPECT_EQ(ObjectToVariant(nullptr), Variant(7));
    EXPECT_EQ(VariantToObject(Unassigned()), component.get());
    // Entries left nil keep the default.
    int receiver = 0;
    EXPECT_EQ(
        VariantToMethod(MethodToVariant({&receiver, nullptr})), TMethod({&receiver, nullptr}));

    resetScriptValueHooks();
    EXPECT_EQ(VariantToObject(Unassigned()), nullptr);
    g_hookedObject = nullptr;
}

TEST(ScriptConstArray, TakesTheCountedElements)
{
    const Variant source = VarArrayOf({2, u"a"_s, 3.5, u"unused"_s});
    const std::vector<ConstArg> entries = VariantArrayToConstArray(source);
    ASSERT_EQ(entries.size(), 2u);
    for (const ConstArg &entry : entries)
        EXPECT_EQ(entry.kind(), vtVariant);
    EXPECT_EQ(entries[0].value(), Variant(u"a"_s));
    EXPECT_EQ(entries[1].value(), Variant(3.5));
    EXPECT_TRUE(VariantArrayToConstArray(VarArrayOf({0})).empty());
}

TEST(ScriptConstArray, RefusesCountsTheArrayDoesNotHold)
{
    struct Case
    {
        const char *name;
        Variant source;
    };
    const Case cases[] = {
        {"not an array", Variant(2)},
        {"empty array", VarArrayOf({})},
        {"count beyond the elements", VarArrayOf({3, 1, 2})},
        {"negative count", VarArrayOf({-1, 1})},
        {"count that is no number", VarArrayOf({u"many"_s, 1})},
        {"array starting at 1", VarArrayCreate({1, 2}, varVariant)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(VariantArrayToConstArray(c.source), EVariantError);
    }
}

} // namespace
} // namespace kiv
