#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "foundation/tkiverror.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/tpersistent.h"
#include "support/fakeclsroot.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

void nativeRoutine(Variant &, TObject *, Variant *, int) { }

TEST(ScriptMemberName, SplitsClassMemberAndValueClass)
{
    struct Case
    {
        const char *name;
        QString text;
        TMemberName expected;
    };
    const Case cases[] = {
        {"function with result class", u"TSTRINGS.ADD:Integer"_s,
            {u"TSTRINGS"_s, u"ADD"_s, u"Integer"_s}},
        {"property with value class", u"TField.PropDesc:TPropDesc"_s,
            {u"TField"_s, u"PropDesc"_s, u"TPropDesc"_s}},
        {"global routine", u"CompileFormula"_s, {QString(), u"CompileFormula"_s, QString()}},
        {"global with result class", u"RoundSum:Float"_s, {QString(), u"RoundSum"_s, u"Float"_s}},
        {"only the last class counts", u"Unit.TLIST.FIRST:TObject"_s,
            {u"TLIST"_s, u"FIRST"_s, u"TObject"_s}},
        {"three leading parts", u"A.B.C.D"_s, {u"C"_s, u"D"_s, QString()}},
        {"the value class is cut off first", u"TA.Item:Unit.TB"_s,
            {u"TA"_s, u"Item"_s, u"Unit.TB"_s}},
        {"empty class is the root class", u".Show"_s, {QString(), u"Show"_s, QString()}},
        {"empty value class", u"TA.X:"_s, {u"TA"_s, u"X"_s, QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TMemberName parts = SplitMemberName(c.text);
        EXPECT_EQ(parts.ClassName, c.expected.ClassName);
        EXPECT_EQ(parts.Name, c.expected.Name);
        EXPECT_EQ(parts.ValueClass, c.expected.ValueClass);
    }
}

TEST(ScriptMemberName, NameWithoutMemberRaises)
{
    const QString texts[] = {QString(), u"TSTRINGS."_s, u":Integer"_s, u"TA.:Integer"_s};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        try {
            SplitMemberName(text);
            ADD_FAILURE() << "no exception";
        } catch (const TKIVError &e) {
            EXPECT_EQ(e.message(),
                u" ... \"SplitMemberName\" ... \"" + text + u"\" ... \"no member name\"");
        }
    }
}

TEST(ScriptParamModes, DeclareParametersByIndex)
{
    struct Param
    {
        const char *name;
        bool var;
        bool array;
    };
    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> modes;
        std::vector<Param> expected;
    };
    const Case cases[] = {
        {"single 2: no parameters", {2}, {}},
        {"empty list: no parameters", {}, {}},
        {"first byte 2 drops the rest", {2, 0, 1}, {}},
        {"each mode", {0, 1, 3, 4},
            {{"_0", false, false}, {"_1", true, false}, {"_2", false, true}, {"_3", false, false}}},
        {"a later 2 skips its index only", {0, 2, 1}, {{"_0", false, false}, {"_2", true, false}}},
        {"unknown bytes skip their index", {5, 0, 255}, {{"_1", false, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TModeParam> params = ParamsOfModes(c.modes);
        ASSERT_EQ(params.size(), c.expected.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            EXPECT_EQ(params[i].Name, QString::fromLatin1(c.expected[i].name));
            EXPECT_EQ(params[i].Flags.contains(pfVar), c.expected[i].var);
            EXPECT_EQ(params[i].Flags.contains(pfArray), c.expected[i].array);
            EXPECT_FALSE(params[i].Flags.contains(pfConst));
        }
    }
}

class ScriptRegistration : public testing::Test
{
protected:
    void SetUp() override { InitRootEnv(); }
    void TearDown() override { DoneRootEnv(); }

    FakeClsRoot &installHost()
    {
        auto host = std::make_shared<FakeClsRoot>();
        RootEnv()->SetHost(host);
        return *host;
    }
};

TEST_F(ScriptRegistration, WithoutHostOnlyScriptClassOfAnswersNil)
{
    EXPECT_EQ(ScriptClassOf(TComponent::classInfo()), nullptr);
    RegisterScriptClasses<TComponent, TPersistent>();

    const std::function<void()> registrations[] = {
        [] { RegisterConst(u"kivX"_s, 1); },
        [] { RegisterProc(u"TSTRINGS.ADD"_s, nativeRoutine, {0}); },
        [] { RegisterFunc(u"TSTRINGS.ADD"_s, nativeRoutine, {0}); },
        [] { RegisterProp(u"TSTRINGS.ADD"_s, nativeRoutine, nullptr); },
        [] { RegisterIndexedProp(u"TSTRINGS.ADD"_s, 1, nativeRoutine, nullptr); },
        [] { RegisterObjProc(u"TSTRINGS.ADD"_s, {}, {0}); },
        [] { RegisterObjFunc(u"TSTRINGS.ADD"_s, {}, {0}); },
        [] { RegisterObjProp(u"TSTRINGS.ADD"_s, {}, {}); },
        [] { RegisterObjIndexedProp(u"TSTRINGS.ADD"_s, 1, {}, {}); },
        [] { FindScriptClass(u"TSTRINGS.ADD"_s); },
        [] { DeclareScriptClass(nullptr, u"TSTRINGS.ADD"_s); },
        [] { NativeScriptClassOf(u"TSTRINGS.ADD"_s); },
    };
    for (const auto &registration : registrations)
        EXPECT_THROW(registration(), TKIVError);
    try {
        RegisterProc(u"Show"_s, nativeRoutine, {2});
        ADD_FAILURE() << "no exception";
    } catch (const TKIVError &e) {
        EXPECT_EQ(e.message(), u" ... \"RegisterProc\" ... \"Show\" ... \"no script host\""_s);
    }
}

TEST_F(ScriptRegistration, ForwardsEachCallToTheHostUnchanged)
{
    FakeClsRoot &host = installHost();
    const TClsObjProc bound = [](Variant &, TObject *, Variant *, int) {};

    RegisterScriptClasses<TPersistent, TComponent>();
    ScriptClassOf(nullptr);
    RegisterConst(u"kivREG"_s, u"DEFAULT"_s);
    RegisterProc(u"TSTRINGS.CLEAR"_s, nativeRoutine, {2});
    RegisterFunc(u"TSTRINGS.ADD:Integer"_s, nativeRoutine, {0, 1, 3});
    RegisterProp(u"TSTRINGS.TEXT:String"_s, nativeRoutine, nullptr);
    RegisterIndexedProp(u"TSTRINGS.STRINGS"_s, 2, nativeRoutine, nativeRoutine);
    RegisterObjProc(u"Beep"_s, bound, {4});
    RegisterObjFunc(u"Now"_s, bound, {2});
    RegisterObjProp(u"TA.P"_s, bound, {});
    RegisterObjIndexedProp(u"TA.Q"_s, 1, {}, bound);
    FindScriptClass(u"TSTRINGS"_s);
    DeclareScriptClass(nullptr, u"Real"_s);
    RegisterEventPackage(TComponent::classInfo());
    NativeScriptClassOf(u"TLIST"_s);

    EXPECT_EQ(host.log,
        QStringList({
            u"ClassDescOf TPersistent"_s,
            u"ClassDescOf TComponent"_s,
            u"ClassDescOf nil"_s,
            u"AddConst kivREG DEFAULT"_s,
            u"AddProc TSTRINGS.CLEAR proc [2]"_s,
            u"AddFunc TSTRINGS.ADD:Integer proc [0 1 3]"_s,
            u"AddProp TSTRINGS.TEXT:String proc nil"_s,
            u"AddIndexedProp TSTRINGS.STRINGS 2 proc proc"_s,
            u"AddObjProc Beep proc [4]"_s,
            u"AddObjFunc Now proc [2]"_s,
            u"AddObjProp TA.P proc nil"_s,
            u"AddObjIndexedProp TA.Q 1 nil proc"_s,
            u"FindClassDesc TSTRINGS"_s,
            u"DeclareClass Real nil"_s,
            u"RegisterEventPackage TComponent"_s,
            u"NativeClassOf TLIST"_s,
        }));
}

TEST_F(ScriptRegistration, EmptyModesMeanNoParameters)
{
    FakeClsRoot &host = installHost();
    const std::vector<std::uint8_t> none;
    RegisterProc(u"Show"_s, nativeRoutine, none);
    RegisterFunc(u"Now"_s, nativeRoutine, {});
    RegisterObjProc(u"Beep"_s, {}, none);
    RegisterObjFunc(u"Time"_s, {}, {});
    EXPECT_EQ(host.log,
        QStringList({u"AddProc Show proc [2]"_s, u"AddFunc Now proc [2]"_s,
            u"AddObjProc Beep nil [2]"_s, u"AddObjFunc Time nil [2]"_s}));
}

TEST_F(ScriptRegistration, AnswersWhatTheHostCreated)
{
    FakeClsRoot &host = installHost();
    FakeItem item;
    EXPECT_EQ(RegisterFunc(u"TSTRINGS.ADD:Integer"_s, nativeRoutine, {0}), nullptr);
    host.answer = &item;
    EXPECT_EQ(RegisterFunc(u"TSTRINGS.ADD:Integer"_s, nativeRoutine, {0}), &item);
    EXPECT_EQ(RegisterConst(u"kivX"_s, 1), &item);
    EXPECT_EQ(RegisterProp(u"TA.P"_s, nativeRoutine, nullptr), &item);
}

} // namespace
} // namespace kiv
