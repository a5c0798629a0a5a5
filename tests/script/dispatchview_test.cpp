/*
 * Checks the late-bound view that the script root gives for a native object through DispatchOf.
 * The fixture makes a fresh TDispatchChild; the tests register native routines under
 * class-qualified names and call them by bare name through the view's invoke. The routines write
 * to the global g_calls, which SetUp clears, so a test can tell both that a call arrived and which
 * object it got. Further tests cover a nil object, an object freed while its view is still held,
 * and the entry-record forms of AddProc, which must raise and leave the root's item count
 * unchanged.
 */
#include "env/scriptregistration.h"
#include "foundation/kivsys.h"
#include "foundation/tkiverror.h"
#include "modelfixture.h"
#include "platform/classes/supports.h"
#include "platform/core/exceptions.h"

#include <functional>
#include <vector>

namespace kiv {
using namespace scripttest;
namespace {

// Native classes no test registers before it asks for their view.
class TDispatchBase : public TComponent
{
    KIV_CLASS(TDispatchBase, TComponent)

protected:
    using TComponent::TComponent;
};

class TDispatchChild : public TDispatchBase
{
    KIV_CLASS(TDispatchChild, TDispatchBase)

protected:
    using TDispatchBase::TDispatchBase;
};

struct Call
{
    QString routine;
    TObject *instance = nullptr;
    std::vector<Variant> args;
};
std::vector<Call> g_calls;

// high is the index of the last argument, not the count, so args + high + 1 is the end of the
// range: two arguments give high = 1. The result weighs the arguments by position, so 4 and 2 give
// 42 while swapped ones would give 24. It reads two arguments without looking at high, hence the
// two modes in its registrations.
void ownRoutine(Variant &result, TObject *instance, Variant *args, int high)
{
    g_calls.push_back({u"own"_s, instance, std::vector<Variant>(args, args + high + 1)});
    result = args[0].toInt() * 10 + args[1].toInt();
}

// Leaves the logged argument list empty; the fixed text in the result shows that this routine
// answered and not the other one.
void inheritedRoutine(Variant &result, TObject *instance, Variant *, int)
{
    g_calls.push_back({u"inherited"_s, instance, {}});
    result = u"from base"_s;
}

// Turns the raised message into a return value, so a test can compare it in one line. A call that
// succeeds gives "<no error>", which matches no expected message. An exception that is not a
// TKIVError passes through and fails the test.
QString invokeError(IDispatchLike &view, const QString &name)
{
    try {
        view.invoke(name, {});
    } catch (const TKIVError &e) {
        return e.message();
    }
    return u"<no error>"_s;
}

// Null has two causes here: the view does not support IClsIntf, or its wrapper no longer has an
// object. A test that must tell them apart has to query the interface itself.
TObject *objectOfView(IDispatchLike *view)
{
    IClsIntf *wrapper = Supports<IClsIntf>(static_cast<IInterface *>(view));
    return wrapper ? wrapper->GetObject() : nullptr;
}

class DispatchView : public DeclarationModel
{
protected:
    void SetUp() override
    {
        DeclarationModel::SetUp();
        g_calls.clear();
        // Made without an owner, so the fixture's pointer alone decides when it dies and a test
        // can free it early with object.reset().
        object.reset(TDispatchChild::Create(nullptr));
    }
    void TearDown() override
    {
        // The object goes before the base fixture is torn down; after a test that freed it early
        // there is nothing left to do here.
        object.reset();
        DeclarationModel::TearDown();
    }

    OwnedPtr<TDispatchChild> object;
};

TEST_F(DispatchView, RegistersTheClassAndCallsItsRoutinesAndItsAncestorsWithTheObject)
{
    // Must hold first, or the later checks would not show that asking for the view is what
    // registers the class.
    ASSERT_EQ(FindScriptClass(u"TDispatchChild"_s), nullptr);
    const std::shared_ptr<IDispatchLike> view = root->DispatchOf(object.get());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(FindScriptClass(u"TDispatchChild"_s), nullptr);
    ASSERT_NE(FindScriptClass(u"TDispatchBase"_s), nullptr);

    ASSERT_NE(RegisterFunc(u"TDispatchChild.Own:Integer"_s, ownRoutine, {0, 0}), nullptr);
    ASSERT_NE(RegisterFunc(u"TDispatchBase.Inherited"_s, inheritedRoutine, {2}), nullptr);
    const Variant args[] = {Variant(4), Variant(2)};
    // The case differs from the registered "Own", so the lookup has to ignore it. 4 * 10 + 2 gives
    // 42.
    EXPECT_EQ(view->invoke(u"OWN"_s, args), Variant(42));
    EXPECT_EQ(view->invoke(u"inherited"_s, {}), Variant(u"from base"_s));

    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].instance, object.get());
    ASSERT_EQ(g_calls[0].args.size(), 2u);
    EXPECT_EQ(g_calls[0].args[0], Variant(4));
    EXPECT_EQ(g_calls[0].args[1], Variant(2));
    // The ancestor's routine gets the same child object, not some separate base instance.
    EXPECT_EQ(g_calls[1].instance, object.get());
}

TEST_F(DispatchView, GlobalRoutinesAndUnknownNamesAreNotMembersOfTheObject)
{
    // Registered without a class prefix, so the routine exists, yet the view must refuse it with
    // the same error as a name nobody registered.
    RegisterFunc(u"GlobalOnly"_s, inheritedRoutine, {2});
    const std::shared_ptr<IDispatchLike> view = root->DispatchOf(object.get());
    for (const QString &name : {u"NoSuchRoutine"_s, u"GlobalOnly"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(invokeError(*view, name), DescribeArgs({"Invoke", name, "unknown name"}));
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DispatchView, NilGivesNoView)
{
    EXPECT_EQ(root->DispatchOf(nullptr), nullptr);
}

TEST_F(DispatchView, ViewOfAFreedObjectRaisesInsteadOfCalling)
{
    // The routine is registered before a view is asked for, so the class is registered by hand
    // here instead of through DispatchOf.
    RegisterScriptClasses({TDispatchChild::classInfo()});
    RegisterFunc(u"TDispatchChild.Own"_s, ownRoutine, {0, 0});
    const std::shared_ptr<IDispatchLike> view = root->DispatchOf(object.get());
    object.reset();
    // The routine's name is known, so the error must speak of the freed object and not of an
    // unknown name.
    EXPECT_EQ(invokeError(*view, u"Own"_s), DescribeArgs({"Invoke", u"Own"_s, "object freed"}));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DispatchView, ViewsAnswerTheirObjectUntilItIsFreed)
{
    const std::shared_ptr<IDispatchLike> view = root->DispatchOf(object.get());
    EXPECT_EQ(objectOfView(view.get()), object.get());
    EXPECT_EQ(objectOfView(RootEnv()->HostDispatch().get()), root);

    object.reset();
    EXPECT_EQ(objectOfView(view.get()), nullptr);
    // Shows that the null above came from the wrapper's GetObject: the view still supports the
    // interface after its object is gone.
    ASSERT_NE(Supports<IClsIntf>(static_cast<IInterface *>(view.get())), nullptr);
}

TEST_F(DispatchView, EntryRecordFormsOfAddProcAlwaysRaiseAndDeclareNothing)
{
    const int itemsBefore = root->GetItemCount();
    const TClsProcEntry entry {u"Entry"_s, ownRoutine, {0}};
    const TClsObjProcEntry objEntry {u"ObjEntry"_s, {}, {2}};
    struct Case
    {
        const char *name;
        std::function<void()> call;
        QString message;
    };
    const Case cases[] = {
        {"plain", [&] { root->AddProcEntry(entry); }, u"AddProc(...,TClsProcEntry"_s},
        {"empty plain", [&] { root->AddProcEntry({}); }, u"AddProc(...,TClsProcEntry"_s},
        {"of object", [&] { root->AddObjProcEntry(objEntry); }, u"AddProc(...,TClsObjProcEntry"_s},
        {"empty of object", [&] { root->AddObjProcEntry({}); }, u"AddProc(...,TClsObjProcEntry"_s},
    };
    // The message is compared whole, and empty records must give the same one as filled records,
    // so the error cannot depend on what the record holds.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // These calls must return without raising, with an object or with null, and the count below
    // shows that they add no item either.
    root->ReservedOperation1(object.get());
    root->ReservedOperation2(nullptr);
    EXPECT_EQ(root->GetItemCount(), itemsBefore);
    EXPECT_FALSE(root->OwnItemExists(u"Entry"_s));
}

} // namespace
} // namespace kiv
