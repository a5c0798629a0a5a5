/*
 * Checks how event lines in component text are bound to handlers when the component is built. A
 * test runs its lines under a parent component, then looks at the event's Code and Data, at the
 * notes the script routines wrote and at the message boxes shown. A handler can be a script
 * routine reached through an adapter object, a native published method, or a dotted path to a
 * routine of another component. Until binding, a handler name is held in the root's pending list,
 * which must be empty again afterwards, whether the name was found or reported as missing.
 */
#include "compprep_fixture.h"
#include "platform/classes/rtti.h"
#include "script/args/tya.h"
#include "script/events/ty.h"
#include "script/hosting/tnotifyeventpackage.h"
#include "script/hosting/tyeventpackage.h"

namespace kiv::hostingtest {
namespace {

class EventBind : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        // The adapter class is registered both as a class and as an event package; the first test
        // expects BeforeIt to be bound through it.
        RegisterClasses<TYEventPackage>();
        RegisterEventPackage(TYEventPackage::classInfo());
        // owner() owns the parent, so no test has to free it.
        parent = TScriptTestBox::Create(owner());
        parent->SetName(u"Parent"_s);
    }
    // The parent is passed to Execute, so a component made at the top level of the text can be
    // found with parent->FindComponent.
    TComponent *run(const QStringList &lines) { return parse(lines)->Execute(parent); }
    // Null both when nothing has that name and when the component found is of another class.
    TScriptTestBox *box(const QString &name) const
    {
        return dynamic_cast<TScriptTestBox *>(parent->FindComponent(name));
    }
    // Reads the event by its property name. Data tells the kinds of binding apart: an adapter
    // object for a script routine, the component itself for a native method.
    static TMethod afterRead(TComponent *component)
    {
        return GetMethodProp(component, u"AfterReadComponent"_s);
    }

    TScriptTestBox *parent = nullptr;
};

TEST_F(EventBind, ATysBeforeItRunsARoutineOfItsCodeThroughTheAdapter)
{
    run({u".Runner:TY"_s, u"BeforeIt = Шаг"_s, u":"_s,
        u"function TФорма.Шаг(Sender, Args: TObject; Res: Integer): Integer;"_s,
        u"begin Note(Res); Result := 7 end;"_s, u":"_s});
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    auto *runner = dynamic_cast<TY *>(parent->FindComponent(u"Runner"_s));
    ASSERT_NE(runner, nullptr);
    // Data is an untyped pointer, and dynamic_cast cannot start from one, so it is first cast to
    // TObject.
    auto *adapter
        = dynamic_cast<TYEventPackage *>(static_cast<TObject *>(runner->BeforeIt.method().Data));
    ASSERT_NE(adapter, nullptr);
    // Being owned by the component whose event it serves, the adapter is freed along with it.
    EXPECT_EQ(adapter->Owner(), runner);
    // The routine notes the Res it was given, 0, and its own result 7 becomes what Execute
    // returns.
    EXPECT_EQ(runner->Execute(nullptr), 7);
    EXPECT_EQ(notes(), QStringList {u"0"_s});
    EXPECT_TRUE(root->PendingMethodNames().empty());
}

TEST_F(EventBind, ANotifyEventRunsItsRoutineThroughTheNotifyAdapter)
{
    run({u".Box:TScriptTestBox"_s, u"AfterReadComponent = Готово"_s, u":"_s,
        u"procedure TФорма.Готово(Sender: TObject); begin Note('готово') end;"_s, u":"_s});
    // The build called the bound event once after the read.
    EXPECT_EQ(notes(), QStringList {u"готово"_s});
    TScriptTestBox *made = box(u"Box"_s);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(
        dynamic_cast<TNotifyEventPackage *>(static_cast<TObject *>(afterRead(made).Data)), nullptr);
    // Fires the event by hand, which adds a second note to the one from the build.
    made->AfterReadComponent(made);
    EXPECT_EQ(notes(), QStringList({u"готово"_s, u"готово"_s}));
    // The box's native Handler must not have run: the event went to the script routine alone.
    EXPECT_TRUE(made->handlerSaw.isEmpty());
}

TEST_F(EventBind, APublishedMethodOfTheReadingRootBindsNatively)
{
    // The text has no code section, so the name can be found only as a published method of the
    // box.
    run({u".Box:TScriptTestBox"_s, u"AfterReadComponent = Handler"_s});
    TScriptTestBox *made = box(u"Box"_s);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(afterRead(made).Code, made->MethodAddress(u"Handler"_s));
    // No adapter stands between: Code is the method's own address and Data is the box.
    EXPECT_EQ(afterRead(made).Data, made);
    // The one entry comes from the build, which fires the event after the read.
    EXPECT_EQ(made->handlerSaw.size(), 1);
}

TEST_F(EventBind, ADottedPathRunsARoutineOfAComponentOfTheOwner)
{
    TScriptTestBox *helper = TScriptTestBox::Create(parent);
    helper->SetName(u"Helper"_s);
    // The helper gets code of its own before the box is built, so that the path Helper.Помочь has
    // a routine to lead to.
    ASSERT_EQ(
        prepare(helper,
            {u"procedure THelper.Помочь(Sender: TObject); begin Note('помог') end;"_s, u"END."_s}),
        QString());
    run({u".Box:TScriptTestBox"_s, u"AfterReadComponent = Helper.Помочь"_s});
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
    EXPECT_EQ(notes(), QStringList {u"помог"_s});
    // The adapter belongs to the component whose class has the routine.
    auto *adapter = static_cast<TObject *>(afterRead(box(u"Box"_s)).Data);
    EXPECT_EQ(dynamic_cast<TComponent *>(adapter)->Owner(), helper);
}

TEST_F(EventBind, AFailedDottedPathIsShownAndTheEventCleared)
{
    // No component is called Nobody. The failure costs the box its handler but not its existence:
    // it is still made, with the event's Code null.
    run({u".Box:TScriptTestBox"_s, u"AfterReadComponent = Nobody.Go"_s});
    EXPECT_EQ(boxes(), QStringList {u"Загрузка: Метод \"TScriptTestBox.Nobody.Go\" не найден"_s});
    ASSERT_NE(box(u"Box"_s), nullptr);
    EXPECT_EQ(afterRead(box(u"Box"_s)).Code, nullptr);
    EXPECT_TRUE(root->PendingMethodNames().empty());
}

// Code that fails to compile lacks the routines after its error: the compile error is shown on
// its own, not after a box for every handler it left unbound.
TEST_F(EventBind, CodeThatDoesNotCompileShowsItsErrorAlone)
{
    // Three handlers stand around one syntax error: Готово comes before it, Ещё holds it in "Note(
    // end", and Потом follows it. Other is nested in Box, so it is looked up there and not in the
    // parent.
    run({u".Box:TScriptTestBox"_s, u"AfterReadComponent = Готово"_s,
        u"object Part: TScriptTestBox"_s, u"AfterReadComponent = Ещё"_s, u"end"_s,
        u"object Other: TScriptTestBox"_s, u"AfterReadComponent = Потом"_s, u"end"_s, u":"_s,
        u"procedure TФорма.Готово(Sender: TObject); begin Note('готово') end;"_s,
        u"procedure TФорма.Ещё(Sender: TObject); begin Note( end;"_s,
        u"procedure TФорма.Потом(Sender: TObject); begin end;"_s, u":"_s});
    // Two handlers stay unbound, yet a single box is expected.
    ASSERT_EQ(boxes().size(), 1) << boxes().join(u'\n').toStdString();
    EXPECT_TRUE(boxes()[0].startsWith(u"Компиляция: "_s)) << boxes()[0].toStdString();
    ASSERT_NE(box(u"Box"_s), nullptr);
    // What compiled is bound; what the error left undeclared is cleared.
    EXPECT_EQ(notes(), QStringList {u"готово"_s});
    ASSERT_NE(box(u"Box"_s)->FindComponent(u"Other"_s), nullptr);
    EXPECT_EQ(afterRead(box(u"Box"_s)->FindComponent(u"Other"_s)).Code, nullptr);
    EXPECT_TRUE(root->PendingMethodNames().empty());

    // Code that compiles still names a handler it lacks.
    presenter.requests.clear();
    run({u".Box2:TScriptTestBox"_s, u"AfterReadComponent = Нету"_s, u":"_s,
        u"procedure TФорма.Есть(Sender: TObject); begin end;"_s, u":"_s});
    // With no compile error to explain the gap, the missing handler is now reported by its name.
    ASSERT_EQ(boxes().size(), 1) << boxes().join(u'\n').toStdString();
    EXPECT_TRUE(boxes()[0].contains(u"Нету"_s)) << boxes()[0].toStdString();
    EXPECT_FALSE(boxes()[0].startsWith(u"Компиляция: "_s));
}

TEST_F(EventBind, NamesNoEventHoldsAreSummedUpInOneMessage)
{
    TScriptTestBox *form = TScriptTestBox::Create(owner());
    form->SetName(u"Form"_s);
    // Adds pending names that no event of the form refers to. The message must list them in the
    // order they were added, not sorted.
    for (const QString &name : {u"Третий"_s, u"First"_s, u"Second"_s})
        root->AddMethodName(form, name);
    // The third argument asks for event binding, which is what reports the leftover names and
    // empties the list.
    prepare(form, {}, true);
    EXPECT_EQ(boxes(),
        QStringList {u"Form: TScriptTestBox has 3 unknown event(s): Третий, First, Second"_s});
    EXPECT_TRUE(root->PendingMethodNames().empty());
    // Without binding nothing is reported.
    root->AddMethodName(form, u"Later"_s);
    prepare(form, {});
    // Still the one box from the first call; the new name caused no second message.
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(EventBind, HoldersOfAFailedReadAreReportedLaterAndNeverFire)
{
    // The reader frees the part it made when the read fails; its event's holder stays pending.
    run({u".Box:TScriptTestBox"_s, u"object Part: TScriptTestBox"_s, u"AfterReadComponent = Lost"_s,
        u"Nope = 1"_s, u"end"_s});
    // "Nope" is not a property of the box, so the read of Part fails after its event line has
    // already left the name Lost pending. The read error comes first, then the leftover name.
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_TRUE(boxes()[0].startsWith(u"Ошибка чтения:"_s));
    // Preparation runs before the component gets its name back from the read.
    EXPECT_EQ(boxes()[1], u": TScriptTestBox has 1 unknown event(s): Lost"_s);
    EXPECT_EQ(box(u"Box"_s)->Name(), u"Box"_s);
    EXPECT_TRUE(root->PendingMethodNames().empty());
    EXPECT_EQ(box(u"Box"_s)->FindComponent(u"Part"_s), nullptr);

    // An event that still holds a holder fires nothing.
    TScriptTestBox *other = TScriptTestBox::Create(owner());
    // Sets by hand what an unbound event holds: the holder from AddMethodName as Code and the
    // component as Data. Calling it must return quietly without reaching the native handler.
    other->AfterReadComponent = TMethod {root->AddMethodName(other, u"Pending"_s), other};
    other->AfterReadComponent(other);
    EXPECT_TRUE(other->handlerSaw.isEmpty());
}

} // namespace
} // namespace kiv::hostingtest
