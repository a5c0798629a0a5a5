/*
 * Tests formulas: script text that is compiled as an entry with an Instance parameter and a
 * Result, run and then discarded. RunFormula takes statements together with a context that decides
 * which names they see: none for the root class, a declared class, or an object. CalcFormula takes
 * a bare expression and tries a second reading when the first does not compile. The fixture
 * declares the functions and constants the formulas use, and the tables compare either the
 * resulting Variant or the exact error message, trace included.
 */
#include "env/scriptvalues.h"
#include "modelfixture.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "script/compiler/ecompilererror.h"
#include "script/declarations/scriptclasses.h"
#include "script/declarations/tentryitem.h"
#include "script/declarations/treservedconstitem.h"

#include <memory>
#include <optional>

namespace kiv::scripttest {
namespace {

// Formulas run by the root class in the root context, a class's and an object's.
class Formulas : public DeclarationModel
{
protected:
    void SetUp() override
    {
        DeclarationModel::SetUp();
        static constexpr std::uint8_t kTwoValues[] = {0, 0};
        root->AddFunc(u"Larger"_s, &larger, kTwoValues);
        static constexpr std::uint8_t kOneValue[] = {0};
        root->AddFunc(u"Tally"_s, &tally, kOneValue);
        // The counter is static because the native function gets no pointer to the fixture, so
        // without this reset it would keep its value from one test to the next.
        tallied = 0;
        host = FindOrDeclareCls(u"TFormulaHost"_s, root);
        // Rate belongs to host alone: a formula in that class reads 3, while one in the root
        // context fails with "not found".
        root->AddConstTo(host, u"Rate"_s, 3);
        probe.reset(TProbeChild::Create(nullptr));
        probe->m_count = 7;
        RegisterNativeClass(TProbeChild::classInfo());
        sited.reset(TProbeBase::Create(nullptr));
        // SiteClassName() gives the script class name for sited, and a formula run with that
        // object as its context finds the constants declared there.
        TCls *site = FindOrDeclareCls(SiteClassName(sited.get()), root);
        root->AddConstTo(site, u"SiteOnly"_s, u"here"_s);
    }
    void TearDown() override
    {
        probe.reset();
        sited.reset();
        DeclarationModel::TearDown();
    }

    static void larger(Variant &result, TObject *, Variant *args, int)
    {
        // The comparison is done on doubles, but the argument itself is returned, so an integer
        // stays an integer. On a tie the first one is returned.
        result = args[0].toDouble() >= args[1].toDouble() ? args[0] : args[1];
    }

    // Counts its calls, so that a formula run twice shows.
    static void tally(Variant &result, TObject *, Variant *args, int)
    {
        ++tallied;
        result = args[0];
    }
    static inline int tallied = 0;

    struct Owned
    {
        void operator()(TComponent *c) const { c->Free(); }
    };
    TCls *host = nullptr;
    std::unique_ptr<TProbeChild, Owned> probe;
    std::unique_ptr<TProbeBase, Owned> sited;
};

struct FormulaCase
{
    const char *name;
    enum { Root, Class, Object, Site, Calc } context;
    QString text;
    // Writing {} in a row leaves this empty and so announces an error. Variant() is a value: the
    // empty result of a formula that never assigns Result.
    std::optional<Variant> value; // else the error
    QString error = {};
};

// The Calc rows show the second reading: 2,5 becomes a decimal and ; separates arguments, so
// Larger(2,5; 1) compares 2.5 with 1. When that reading fails too, its error is the one that
// reaches the caller.
TEST_F(Formulas, ValuesContextsAndErrors)
{
    // A for loop leaves its variable one step past the limit: 1 to 3 ends with 4, 3 downto 1 with
    // 0, and 2 to 5 with 6. The while loop goes 0, 3, 6, 9 and stops at 12. Equality of numbers
    // has a tolerance, wide enough for a difference of 0.00005 and too narrow for 0.001. Dividing
    // by zero with / or div gives the dividend, whereas mod raises. Self and Instance are refused
    // as loop variables at compile time.
    const FormulaCase cases[] = {
        {"integer", FormulaCase::Root, u"Result := 1 + 2;"_s, Variant(3)},
        {"double", FormulaCase::Root, u"Result := 7 / 2;"_s, Variant(3.5)},
        {"text", FormulaCase::Root, u"Result := 'a' + #66;"_s, Variant(u"aB"_s)},
        {"boolean with tolerance", FormulaCase::Root, u"Result := 1 = 1.00005;"_s, Variant(true)},
        {"beyond the tolerance", FormulaCase::Root, u"Result := 1 = 1.001;"_s, Variant(false)},
        {"at least", FormulaCase::Root, u"Result := (5 >= 5) and (5 <= 5);"_s, Variant(true)},
        {"divide by zero gives the dividend", FormulaCase::Root, u"Result := 7 / 0;"_s, Variant(7)},
        {"div by zero gives the dividend", FormulaCase::Root, u"Result := 7 div 0;"_s, Variant(7)},
        {"Result untouched", FormulaCase::Root, u"begin end;"_s, Variant()},
        {"Instance is nil", FormulaCase::Root, u"Result := Instance = Nil;"_s, Variant(true)},
        {"control flow on Result", FormulaCase::Root,
            u"begin Result := 0; while Result < 10 do Result := Result + 3 end;"_s, Variant(12)},
        {"for loop over Result", FormulaCase::Root, u"for Result := 1 to 3 do Larger(Result, 0);"_s,
            Variant(4)},
        {"for loop down over result in a class", FormulaCase::Class,
            u"for result := Rate downto 1 do Larger(Result, 0);"_s, Variant(0)},
        {"for loop over Result after a sum", FormulaCase::Root,
            u"begin Result := 0; for Result := Result + 2 to 5 do Larger(0, 0) end;"_s, Variant(6)},
        {"for loop over the Instance parameter", FormulaCase::Root,
            u"for Instance := 1 to 3 do Larger(0, 0);"_s, {},
            u"Syntax error in  (1): \r\nVariable <Instance> not defined."_s},
        {"for loop over Self", FormulaCase::Class, u"for Self := 1 to 3 do Larger(0, 0);"_s, {},
            u"Syntax error in  (1): \r\nFor loop control variable <Self> must be simple local "
            u"variable."_s},
        {"a class's names", FormulaCase::Class, u"Result := Rate * 2;"_s, Variant(6)},
        {"globals seen from a class", FormulaCase::Class, u"Result := Larger(Rate, 4);"_s,
            Variant(4)},
        {"a class's names unseen from the root", FormulaCase::Root, u"Result := Rate;"_s, {},
            u"Syntax error in  (1): \r\nRate\n not found."_s},
        {"an object's site class", FormulaCase::Site, u"Result := SiteOnly;"_s, Variant(u"here"_s)},
        {"an object's native class without Self", FormulaCase::Object, u"Result := Count;"_s, {},
            u"Обращение к методу или свойству класса TProbeBase через пустую ссылку (nil)\n.1:tiGetExt"_s},
        {"built-in CalcFormula", FormulaCase::Root, u"Result := CalcFormula('6 * 7');"_s,
            Variant(42)},
        {"built-in RunFormula", FormulaCase::Root, u"Result := RunFormula('Result := 5;');"_s,
            Variant(5)},
        {"built-in CreateComponent refusing", FormulaCase::Root,
            u"Result := CreateComponent('TFormulaHost');"_s, {},
            uR"( ... "CreateComponent" ... "TFormulaHost" ... "is not class")"_s
                + u"\n.2:tiConstEntry"_s},
        {"mod by zero raises with its trace", FormulaCase::Root, u"Result := 7 mod 0;"_s, {},
            u"Целочисленное деление на ноль\n.2:tiTwo"_s},
        {"stray token fails when run", FormulaCase::Root, u"Result := 1 + *;"_s, {},
            u"TStackFrame! Stack underflow\n.1:tiTwo"_s},
        {"calc", FormulaCase::Calc, u"2 * 2"_s, Variant(4)},
        {"calc with a decimal comma", FormulaCase::Calc, u"2,5 * 2"_s, Variant(5.0)},
        {"calc with ; between arguments", FormulaCase::Calc, u"Larger(2; 9)"_s, Variant(9)},
        {"calc with both", FormulaCase::Calc, u"Larger(2,5; 1)"_s, Variant(2.5)},
        {"calc's second failure goes to the caller", FormulaCase::Calc, u"Nope"_s, {},
            u"Syntax error in  (1): \r\nNope\n not found."_s},
    };
    for (const FormulaCase &c : cases) {
        SCOPED_TRACE(c.name);
        Variant result;
        QString error;
        try {
            switch (c.context) {
            case FormulaCase::Root:
                root->RunFormula(result, nullptr, c.text);
                break;
            case FormulaCase::Class:
                root->RunFormula(result, host, c.text);
                break;
            case FormulaCase::Object:
                root->RunFormula(result, probe.get(), c.text);
                break;
            case FormulaCase::Site:
                root->RunFormula(result, sited.get(), c.text);
                break;
            case FormulaCase::Calc:
                root->CalcFormula(result, c.text);
                break;
            }
        } catch (const Exception &e) {
            error = e.message();
        }
        if (c.value) {
            EXPECT_EQ(error, QString());
            EXPECT_PRED2(identical, result, *c.value);
        } else {
            // If nothing was raised, error is still empty here and differs from the expected text,
            // so the case fails.
            EXPECT_EQ(error, c.error);
        }
    }
}

// The calculator's second try (decimal commas, ";" between arguments) is for a formula that did
// not compile: one that failed while running keeps its own error and has run once.
TEST_F(Formulas, CalcRetriesOnlyWhatDidNotCompile)
{
    // Tally shows how often the text ran. Larger(Tally(7) mod 0, 1) compiles, so despite its comma
    // it runs once and keeps its own error; a second run would raise the count to 2. Tally(2,5) *
    // 2 does not compile as it stands, so its one call comes from the second reading, 2.5 * 2 =
    // 5.0. In the RunFormula row the compile error belongs to the inner formula, is raised after
    // Tally(1) ran, and must not be taken for a failure to compile the outer one.
    const struct
    {
        const char *name;
        QString text;
        int calls;
        std::optional<Variant> value; // else the error
        QString error = {};
    } cases[] = {
        {"run error with commas", u"Larger(Tally(7) mod 0, 1)"_s, 1, {},
            u"Целочисленное деление на ноль\n.5:tiTwo"_s},
        {"run error without commas", u"Tally(7) mod 0"_s, 1, {},
            u"Целочисленное деление на ноль\n.4:tiTwo"_s},
        {"decimal comma", u"Tally(2,5) * 2"_s, 1, Variant(5.0)},
        {"semicolons", u"Larger(Tally(2); 9)"_s, 1, Variant(9)},
        {"compiles first time", u"Larger(Tally(2), 9)"_s, 1, Variant(9)},
        {"another formula's compile error while running",
            u"Tally(1) + RunFormula('Result := (;')"_s, 1, {},
            u"Syntax error in  (1): \r\n) expected.\n.5:tiConstEntry"_s},
        {"compile error without commas", u"Tally(1) +"_s, 0, {},
            u"Syntax error in  (1): \r\nOperator delimeter expected."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tallied = 0;
        Variant result;
        QString error;
        try {
            root->CalcFormula(result, c.text);
        } catch (const Exception &e) {
            error = e.message();
        }
        // Checked for failing cases as well, since a run repeated after an error could end in the
        // same message.
        EXPECT_EQ(tallied, c.calls);
        if (c.value) {
            EXPECT_EQ(error, QString());
            EXPECT_PRED2(identical, result, *c.value);
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST_F(Formulas, CompileErrorsComeWithTheirLine)
{
    try {
        Variant result;
        root->RunFormula(result, nullptr, u"begin\r\n  Result := 1;\r\n  Result := (2\r\nend;"_s);
        ADD_FAILURE() << "compiled";
    } catch (const ECompilerError &e) {
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.message(), u"Syntax error in  (4): \r\n) expected."_s);
    }
}

// A formula's entry is the shared signature's "TGetValueNotify"; freeing it leaves nothing
// behind, so running formulas over and over keeps the model as it was.
TEST_F(Formulas, RunningLeavesNoEntriesBehind)
{
    TCls *signature = FindClsByName(u"TGetValueNotify"_s);
    ASSERT_NE(signature, nullptr);
    const int rootComponents = root->ComponentCount();
    const int signatureItems = signature->CompItemCount();
    Variant result;
    for (int i = 0; i < 3; ++i) {
        // A plain run, a calculation with a decimal comma and a text that does not compile each
        // have to clean up after themselves. An entry left behind in any round would raise the
        // counts compared below.
        root->RunFormula(result, nullptr, u"Result := 1;"_s);
        root->CalcFormula(result, u"2,5"_s);
        EXPECT_THROW(root->RunFormula(result, nullptr, u"Result := (1;"_s), ECompilerError);
    }
    EXPECT_EQ(root->ComponentCount(), rootComponents);
    EXPECT_EQ(signature->CompItemCount(), signatureItems);
}

TEST_F(Formulas, CompiledFormulaStaysWithItsOwnerAndRunsAgain)
{
    TEntryItem *entry = root->CompileFormula(host, u"Result := Rate + 1;"_s);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Owner(), host);
    EXPECT_EQ(entry->Master(), host);
    EXPECT_EQ(entry->Cls(), FindClsByName(u"TGetValueNotify"_s));
    // Two formulas share the signature; each sees its own names.
    TEntryItem *second = root->CompileFormula(nullptr, u"Result := Instance;"_s);
    for (int i = 0; i < 2; ++i) {
        // The first argument is Instance and the second receives Result. The entry gives Rate + 1
        // = 3 + 1 = 4 on both rounds although Instance is nil, because its names come from the
        // class it was compiled for.
        Variant args[2] = {ObjectToVariant(nullptr), Variant()};
        Variant ignored;
        entry->Call(ignored, nullptr, args, 1);
        EXPECT_PRED2(identical, args[1], Variant(4));
        Variant secondArgs[2] = {ObjectToVariant(probe.get()), Variant()};
        second->Call(ignored, nullptr, secondArgs, 1);
        EXPECT_EQ(VariantToObject(secondArgs[1]), probe.get());
    }
    entry->Free();
    second->Free();
}

TEST_F(Formulas, CreateComponentFromAFormulaGivesANewComponentWithoutOwner)
{
    Variant result;
    root->RunFormula(result, nullptr, u"Result := CreateComponent('TProbeChild');"_s);
    // Nothing owns the new component, so the test has to take it over from the variant or it would
    // leak.
    OwnedPtr<TObject> created(VariantToObject(result));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->ClassType(), TProbeChild::classInfo());
    EXPECT_EQ(static_cast<TComponent *>(created.get())->Owner(), nullptr);
}

TEST_F(Formulas, CalledByNameThroughTheEnvironmentsDispatch)
{
    const std::shared_ptr<IDispatchLike> view = RootEnv()->HostDispatch();
    ASSERT_NE(view, nullptr);
    const Variant text(u"Result := Larger(3, 8) * 2;"_s);
    // The text is the only argument passed, with no context: Larger gives 8, and doubled that is
    // 16.
    EXPECT_PRED2(
        identical, view->invoke(u"RunFormula"_s, std::span<const Variant>(&text, 1)), Variant(16));
    const Variant calc(u"1,5 + 1"_s);
    EXPECT_PRED2(identical, view->invoke(u"CalcFormula"_s, std::span<const Variant>(&calc, 1)),
        Variant(2.5));
}

} // namespace
} // namespace kiv::scripttest
