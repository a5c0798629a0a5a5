/*
 * Registers native routines, constants and properties by textual name and checks the script items
 * that result. Names have the shape "Class.Member:ResultClass", with the class and result parts
 * optional. Most registrations use one recording callback that copies its instance and arguments
 * into a shared global, so a test calls through the item and then inspects that global; a second
 * callback with a fixed answer makes it visible which routine ran. The fixture clears the global
 * and looks up the script class of TStrings before each test, since most members are registered
 * there.
 */
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "foundation/tkiverror.h"
#include "modelfixture.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "script/declarations/tarrayitem.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tpropitem.h"
#include "script/declarations/treservedconstitem.h"

#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

// What the last native call received.
struct Received
{
    TObject *instance = nullptr;
    std::vector<Variant> args;
};
// Plain callback functions carry no state of their own, so the record lives here. Every recorded
// call replaces the previous one.
Received g_received;

// `high` is the index of the last argument, not the count: 1 copies two arguments, and -1 copies
// none.
void recordCall(Variant &result, TObject *instance, Variant *args, int high)
{
    g_received = {instance, std::vector<Variant>(args, args + high + 1)};
    result = u"called"_s;
}

void answerSeven(Variant &result, TObject *, Variant *, int)
{
    result = 7;
}

class DeclarationRegistration : public DeclarationModel
{
protected:
    // The base fixture has to run first, because the class lookup needs the declaration model.
    void SetUp() override
    {
        DeclarationModel::SetUp();
        g_received = {};
        strings = ScriptClassOf(TStrings::classInfo());
        ASSERT_NE(strings, nullptr);
    }

    // The cast result is used unchecked, so callers first make sure that the registration gave an
    // entry.
    static TEntryCls *signatureOf(IEntryItem *entry) { return as<TEntryItem>(entry)->EntryCls(); }

    ICls *strings = nullptr;
};

TEST_F(DeclarationRegistration, FunctionJoinsItsClassOnceWithItsResultClass)
{
    // The class part is matched without regard to case: "TSTRINGS" reaches TStrings.
    IEntryItem *add = RegisterFunc(u"TSTRINGS.ADD:Integer"_s, recordCall, {0});
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(strings->OwnItemExists(u"add"_s));
    EXPECT_EQ(as<TEntryItem>(add)->Owner(), as<TCls>(strings));
    TEntryCls *signature = signatureOf(add);
    // The signature's name is built from the kind of routine, the mode bytes and the result class:
    // {0} with Integer gives TFunctionCls_0_Integer.
    EXPECT_EQ(signature->Name(), u"TFunctionCls_0_Integer"_s);
    EXPECT_EQ(as<TFunctionCls>(signature)->ResultCls(), FindClsByName(u"Integer"_s));

    // A taken name refuses any further registration with null, even as a procedure with other
    // modes. The call below proves that the first routine stayed: it answers "called" and not 7.
    EXPECT_EQ(RegisterFunc(u"TSTRINGS.ADD:Integer"_s, answerSeven, {0}), nullptr);
    EXPECT_EQ(RegisterProc(u"TStrings.Add"_s, answerSeven, {2}), nullptr);
    Variant result;
    Variant argument(u"x"_s);
    add->Call(result, nullptr, &argument, 0);
    EXPECT_EQ(result, Variant(u"called"_s));
}

TEST_F(DeclarationRegistration, UnknownOwnerClassCreatesNothing)
{
    EXPECT_EQ(RegisterFunc(u"TNOSUCH.ADD"_s, recordCall, {0}), nullptr);
    EXPECT_EQ(RegisterProp(u"TNOSUCH.Count"_s, recordCall, nullptr), nullptr);
    EXPECT_EQ(RegisterIndexedProp(u"TNOSUCH.Items"_s, 1, recordCall, nullptr), nullptr);
    // Unlike an item's value class, an unknown owner class must not be declared as a placeholder.
    EXPECT_EQ(FindClsByName(u"TNOSUCH"_s), nullptr);
}

// Mode bytes go into the signature's name in order and, except for 2, each yields a parameter
// named after its position. For {0, 1, 3, 4, 2} the name ends in 01342 and there are four
// parameters, _0 to _3: mode 1 sets pfVar on _1, mode 3 sets pfArray on _2, and mode 4 sets
// neither flag on _3. An empty list counts as {2}.
TEST_F(DeclarationRegistration, SignatureNamesAndParametersFollowTheModeBytes)
{
    struct Param
    {
        QString name;
        bool var;
        bool array;
    };
    struct Case
    {
        const char *name;
        QString registration;
        bool function;
        std::vector<std::uint8_t> modes;
        QString signature;
        std::vector<Param> params;
    };
    const Case cases[] = {
        {"global procedure without parameters", u"Beep"_s, false, {2}, u"TProcedureCls_2"_s, {}},
        {"empty modes share the no-parameter signature", u"Beep2"_s, false, {},
            u"TProcedureCls_2"_s, {}},
        {"every mode", u"Mixed"_s, false, {0, 1, 3, 4, 2}, u"TProcedureCls_01342"_s,
            {{u"_0"_s, false, false}, {u"_1"_s, true, false}, {u"_2"_s, false, true},
                {u"_3"_s, false, false}}},
        {"function defaults to Variant", u"TStrings.Pair"_s, true, {0, 0},
            u"TFunctionCls_00_Variant"_s, {{u"_0"_s, false, false}, {u"_1"_s, false, false}}},
        {"only the last class counts", u"Unit.TStrings.Swap:Float"_s, true, {1},
            u"TFunctionCls_1_Float"_s, {{u"_0"_s, true, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TParamModes modes(c.modes.data(), c.modes.size());
        IEntryItem *entry = c.function ? RegisterFunc(c.registration, recordCall, modes)
                                       : RegisterProc(c.registration, recordCall, modes);
        ASSERT_NE(entry, nullptr);
        TEntryCls *signature = signatureOf(entry);
        EXPECT_EQ(signature->Name(), c.signature);
        // A signature is itself a class, so it can be found by name in the registry.
        EXPECT_EQ(FindClsByName(c.signature), signature);
        // The counts must agree before the loop, which indexes the expected list by the
        // signature's parameter count.
        ASSERT_EQ(signature->ParamCount(), int(c.params.size()));
        for (int i = 0; i < signature->ParamCount(); ++i) {
            TParamItem *param = signature->Params(i);
            EXPECT_EQ(param->Name(), c.params[i].name);
            EXPECT_EQ(param->Flags().contains(pfVar), c.params[i].var);
            EXPECT_EQ(param->Flags().contains(pfArray), c.params[i].array);
            EXPECT_EQ(param->Index(), i);
        }
    }
}

TEST_F(DeclarationRegistration, RoutinesOfOneShapeShareTheirSignature)
{
    IEntryItem *first = RegisterFunc(u"TStrings.First:TObject"_s, recordCall, {0, 1});
    // The result class is spelled in another case and the callable is empty; neither affects which
    // signature is chosen.
    IEntryItem *last = RegisterObjFunc(u"TStrings.Last:tobject"_s, {}, {0, 1});
    // Only the result class differs from the first registration, and that is enough for a
    // signature of its own.
    IEntryItem *other = RegisterFunc(u"TStrings.Other:Integer"_s, recordCall, {0, 1});
    ASSERT_TRUE(first && last && other);
    EXPECT_EQ(signatureOf(first), signatureOf(last));
    EXPECT_NE(signatureOf(first), signatureOf(other));
}

TEST_F(DeclarationRegistration, EntriesCallTheirRoutineWithInstanceAndArguments)
{
    TObject *instance = TStringList::Create();
    // Frees the list through its own Free at the end of the test, also when an assertion leaves
    // early.
    std::unique_ptr<TObject, FreeDeleter> guard(instance);
    int boundCalls = 0;
    IEntryItem *plainEntry = RegisterProc(u"TStrings.Plain"_s, recordCall, {0, 0});
    // The callable refers to a local counter, so this entry may be called only while the test is
    // running.
    IEntryItem *boundEntry = RegisterObjProc(u"TStrings.Bound"_s,
        [&boundCalls](Variant &result, TObject *, Variant *args, int high) {
            ++boundCalls;
            result = args[high];
        },
        {0});
    // This entry has neither a routine nor a signature set; calling it below returns the instance.
    auto *bare = TEntryItem::Create(root);
    ASSERT_TRUE(plainEntry && boundEntry);

    Variant args[] = {Variant(1), Variant(u"two"_s)};
    Variant result;
    plainEntry->Call(result, instance, args, 1);
    EXPECT_EQ(g_received.instance, instance);
    ASSERT_EQ(g_received.args.size(), 2u);
    EXPECT_EQ(g_received.args[1], Variant(u"two"_s));

    // The array holds two values, but a high index of 0 passes only the first, so `args[high]` is
    // 1.
    boundEntry->Call(result, instance, args, 0);
    EXPECT_EQ(boundCalls, 1);
    EXPECT_EQ(result, Variant(1));

    bare->Call(result, instance, args, 0);
    EXPECT_EQ(VariantToObject(result), instance);
}

TEST_F(DeclarationRegistration, ConstantsKeepTheirFirstValue)
{
    ICompItem *constant = RegisterConst(u"kivMode:Integer"_s, 3);
    ASSERT_NE(constant, nullptr);
    constant->SetCaption(u"1. kivMode=3"_s);
    auto *item = as<TReservedConstItem>(constant);
    EXPECT_EQ(item->Name(), u"kivMode"_s);
    EXPECT_EQ(item->ClsName(), u"Integer"_s);

    // Registering a constant again returns the existing item, where routines and properties return
    // null. Value 3 and the caption both survive.
    EXPECT_EQ(RegisterConst(u"KIVMODE"_s, 4), constant);
    Variant value;
    item->GetValue(value, nullptr);
    EXPECT_EQ(value, Variant(3));
    EXPECT_EQ(constant->GetCaption(), u"1. kivMode=3"_s);
    // Without a class part a constant gets Variant, while a property registered that way has no
    // class and reports a single space.
    EXPECT_EQ(as<TReservedConstItem>(RegisterConst(u"kivOther"_s, 1))->ClsName(), u"Variant"_s);
}

TEST_F(DeclarationRegistration, ConstantNamesFromOutsideNeverBreakStartUp)
{
    // Command-line names become constants: whatever they hold, the registration must not
    // raise, and a name already taken by a class yields nil.
    ICompItem *odd = RegisterConst(u"kivfoo-bar baz"_s, u"x"_s);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(root->FindItem(u"KIVFOO-BAR BAZ"_s), as<TCompItem>(odd));
    EXPECT_EQ(RegisterConst(u"Integer"_s, 1), nullptr);
    // The refused constant must leave the class that holds the name in place.
    EXPECT_NE(as<TCls>(root->FindItem(u"Integer"_s)), nullptr);
}

TEST_F(DeclarationRegistration, PropertiesCallTheirGetterAndSetter)
{
    TObject *instance = TStringList::Create();
    std::unique_ptr<TObject, FreeDeleter> guard(instance);
    ICompItem *registered = RegisterProp(u"TSTRINGS.Probe:Integer"_s, answerSeven, recordCall);
    ASSERT_NE(registered, nullptr);
    auto *prop = as<TPropItem>(registered);
    EXPECT_EQ(prop->ClsName(), u"Integer"_s);

    Variant value;
    prop->GetValue(value, instance);
    EXPECT_EQ(value, Variant(7));
    // The setter receives the new value as its only argument.
    prop->SetValue(instance, 42);
    EXPECT_EQ(g_received.instance, instance);
    ASSERT_EQ(g_received.args.size(), 1u);
    EXPECT_EQ(g_received.args[0], Variant(42));
    // No stored test was given, and such a property counts as stored.
    EXPECT_TRUE(prop->IsStored(instance));
    EXPECT_EQ(RegisterProp(u"TStrings.probe"_s, answerSeven, nullptr), nullptr);
}

TEST_F(DeclarationRegistration, ReadOnlyPropertyRefusesWritesByName)
{
    auto *prop = as<TPropItem>(RegisterProp(u"TStrings.Fixed"_s, answerSeven, nullptr));
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->ClsName(), u" "_s);
    // The message is compared in full, since it has to tell the script's author which property
    // refused the write.
    try {
        prop->SetValue(nullptr, 1);
        ADD_FAILURE() << "no exception";
    } catch (const TKIVError &e) {
        EXPECT_EQ(e.message(), uR"( ... "SetValue" ... "Fixed" ... "read-only")"_s);
    }
}

TEST_F(DeclarationRegistration, IndexedPropertyWritesIndexesThenValue)
{
    ICompItem *registered
        = RegisterIndexedProp(u"TStrings.Cells:String"_s, 2, recordCall, recordCall);
    auto *cells = as<TArrayPropItem>(registered);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->GetDimCount(), 2);
    EXPECT_EQ(cells->ClsName(), u"String"_s);

    Variant indexes[] = {Variant(1), Variant(2)};
    // The high index covers the indexes alone, here 1 for two of them. The setter gets the value
    // appended as a third argument, whereas the getter below receives just the two indexes.
    cells->SetElement(nullptr, indexes, 1, u"v"_s);
    ASSERT_EQ(g_received.args.size(), 3u);
    EXPECT_EQ(g_received.args[0], Variant(1));
    EXPECT_EQ(g_received.args[1], Variant(2));
    EXPECT_EQ(g_received.args[2], Variant(u"v"_s));

    Variant result;
    cells->GetElement(result, nullptr, indexes, 1);
    EXPECT_EQ(g_received.args.size(), 2u);
    EXPECT_EQ(result, Variant(u"called"_s));
    // The name is already taken, so neither the other case nor the other number of dimensions
    // makes it a new property.
    EXPECT_EQ(RegisterObjIndexedProp(u"TStrings.cells"_s, 1, {}, {}), nullptr);
}

TEST_F(DeclarationRegistration, ClassLevelPropertiesThroughTheClassInterface)
{
    // Called on the class itself, the name carries no class part; the result class still follows
    // the colon.
    ICompItem *prop = strings->AddProp(u"Extra:Float"_s, answerSeven, nullptr);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(as<TPropItem>(prop)->ClsName(), u"Float"_s);
    EXPECT_EQ(strings->AddObjProp(u"EXTRA"_s, {}, {}), nullptr);
}

TEST_F(DeclarationRegistration, LateBoundViewCallsGlobalRoutines)
{
    RegisterFunc(u"RoundSum"_s, recordCall, {0, 0, 0});
    const std::shared_ptr<IDispatchLike> &view = RootEnv()->HostDispatch();
    ASSERT_NE(view, nullptr);
    const Variant args[] = {Variant(1.5), Variant(2), Variant(0)};
    // The view finds the routine by name regardless of case and hands over the arguments in their
    // given order.
    EXPECT_EQ(view->invoke(u"roundsum"_s, args), Variant(u"called"_s));
    ASSERT_EQ(g_received.args.size(), 3u);
    EXPECT_EQ(g_received.args[0], Variant(1.5));
    EXPECT_THROW(view->invoke(u"NoSuchRoutine"_s, {}), TKIVError);
}

} // namespace
} // namespace kiv
