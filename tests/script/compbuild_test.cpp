/*
 * Runs script texts through the component build and checks what gets created, loaded, shown and
 * freed. A test passes lines to run, which parses them and executes the script against parent; the
 * outcome is then read from the component tree, the application's calls and tracked list, the log
 * of freed boxes and the recorded messages. Items headed by "!" are tracked and take part in the
 * run after the build, while those headed by "." are only built or found. ScriptBuild(), g_shown
 * and the free log outlive a single execution, so tests with several rows reset what they compare.
 */
#include "compbuild_fixture.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/weakref.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/events/ty.h"

namespace kiv::hostingtest {
namespace {

// Records the first argument of every run of the TY it handles.
class TRunProbe : public TComponent
{
    KIV_CLASS(TRunProbe, TComponent)

public:
    std::vector<TObject *> firstArgs;
    std::int32_t Before(TY *, TYA *args, std::int32_t)
    {
        // Missing arguments or a first argument that is no object holder are recorded as null, so
        // the length of firstArgs still equals the number of runs.
        auto *holder = args ? dynamic_cast<tyrObject *>(args->ValueAt(0)) : nullptr;
        firstArgs.push_back(holder ? holder->Value() : nullptr);
        return 0;
    }

protected:
    using TComponent::TComponent;
};

// A box that is a client form.
class TClientBox : public TScriptTestBox, public IXKIVClientForm
{
    KIV_CLASS(TClientBox, TScriptTestBox)

public:
    static void describe(ClassBuilder<TClientBox> &c) { c.implements<IXKIVClientForm>(); }
    int GetFormID() override { return 1; }
    int GetCurrentObjectID() override { return 0; }
    void GetCurrentListName(QString &) override { }

protected:
    using TScriptTestBox::TScriptTestBox;
};

// The fake form side: a box's Number is its kind (1 modal, 2 modeless, 3 MDI child).
QStringList g_shown;

ScriptFormKind fakeKind(TComponent *component)
{
    // A component that is not a test box, such as a TY, falls to 0 and so counts as no form.
    auto *box = dynamic_cast<TScriptTestBox *>(component);
    switch (box ? box->m_number : 0) {
    case 1:
        return ScriptFormKind::Modal;
    case 2:
        return ScriptFormKind::Modeless;
    case 3:
        return ScriptFormKind::MdiChild;
    default:
        return ScriptFormKind::NoForm;
    }
}

class CompBuild : public HostingTest
{
protected:
    void SetUp() override
    {
        HostingTest::SetUp();
        RegisterClasses<TClientBox, TY>();
        parent = TScriptTestBox::Create(owner());
        parent->SetName(u"Parent"_s);
        g_shown.clear();
        TScriptTestBox::freeLog = &freed;
    }
    void TearDown() override
    {
        // The log is detached before the base tears down, because that frees the owner with the
        // remaining boxes, and the static pointer must not outlive this fixture's list.
        TScriptTestBox::freeLog = nullptr;
        UnRegisterClass(TClientBox::classInfo());
        HostingTest::TearDown();
    }
    // The fakes only note the call and return at once, so no window opens and a modal form does
    // not block. The base TearDown resets the hooks, so a test need not undo this.
    void installFakeForms()
    {
        ScriptFormsHooks hooks;
        hooks.formKind = fakeKind;
        hooks.showModal = [](TComponent *form) { g_shown << u"modal "_s + form->Name(); };
        hooks.show = [](TComponent *form) { g_shown << u"show "_s + form->Name(); };
        SetScriptFormsHooks(hooks);
    }
    TComponent *run(const QStringList &lines)
    {
        // The fixture keeps the script until the test ends, so lastScript can still be compared
        // after Execute. TNamingScript also looks names up in the parent, which the base script
        // used by parse does not.
        lastScript = load(TNamingScript::Create(app), lines);
        return lastScript->Execute(parent);
    }
    TScriptTestBox *box(const QString &name, TComponent *in = nullptr) const
    {
        // Gives null both when the name is absent and when it belongs to a component of another
        // class.
        return dynamic_cast<TScriptTestBox *>((in ? in : parent)->FindComponent(name));
    }

    TScriptTestBox *parent = nullptr;
    QStringList freed;
    TKIVCustomScript *lastScript = nullptr;
};

TEST_F(CompBuild, BuildsFindsLoadsTracksAndRunsNonVisualComponents)
{
    TY *prepared = TY::Create(owner());
    prepared->SetName(u"Prepared"_s);
    TRunProbe *probe = TRunProbe::Create(owner());
    prepared->BeforeIt = MakeMethod<&TRunProbe::Before>(probe);
    // UsePrepared is a script name and not a class, so the application is asked with no component,
    // and the TY it answers takes the item's place in the run.
    app->answers[u"UsePrepared"_s] = prepared;
    // The run frees prepared, although the test created it, so afterwards only this weak reference
    // may be asked about it.
    const WeakRef<TY> preparedAlive(prepared);

    EXPECT_EQ(run({
                  u"!Worker:TY"_s,
                  u"OnResult = 2"_s,
                  u".Box:TScriptTestBox"_s,
                  u"Number = 5"_s,
                  u"AfterReadComponent = Handler"_s,
                  u".Box.Inner:TScriptTestBox"_s,
                  u"Text = 'in'"_s,
                  u"!Runner:UsePrepared"_s,
              }),
        parent);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_FALSE(ScriptBuild().ErrorFlag);

    // Created under the parent, read, and the name given back after the read.
    TScriptTestBox *made = box(u"Box"_s);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_number, 5);
    // The second descriptor found Box by name and created Inner under it.
    TScriptTestBox *inner = box(u"Inner"_s, made);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_text, u"in"_s);
    // AfterReadComponent ran after each item that reached Box (created, then found), with the
    // run list (Worker so far).
    EXPECT_EQ(made->handlerSaw, QStringList({u"TList"_s, u"Worker"_s, u"TList"_s, u"Worker"_s}));
    // The script name went through the application; the answer was tracked and run with the
    // script as its argument, then freed with Worker.
    EXPECT_EQ(app->calls, QStringList {u"nil:UsePrepared"_s});
    // Worker is a TY as well but has no probe attached, so the single entry belongs to prepared.
    // The assert also guards the index below.
    ASSERT_EQ(probe->firstArgs.size(), 1U);
    EXPECT_EQ(probe->firstArgs[0], lastScript);
    EXPECT_FALSE(preparedAlive);
    EXPECT_EQ(parent->FindComponent(u"Worker"_s), nullptr);
    EXPECT_TRUE(app->Tracked().empty());
}

TEST_F(CompBuild, RawTextIsLoadedIntoTheParentAndUnresolvedItemsToo)
{
    run({u"object Whatever: TScriptTestBox"_s, u"Number = 7"_s, u"end"_s, u".Nobody"_s,
        u"Text = 'p'"_s});
    // Number comes from the raw block and Text from the unresolved .Nobody item, so the two values
    // show separately that each text reached the parent. The block's own name, Whatever, must not
    // replace the parent's.
    EXPECT_EQ(parent->m_number, 7);
    EXPECT_EQ(parent->m_text, u"p"_s);
    EXPECT_EQ(parent->Name(), u"Parent"_s);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
}

TEST_F(CompBuild, AnItemAfterAnUnresolvedOneIsOwnedByTheApplication)
{
    // The base script finds no names: the second item has no parent.
    parse({u".Nobody.Made:TScriptTestBox"_s, u"Number = 3"_s})->Execute(parent);
    // Nobody is not found, so Made gets the application as owner instead of being dropped or
    // placed under the parent.
    auto *made = dynamic_cast<TScriptTestBox *>(app->FindComponent(u"Made"_s));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_number, 3);
    EXPECT_EQ(parent->FindComponent(u"Made"_s), nullptr);
}

// The boxes the application owns, each as "name:number" (nested ones after "/"), in order.
QStringList ownedBoxes(TComponent *owner, const QString &path = QString())
{
    QStringList out;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        auto *box = dynamic_cast<TScriptTestBox *>(owner->Components(i));
        if (!box)
            continue;
        // An unnamed box is written as "?", and the name becomes the path of its children: a box
        // Inner with Number 2 inside an unnamed one gives "?/Inner:2". Components of other classes
        // are skipped together with whatever they own.
        const QString name = path + (box->Name().isEmpty() ? u"?"_s : box->Name());
        out << u"%1:%2"_s.arg(name).arg(box->m_number);
        out << ownedBoxes(box, name + u'/');
    }
    return out;
}

TEST_F(CompBuild, WithNothingToLoadIntoTheItemsStreamMakesItsComponent)
{
    struct Case
    {
        const char *title;
        QStringList lines;
        QStringList owned;
        QStringList freed;
        // Start of the one expected message; when empty, the row must show no message and leave
        // ErrorFlag unset.
        QString box;
    } cases[] = {
        {"a whole description and no parent",
            {u"object Made: TScriptTestBox"_s, u"Number = 4"_s, u"AfterReadComponent = Handler"_s,
                u"end"_s},
            {u"Made:4"_s}, {}, {}},
        // The build makes an unnamed box, its script answers none, so the text is read on its
        // own: its head names the item's class.
        {"a class item whose script answers nothing", {u".TScriptTestBox:Gone"_s, u"Number = 6"_s},
            {u"?:0"_s, u"?:6"_s}, {}, {}},
        {"its children are read into it",
            {u".TScriptTestBox:Gone"_s, u"Number = 6"_s, u"object Inner: TScriptTestBox"_s,
                u"Number = 2"_s, u"end"_s},
            {u"?:0"_s, u"?:6"_s, u"?/Inner:2"_s}, {}, {}},
        // Both the box the build made and the one read are tracked.
        {"a made component is tracked and freed after the run",
            {u"!TScriptTestBox:Gone"_s, u"Number = 6"_s}, {}, {u""_s, u""_s}, {}},
        {"a class the reader does not know",
            {u"object Made: TNoSuchBox"_s, u"Number = 4"_s, u"end"_s}, {}, {}, u"Ошибка чтения:"_s},
        {"an item without class has no head to convert", {u".Nobody"_s, u"Number = 4"_s}, {}, {},
            u"Ошибка загрузки:"_s},
    };
    // An explicit null differs from no entry: for a name that is not in the map, the application
    // hands back the component it was given.
    app->answers[u"Gone"_s] = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        presenter.requests.clear();
        // The clean-up at the end of the previous row also logged its boxes here.
        freed.clear();
        ScriptBuild() = {};
        lastScript = load(TNamingScript::Create(app), c.lines);
        EXPECT_EQ(lastScript->Execute(nullptr), nullptr);
        EXPECT_EQ(ownedBoxes(app), c.owned);
        EXPECT_EQ(freed, c.freed);
        EXPECT_EQ(ScriptBuild().ErrorFlag, !c.box.isEmpty());
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
        } else {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_TRUE(boxes().front().startsWith(c.box)) << boxes().front().toStdString();
        }
        // Only the first row leaves a Made behind. It has no item to run, so the list passed to
        // its handler is empty and no names follow TList.
        if (auto *made = dynamic_cast<TScriptTestBox *>(app->FindComponent(u"Made"_s))) {
            // Bound to its own published method and called after the read with the run list.
            EXPECT_EQ(made->handlerSaw, QStringList {u"TList"_s});
        }
        // Freeing a component takes it out of the application's list, so index 0 is a new one each
        // time and the next row starts with none.
        while (app->ComponentCount() > 0)
            app->Components(0)->Free();
    }
}

TEST_F(CompBuild, NamesResolveToTheApplicationObjectsOnly)
{
    TKIVCustomScript *script = parse({});
    // No application hook is set yet, so this name finds nothing. The application itself is found
    // by its own name, and only when a class it has or derives from is asked for as well.
    EXPECT_EQ(script->ResolveName(u"Application"_s, nullptr, parent), nullptr);
    EXPECT_EQ(script->ResolveName(u"App"_s, TRecordingApp::classInfo(), parent), app);
    EXPECT_EQ(script->ResolveName(u"App"_s, TKIVCustomApp::classInfo(), parent), app);
    EXPECT_EQ(script->ResolveName(u"Other"_s, TRecordingApp::classInfo(), parent), nullptr);
    EXPECT_EQ(script->ResolveName(u"App"_s, nullptr, parent), nullptr);
    // Parent does exist under owner(), but the base script does not search the component it is
    // given.
    EXPECT_EQ(script->ResolveName(u"Parent"_s, nullptr, owner()), nullptr);

    // Being static, the variable can be read by the hook's lambda without a capture.
    static TScriptTestBox *application = nullptr;
    application = TScriptTestBox::Create(owner());
    ScriptFormsHooks hooks;
    hooks.application = [] { return static_cast<TComponent *>(application); };
    SetScriptFormsHooks(hooks);
    EXPECT_EQ(script->ResolveName(u"Application"_s, nullptr, parent), application);
    // An empty name also leads to the hooked object when its class is asked for.
    EXPECT_EQ(script->ResolveName(QString(), TScriptTestBox::classInfo(), parent), application);
    // An item named so loads its text into the application object.
    parse({u".Application"_s, u"Number = 8"_s})->Execute(parent);
    EXPECT_EQ(application->m_number, 8);
}

TEST_F(CompBuild, TrackedComponentsAreFreedLastFirst)
{
    run({u"!First:TScriptTestBox"_s, u"!Second:TScriptTestBox"_s, u".Kept:TScriptTestBox"_s});
    // Kept is missing from the log because a "." item is not tracked, so the run leaves it alive.
    EXPECT_EQ(freed, QStringList({u"Second"_s, u"First"_s}));
    EXPECT_NE(box(u"Kept"_s), nullptr);
}

struct ErrorCase
{
    const char *title;
    QStringList lines;
    QString prefix;
    // Expected ScriptBuild().LineCounter afterwards, counted from 0 over the script's lines.
    int lineCounter;
};

TEST_F(CompBuild, EveryErrorIsShownWithItsPrefixAndSetsTheFlag)
{
    const QStringList blanks(10, QString());
    const ErrorCase cases[] = {
        {"a name that is no identifier", blanks + QStringList {u".1bad:TScriptTestBox"_s},
            u"Ошибка создания:"_s, 10},
        {"a text the converter refuses on its third line",
            blanks + QStringList {u".Box:TScriptTestBox"_s, u"Number = 1"_s, u"Number = = 2"_s},
            u"Ошибка загрузки:"_s, 12},
        {"a property the reader does not know",
            blanks + QStringList {u".Box:TScriptTestBox"_s, u"Nope = 1"_s}, u"Ошибка чтения:"_s,
            10},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.title);
        presenter.requests.clear();
        ScriptBuild() = {};
        run(c.lines);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_TRUE(boxes().front().startsWith(c.prefix)) << boxes().front().toStdString();
        EXPECT_TRUE(ScriptBuild().ErrorFlag);
        EXPECT_EQ(ScriptBuild().LineCounter, c.lineCounter);
        // Rows that got as far as creating Box leave it under the parent; it is removed so that
        // the next row starts without one.
        for (TComponent *made : {parent->FindComponent(u"Box"_s)})
            if (made)
                made->Free();
    }
}

TEST_F(CompBuild, AfterAnErrorTheLineCounterStaysOnTheFailingLine)
{
    run({u".Box:TScriptTestBox"_s, u"Nope = 1"_s, u".Other:TScriptTestBox"_s});
    EXPECT_TRUE(ScriptBuild().ErrorFlag);
    EXPECT_EQ(ScriptBuild().LineCounter, 0);
    // The build went on.
    EXPECT_NE(box(u"Other"_s), nullptr);
    // A failed read neither removes the box nor costs it its name.
    EXPECT_EQ(box(u"Box"_s)->Name(), u"Box"_s);
}

TEST_F(CompBuild, ConversionMessagesMoveTheLineCounter)
{
    const std::pair<QString, int> cases[] = {
        {u"Syntax error on line 3"_s, 12},
        {u"Syntax error"_s, 10},
        {u"Syntax error on line 3 near x"_s, 10},
        {u"line abc"_s, 10},
        {u"first line 2x, then line 5"_s, 10},
        {u"line 1"_s, 10},
        {u"lines and line 4"_s, 13},
    };
    for (const auto &[message, expected] : cases) {
        SCOPED_TRACE(message.toStdString());
        // The call adds to the counter, so each row has to start again from 10.
        ScriptBuild().LineCounter = 10;
        AdvanceLineCounter(message);
        EXPECT_EQ(ScriptBuild().LineCounter, expected);
    }
}

TEST_F(CompBuild, TheRunShowsModalFormsInOrderAndFreesThem)
{
    installFakeForms();
    run({u"!A:TScriptTestBox"_s, u"Number = 1"_s, u"!B:TScriptTestBox"_s, u"Number = 1"_s});
    EXPECT_EQ(g_shown, QStringList({u"modal A"_s, u"modal B"_s}));
    // A is shown first but freed last, so freeing waits until both forms have been shown.
    EXPECT_EQ(freed, QStringList({u"B"_s, u"A"_s}));
}

TEST_F(CompBuild, AModelessFormAnMdiChildOrAClientFormEndsTheRun)
{
    installFakeForms();
    // In each row M ends the run, so the modal After is built but not shown. A modeless M is shown
    // first, an MDI child is not shown by the run, and the client box, whose Number stays 0, is no
    // form to fakeKind and stops the run through its interface alone.
    struct Case
    {
        QStringList lines;
        QStringList shown;
    } cases[] = {
        {{u"!M:TScriptTestBox"_s, u"Number = 2"_s, u"!After:TScriptTestBox"_s, u"Number = 1"_s},
            {u"show M"_s}},
        {{u"!M:TScriptTestBox"_s, u"Number = 3"_s, u"!After:TScriptTestBox"_s, u"Number = 1"_s},
            {}},
        {{u"!M:TClientBox"_s, u"!After:TScriptTestBox"_s, u"Number = 1"_s}, {}},
    };
    for (const Case &c : cases) {
        g_shown.clear();
        freed.clear();
        run(c.lines);
        EXPECT_EQ(g_shown, c.shown);
        // A run ended this way frees nothing, not even After, and M stays tracked.
        EXPECT_TRUE(freed.isEmpty());
        ASSERT_NE(box(u"M"_s), nullptr);
        ASSERT_NE(box(u"After"_s), nullptr);
        EXPECT_TRUE(app->IsTracked(box(u"M"_s)));
        // Freeing the boxes by hand must also take them off the tracked list, and it clears both
        // names for the next row.
        box(u"M"_s)->Free();
        box(u"After"_s)->Free();
        EXPECT_TRUE(app->Tracked().empty());
    }
}

} // namespace
} // namespace kiv::hostingtest
