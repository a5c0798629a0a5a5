#include "foundation/kivco.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/currency.h"
#include "tyfixture.h"

namespace kiv::tytest {
namespace {

using TyArgs = TyTest;

TEST_F(TyArgs, IndexesCountFromTheEndWhenNegative)
{
    const OwnedPtr<TYA> array(floats({1, 2, 3}));
    struct Case
    {
        int index;
        std::optional<double> value;
    };
    for (const Case &c : std::initializer_list<Case> {{0, 1}, {1, 2}, {2, 3}, {-1, 3}, {-2, 2},
             {-3, 1}, {3, std::nullopt}, {-4, std::nullopt}, {100, std::nullopt}}) {
        SCOPED_TRACE(c.index);
        TYR *holder = array->ValueAt(c.index);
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
    array->EntryAt(1)->Free();
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 1"_s, u"tyrFloat 3"_s}));
}

TEST_F(TyArgs, ContextIsKept)
{
    const OwnedPtr<TYA> array(TYA::Create(owner()));
    EXPECT_EQ(array->Context(), owner());
}

TEST_F(TyArgs, CreateArgsMakesOneHolderPerArgumentByKind)
{
    TComponent *component = TComponent::Create(owner());
    RegisterAlive(component);
    int notRegistered = 5;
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
        QString published;
    };
    const std::vector<Expected> expected {{tyrInteger::classInfo(), u"42"_s},
        {tyrBoolean::classInfo(), u"True"_s}, {tyrChar::classInfo(), u"c"_s},
        {tyrChar::classInfo(), u"Ж"_s}, {tyrFloat::classInfo(), u"2"_s},
        {tyrString::classInfo(), u"utf8"_s}, {tyrString::classInfo(), u"текст"_s},
        {tyrString::classInfo(), u"строка"_s}, {tyrPointer::classInfo(), {}},
        {tyrPointer::classInfo(), {}}, {tyrObject::classInfo(), {}},
        {tyrClass::classInfo(), u"TComponent"_s}, {tyrVariant::classInfo(), u"v"_s},
        {tyrInt64::classInfo(), u"1099511627776"_s}};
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
    const std::vector<Case> cases {{ConstArg(Currency::fromDouble(1.5)), vtCurrency},
        {ConstArg(none), vtInterface},
        {ConstArg(static_cast<unsigned long long>(1) << 63), vtQWord}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(c.arg.kind(), c.code);
        try {
            TYA::CreateArgs(nullptr, {ConstArg(1), c.arg})->Free();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), u"Параметр #%1 не поодерживается"_s.arg(c.code));
        }
    }
}

} // namespace
} // namespace kiv::tytest
