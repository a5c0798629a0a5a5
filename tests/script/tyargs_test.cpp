/*
 * Exercises TYA, an array of value holders that is used both by index and as a stack whose top is
 * the last entry. EntryAt gives the entry itself, while ValueAt and Top look through a reference
 * to the holder it stands for. RemoveTop disposes of entries, whereas PopTop hands the holder to
 * the caller, who must free it. The later tests cover the reuse of dropped floats and the making
 * of holders from an argument list.
 */
#include "foundation/kivco.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/currency.h"
#include "tyfixture.h"

#include <functional>

namespace kiv::tytest {
namespace {

using TyArgs = TyTest;

TEST_F(TyArgs, IndexesCountFromTheEndWhenNegative)
{
    const OwnedPtr<TYA> array(floats({1, 2, 3}));
    struct Case
    {
        int index;
        // Empty when the index is out of range and ValueAt must answer null.
        std::optional<double> value;
    };
    // With three holders the valid indexes run from -3 to 2: -1 is the same entry as 2, and -3 the
    // same as 0.
    for (const Case &c : std::initializer_list<Case> {{0, 1}, {1, 2}, {2, 3}, {-1, 3}, {-2, 2},
             {-3, 1}, {3, std::nullopt}, {-4, std::nullopt}, {100, std::nullopt}}) {
        SCOPED_TRACE(c.index);
        TYR *holder = array->ValueAt(c.index);
        // Stops the test on a mismatch, since a holder returned for an index without an expected
        // value would lead to reading an empty optional.
        ASSERT_EQ(holder != nullptr, c.value.has_value());
        if (holder) {
            EXPECT_EQ(holder->AsFloat(), *c.value);
        }
    }
    EXPECT_EQ(array->Top()->AsFloat(), 3);
}

TEST_F(TyArgs, TheTopOfAnEmptyArrayIsNilAndRemovingFromItDoesNothing)
{
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(array->Top(), nullptr);
    EXPECT_EQ(array->PopTop(), nullptr);
    // Asking for more entries than there are is allowed, here and in ReplaceTop.
    array->RemoveTop(3);
    array->ReplaceTop(nullptr, 2);
    EXPECT_EQ(array->Count(), 0);
}

TEST_F(TyArgs, PopRemoveAndReplaceWorkOnTheTop)
{
    const OwnedPtr<TYA> array(floats({1, 2, 3, 4}));
    const OwnedPtr<TYR> popped(array->PopTop());
    EXPECT_EQ(popped->AsFloat(), 4);
    EXPECT_EQ(
        contents(array.get()), QStringList({u"tyrFloat 1"_s, u"tyrFloat 2"_s, u"tyrFloat 3"_s}));

    // The count says how many entries go before the new one is added: 1, 2, 3 loses 3 and 2 and
    // becomes 1, x.
    array->ReplaceTop(tyrString::Create(u"x"_s), 2);
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 1"_s, u"tyrString x"_s}));
    // A nil holder only removes.
    array->ReplaceTop(nullptr, 1);
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 1"_s}));
    array->RemoveTop(5);
    EXPECT_EQ(array->Count(), 0);
}

TEST_F(TyArgs, AReferenceAnswersWhatItStandsForAndStaysAReferenceWhenPopped)
{
    const OwnedPtr<TYA> array(floats({7}));
    TYR *seven = array->EntryAt(0);
    // The reference stands for a holder lower in the same array, so index 1 leads back to index 0.
    array->Add(tyrRef::Create(seven));
    EXPECT_EQ(array->Top(), seven);
    EXPECT_EQ(array->ValueAt(-1), seven);
    EXPECT_EQ(array->EntryAt(-1)->ClassType(), tyrRef::classInfo());
    // Popping takes the reference itself out: the holder it stands for stays where it was.
    const OwnedPtr<TYR> popped(array->PopTop());
    EXPECT_EQ(popped->ClassType(), tyrRef::classInfo());
    EXPECT_EQ(array->Count(), 1);
    EXPECT_EQ(popped->GetValue(), seven);
    // Once what it stands for is gone a reference answers nil.
    array->RemoveTop();
    EXPECT_EQ(popped->GetValue(), nullptr);
}

TEST_F(TyArgs, AHolderFreedElsewhereLeavesItsArray)
{
    const OwnedPtr<TYA> array(floats({1, 2, 3}));
    // The holder is freed directly, not through the array. The array must drop the entry and close
    // the gap, or it would keep a dead pointer.
    array->EntryAt(1)->Free();
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 1"_s, u"tyrFloat 3"_s}));
}

// PushFloat takes back a float the array let go of, but only one nobody can tell from a new
// one: not one someone watches, holds or still finds further down the array.
TEST_F(TyArgs, AFloatComesBackForPushFloatOnlyWhenNobodyElseHasIt)
{
    struct Case
    {
        const char *name;
        // Given the array holding one float 2 that PushFloat took back from an earlier push.
        std::function<void(TYA *)> run;
    };
    const Case cases[] = {
        {"pushed and dropped again and again",
            [](TYA *array) {
                // Kept for comparing addresses only, which is how the loop can tell that the same
                // holder returned.
                TYR *first = array->Top();
                for (int i = 3; i < 8; ++i) {
                    array->RemoveTop();
                    array->PushFloat(i);
                    EXPECT_EQ(array->Top(), first) << "the same float comes back";
                    EXPECT_EQ(array->Top()->AsFloat(), i);
                }
                EXPECT_EQ(contents(array), QStringList({u"tyrFloat 7"_s}));
            }},
        {"watched by a weak handle",
            [](TYA *array) {
                // If the watched float were kept and reused, this handle would go on to show 5 as
                // if it were the old 2.
                const WeakRef<TYR> watched(array->Top());
                array->RemoveTop();
                EXPECT_EQ(watched.get(), nullptr) << "freed, not kept";
                array->PushFloat(5);
                EXPECT_EQ(watched.get(), nullptr);
                EXPECT_EQ(contents(array), QStringList({u"tyrFloat 5"_s}));
            }},
        {"taken out with PopTop",
            [](TYA *array) {
                // The popped float now belongs to the test. The second push follows a removal,
                // where reuse is possible, and the popped one must still read 2.
                const OwnedPtr<TYR> taken(array->PopTop());
                array->PushFloat(5);
                EXPECT_NE(array->Top(), taken.get());
                array->RemoveTop();
                array->PushFloat(6);
                EXPECT_EQ(taken->AsFloat(), 2);
                EXPECT_EQ(contents(array), QStringList({u"tyrFloat 6"_s}));
            }},
        {"referred to by a reference below",
            [](TYA *array) {
                array->Add(tyrRef::Create(array->Top()));
                // Puts the reference at the bottom and its float on top, so that RemoveTop takes
                // the float. Reusing that float would make the reference answer 5 instead of null.
                array->Exchange(0, 1);
                array->RemoveTop();
                array->PushFloat(5);
                // A failed ASSERT leaves only this lambda; the remaining cases still run.
                ASSERT_EQ(array->Count(), 2);
                EXPECT_EQ(array->ValueAt(0), nullptr) << "the reference saw its float go";
                EXPECT_EQ(array->Top()->AsFloat(), 5);
            }},
        {"also further down the array",
            [](TYA *array) {
                TYR *twice = array->Top();
                // The same pointer now sits at 0 and 1. Dropping the upper entry must neither free
                // the float nor offer it for reuse, or the lower 2 would turn into 5.
                array->Add(twice);
                array->RemoveTop();
                ASSERT_EQ(array->Count(), 1);
                EXPECT_EQ(array->EntryAt(0), twice) << "the entry below stays";
                array->PushFloat(5);
                EXPECT_EQ(contents(array), QStringList({u"tyrFloat 2"_s, u"tyrFloat 5"_s}));
                array->RemoveTop(2);
                EXPECT_EQ(array->Count(), 0);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OwnedPtr<TYA> array(TYA::Create(nullptr));
        // Pushing 1, dropping it and pushing 2 gives each case a float that has already been
        // reused once.
        array->PushFloat(1);
        array->RemoveTop();
        array->PushFloat(2);
        c.run(array.get());
    }
}

TEST_F(TyArgs, ContextIsKept)
{
    const OwnedPtr<TYA> array(TYA::Create(owner()));
    EXPECT_EQ(array->Context(), owner());
}

TEST_F(TyArgs, CreateArgsMakesOneHolderPerArgumentByKind)
{
    TComponent *component = TComponent::Create(owner());
    // A raw pointer argument is checked against the registered objects, so the component must be
    // registered before CreateArgs runs.
    RegisterAlive(component);
    // A valid address, but of nothing registered, for the case where the pointer holder must end
    // up nil.
    int notRegistered = 5;
    // The order matters: the checks after the loop pick the pointer, object and class holders by
    // their positions 8 to 11.
    const OwnedPtr<TYA> array(TYA::CreateArgs(nullptr,
        {ConstArg(42), ConstArg(true), ConstArg('c'), ConstArg(QChar(u'Ж')), ConstArg(2.0),
            ConstArg("utf8"), ConstArg(u"текст"), ConstArg(u"строка"_s),
            ConstArg(static_cast<const void *>(component)),
            ConstArg(static_cast<const void *>(&notRegistered)),
            ConstArg(static_cast<TObject *>(component)), ConstArg(TComponent::classInfo()),
            ConstArg(Variant(u"v"_s)), ConstArg(static_cast<long long>(1) << 40)}));
    struct Expected
    {
        const ClassInfo *cls;
        // Left empty for the pointer and object holders, whose values are compared by address
        // after the loop.
        QString published;
    };
    // Both character types share tyrChar, and the three kinds of text share tyrString. The last
    // value is 1 shifted by 40, which is 1099511627776 and too large for 32 bits, so it needs
    // tyrInt64.
    const std::vector<Expected> expected {{tyrInteger::classInfo(), u"42"_s},
        {tyrBoolean::classInfo(), u"True"_s}, {tyrChar::classInfo(), u"c"_s},
        {tyrChar::classInfo(), u"Ж"_s}, {tyrFloat::classInfo(), u"2"_s},
        {tyrString::classInfo(), u"utf8"_s}, {tyrString::classInfo(), u"текст"_s},
        {tyrString::classInfo(), u"строка"_s}, {tyrPointer::classInfo(), {}},
        {tyrPointer::classInfo(), {}}, {tyrObject::classInfo(), {}},
        {tyrClass::classInfo(), u"TComponent"_s}, {tyrVariant::classInfo(), u"v"_s},
        {tyrInt64::classInfo(), u"1099511627776"_s}};
    // The loop indexes the expected list by the array's count, so the sizes must agree first.
    ASSERT_EQ(array->Count(), int(expected.size()));
    for (int i = 0; i < array->Count(); ++i) {
        SCOPED_TRACE(i);
        TYR *holder = array->ValueAt(i);
        EXPECT_EQ(holder->ClassType(), expected[size_t(i)].cls);
        if (!expected[size_t(i)].published.isEmpty()) {
            EXPECT_EQ(GetPropValue(holder, u"Value"_s).toString(), expected[size_t(i)].published);
        }
    }
    // A pointer holds only a live registered object; any other address gives nil.
    EXPECT_EQ(static_cast<tyrPointer *>(array->ValueAt(8))->Value(), component);
    EXPECT_EQ(static_cast<tyrPointer *>(array->ValueAt(9))->Value(), nullptr);
    EXPECT_EQ(static_cast<tyrObject *>(array->ValueAt(10))->Value(), component);
    EXPECT_EQ(static_cast<tyrClass *>(array->ValueAt(11))->Value(), TComponent::classInfo());
    // Takes the address off the register before the fixture frees the component along with its
    // owner.
    UnregisterAlive(component);
}

TEST_F(TyArgs, CreateArgsRefusesKindsWithoutAHolder)
{
    const IInterfacePtr none;
    struct Case
    {
        ConstArg arg;
        int code;
    };
    // 1 shifted by 63 is one more than the largest signed 64-bit number, so the value cannot be
    // held as a tyrInt64.
    const std::vector<Case> cases {{ConstArg(Currency::fromDouble(1.5)), vtCurrency},
        {ConstArg(none), vtInterface},
        {ConstArg(static_cast<unsigned long long>(1) << 63), vtQWord}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Confirms the argument's kind first, because the expected message below is built from the
        // same code.
        ASSERT_EQ(c.arg.kind(), c.code);
        try {
            // A supported argument comes first, so the refusal happens partway through the list.
            // Free is reached only if no error was raised.
            TYA::CreateArgs(nullptr, {ConstArg(1), c.arg})->Free();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u"Параметр #%1 не поодерживается"_s.arg(c.code));
        }
    }
}

} // namespace
} // namespace kiv::tytest
