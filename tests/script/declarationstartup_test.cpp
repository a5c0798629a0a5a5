/*
 * Checks what the start-up of the declaration model leaves behind and what its end takes away.
 * Tests on the fixture work with a model that is already running: its root class, base types,
 * built-in functions and signatures. The others drive the life cycle themselves, because they set
 * program arguments before it or look at the state after it. There the root environment is started
 * before the model and ended after it, and program arguments have to be set before either.
 */
#include "env/scriptregistration.h"
#include "foundation/kivparam.h"
#include "foundation/tkiverror.h"
#include "modelfixture.h"
#include "platform/core/environment.h"
#include "script/compiler/tclscompiler.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/tprogramcls.h"
#include "script/declarations/treservedconstitem.h"
#include "script/declarations/tunitcls.h"

namespace kiv {
using namespace Qt::StringLiterals;
using namespace scripttest;
namespace {

using DeclarationStartUp = DeclarationModel;

TEST_F(DeclarationStartUp, RootClassIsTheInstalledHostAndFoundUnderTheEmptyName)
{
    // The cast selects the interface base of the root object, so that like pointers are compared.
    EXPECT_EQ(RootEnv()->Host(), static_cast<IClsRoot *>(root));
    // The root class has an empty name, which is why an empty parent name in the next test stands
    // for the root.
    EXPECT_EQ(FindClsByName(QString()), root);
    EXPECT_EQ(FindScriptClass(QString()), static_cast<ICls *>(root));
    EXPECT_NE(RootEnv()->service<IrParams>(), nullptr);
}

TEST_F(DeclarationStartUp, BaseTypesHangUnderRootOrFloat)
{
    struct Case
    {
        QString name;
        QString parent;
    };
    const Case cases[] = {
        {u"String"_s, QString()},
        {u"integer"_s, QString()},
        {u"Pointer"_s, QString()},
        {u"Float"_s, QString()},
        {u"Real"_s, u"Float"_s},
        {u"single"_s, u"Float"_s},
        {u"Double"_s, u"Float"_s},
        {u"Extended"_s, u"Float"_s},
        {u"Comp"_s, u"Float"_s},
        {u"CURRENCY"_s, u"Float"_s},
    };
    // Some names are spelled in another case on purpose, as the lookup must ignore it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TCls *cls = FindClsByName(c.name);
        ASSERT_NE(cls, nullptr);
        ASSERT_NE(cls->ClsParent(), nullptr);
        EXPECT_EQ(cls->ClsParent()->Name(), c.parent);
    }
}

TEST_F(DeclarationStartUp, BuiltInFunctionsCarryTheirCaptionsAndOneValueParameter)
{
    struct Case
    {
        QString name;
        QString caption;
    };
    const Case cases[] = {
        {u"CompileFormula"_s, u"Компилирует формулу, заданную строкой"_s},
        {u"RunFormula"_s, u"Выполняет формулу, заданную строкой"_s},
        {u"CalcFormula"_s, u"Вычиляет формулу, заданную строкой"_s},
        {u"CreateComponent"_s, u"Создает компоненту указанного класса"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto *entry = as<TEntryItem>(root->FindItem(c.name));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetCaption(), c.caption);
        TEntryCls *signature = entry->EntryCls();
        ASSERT_NE(signature, nullptr);
        // All four functions have one value parameter and a Variant result, so they come under the
        // same signature name.
        EXPECT_EQ(signature->Name(), u"TFunctionCls_0_Variant"_s);
        ASSERT_EQ(signature->ParamCount(), 1);
        EXPECT_EQ(signature->Params(0)->Name(), u"_0"_s);
        EXPECT_EQ(as<TFunctionCls>(signature)->ResultClsName(), u"Variant"_s);
    }
}

TEST_F(DeclarationStartUp, SignatureBasesAndUnitAndProgramSignaturesExist)
{
    for (const QString &name : {u"TCls"_s, u"TEntryCls"_s, u"TProcedureCls"_s, u"TFunctionCls"_s,
             u"TSafeProcedureCls"_s, u"TSafeFunctionCls"_s, u"TEntryItem"_s}) {
        SCOPED_TRACE(name.toStdString());
        TCls *cls = FindClsByName(name);
        ASSERT_NE(cls, nullptr);
        // Each of these script classes is tied to the native class of exactly the same name.
        EXPECT_EQ(cls->NativeClass()->name(), name);
    }
    ASSERT_NE(as<TUnitCls>(UnitSignatureCls()), nullptr);
    ASSERT_NE(as<TProgramCls>(ProgramSignatureCls()), nullptr);
    EXPECT_EQ(UnitSignatureCls()->Name(), u"TUnitCls"_s);
    EXPECT_EQ(ProgramSignatureCls()->Name(), u"TProgramCls"_s);
    EXPECT_EQ(UnitSignatureCls()->ClsParent(), FindClsByName(u"TEntryCls"_s));
}

TEST_F(DeclarationStartUp, ValueItemEventsGiveTheFormulaSignature)
{
    auto *signature = as<TProcedureCls>(FindClsByName(u"TGetValueNotify"_s));
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(signature->ClsParent(), FindClsByName(u"TProcedureCls"_s));
    // The event handler becomes a procedure with two parameters: the instance by value at index 0,
    // and the result as a var parameter at index 1, through which the value is handed back.
    ASSERT_EQ(signature->ParamCount(), 2);
    EXPECT_EQ(signature->Params(0)->Name(), u"Instance"_s);
    EXPECT_FALSE(signature->Params(0)->Flags().contains(pfVar));
    EXPECT_EQ(signature->Params(1)->Name(), u"Result"_s);
    EXPECT_TRUE(signature->Params(1)->Flags().contains(pfVar));
    EXPECT_EQ(signature->Params(1)->Index(), 1);
}

TEST_F(DeclarationStartUp, FormulaFunctionsNeedTheCompiler)
{
    auto *entry = as<TEntryItem>(root->FindItem(u"CalcFormula"_s));
    ASSERT_NE(entry, nullptr);
    Variant result;
    Variant argument(u"2*2"_s);
    // The start-up installs the compiler (here the fixture); without one the formula functions
    // refuse.
    ASSERT_NE(CompilerClass(), nullptr);
    entry->Call(result, nullptr, &argument, 0);
    EXPECT_EQ(result, Variant(4));
    // The installed class is kept so that it can be put back below; later tests would otherwise
    // find no compiler.
    const TClsCompilerClass installed = CompilerClass();
    SetCompilerClass(nullptr);
    try {
        entry->Call(result, nullptr, &argument, 0);
        ADD_FAILURE() << "no exception";
    } catch (const TKIVError &e) {
        // The message quotes the formula's text, which shows the script's author which one was
        // refused.
        EXPECT_EQ(e.message(), uR"( ... "Formula" ... "2*2" ... "no compiler installed")"_s);
    }
    SetCompilerClass(installed);
}

// Regression: the model's end left the parameters' constant hook behind, so the parameters of
// the next start-up published into a host that was gone and that start-up failed.
TEST(DeclarationStartUpParams, TheModelsEndForgetsTheConstantHook)
{
    // The list holds just the program's own name, so there are no parameters that could become
    // constants.
    setProgramArguments({u"kivb"_s});
    InitRootEnv();
    InitDeclarationModel();
    DoneDeclarationModel();
    DoneRootEnv();
    // Both the model and the environment are gone here, so building the parameters must not reach
    // for either.
    EXPECT_NO_THROW(MakeShared<TrParams>());
    setProgramArguments({});
}

TEST(DeclarationStartUpParams, CommandLineEntriesBecomeRootConstantsWithTheirFirstCaption)
{
    // Entry 0 is the program itself, so "DEBUG=Y" is parameter 1. The text before the equals sign,
    // prefixed with "kiv", becomes the constant's name: kivDEBUG with the value "Y". The later
    // "DEBUG=N" meets an existing constant and changes nothing.
    setProgramArguments({u"/opt/kiv/kivb"_s, u"DEBUG=Y"_s, u"odd-name=1"_s, u"DEBUG=N"_s});
    InitRootEnv();
    InitDeclarationModel();
    struct Case
    {
        QString name;
        Variant value;
        QString caption;
    };
    const Case cases[] = {
        {u"kivDEBUG"_s, Variant(u"Y"_s), u"ParamStr(1) = 'DEBUG=Y'"_s},
        {u"kivodd-name"_s, Variant(u"1"_s), u"ParamStr(2) = 'odd-name=1'"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto *constant = dynamic_cast<TReservedConstItem *>(RootCls()->FindItem(c.name));
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->Value(), c.value);
        // Only the start of the caption is compared, so text after it is allowed.
        EXPECT_EQ(constant->GetCaption().left(c.caption.size()), c.caption);
    }
    DoneDeclarationModel();
    DoneRootEnv();
    setProgramArguments({});
    // Clears the constant hook as well, so that parameters built by later tests do not publish
    // through it.
    setParamConstHook({});
}

TEST(DeclarationStartUpOnce, SecondStartUpKeepsTheFirstRoot)
{
    InitRootEnv();
    InitDeclarationModel();
    TRootCls *first = RootCls();
    // A repeated start-up must keep the existing root, or pointers to its classes held elsewhere
    // would go stale.
    InitDeclarationModel();
    EXPECT_EQ(RootCls(), first);
    // Start-ups are not counted: after two of them, a single end removes the root and its classes.
    DoneDeclarationModel();
    DoneRootEnv();
    EXPECT_EQ(RootCls(), nullptr);
    EXPECT_EQ(FindClsByName(u"Float"_s), nullptr);
}

} // namespace
} // namespace kiv
