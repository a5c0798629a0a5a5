/*
 * Tests the application object that keeps stored scripts and the roots opened from them. Stored
 * scripts go into in-memory tables as rows of name and text, a test then compiles, runs or opens
 * one, and the outcome is read from the message boxes, the list of forms shown and the state of
 * the roots. The base fixture registers the test classes and installs the forms hooks before it
 * fetches the application object, and its tear-down shuts that object down before it undoes the
 * rest. A derived fixture adds a small set of scripts for the tests about roots: their numbering,
 * arguments, lifetime, current root and name lookup.
 */
#include "appfixture.h"
#include "compprep_fixture.h"
#include "data/connections/appservermode.h"
#include "data/connections/tconndesclist.h"
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tlistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkiventrydesc.h"
#include "data/services/tkivaccessobjects.h"
#include "env/iapproots.h"
#include "env/scriptregistration.h"
#include "env/scriptvalues.h"
#include "env/trootenv.h"
#include "foundation/kivlib.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/rtti.h"
#include "platform/classes/supports.h"
#include "platform/core/streamstring.h"
#include "script/app/getkivapp.h"
#include "script/app/pendingrootargs.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/app/tkivscript.h"
#include "script/args/tya.h"
#include "script/hosting/tscriptdataset.h"

namespace kiv::hostingtest {
namespace {

// What the fake forms hooks call an MDI child; the class name the client-form rule counts.
class TClientForm : public TComponent
{
    // SetUp registers this class, so a component text can make one with a line such as
    // ".Form:TClientForm". The type carries no behaviour; the formKind hook recognises it by
    // dynamic_cast alone.
    KIV_CLASS(TClientForm, TComponent)

protected:
    using TComponent::TComponent;
};

// A dialog: a modal form of the fake hooks.
class TRootTestDialog : public TComponent
{
    KIV_CLASS(TRootTestDialog, TComponent)

protected:
    using TComponent::TComponent;
};

// The class library's application object of the fake hooks.
class TRootTestApplication : public TComponent
{
    KIV_CLASS(TRootTestApplication, TComponent)

protected:
    using TComponent::TComponent;
};

// Two references that component texts fill.
class TRootTestLink : public TComponent
{
    KIV_CLASS(TRootTestLink, TComponent)

public:
    // Publishes both pointers as properties under these names, which is what lets text lines such
    // as "Buddy = KIVApp" and "Other = Card" fill them.
    static void describe(ClassBuilder<TRootTestLink> &c)
    {
        c.prop(u"Buddy"_s, &TRootTestLink::Buddy);
        c.prop(u"Other"_s, &TRootTestLink::Other);
    }
    // Stays null until a text fills it, so a name that was not resolved can be told from one that
    // was.
    TComponent *Buddy = nullptr;
    TComponent *Other = nullptr;

protected:
    using TComponent::TComponent;
};

// A runner that answers when its Answer is set, and records that it was asked.
class TRootTestRunner : public TComponent, public IrRunner
{
    KIV_CLASS(TRootTestRunner, TComponent)

public:
    static void describe(ClassBuilder<TRootTestRunner> &c) { c.implements<IrRunner>(); }
    // Shared by all runners, so one list shows the order in which several of them were asked. It
    // points to a list that belongs to the test, and TearDown resets it to null; with null,
    // nothing is recorded.
    static inline QStringList *asked = nullptr;
    // An empty value means that the runner declines. A test sets it after creation, for example to
    // 7.
    Variant answer;

    // Records the call before it decides, so a runner that declines shows up in the list too. When
    // it declines it leaves the result as it was, and the caller can go on to the next runner. The
    // entry keeps the script name unchanged, trailing blank included: "Silent:Найти ".
    void RunObjScript(
        Variant &result, TObject *, const QString &scriptId, const QString &, TField *) override
    {
        if (asked)
            asked->append(Name() + u":"_s + scriptId);
        if (!VarIsEmpty(answer))
            result = answer;
    }

protected:
    using TComponent::TComponent;
};

// The hook lambdas below capture nothing, so what they read and record lives at namespace scope.
// SetUp empties this list for every test, as it would otherwise carry entries over from the one
// before.
QStringList g_rootShown;
// Set anew in SetUp and owned by owner(). Besides being the main form, it serves the tests as a
// sender that lies outside every root.
TComponent *g_mainForm = nullptr;
TComponent *g_application = nullptr;

// The application object with the script sources, a registry of two lists with entry keys, the
// compiler, and forms hooks that record what they are asked to show.
class Roots : public PreparationTest
{
protected:
    // The classes are registered here because the component texts name them, and the hooks are in
    // place before the application object is fetched. The registry is built before that call too,
    // since the application object becomes its owner.
    void SetUp() override
    {
        PreparationTest::SetUp();
        RegisterClass(TClientForm::classInfo());
        RegisterClass(TRootTestDialog::classInfo());
        RegisterClass(TRootTestRunner::classInfo());
        g_rootShown.clear();
        g_mainForm = TScriptTestBox::Create(owner());
        g_mainForm->SetName(u"MainForm"_s);
        g_application = TRootTestApplication::Create(owner());
        g_application->SetName(u"TheApplication"_s);
        ScriptFormsHooks hooks;
        // Sorts a component by its class: a client form counts as an MDI child, a test dialog as
        // modal, and everything else, such as a TScriptTestBox, as no form at all. That is why
        // scripts made of boxes leave g_rootShown empty.
        hooks.formKind = [](TComponent *component) {
            if (dynamic_cast<TClientForm *>(component))
                return ScriptFormKind::MdiChild;
            return dynamic_cast<TRootTestDialog *>(component) ? ScriptFormKind::Modal
                                                              : ScriptFormKind::NoForm;
        };
        hooks.showModal = [](TComponent *form) { g_rootShown << u"modal "_s + form->Name(); };
        hooks.showMaximized
            = [](TComponent *form) { g_rootShown << u"maximized "_s + form->Name(); };
        hooks.mainForm = [] { return g_mainForm; };
        hooks.application = [] { return g_application; };
        SetScriptFormsHooks(hooks);
        aliases.reset(AliasListOf(nullptr));
        registry = DescLists();
        // The first list has an entry key with two script names, so opening it without a script
        // uses "Карточка". The second list gets no key on purpose: opening "товары" has to find
        // its script elsewhere in the list chain.
        registry->AddListDesc(u"контрагенты"_s)->EntryDesc()->SetKey(u"Карточка;Запасная"_s);
        registry->AddListDesc(u"товары"_s);
        app = GetKIVApp();
    }
    // The application object goes first and takes the registry, which it owns, with it; the alias
    // list that the registry's lists name is released after that. The classes are unregistered in
    // the reverse order of SetUp, and the base tear-down comes last.
    void TearDown() override
    {
        DoneKIVApp();
        aliases.reset();
        ClearAliasLists();
        DoneConnDescList();
        TRootTestRunner::asked = nullptr;
        UnRegisterClass(TRootTestRunner::classInfo());
        UnRegisterClass(TRootTestDialog::classInfo());
        UnRegisterClass(TClientForm::classInfo());
        PreparationTest::TearDown();
    }
    // Adds one more source with every call, and the order of the calls is the order of the
    // sources. Several rows in one call therefore differ from several calls with one row, which
    // the package tests rely on.
    void addSource(std::vector<std::pair<QString, QString>> rows)
    {
        app->AddScriptDataSet(TScriptDataSet::Create(scriptTable(owner(), std::move(rows))));
    }
    // Goes through OpenRoot and turns its result into a root pointer. The pointer is null when no
    // root was opened, or when the root was already freed at the end of its own run, so callers
    // check it before use.
    TKIVRoot *open(const QString &scripts, const QString &lists, TObject *sender = nullptr,
        TObject *field = nullptr)
    {
        Variant result;
        app->OpenRoot(result, sender, scripts, lists, field);
        return dynamic_cast<TKIVRoot *>(VariantToObject(result));
    }
    // Lists the names in the application's own order, which is the order of opening. After a
    // number has been reused the names need not ascend.
    QStringList rootNames() const
    {
        QStringList names;
        for (int i = 0; i < app->RootCount(); ++i)
            names << app->Root(i)->Name();
        return names;
    }
    static QStringList ownedNames(TComponent *component)
    {
        QStringList names;
        for (int i = 0; i < component->ComponentCount(); ++i)
            names << component->Components(i)->Name();
        return names;
    }

    // The program's alias list, which the registry's lists name.
    OwnedPtr<TKIVAliasList> aliases;
    // Not owned here. GetKIVApp makes the application object its owner, so after DoneKIVApp this
    // pointer must not be used.
    TKIVDescList *registry = nullptr;
    // Stale once DoneKIVApp has run. A test that shuts the application down itself assigns
    // GetKIVApp() to it again before it ends.
    TKIVApp *app = nullptr;
};

TEST_F(Roots, GetKIVAppFillsTheSlotAndAdoptsTheRegistry)
{
    EXPECT_EQ(app->Name(), u"KIVApp"_s);
    // A second call hands back the same object and creates no other.
    EXPECT_EQ(GetKIVApp(), app);
    EXPECT_EQ(RootService<IrApp>(), static_cast<IrApp *>(app));
    EXPECT_EQ(registry->Owner(), app);
    EXPECT_EQ(Supports<IRootApp>(app)->GetAccessObjects(),
        static_cast<IAccessObjects *>(app->AccessObjects()));
    EXPECT_NE(app->AccessObjects(), nullptr);
    DoneKIVApp();
    EXPECT_EQ(KIVAppIfAny(), nullptr);
    EXPECT_EQ(RootService<IrApp>(), nullptr);
    // The registry went with its owner.
    EXPECT_EQ(RootService<IrLists>(), nullptr);
    // The emptied slot can be filled again by a further call, which also gives the fixture a live
    // application object for its tear-down.
    app = GetKIVApp();
    EXPECT_NE(app, nullptr);
}

// Evaluates a formula through the shared class registry, so functions declared by packages
// compiled earlier can be called by name. This shows that a package really took effect, beyond the
// mere lack of an error box.
Variant calc(const QString &formula)
{
    Variant result;
    RootCls()->CalcFormula(result, formula);
    return result;
}

// A leading colon marks a package; "Окно" has none and is skipped, or its text would raise an
// error. Each function calls one declared before it, so a wrong order fails to compile. For the
// last check, Два(3) is 6 and Четыре(6) doubles it twice, giving 24.
TEST_F(Roots, PackagesCompileInSourceOrderAndSortedNameOrder)
{
    // Added in the wrong order within the first source: the sorted names put "Основа" first.
    addSource(
        {{u":Сверху"_s,
             u"function Четыре(X: Variant): Variant;\nbegin\n  Result := Два(Два(X))\nend;"_s},
            {u":Основа"_s, u"function Два(X: Variant): Variant;\nbegin\n  Result := X * 2\nend;"_s},
            {u"Окно"_s, u"not a package"_s}});
    addSource({{u":Второй"_s,
        u"function Восемь(X: Variant): Variant;\nbegin\n  Result := Четыре(Два(X))\nend;"_s}});
    app->CompilePackages();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_FALSE(app->Compiling());
    EXPECT_EQ(calc(u"Восемь(3)"_s).toInt(), 24);
}

// "А" sorts before the broken "Б", so its function is already declared when the error comes. One
// box appears, the error flag stays set, and Три(5) still gives 15.
TEST_F(Roots, APackageErrorIsShownOnceAndEarlierDeclarationsStay)
{
    app->CompilePackages(); // no sources: nothing
    EXPECT_TRUE(boxes().isEmpty());
    addSource({{u":А"_s, u"function Три(X: Variant): Variant;\nbegin\n  Result := X * 3\nend;"_s},
        {u":Б"_s, u"function Сломана(X: Variant): Variant;\nbegin\n  Result := (X\nend;"_s}});
    app->CompilePackages();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().front().startsWith(u"Компиляция: "_s)) << boxes().front().toStdString();
    EXPECT_TRUE(ScriptBuild().ErrorFlag);
    EXPECT_EQ(calc(u"Три(5)"_s).toInt(), 15);
}

// The packages compile as one text; an error names the stored script and the line in it, not
// the line of the joined text.
struct PackageErrorCase
{
    // Doubles as the suffix of the generated test's name, so it must be unique and made of letters
    // and digits.
    const char *what;
    std::vector<std::pair<QString, QString>> first;
    // Rows of a second source; left empty, the case has a single source.
    std::vector<std::pair<QString, QString>> second;
    // The stored name as the box shows it, with the leading colon of a package.
    QString script;
    // Counted from 1 within the script's own text, whatever was joined in front of it.
    int line;
};

// GoogleTest finds this overload through the namespace of the type and prints the case's name
// instead of a dump of its bytes.
void PrintTo(const PackageErrorCase &c, std::ostream *os)
{
    *os << c.what;
}

class PackageErrors : public Roots, public ::testing::WithParamInterface<PackageErrorCase>
{ };

// The line must appear twice in the one box: in the compiler's message at the start and in the
// closing words that name the script. The wording between them is left unchecked.
TEST_P(PackageErrors, NameTheScriptAndItsOwnLine)
{
    const PackageErrorCase &c = GetParam();
    addSource(c.first);
    if (!c.second.empty())
        addSource(c.second);
    app->CompilePackages();
    ASSERT_EQ(boxes().size(), 1);
    const QString box = boxes().front();
    EXPECT_TRUE(box.startsWith(u"Компиляция: Syntax error in  (%1): "_s.arg(c.line)))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith(u"Сценарий «%1», строка %2."_s.arg(c.script).arg(c.line)))
        << box.toStdString();
}

// Four lines long, so any package joined after it starts further down in the joined text. A line
// number that had not been mapped back to its script would therefore be too large.
const QString kGood = u"function Три(X: Variant): Variant;\nbegin\n  Result := X * 3\nend;"_s;
const QString kBroken = u"function Сломана(X: Variant): Variant;\nbegin\n  Result := (X\nend;"_s;

// In "afterBlankLines" the blank lines at the end of "А" must not count, while the one at the
// start of "Б" does: 1 + 4 = 5. In "secondSource" the note line gives the same sum, and the two
// lines of "Окно", which is no package, add nothing.
INSTANTIATE_TEST_SUITE_P(Roots, PackageErrors,
    ::testing::Values(
        PackageErrorCase {"first", {{u":А"_s, kBroken}, {u":Б"_s, kGood}}, {}, u":А"_s, 4},
        PackageErrorCase {"second", {{u":А"_s, kGood}, {u":Б"_s, kBroken}}, {}, u":Б"_s, 4},
        PackageErrorCase {"afterBlankLines",
            {{u":А"_s, kGood + u"\n\n"_s}, {u":Б"_s, u"\n"_s + kBroken}}, {}, u":Б"_s, 5},
        PackageErrorCase {"secondSource",
            {{u":А"_s, kGood}, {u"Окно"_s, u"not a package\nat all"_s}},
            {{u":В"_s, u"// note\n"_s + kBroken}}, u":В"_s, 5}),
    [](const auto &param) { return std::string(param.param.what); });

// A component text's code compiles apart from the text around it; its error names the stored
// script the code came from and the line in that script, included scripts too.
TEST_F(Roots, ACodeSectionsErrorNamesItsScriptAndLine)
{
    // The lone colons fence the code off from the component text. The unknown name stands on the
    // fourth line of this piece, so one line in front of it gives 5 ("Счёт") and two give 6
    // ("Верх"). An include counts as the single line that names it, however long the included text
    // is.
    const QString broken = u":\nprocedure Проба;\nbegin\n  Нет := 1\nend;\n:"_s;
    addSource({{u"Счёт"_s, u".Data:TScriptTestBox\n"_s + broken},
        {u"Внешний"_s, u".Data:TScriptTestBox\n..Вложенный"_s},
        {u"Вложенный"_s, u"// note\n"_s + broken},
        {u"Верх"_s, u"..Шапка\n.Data:TScriptTestBox\n"_s + broken},
        {u"Шапка"_s, u"// one\n// two"_s}, {u"Счёт (2) 10"_s, u".Data:TScriptTestBox\n"_s + broken},
        {u"Отчёт [3]"_s, u".Data:TScriptTestBox\n..Шапка (4)\n"_s + broken},
        {u"Шапка (4)"_s, u"// one\n// two"_s}});
    const struct
    {
        // The script that is run; the next field names the one that holds the faulty code. They
        // differ for "Внешний", which includes "Вложенный".
        QString built;
        QString script;
        int line;
    } cases[] = {
        {u"Счёт"_s, u"Счёт"_s, 5},
        {u"Внешний"_s, u"Вложенный"_s, 5},
        {u"Верх"_s, u"Верх"_s, 6},
        // Digits and brackets in the names read like the compiler's line marker.
        {u"Счёт (2) 10"_s, u"Счёт (2) 10"_s, 5},
        {u"Отчёт [3]"_s, u"Отчёт [3]"_s, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.built.toStdString());
        // Drops the boxes of the case before, as the check below expects exactly one.
        presenter.requests.clear();
        // A new box for every case keeps the "Data" components of the different runs under
        // separate parents.
        app->ExecuteScript(TScriptTestBox::Create(owner()), c.built);
        ASSERT_EQ(boxes().size(), 1);
        const QString box = boxes().front();
        EXPECT_TRUE(box.startsWith(u"Компиляция: Syntax error in  (%1): "_s.arg(c.line)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(u"Нет\n not found."_s)) << box.toStdString();
        EXPECT_TRUE(box.endsWith(u"Сценарий «%1», строка %2."_s.arg(c.script).arg(c.line)))
            << box.toStdString();
    }
}

// After a compile error the name stack ends in the script the error was written in, which the
// shell names as the form to mend: not in an include the text read after it.
TEST_F(Roots, TheNameStackEndsInTheScriptThatFailedToCompile)
{
    // The expected stacks show the move. "Панель" reads its two includes after its own code, yet
    // comes last because the error is its own. In "Внешний" the include "Вложенный" is at fault
    // and ends up behind "Шапка", which was read later. "Целый" compiles and leaves nothing on the
    // stack.
    const QString broken = u":\nprocedure Проба;\nbegin\n  Нет := 1\nend;\n:"_s;
    addSource({{u"Панель"_s, u".Data:TScriptTestBox\n"_s + broken + u"\n..Шапка\n..Подвал"_s},
        {u"Внешний"_s, u"..Вложенный\n..Шапка"_s},
        {u"Вложенный"_s, u".Data:TScriptTestBox\n"_s + broken}, {u"Шапка"_s, u"// one"_s},
        {u"Подвал"_s, u"// two"_s}, {u"Целый"_s, u".Data:TScriptTestBox\n..Шапка"_s}});
    const struct
    {
        QString built;
        QStringList names;
    } cases[] = {
        {u"Панель"_s, {u"Шапка"_s, u"Подвал"_s, u"Панель"_s}},
        {u"Внешний"_s, {u"Внешний"_s, u"Шапка"_s, u"Вложенный"_s}},
        {u"Целый"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.built.toStdString());
        // Names from a failed case stay on the stack, so only the part added since this point is
        // compared.
        const qsizetype before = app->NameStack().size();
        app->ExecuteScript(TScriptTestBox::Create(owner()), c.built);
        EXPECT_EQ(app->NameStack().mid(before), c.names);
    }
}

// A compiler that fails with a message which is not a compile error but reads like one.
class TLookalikeFaultCompiler : public TClsCompiler
{
public:
    // Has the signature that SetCompilerClass expects of a factory. The stream with the source is
    // ignored, because this compiler fails whatever the text says.
    static std::unique_ptr<TClsCompiler> Create(TStream *)
    {
        return std::unique_ptr<TClsCompiler>(new TLookalikeFaultCompiler);
    }
    // Throws a plain Exception whose text copies the opening of a real compile error, line number
    // in brackets included. Code that looked for a position by reading the message would be fooled
    // by it.
    void CompileModule(TEntryItem *) override
    {
        throw Exception(u"Syntax error in  (2): \r\nне компилятор."_s);
    }
};

// Where a compile error is comes from the compiler, not from what the message reads like: a
// failure that is no compile error is shown as it came.
TEST_F(Roots, AFailureThatOnlyReadsLikeACompileErrorIsNotPlaced)
{
    addSource({{u"Похожий"_s, u".Data:TScriptTestBox\n:\nprocedure Проба;\n:"_s}});
    SetCompilerClass(&TLookalikeFaultCompiler::Create);
    app->ExecuteScript(TScriptTestBox::Create(owner()), u"Похожий"_s);
    // The whole text is compared, so an added script name or line number would fail the test. The
    // prefix is the one thing put in front of the message.
    EXPECT_EQ(boxes(), QStringList {u"Компиляция: Syntax error in  (2): \r\nне компилятор."_s});
    EXPECT_TRUE(ScriptBuild().ErrorFlag);
}

// Stored scripts of boxes ("Карточка", "Запасная"), of a work window with a client form ("Окно",
// "Окно!") and of two tracked dialogs ("Диалоги").
class OpenedRoots : public Roots
{
protected:
    // These texts have no code sections, so opening them builds components and compiles nothing.
    // The leading "." makes a component that the root owns, and "!" makes a tracked one. "Окно!"
    // is a script of its own beside "Окно"; the mark at the end of its name matters to
    // RunObjScript.
    void SetUp() override
    {
        Roots::SetUp();
        addSource({{u"Карточка"_s, u".Card:TScriptTestBox"_s},
            {u"Запасная"_s, u".Spare:TScriptTestBox"_s},
            {u"Окно"_s, u".Form:TClientForm\n.Data:TScriptTestBox"_s},
            {u"Окно!"_s, u".Form:TClientForm"_s},
            {u"Диалоги"_s, u"!First:TRootTestDialog\n!Second:TRootTestDialog"_s}});
    }
};

TEST_F(OpenedRoots, RootsTakeTheSmallestNumberNoOpenRootUses)
{
    TKIVRoot *first = open(u"Окно"_s, u"контрагенты"_s);
    TKIVRoot *second = open(u"Окно"_s, u"контрагенты"_s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(rootNames(), (QStringList {u"KIVRoot_1"_s, u"KIVRoot_2"_s}));
    EXPECT_EQ(app->LastRoot(), second);
    EXPECT_EQ(ownedNames(first), (QStringList {u"Form"_s, u"Data"_s}));
    // Freeing a root takes it out of the application's list and releases its number. Number 1 is
    // now free while number 2 is still in use.
    first->Free();
    EXPECT_EQ(rootNames(), QStringList {u"KIVRoot_2"_s});
    // Counting the roots would give "KIVRoot_2" again, the open made's name.
    TKIVRoot *third = open(u"Окно"_s, u"контрагенты"_s);
    ASSERT_NE(third, nullptr);
    // The new root takes number 1 but stands at the end of the list: the number says nothing about
    // its position.
    EXPECT_EQ(rootNames(), (QStringList {u"KIVRoot_2"_s, u"KIVRoot_1"_s}));
    EXPECT_EQ(app->RootCount(), 2);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
}

// A given script chain wins, and its first item is run. Without one, the entry key of the first
// list supplies both the script and the chain. "товары" has no key, so the next item of the list
// chain, "Запасная", becomes the script and the script chain stays empty. An unknown list opens
// nothing, even though the script exists.
TEST_F(OpenedRoots, OpenRootTakesTheScriptAndTheChains)
{
    struct Row
    {
        const char *title;
        // Both are chains with semicolons between the items, passed to OpenRoot as they stand.
        QString scripts, lists;
        bool opens;
        QStringList texts; // master texts 2..6
        QString built;
    } rows[] = {
        {"the script given", u"Карточка;Другая"_s, u"контрагенты;товары"_s, true,
            {u"контрагенты"_s, u"ObjTable"_s, u"Карточка"_s, u"контрагенты;товары"_s,
                u"Карточка;Другая"_s},
            u"Card"_s},
        {"from the entry key", {}, u"контрагенты"_s, true,
            {u"контрагенты"_s, u"ObjTable"_s, u"Карточка"_s, u"контрагенты"_s,
                u"Карточка;Запасная"_s},
            u"Card"_s},
        {"from the second list item", {}, u"товары;Запасная"_s, true,
            {u"товары"_s, u"ObjTable"_s, u"Запасная"_s, u"товары;Запасная"_s, {}}, u"Spare"_s},
        {"a list the registry does not know", u"Карточка"_s, u"нет_такого"_s, false, {}, {}},
        {"both lists empty", {}, {}, false, {}, {}},
    };
    TScriptTestBox *sender = TScriptTestBox::Create(owner());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        // Starts with a value, so that an empty result afterwards proves OpenRoot cleared it.
        Variant result = 5;
        app->OpenRoot(result, sender, row.scripts, row.lists, g_mainForm);
        auto *made = dynamic_cast<TKIVRoot *>(VariantToObject(result));
        if (!row.opens) {
            EXPECT_TRUE(VarIsEmpty(result));
            // Holds in the failing rows because every root opened in an earlier row is freed at
            // the end of its pass.
            EXPECT_EQ(app->RootCount(), 0);
            continue;
        }
        ASSERT_NE(made, nullptr);
        QStringList texts;
        for (int i = kMasterListID; i <= kMasterScriptChain; ++i)
            texts << made->MasterText(i);
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(made->MasterSender(), sender);
        EXPECT_EQ(made->MasterField(), g_mainForm);
        // Item 3 of the expected texts is the list chain; "контрагенты;товары" must be split into
        // two entries.
        EXPECT_EQ(made->MasterLists()->Count(), int(row.texts[3].split(u';').size()));
        EXPECT_EQ(ownedNames(made), QStringList {row.built});
        // Opening has to use up the arguments, or the next root created would take them for its
        // own.
        EXPECT_EQ(PendingRootArgs(), nullptr);
        made->Free();
    }
}

TEST_F(OpenedRoots, PendingArgumentsAreTakenOnceAndTheMasterFollowsTheField)
{
    // Owned by the application object and not by the main form, so that the master found through
    // the field differs from the default one.
    TAppScriptTable *data = scriptTable(g_application, {{u"а"_s, u"б"_s}});
    data->Open();
    TField *field = data->FieldByName(u"ROOTID"_s);
    TScriptTestBox *sender = TScriptTestBox::Create(owner());
    // After the sender and the field come the five master texts in order: list, list name, script,
    // list chain and script chain.
    SetPendingRootArgs(TYA::CreateArgs(
        nullptr, {sender, field, u"L"_s, u"N"_s, u"S"_s, u"a;b=c"_s, u"s1;s2;s3"_s}));
    // Created directly, without OpenRoot, so the constructor itself must be what takes the
    // arguments from the slot.
    TKIVRoot *made = TKIVRoot::Create(app);
    EXPECT_EQ(PendingRootArgs(), nullptr);
    EXPECT_EQ(made->MasterSender(), sender);
    EXPECT_EQ(made->MasterField(), field);
    EXPECT_EQ(made->Master(), g_application); // the owner of the field's data set
    EXPECT_EQ(made->MasterListID(), u"L"_s);
    EXPECT_EQ(made->MasterListName(), u"N"_s);
    EXPECT_EQ(made->MasterScriptID(), u"S"_s);
    // An item without "=" has no value, so "a" reads as empty while "b=c" yields "c".
    EXPECT_EQ(made->MasterLists()->Values(u"a"_s), QString());
    EXPECT_EQ(made->MasterLists()->Values(u"b"_s), u"c"_s);
    EXPECT_EQ(made->MasterScripts()->Count(), 3);
    EXPECT_TRUE(made->MasterListActive());
    made->SetMasterListID(u"L2"_s);
    // An index beyond the known texts is ignored on writing and reads as empty; neither raises an
    // error.
    made->SetMasterText(9, u"beyond"_s);
    EXPECT_EQ(made->MasterListID(), u"L2"_s);
    EXPECT_EQ(made->MasterText(9), QString());
    // The next made finds the slot empty.
    TKIVRoot *bare = TKIVRoot::Create(app);
    EXPECT_EQ(bare->MasterSender(), nullptr);
    EXPECT_EQ(bare->MasterField(), nullptr);
    EXPECT_EQ(bare->MasterListID(), QString());
    EXPECT_EQ(bare->MasterLists()->Count(), 0);
    // Without a field to follow, the main form is the master.
    EXPECT_EQ(bare->Master(), g_mainForm);
    EXPECT_EQ(app->RootCount(), 2);
    // A freed sender leaves no dangling master.
    sender->Free();
    EXPECT_EQ(made->MasterSender(), nullptr);
}

TEST_F(OpenedRoots, ValuesDataSetComesFromTheSendersRoot)
{
    TKIVRoot *first = open(u"Карточка"_s, u"контрагенты"_s);
    ASSERT_NE(first, nullptr);
    TAppScriptTable *values = scriptTable(owner(), {});
    first->SetValuesDataSet(values);
    // The sender "Card" belongs to the first root, and through it the new root takes over that
    // root's data set. The next one is opened from the main form, which lies in no root, and gets
    // none, although other open roots have one.
    TKIVRoot *second = open(u"Карточка"_s, u"контрагенты"_s, first->FindComponent(u"Card"_s));
    TKIVRoot *unrelated = open(u"Карточка"_s, u"контрагенты"_s, g_mainForm);
    ASSERT_TRUE(second && unrelated);
    EXPECT_EQ(second->ValuesDataSet(), values);
    EXPECT_EQ(unrelated->ValuesDataSet(), nullptr);
    // The roots refer to the data set without owning it. Freeing it must clear the reference in
    // both, the inherited one included.
    values->Free();
    EXPECT_EQ(first->ValuesDataSet(), nullptr);
    EXPECT_EQ(second->ValuesDataSet(), nullptr);
}

TEST_F(OpenedRoots, RootOfMakesTheFoundRootCurrentAndWithoutRootsAsserts)
{
    TScriptTestBox *outside = TScriptTestBox::Create(owner());
    // The finder simply answers null where RootMasterField, which needs a root, raises an
    // assertion that names the class of the component asked about.
    EXPECT_EQ(FindKIVRoot(outside), nullptr);
    try {
        RootMasterField(outside);
        ADD_FAILURE() << "no assertion";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(u"GetKIVRoot = nil"_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"TScriptTestBox"_s)) << e.message().toStdString();
    }
    TKIVRoot *first = open(u"Карточка"_s, u"контрагенты"_s);
    TKIVRoot *second = open(u"Запасная"_s, u"товары"_s);
    ASSERT_TRUE(first && second);
    TComponent *card = first->FindComponent(u"Card"_s);
    EXPECT_EQ(app->LastRoot(), second);
    // Merely asking for a master text through a component makes that component's root the current
    // one, although the second root was opened later.
    EXPECT_EQ(RootMasterListID(card), u"контрагенты"_s);
    EXPECT_EQ(app->LastRoot(), first);
    // Outside every made, or nil: the current made.
    EXPECT_EQ(GetKIVRoot(outside), first);
    EXPECT_EQ(GetKIVRoot(nullptr), first);
    // Null because this root was opened without a field. The same call raised an assertion above,
    // when there was no root to fall back on.
    EXPECT_EQ(RootMasterField(outside), nullptr);
    // Passing null is ignored and the current root stays.
    app->SetLastRoot(nullptr);
    EXPECT_EQ(app->LastRoot(), first);
    app->SetLastRoot(second);
    EXPECT_EQ(app->LastRoot(), second);
    // Changing the current root does not reorder the list.
    EXPECT_EQ(rootNames(), (QStringList {u"KIVRoot_1"_s, u"KIVRoot_2"_s}));
    // The published property moves the made too.
    SetObjectProp(app, u"LastRoot"_s, first);
    EXPECT_EQ(app->LastRoot(), first);
    EXPECT_EQ(GetOrdProp(app, u"RootCount"_s), 2);
}

TEST_F(OpenedRoots, RunObjScriptReusesAsksRunnersOrOpens)
{
    Variant result;
    RunObjScript(result, nullptr, u"Окно!"_s, {}, nullptr);
    EXPECT_EQ(app->RootCount(), 0); // no list text: nothing
    RunObjScript(result, nullptr, u"Окно!"_s, u"контрагенты"_s, nullptr);
    ASSERT_EQ(app->RootCount(), 1);
    TKIVRoot *reused = app->Root(0);
    // Opens another root in between, so the one to be reused is not simply the newest.
    open(u"Карточка"_s, u"контрагенты"_s);
    // The "!" at the end asks for a root already opened from this script. It is found, its client
    // form is shown maximised, and the count stays at 2.
    RunObjScript(result, nullptr, u"Окно!"_s, u"контрагенты"_s, nullptr);
    EXPECT_EQ(app->RootCount(), 2);
    EXPECT_EQ(g_rootShown, QStringList {u"maximized Form"_s});
    EXPECT_EQ(reused->MasterScriptID(), u"Окно!"_s);
    // A blank at the end: the runners of the sender's made, in order, until one answers.
    QStringList asked;
    TRootTestRunner::asked = &asked;
    // The runners are added in this order, which is the order they are asked in.
    const char16_t *names[] = {u"Silent", u"Seven", u"Nine"};
    for (const char16_t *name : names) {
        TRootTestRunner *runner = TRootTestRunner::Create(reused);
        runner->SetName(QString::fromUtf16(name));
        app->AddToKIVRoot(runner);
    }
    static_cast<TRootTestRunner *>(reused->FindComponent(u"Seven"_s))->answer = 7;
    static_cast<TRootTestRunner *>(reused->FindComponent(u"Nine"_s))->answer = 9;
    TComponent *sender = reused->FindComponent(u"Form"_s);
    // "Silent" declines and "Seven" answers with 7, so "Nine" is not asked. No root is opened for
    // such a name. Once "Seven" is removed below, the question gets through to "Nine".
    RunObjScript(result, sender, u"Найти "_s, u"контрагенты"_s, nullptr);
    EXPECT_EQ(result.toInt(), 7);
    EXPECT_EQ(asked, (QStringList {u"Silent:Найти "_s, u"Seven:Найти "_s}));
    EXPECT_EQ(app->RootCount(), 2);
    app->RemoveFromKIVRoot(reused->FindComponent(u"Seven"_s));
    RunObjScript(result, sender, u"Найти "_s, u"контрагенты"_s, nullptr);
    EXPECT_EQ(result.toInt(), 9);
    // Anything else opens a made.
    RunObjScript(result, sender, u"Карточка"_s, u"контрагенты"_s, nullptr);
    EXPECT_EQ(app->RootCount(), 3);
    EXPECT_EQ(VariantToObject(result), app->LastRoot());
}

TEST_F(OpenedRoots, TheHeldNodeIsReleasedDroppedOrForgotten)
{
    TKIVRoot *made = open(u"Карточка"_s, u"контрагенты"_s);
    ASSERT_NE(made, nullptr);
    // Static, so that the observer lambda can use it without a capture; it outlives the test body
    // and is therefore cleared before use.
    static QStringList notified;
    notified.clear();
    SetComponentNotifyObserver([](TComponent *component, bool attached) {
        notified << (attached ? u"attach "_s : u"detach "_s) + component->Name();
    });
    TScriptTestBox *a = TScriptTestBox::Create(owner());
    a->SetName(u"A"_s);
    TScriptTestBox *b = TScriptTestBox::Create(owner());
    b->SetName(u"B"_s);
    made->HoldNodeComponent(a);
    made->HoldNodeComponent(b); // one at a time
    EXPECT_EQ(made->HeldNodeComponent(), a);
    // Releasing a component that is not the held one changes nothing.
    made->ReleaseNodeComponent(b);
    EXPECT_EQ(made->HeldNodeComponent(), a);
    // With False the held component is released and told so: "detach A". With True, below, it is
    // dropped in silence, which is why "attach B" appears twice in the record with no "detach B".
    made->SetNowChangeNode(false);
    EXPECT_EQ(made->HeldNodeComponent(), nullptr);
    made->HoldNodeComponent(b);
    made->SetNowChangeNode(true);
    EXPECT_EQ(made->HeldNodeComponent(), nullptr);
    made->HoldNodeComponent(b);
    b->Free();
    EXPECT_EQ(made->HeldNodeComponent(), nullptr);
    made->HoldNodeComponent(a);
    EXPECT_EQ(made->HeldNodeComponent(), a);
    // Takes the observer out before the comparison, so that the tear-down of the components adds
    // nothing to the list.
    SetComponentNotifyObserver(nullptr);
    // Dropping (True) and forgetting a freed one tell nobody; releasing (False) tells.
    EXPECT_EQ(notified,
        (QStringList {u"attach A"_s, u"detach A"_s, u"attach B"_s, u"attach B"_s, u"attach A"_s}));
}

TEST_F(OpenedRoots, TheShellOpensAndFreesRootsThroughIrAppRoots)
{
    // Starts from the service and asks for the interface, the way a shell that does not know the
    // concrete class would.
    auto *roots = Supports<IrAppRoots>(static_cast<IInterface *>(RootService<IrApp>()));
    ASSERT_NE(roots, nullptr);
    EXPECT_EQ(roots->GetLastRoot(), nullptr);
    const Variant opened = roots->OpenRoot(g_mainForm, u"Окно"_s, u"контрагенты"_s, g_application);
    auto *made = dynamic_cast<TKIVRoot *>(roots->GetLastRoot());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(VariantToObject(opened), made);
    EXPECT_EQ(made->MasterSender(), g_mainForm);
    EXPECT_EQ(made->MasterField(), g_application);
    EXPECT_EQ(made->MasterScriptID(), u"Окно"_s);
    roots->OpenRoot(g_mainForm, u"Окно"_s, u"контрагенты"_s, nullptr);
    // As the main window frees them on closing.
    int freed = 0;
    // Ends only if freeing the current root makes another open one current, and null once none is
    // left.
    while (TObject *last = roots->GetLastRoot()) {
        last->Free();
        ++freed;
    }
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(app->RootCount(), 0);
}

TEST_F(OpenedRoots, TheClientFormRule)
{
    struct Row
    {
        const char *title;
        QString script;
        // Freeing "Data" leaves the client form in place, so the root stays. Freeing "Form" ends
        // the root even though "Data" is still in it. The dialogs are freed after they were shown,
        // so that root is gone before anything is freed by hand.
        QString freed; // the component of the newest root freed, "" for none
        bool rootStays;
        QStringList shown;
    } rows[] = {
        {"a data set of a work window", u"Окно"_s, u"Data"_s, true, {}},
        {"the work window's client form", u"Окно"_s, u"Form"_s, false, {}},
        {"a root of two dialogs, after its run", u"Диалоги"_s, {}, false,
            {u"modal First"_s, u"modal Second"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        g_rootShown.clear();
        // An older root stays open underneath, to show which one becomes current when the newest
        // goes. It also explains the counts: 2 if the newest stays, 1 if not.
        TKIVRoot *previous = open(u"Окно"_s, u"контрагенты"_s);
        ASSERT_NE(previous, nullptr);
        Variant result;
        app->OpenRoot(result, nullptr, row.script, u"контрагенты"_s, nullptr);
        auto *newest = dynamic_cast<TKIVRoot *>(VariantToObject(result));
        // The root may be destroyed by the freeing of one of its components, so its life is read
        // from this reference and not through the raw pointer.
        const WeakRef<TKIVRoot> watched(newest);
        if (!row.freed.isEmpty()) {
            ASSERT_NE(newest, nullptr);
            EXPECT_EQ(app->LastRoot(), newest);
            newest->FindComponent(row.freed)->Free();
        }
        EXPECT_EQ(bool(watched), row.rootStays);
        EXPECT_EQ(app->LastRoot(), row.rootStays ? newest : previous);
        EXPECT_EQ(app->RootCount(), row.rootStays ? 2 : 1);
        EXPECT_EQ(g_rootShown, row.shown);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
        // Closes whatever is still open, so that the next row starts without roots and its counts
        // hold.
        while (TObject *last = app->GetLastRoot())
            last->Free();
    }
}

TEST_F(OpenedRoots, ARootIsNotFreedWhileABuildGoesIntoIt)
{
    // The dialogs of the inner build are freed after their run, which leaves the root without
    // components while the outer build still has a box to make in it.
    addSource({{u"Вложенный"_s, u".KIVRoot:Диалоги\n.After:TScriptTestBox\nNumber = 5"_s}});
    // The boxes write their names here when they are freed. The log is switched on before the
    // build, owned by the pointer below, and switched off again before that pointer deletes it.
    TScriptTestBox::freeLog = new QStringList;
    const std::unique_ptr<QStringList> freed(TScriptTestBox::freeLog);
    Variant result;
    app->OpenRoot(result, nullptr, u"Вложенный"_s, u"контрагенты"_s, nullptr);
    TScriptTestBox::freeLog = nullptr;
    EXPECT_EQ(g_rootShown, (QStringList {u"modal First"_s, u"modal Second"_s}));
    // The box was made in the live root and went with it when the build had ended.
    EXPECT_EQ(*freed, QStringList {u"After"_s});
    // The root did not outlive the call, so the caller gets an empty result and no pointer to a
    // freed object.
    EXPECT_TRUE(VarIsEmpty(result));
    EXPECT_EQ(app->RootCount(), 0);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
}

TEST_F(OpenedRoots, ResolveGlobalNameTable)
{
    ScriptClassOf(TScriptTestBox::classInfo());
    EXPECT_EQ(ResolveGlobalName(u"KIVAPP"_s), nullptr); // no root yet
    EXPECT_EQ(FindGlobalComponent(u"KIVApp"_s), nullptr); // the finder comes with the first root
    TKIVRoot *made = open(u"Карточка"_s, u"контрагенты"_s);
    ASSERT_NE(made, nullptr);
    TComponent *card = made->FindComponent(u"Card"_s);
    TScriptTestBox *tracked = TScriptTestBox::Create(owner());
    tracked->SetName(u"Tracked"_s);
    TRootTestDialog *named = TRootTestDialog::Create(owner());
    named->SetName(u"Dialog"_s);
    made->AddTracked(tracked);
    made->AddTracked(named);
    // Belongs to the root but is not added to the tracked ones, so finding it tests the search
    // among owned components separately.
    TRootTestDialog *ownedDialog = TRootTestDialog::Create(made);
    ownedDialog->SetName(u"Owned"_s);
    // Created now but handed over only after the table, where "TextStyles" is still expected to
    // find nothing.
    TComponent *styles = TScriptTestBox::Create(owner());
    struct Row
    {
        QString name;
        TComponent *expected;
    } rows[] = {
        {u"application"_s, g_application},
        {u"KIVApp"_s, app},
        {u"TextStyles"_s, nullptr}, // until the grids layer sets it
        {u"master"_s, g_mainForm},
        {u"ScriptTestBox"_s, tracked}, // by class: the last tracked one first
        {u"dialog"_s, named}, // by name among the tracked ones
        {u"Owned"_s, ownedDialog}, // by name among the owned ones
        {u"Card"_s, card},
        {u"Nobody"_s, nullptr},
    };
    // Case does not matter in these names: "application" finds the object, and "dialog" finds the
    // component named "Dialog".
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(ResolveGlobalName(row.name), row.expected);
    }
    // The set is referred to and not owned: once it is freed, the name finds nothing again.
    SetKIVTextStyles(styles);
    EXPECT_EQ(ResolveGlobalName(u"TEXTSTYLES"_s), styles);
    styles->Free();
    EXPECT_EQ(ResolveGlobalName(u"TEXTSTYLES"_s), nullptr);
    // Without a set of its own the name finds the program's, kept by the root environment.
    ASSERT_NE(RootEnv(), nullptr);
    TComponent *programSet = TScriptTestBox::Create(owner());
    RootEnv()->TextStylesService().set(programSet);
    EXPECT_EQ(ResolveGlobalName(u"TextStyles"_s), programSet);
    programSet->Free();
    EXPECT_EQ(ResolveGlobalName(u"TextStyles"_s), nullptr);
    // Without tracked boxes the class finds the root's own, then the name.
    tracked->Free();
    EXPECT_EQ(ResolveGlobalName(u"ScriptTestBox"_s), card);
    // The finder is registered for component texts and leaves at shut-down.
    EXPECT_EQ(FindGlobalComponent(u"KIVApp"_s), app);
    // Shutting down takes the finder out, and the fixture then needs a new application object for
    // its own tear-down.
    DoneKIVApp();
    EXPECT_EQ(FindGlobalComponent(u"KIVApp"_s), nullptr);
    app = GetKIVApp();
}

TEST_F(OpenedRoots, AComponentTextReachesTheApplicationAndTheCurrentRoot)
{
    // A component built outside every root names the application object and, across modules,
    // a component of the current root.
    RegisterClass(TRootTestLink::classInfo());
    // The two names take different routes: "KIVApp" is the application object, and "Card" lives in
    // a root that this text is not built into.
    addSource({{u"Ссылки"_s, u".Link:TRootTestLink\nBuddy = KIVApp\nOther = Card"_s}});
    TKIVRoot *made = open(u"Карточка"_s, u"контрагенты"_s);
    ASSERT_NE(made, nullptr);
    TScriptTestBox *outside = TScriptTestBox::Create(owner());
    app->ExecuteScript(outside, u"Ссылки"_s);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    auto *link = dynamic_cast<TRootTestLink *>(outside->FindComponent(u"Link"_s));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Buddy, app);
    EXPECT_EQ(link->Other, made->FindComponent(u"Card"_s));
    // Registered by this test alone, so the fixture's tear-down does not cover it.
    UnRegisterClass(TRootTestLink::classInfo());
}

TEST_F(OpenedRoots, TheScriptResolvesNamesInItsFiveSteps)
{
    TKIVRoot *made = open(u"Карточка"_s, u"контрагенты"_s);
    ASSERT_NE(made, nullptr);
    // Lies outside the open root, so a component found through this parent cannot be mistaken for
    // one found through the root.
    TScriptTestBox *parent = TScriptTestBox::Create(owner());
    TScriptTestBox *child = TScriptTestBox::Create(parent);
    child->SetName(u"Child"_s);
    TScriptTestBox *tracked = TScriptTestBox::Create(owner());
    tracked->SetName(u"Tracked"_s);
    made->AddTracked(tracked);
    // Tracked like the box above, but a pack: its name must not be answered, although the search
    // passes over the same list.
    TKIVPack *pack = TKIVPack::Create(owner());
    pack->SetName(u"Steps"_s);
    made->AddTracked(pack);
    OwnedPtr<TKIVScript> script(TKIVScript::Create(app));
    struct Row
    {
        const char *title;
        QString name;
        // Null when the lookup goes by name alone.
        const ClassInfo *cls;
        TComponent *parent;
        TComponent *expected;
    } rows[] = {
        {"the application by name", u"APPLICATION"_s, nullptr, parent, g_application},
        {"the application by class", {}, TRootTestApplication::classInfo(), parent, g_application},
        {"the application object by name", u"kivapp"_s, nullptr, parent, app},
        {"the application object by class", {}, TKIVApp::classInfo(), parent, app},
        {"the current root by name", u"KIVRoot"_s, nullptr, parent, made},
        {"the current root by class", {}, TKIVRoot::classInfo(), parent, made},
        {"the parent's component", u"child"_s, TScriptTestBox::classInfo(), parent, child},
        {"the root's tracked component", u"Tracked"_s, nullptr, parent, tracked},
        {"a tracked pack is no answer", u"Steps"_s, nullptr, parent, nullptr},
        {"an unknown name", u"Nobody"_s, nullptr, parent, nullptr},
        {"no name, a class", {}, TScriptTestBox::classInfo(), parent, nullptr},
        {"no name, no class", {}, nullptr, parent, parent},
    };
    // A class without a name finds the application, the application object or the current root,
    // but not a box, even though the parent and the root both hold one. With neither name nor
    // class the answer is the parent itself.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(script->ResolveName(row.name, row.cls, row.parent), row.expected);
    }
}

} // namespace
} // namespace kiv::hostingtest
