// The callbacks the binding frame generates from a member's C++ type, over a probe class.
#include "env/scriptvalues.h"
#include "foundation/tkiverror.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "scripthost/bindingtable.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Most members return their argument changed in a simple way, so a wrong conversion shows in the
// result. Cell, SetCell, Stored and SetStored all work on the one field "stored", which lets a
// test write through one accessor and check through another.
class TProbe : public TPersistent
{
    KIV_CLASS(TProbe, TPersistent)

public:
    int Twice(int value) const { return 2 * value; }
    // The test passes 5000000000, which a 32-bit step anywhere on the way in or out would spoil.
    std::int64_t Big(std::int64_t value) const { return value + 1; }
    bool Flip(bool value) const { return !value; }
    double Half(double value) const { return value / 2; }
    Currency Money(Currency value) const { return value; }
    QString Upper(const QString &text) const { return text.toUpper(); }
    Variant Same(const Variant &value) const { return value; }
    TProbe *Other(TProbe *other) const { return other; }
    void *Pointer() const { return m_pointer; }
    TDuplicates Next(TDuplicates value) const { return value; }
    // The outcome depends on the incoming index as well as on the text: "abc" with 4 leaves 3 + 4
    // = 7. A callback that passed in a zero instead of the caller's value would leave 3.
    bool Find(const QString &text, int &index) const
    {
        index = int(text.size()) + index;
        return true;
    }
    int Sum(const std::vector<Variant> &values) const
    {
        int sum = 0;
        for (const Variant &value : values)
            sum += value.toInt();
        return sum;
    }
    void Touch() { ++touched; }
    int Cell(int row, int column) const { return 10 * row + column + stored; }
    // The inverse of Cell for the same row and column: SetCell(3, 4, 100) stores 100 - 34 = 66,
    // and Cell(3, 4) then gives 34 + 66 = 100. Swapped indexes would store a different number.
    void SetCell(int row, int column, int value) { stored = value - 10 * row - column; }
    int Stored() const { return stored; }
    void SetStored(int value) { stored = value; }

    int touched = 0;
    int stored = 0;
    // Holds a bare address without ownership; a test points it at an object or at a local
    // variable.
    void *m_pointer = nullptr;

protected:
    TProbe() = default;
};

// Adds nothing to TProbe; it is there as a distinct descendant class for the checks on instances
// and object arguments.
class TProbeChild : public TProbe
{
    KIV_CLASS(TProbeChild, TProbe)

protected:
    TProbeChild() = default;
};

// The case table names its instance by kind because the objects themselves are created anew for
// each case, after the table is built.
enum class Instance { Probe, Child, Nil, Foreign };

// Owns one object of each class and frees them when the scope ends, also when an assertion leaves
// the test early.
struct Objects
{
    Objects()
        : probe(TProbe::Create())
        , child(TProbeChild::Create())
        , foreign(TStringList::Create())
    { }
    ~Objects()
    {
        probe->Free();
        child->Free();
        foreign->Free();
    }
    // Returns the common base because the foreign object is no TProbe; that is what lets a case
    // hand a callback an instance of the wrong class. Nil has no label of its own and takes the
    // default branch.
    TObject *of(Instance kind) const
    {
        switch (kind) {
        case Instance::Probe:
            return probe;
        case Instance::Child:
            return child;
        case Instance::Foreign:
            return foreign;
        default:
            return nullptr;
        }
    }
    TProbe *probe;
    TProbe *child;
    TStringList *foreign;
};

// Builds the form in which an open array reaches a callback: the element count first, then the
// elements. The count is given apart from the items so that a case can make them disagree:
// openArray({1, 2}, 5) yields the values 5, 1, 2.
Variant openArray(std::initializer_list<Variant> items, int count)
{
    std::vector<Variant> values {Variant(count)};
    values.insert(values.end(), items);
    return VarArrayOf(values);
}

// One call of a generated callback. A case with "raises" set expects an exception, and its result
// and type are then not looked at; the others are compared with both.
struct ShapeCase
{
    const char *name;
    TBindingRow row;
    Instance instance;
    // The callback receives these with the index of the last one, so two arguments go in with 1
    // and an empty list with -1.
    std::vector<Variant> args;
    // The expected result text and VarType; or the exception expected.
    QString result;
    // A null text, as {} gives, means that only the type is compared; the Null variant case relies
    // on this.
    TVarType type = varEmpty;
    std::function<bool(const std::exception &)> raises;
};

// Makes a predicate that accepts E and its descendants, since dynamic_cast matches derived classes
// too. The case expecting a plain Exception therefore also passes with a more specific class
// derived from it.
template<class E> std::function<bool(const std::exception &)> raising()
{
    return [](const std::exception &e) { return dynamic_cast<const E *>(&e) != nullptr; };
}

TEST(BindingCallback, ConvertsChecksAndStoresAsTheMemberTypeSays)
{
    // Limits are tried from both sides: ordinal 2 passes while 3 and -1 raise, and 5000000000 fits
    // the 64-bit argument but not the 32-bit one. The last case has no arguments here because its
    // object exists only inside the loop, which adds it.
    const ShapeCase cases[] = {
        {"32-bit argument and result", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s), Instance::Probe,
            {Variant(21)}, u"42"_s, varInteger, {}},
        {"a text argument converts to the number", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s),
            Instance::Probe, {Variant(u"7"_s)}, u"14"_s, varInteger, {}},
        {"a text that is no number", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s), Instance::Probe,
            {Variant(u"x"_s)}, {}, varEmpty, raising<EVariantTypeCastError>()},
        {"a 64-bit value into a 32-bit argument", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s),
            Instance::Probe, {Variant(5000000000LL)}, {}, varEmpty,
            raising<EVariantOverflowError>()},
        {"64-bit argument and result", FuncRow<&TProbe::Big>(u"TPROBE.BIG"_s), Instance::Probe,
            {Variant(5000000000LL)}, u"5000000001"_s, varInt64, {}},
        {"Boolean", FuncRow<&TProbe::Flip>(u"TPROBE.FLIP"_s), Instance::Probe, {Variant(false)},
            u"True"_s, varBoolean, {}},
        {"Double", FuncRow<&TProbe::Half>(u"TPROBE.HALF"_s), Instance::Probe, {Variant(3)},
            u"1.5"_s, varDouble, {}},
        {"Currency", FuncRow<&TProbe::Money>(u"TPROBE.MONEY"_s), Instance::Probe, {Variant(2.5)},
            u"2.5"_s, varCurrency, {}},
        {"string", FuncRow<&TProbe::Upper>(u"TPROBE.UPPER"_s), Instance::Probe, {Variant(u"abc"_s)},
            u"ABC"_s, varString, {}},
        {"Variant passes unchanged", FuncRow<&TProbe::Same>(u"TPROBE.SAME"_s), Instance::Probe,
            {Variant::null()}, {}, varNull, {}},
        {"enumeration as a 64-bit ordinal", FuncRow<&TProbe::Next>(u"TPROBE.NEXT"_s),
            Instance::Probe, {Variant(2)}, u"2"_s, varInt64, {}},
        {"ordinal outside the enumeration", FuncRow<&TProbe::Next>(u"TPROBE.NEXT"_s),
            Instance::Probe, {Variant(3)}, {}, varEmpty, raising<ERangeError>()},
        {"negative ordinal", FuncRow<&TProbe::Next>(u"TPROBE.NEXT"_s), Instance::Probe,
            {Variant(-1)}, {}, varEmpty, raising<ERangeError>()},
        {"nil instance", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s), Instance::Nil, {Variant(1)},
            {}, varEmpty, raising<TKIVError>()},
        {"foreign instance", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s), Instance::Foreign,
            {Variant(1)}, {}, varEmpty, raising<TKIVError>()},
        {"descendant instance", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s), Instance::Child,
            {Variant(1)}, u"2"_s, varInteger, {}},
        {"fewer arguments than parameters", FuncRow<&TProbe::Twice>(u"TPROBE.TWICE"_s),
            Instance::Probe, {}, {}, varEmpty, raising<Exception>()},
        {"empty open array", FuncRow<&TProbe::Sum>(u"TPROBE.SUM"_s), Instance::Probe,
            {openArray({}, 0)}, u"0"_s, varInteger, {}},
        {"open array of three", FuncRow<&TProbe::Sum>(u"TPROBE.SUM"_s), Instance::Probe,
            {openArray({1, 2, 3}, 3)}, u"6"_s, varInteger, {}},
        {"open array shorter than its count", FuncRow<&TProbe::Sum>(u"TPROBE.SUM"_s),
            Instance::Probe, {openArray({1, 2}, 5)}, {}, varEmpty,
            raising<EVariantBadIndexError>()},
        {"open array counted by a text", FuncRow<&TProbe::Sum>(u"TPROBE.SUM"_s), Instance::Probe,
            {VarArrayOf({Variant(u"x"_s), Variant(1)})}, {}, varEmpty, raising<EVariantError>()},
        {"open array that is no array", FuncRow<&TProbe::Sum>(u"TPROBE.SUM"_s), Instance::Probe,
            {Variant(3)}, {}, varEmpty, raising<EVariantError>()},
        {"object argument of a foreign class", FuncRow<&TProbe::Other>(u"TPROBE.OTHER"_s),
            Instance::Probe, {}, {}, varEmpty, raising<TKIVError>()},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // New objects for each case keep state such as "stored" from leaking into the next one.
        Objects objects;
        // The table is const while a callback takes a pointer to modifiable variants, so each case
        // works on a copy.
        std::vector<Variant> args = c.args;
        // The case is picked by its name, so renaming it in the table without changing this text
        // would call Other with no argument. The string_view makes this a comparison of
        // characters, not of pointers.
        if (std::string_view(c.name) == "object argument of a foreign class")
            args.push_back(ObjectToVariant(objects.foreign));
        Variant result;
        // The index of the last argument, not the count: -1 when there are none.
        const int high = int(args.size()) - 1;
        Variant *data = args.empty() ? nullptr : args.data();
        if (c.raises) {
            try {
                c.row.proc(result, objects.of(c.instance), data, high);
                // Reached only when the callback returned normally; the failure is recorded and
                // the loop goes on with the next case.
                ADD_FAILURE() << "no exception";
            } catch (const std::exception &e) {
                EXPECT_TRUE(c.raises(e)) << typeid(e).name() << ": " << e.what();
            }
            // A failing call must leave the caller's variant as it was, so arguments and instance
            // have to be checked before anything is stored.
            EXPECT_TRUE(result.isEmpty()) << "the result was written before the failure";
            continue;
        }
        c.row.proc(result, objects.of(c.instance), data, high);
        EXPECT_EQ(VarType(result), c.type);
        // Tests for null rather than empty, so a case can still expect an empty text by giving a
        // non-null one.
        if (!c.result.isNull()) {
            // The decimal separator may be a comma, depending on the settings in force; replacing
            // it makes "2,5" and "2.5" compare equal.
            EXPECT_EQ(result.toString().replace(u',', u'.'), c.result);
        }
    }
}

TEST(BindingCallback, ModeBytesFollowTheParameters)
{
    // One byte for each parameter: 0 for a value or const reference, 1 for a reference the member
    // may change, 3 for an open array. A member without parameters still has one byte, 2.
    EXPECT_EQ(FuncRow<&TProbe::Twice>(u"A.B"_s).modes, std::vector<std::uint8_t> {0});
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas,
    // and braces do not protect the one inside the list.
    EXPECT_EQ(FuncRow<&TProbe::Find>(u"A.B"_s).modes, (std::vector<std::uint8_t> {0, 1}));
    EXPECT_EQ(FuncRow<&TProbe::Sum>(u"A.B"_s).modes, std::vector<std::uint8_t> {3});
    EXPECT_EQ(ProcRow<&TProbe::Touch>(u"A.B"_s).modes, std::vector<std::uint8_t> {2});
    EXPECT_EQ(FuncRow<&TProbe::Twice>(u"A.B"_s).kind, TBindingKind::Func);
    EXPECT_EQ(ProcRow<&TProbe::Touch>(u"A.B"_s).kind, TBindingKind::Proc);
}

TEST(BindingCallback, VarArgumentIsWrittenBack)
{
    Objects objects;
    const TBindingRow row = FuncRow<&TProbe::Find>(u"TPROBE.FIND"_s);
    // The array is not const since the callback stores the changed index back into args[1].
    Variant args[] = {Variant(u"abc"_s), Variant(4)};
    Variant result;
    row.proc(result, objects.probe, args, 1);
    EXPECT_EQ(VarType(result), varBoolean);
    EXPECT_EQ(VarType(args[1]), varInteger);
    EXPECT_EQ(args[1].toInt(), 7) << "the initial index is read, the final one written back";
}

TEST(BindingCallback, ObjectsAndPointersTravelAsObjects)
{
    Objects objects;
    Variant result;
    // The parameter is declared as TProbe, so passing the child also shows that a descendant is
    // accepted and comes back as the same object.
    Variant args[] = {ObjectToVariant(objects.child)};
    FuncRow<&TProbe::Other>(u"TPROBE.OTHER"_s).proc(result, objects.probe, args, 0);
    EXPECT_EQ(VariantToObject(result), objects.child);

    // Nil is a valid object argument, unlike a nil instance, which raises.
    Variant nil[] = {ObjectToVariant(nullptr)};
    FuncRow<&TProbe::Other>(u"TPROBE.OTHER"_s).proc(result, objects.probe, nil, 0);
    EXPECT_EQ(VariantToObject(result), nullptr);

    // A pointer to an object scripts know comes back as that object; any other address as none.
    ObjectToVariant(objects.foreign);
    // The member returns void*, so nothing in its type says that the address belongs to an object;
    // the callback has to find that out from the address.
    objects.probe->m_pointer = objects.foreign;
    FuncRow<&TProbe::Pointer>(u"TPROBE.POINTER"_s).proc(result, objects.probe, nullptr, -1);
    EXPECT_EQ(VariantToObject(result), objects.foreign);
    int plain = 0;
    objects.probe->m_pointer = &plain;
    FuncRow<&TProbe::Pointer>(u"TPROBE.POINTER"_s).proc(result, objects.probe, nullptr, -1);
    EXPECT_EQ(VariantToObject(result), nullptr);
}

TEST(BindingCallback, ProceduresLeaveTheResultAlone)
{
    Objects objects;
    // Starts with a value so that both overwriting and clearing the result would show.
    Variant result(5);
    ProcRow<&TProbe::Touch>(u"TPROBE.TOUCH"_s).proc(result, objects.probe, nullptr, -1);
    EXPECT_EQ(objects.probe->touched, 1);
    EXPECT_EQ(result.toInt(), 5);
}

TEST(BindingCallback, PropertyAccessorsFindIndexesThenTheValue)
{
    Objects objects;
    const TBindingRow plain = PropRow<&TProbe::Stored, &TProbe::SetStored>(u"TPROBE.STORED"_s);
    // A text is given on purpose: a setter converts its value to the member's parameter type just
    // as a method call does, here "12" to 12.
    Variant value[] = {Variant(u"12"_s)};
    Variant ignored;
    plain.setter(ignored, objects.probe, value, 0);
    EXPECT_EQ(objects.probe->stored, 12);
    // The getter is handed one unassigned argument although Stored takes none; it must ignore it
    // and still answer 12.
    Variant unassigned[] = {Variant()};
    Variant result;
    plain.proc(result, objects.probe, unassigned, 0);
    EXPECT_EQ(result.toInt(), 12);
    // A row made without a setter keeps a null pointer there, so a caller has to check it before
    // writing.
    EXPECT_EQ(PropRow<&TProbe::Stored>(u"TPROBE.STORED"_s).setter, nullptr);

    const TBindingRow cell = IndexedPropRow<&TProbe::Cell, &TProbe::SetCell>(u"TPROBE.CELL"_s);
    EXPECT_EQ(cell.kind, TBindingKind::IndexedProp);
    EXPECT_EQ(cell.indexCount, 2);
    // Indexes come first in the order of the parameters and the value last: row 3, column 4, value
    // 100. SetCell then stores 100 - 34 = 66.
    Variant write[] = {Variant(3), Variant(4), Variant(100)};
    cell.setter(ignored, objects.probe, write, 2);
    EXPECT_EQ(objects.probe->stored, 100 - 34);
    Variant read[] = {Variant(1), Variant(2)};
    // Reading takes the indexes alone, so the last index is 1, not 2. Row 1 and column 2 give 12,
    // and the 66 stored before makes 78.
    cell.proc(result, objects.probe, read, 1);
    EXPECT_EQ(result.toInt(), 12 + 66);
    // The setter has to check the class of the instance just as the getter does, because it would
    // otherwise write a TProbe field into a string list.
    try {
        cell.setter(ignored, objects.foreign, write, 2);
        ADD_FAILURE() << "a foreign instance was written";
    } catch (const TKIVError &) { }
}

} // namespace
} // namespace kiv
