// The own-objects library's application and descriptor rows as scripts reach them in the
// harness's started system: stored scripts read and built by name, the list registry searched.
#include "data/connections/tkivaliaslist.h"
#include "data/registry/tkivdesclist.h"
#include "platform/classes/tobject.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/appfixture.h"
#include "script/args/tya.h"
#include "scriptharness.h"
#include "scripthost/dsprocscriptlib.h"
#include "scripthost/globalsscriptlib.h"
#include "support/testenv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// A table of one stored script, "Окно", which builds a component named Made.
hostingtest::TAppScriptTable *windowScript()
{
    return hostingtest::scriptTable(nullptr, {{u"Окно"_s, u".Made:TComponent"_s}});
}

class OwnObjectsScripts : public testing::Test
{
protected:
    void SetUp() override { setProgramArguments({u"kivscript"_s}); }

    // A routine body run over the goods fixture.
    scriptharness::Outcome run(const QString &script)
    {
        return scriptharness::Run({u"-f"_s,
            kivtest::besideExecutable(KIV_SCRIPT_CORPUS "/fixtures/goods.txt"), u"-r"_s, script});
    }
};

TEST_F(OwnObjectsScripts, StoredScriptsReadAndBuiltByName)
{
    struct Case
    {
        const char *name;
        QString script;
        QByteArray output;
    };
    const Case cases[] = {
        {"the application object", u"begin Result := KIVApp <> nil end;"_s, "True\n"},
        {"a stored text by its name, case and spaces aside",
            u"begin Result := KIVApp.GetScriptText(' окно ') end;"_s, ".Made:TComponent\n\n"},
        {"an unknown name has no text",
            u"begin Result := KIVApp.GetScriptText('нет такого') = '' end;"_s, "True\n"},
        {"a script built into a component",
            u"begin Echo(KIVApp.RunScript(Fixture, 'Окно') = Fixture);"
            u" Result := Fixture.FindComponent('Made') <> nil end;"_s,
            "True\nTrue\n"},
        {"an owner that is no component",
            // The level stays on the stack, which the shut-down frees.
            u"begin KIVApp.RunScript(NewProgress('p', 1), 'Окно') end;"_s,
            " ... \"CheckClass\" ... TProgressItem. ... \"is not\" ... "
            "TComponent\n.7:tiConstEntry\n"},
        {"no list: nothing opened",
            u"begin RunObjScript(Fixture, 'Окно', '', nil); Result := Fixture.FindComponent('Made') = nil end;"_s,
            "True\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptharness::System system;
        hostingtest::TAppScriptTable *scripts = windowScript();
        GetKIVApp()->AddScriptDataSet(static_cast<TDataSet *>(scripts));
        const scriptharness::Outcome outcome = run(c.script);
        GetKIVApp()->RemoveScriptDataSet(scripts);
        scripts->Free();
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
    }
}

// The list registry with the program's alias list it is made over, both freed at the end.
struct ListRegistry
{
    ListRegistry()
        : aliases(AliasListOf(nullptr))
        , lists(DescLists())
    { }
    ~ListRegistry()
    {
        DoneDescLists();
        aliases.reset();
        ClearAliasLists();
    }
    OwnedPtr<TKIVAliasList> aliases;
    TKIVDescList *lists;
};

TEST_F(OwnObjectsScripts, ListDescriptorsFoundByIdInAnyCase)
{
    scriptharness::System system;
    const ListRegistry registry;
    registry.lists->AddListDesc(u"контрагенты"_s);
    const scriptharness::Outcome outcome = run(
        u"begin Echo(FindListDesc('КОНТРАГЕНТЫ') <> nil); Echo(FindListDesc('нет такого') = nil);"
        u" RefreshTempLists; Result := FindListDesc('Контрагенты') = FindListDesc('контрагенты') end;"_s);
    EXPECT_EQ(outcome.output.toStdString(), "True\nTrue\nTrue\n");
}

// Answers the code it was set to, as a script handler's result would.
class TAfterCode : public TComponent
{
    KIV_CLASS(TAfterCode, TComponent)

public:
    std::int32_t code = 0;
    int calls = 0;
    std::int32_t After(TY *, TYA *, std::int32_t)
    {
        ++calls;
        return code;
    }

protected:
    using TComponent::TComponent;
};

// A list added after the links were resolved leaves them stale until the step runs; the step
// hands back the after-step's code unchanged.
TEST_F(OwnObjectsScripts, UpdateLinksStepResolvesAListAddedLaterAndKeepsTheCode)
{
    scriptharness::System system;
    const ListRegistry registry;
    TKIVDescList *lists = registry.lists;
    for (const std::int32_t code : {0, 7, -1}) {
        SCOPED_TRACE(code);
        lists->UpdateLinks();
        lists->AddListDesc(u"поздний список "_s + QString::number(code));
        lists->ClearLinksUpdated();
        const OwnedPtr<TAfterCode> after(TAfterCode::Create(nullptr));
        after->code = code;
        const OwnedPtr<tyUpdateLinks> step(tyUpdateLinks::Create(nullptr));
        step->AfterIt = MakeMethod<&TAfterCode::After>(after.get());
        const OwnedPtr<TYA> args(TYA::CreateArgs(nullptr, {}));
        EXPECT_EQ(step->Execute(args.get()), code);
        EXPECT_EQ(after->calls, 1);
        EXPECT_TRUE(lists->LinksUpdated());
    }
}

// A known list opens a root around it and builds the script into the root; the routine's own
// result goes nowhere.
TEST_F(OwnObjectsScripts, ObjectScriptOpensARootForAKnownList)
{
    scriptharness::System system;
    const ListRegistry registry;
    registry.lists->AddListDesc(u"контрагенты"_s);
    TKIVApp *app = GetKIVApp();
    const OwnedPtr<hostingtest::TAppScriptTable> scripts(windowScript());
    app->AddScriptDataSet(static_cast<TDataSet *>(scripts.get()));
    const scriptharness::Outcome outcome
        = run(u"begin RunObjScript(Fixture, 'Окно', 'нет такого', nil);"
              u" RunObjScript(Fixture, 'Окно', 'контрагенты', nil); Result := 1 end;"_s);
    EXPECT_EQ(outcome.output.toStdString(), "1\n");
    ASSERT_EQ(app->RootCount(), 1) << "the unknown list opens nothing";
    EXPECT_NE(app->Root(0)->FindComponent(u"Made"_s), nullptr);
    app->RemoveScriptDataSet(scripts.get());
}

// A TY read from a stored text with a code section: its after-step runs the routine through the
// adapter the library registers, with the TY, the run's arguments and the code, and the routine's
// result is the run's.
TEST_F(OwnObjectsScripts, AStoredAfterStepRoutineSeesTheTYTheArgumentsAndTheCode)
{
    scriptharness::System system;
    const OwnedPtr<hostingtest::TAppScriptTable> scripts(hostingtest::scriptTable(nullptr,
        {{u"Шаги"_s,
            u".Runner:TY\n"
            "AfterIt = Шаг\n"
            ":\n"
            "function TФорма.Шаг(Sender, Args: TObject; Res: Integer): Integer;\n"
            "begin\n"
            "  SetGlobalObject('sender', Sender, nil);\n"
            "  SetGlobalObject('args', Args, nil);\n"
            "  SetGlobal('code', Res, nil);\n"
            "  Result := 42\n"
            "end;\n"
            ":\n"_s}}));
    TKIVApp *app = GetKIVApp();
    app->AddScriptDataSet(static_cast<TDataSet *>(scripts.get()));
    const OwnedPtr<TComponent> holder(TComponent::Create(nullptr));
    app->RunScript(holder.get(), u"Шаги"_s);
    app->RemoveScriptDataSet(scripts.get());
    auto *runner = dynamic_cast<TY *>(holder->FindComponent(u"Runner"_s));
    ASSERT_NE(runner, nullptr);
    const OwnedPtr<TYA> args(TYA::CreateArgs(nullptr, {Variant(5)}));
    EXPECT_EQ(runner->Execute(args.get()), 42);
    TGlobalVariables *globals = GlobalVariables();
    EXPECT_EQ(globals->GetObject(u"sender"_s, nullptr), runner);
    EXPECT_EQ(globals->GetObject(u"args"_s, nullptr), args.get());
    EXPECT_EQ(globals->GetValue(u"code"_s, nullptr), Variant(0));
}

// The values go to the leading names that are parameters, in order; an unknown name stops the
// filling there, and a closed list is not opened.
TEST_F(OwnObjectsScripts, ParameterValuesSetByNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(u"splist.txt"_s);
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("object Fixture: TComponent\n"
               "  object List: TKIVZeosSPList\n"
               "    SQL.Strings = (\n"
               "      'select :a, :b, :c')\n"
               "  end\n"
               "end\n");
    file.close();
    struct Case
    {
        const char *name;
        QString script;
        QByteArray output;
    };
    const Case cases[] = {
        {"two names, two values",
            u"begin List.SetParVals('b;a', [2, 'один']); Echo(List.GetParVal('a'));"
            u" Result := List.GetParVal('b') end;"_s,
            "один\n2\n"},
        {"an unknown name stops the filling",
            u"begin List.SetParVals('a;нет;c', [1, 2, 3]); Echo(List.GetParVal('a'));"
            u" Result := VarIsNull(List.GetParVal('c')) end;"_s,
            "1\nTrue\n"},
        {"a closed list stays closed",
            u"begin List.SetParVals('c', [5]); Echo(List.GetParVal('c')); Result := List.Active end;"_s,
            "5\nFalse\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptharness::System system;
        const scriptharness::Outcome outcome
            = scriptharness::Run({u"-f"_s, fixture, u"-r"_s, c.script});
        EXPECT_EQ(outcome.output.toStdString(), c.output.toStdString());
    }
}

} // namespace
} // namespace kiv
