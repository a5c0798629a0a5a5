/*
 * Checks that the holder and operation classes can be found by name, both natively and as script
 * classes with their members. A table pairs class names with members, and the first test looks
 * them up on both sides. The other tests pin down the event types, the published ScanIt and what
 * happens on a repeated registration. They expect the classes to be registered by the time a test
 * body starts.
 */
#include "env/scriptregistration.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/methodinfo.h"
#include "platform/classes/rtti.h"
#include "script/declarations/tcls.h"
#include "script/declarations/trootcls.h"
#include "script/operations/scriptoperations.h"
#include "script/operations/tydsscan.h"
#include "tyfixture.h"

namespace kiv::tytest {
namespace {

using TyRegistration = TyTest;

// Each class with the published members a stored form or a script sets on it.
const std::vector<std::pair<QString, QStringList>> kClasses {
    {u"TYA"_s, {}},
    {u"TYR"_s, {}},
    {u"tyrBoolean"_s, {u"Value"_s}},
    {u"tyrChar"_s, {u"Value"_s}},
    {u"tyrClass"_s, {u"Value"_s}},
    {u"tyrPointer"_s, {u"Value"_s}},
    {u"tyrDateTime"_s, {u"Value"_s}},
    {u"tyrFloat"_s, {u"Value"_s}},
    {u"tyrInteger"_s, {u"Value"_s}},
    {u"tyrInt64"_s, {u"Value"_s}},
    {u"tyrString"_s, {u"Value"_s}},
    {u"tyrVariant"_s, {u"Value"_s}},
    {u"tyrObject"_s, {u"Value"_s}},
    {u"tyrRef"_s, {u"Value"_s}},
    {u"TY"_s,
        {u"BeforeIt"_s, u"OnAccept"_s, u"AcceptAction"_s, u"OnScanIt"_s, u"AfterIt"_s,
            u"OnResult"_s}},
    {u"tyAdd"_s, {u"OnResult"_s}},
    {u"tySub"_s, {}},
    {u"tyMul"_s, {}},
    {u"tyDiv"_s, {}},
    {u"tyMin"_s, {}},
    {u"tyMax"_s, {}},
    {u"tySign"_s, {}},
    {u"tyRound"_s, {u"Limit"_s, u"Mode"_s}},
    {u"tyFloat"_s, {u"Value"_s}},
    {u"tyDateTime"_s, {u"Value"_s}},
    {u"tyInteger"_s, {u"Value"_s}},
    {u"tyBoolean"_s, {u"Value"_s}},
    {u"tyChar"_s, {u"Value"_s}},
    {u"tyString"_s, {u"Value"_s}},
    {u"tyObject"_s, {u"Value"_s}},
    {u"tyGetValueA"_s, {}},
    {u"tyGetValueN"_s, {}},
    {u"tyGetValueI"_s, {}},
    {u"tyGetValueD"_s, {}},
    {u"tyGetValueT"_s, {}},
    {u"tyGetValueL"_s, {}},
    {u"tyField"_s, {u"DataSet"_s, u"FieldName"_s, u"Field"_s}},
    {u"tyGetField"_s, {u"DataSet"_s, u"FieldName"_s, u"Field"_s}},
    {u"tyFieldAsFloat"_s, {u"FieldName"_s}},
    {u"tyAssignField"_s, {u"FieldName"_s}},
    {u"tyCheckField"_s, {u"FieldName"_s}},
    {u"tyFieldNames"_s, {u"FieldNames"_s}},
    {u"tyOnFieldChange"_s, {u"DataSet"_s, u"Event"_s}},
    {u"tyDSForward"_s, {u"ControlsDisabled"_s, u"DataSet"_s}},
    {u"tyDSBackward"_s, {u"ControlsDisabled"_s, u"DataSet"_s}},
    {u"tyDSDefVal"_s, {u"DataSet"_s, u"FieldNames"_s}},
    {u"tyLinkIDTail"_s, {u"DataSet"_s, u"LinkIDTail"_s}},
};

TEST_F(TyRegistration, EveryClassIsCreatableByNameAndAScriptClassWithItsMembers)
{
    for (const auto &[name, members] : kClasses) {
        SCOPED_TRACE(name.toStdString());
        const ClassInfo *native = GetClass(name);
        // Asserted, because the rest of the pass uses the pointer; the same holds for cls.
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->name(), name);
        TCls *cls = FindClsByName(name);
        ASSERT_NE(cls, nullptr);
        // A member must be known twice, to the native type information and to the script class.
        // For a class with an empty list only the registration itself is checked.
        for (const QString &member : members) {
            EXPECT_NE(GetPropInfo(native, member), nullptr) << member.toStdString();
            EXPECT_NE(cls->FindItem(member), nullptr) << member.toStdString();
        }
    }
    // A stored form creates them by name.
    TObject *made = GetClass(u"tyAdd"_s)->create(owner());
    EXPECT_EQ(made->ClassType(), FindClass(u"tyAdd"_s));
}

TEST_F(TyRegistration, TheEventTypesKeepTheirNamesAndParameters)
{
    const TypeInfo *notify = TYNotifyEvent::typeInfo();
    EXPECT_EQ(notify->name(), u"TYNotifyEvent"_s);
    // Asserted before the entries are indexed. The order counts as well as the names: Sender,
    // Args, Res.
    ASSERT_EQ(notify->params().size(), 3u);
    EXPECT_EQ(notify->params()[0].name, u"Sender"_s);
    EXPECT_EQ(notify->params()[1].name, u"Args"_s);
    EXPECT_EQ(notify->params()[2].name, u"Res"_s);
    const TypeInfo *accept = TAcceptEvent::typeInfo();
    EXPECT_EQ(accept->name(), u"TAcceptEvent"_s);
    ASSERT_EQ(accept->params().size(), 2u);
    EXPECT_EQ(accept->params()[1].name, u"Accept"_s);
    // Accept is passed by reference, so a handler can give its answer through it.
    EXPECT_TRUE(accept->params()[1].flags.contains(pfVar));
    // Compared by pointer: the property and the event type must share one TypeInfo, not just have
    // the same name.
    EXPECT_EQ(GetPropInfo(TY::classInfo(), u"BeforeIt"_s)->typeInfo(), notify);
    EXPECT_EQ(GetPropInfo(TY::classInfo(), u"OnAccept"_s)->typeInfo(), accept);
}

// MethodAddress finds published methods only. ScanIt can be called on a TY from C++, yet the
// lookup by name succeeds for tyDSForward and gives nil for a plain TY.
TEST_F(TyRegistration, ScanItIsPublishedOnTheScans)
{
    const OwnedPtr<TComponent> forward(tyDSForward::Create(nullptr));
    EXPECT_NE(forward->MethodAddress(u"ScanIt"_s), nullptr);
    const OwnedPtr<TComponent> plain(TY::Create(nullptr));
    EXPECT_EQ(plain->MethodAddress(u"ScanIt"_s), nullptr);
}

TEST_F(TyRegistration, ALaterRegistrationChangesNothing)
{
    // Both pointers are taken before registering again, to be compared with what the lookups give
    // afterwards.
    const ClassInfo *native = GetClass(u"TY"_s);
    ICls *script = ScriptClassOf(TY::classInfo());
    // Registers once more as a group and then TY singly, natively and for scripts. The lookups
    // must still give the same objects, so pointers obtained earlier stay good.
    RegisterScriptOperations();
    RegisterClasses<TY>();
    RegisterScriptClasses<TY>();
    EXPECT_EQ(GetClass(u"TY"_s), native);
    EXPECT_EQ(ScriptClassOf(TY::classInfo()), script);
    // The script class found by name and the one found through the native class must lead to the
    // same member entry, so no second class has taken over the name.
    EXPECT_EQ(FindClsByName(u"TY"_s)->FindItem(u"OnResult"_s),
        dynamic_cast<TCls *>(script)->FindItem(u"OnResult"_s));
}

} // namespace
} // namespace kiv::tytest
