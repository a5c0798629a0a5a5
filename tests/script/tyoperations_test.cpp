/*
 * Runs the script operations against small argument arrays and in-memory data sets, then checks
 * the answer code, what is left on the array and the state of the data set. Operations that
 * compute take operands from the top of a TYA and push a typed holder back, so the tests compare
 * the array before and after. For field changes and scans, handlers write to a shared log, and the
 * order of calls is compared as a list of strings. Some handlers free the running objects, so the
 * order of hooking, clearing the log and triggering matters there.
 */
#include "data/bindings/tlistcontrol.h"
#include "data/services/settingsstore.h"
#include "env/scriptregistration.h"
#include "foundation/kivsys.h"
#include "platform/classes/rtti.h"
#include "platform/db/tdataset.h"
#include "script/operations/tyarith.h"
#include "script/operations/tyconst.h"
#include "script/operations/tydsscan.h"
#include "script/operations/tyfield.h"
#include "script/operations/tyonfieldchange.h"
#include "script/operations/tysettings.h"
#include "tyfixture.h"

#include <cmath>
#include <stdexcept>

namespace kiv::tytest {
namespace {

using TyOperations = TyTest;

// ---- arithmetic

struct ArithCase
{
    const char *name;
    std::function<TY *(TComponent *)> make;
    // Result with 9 below and 4 on top; the lower entry is the left operand, so 9 - 4 = 5 and 9 /
    // 4 = 2.25. The test dereferences it unchecked, so a new row must give a value.
    std::optional<double> over9and4;
    // Result with 6 below and 0 on top. An empty optional means that the operation refuses, as the
    // division by zero does.
    std::optional<double> over6and0;
};

std::vector<ArithCase> arithCases()
{
    return {
        {"tyAdd", [](TComponent *o) -> TY * { return tyAdd::Create(o); }, 13, 6},
        {"tySub", [](TComponent *o) -> TY * { return tySub::Create(o); }, 5, 6},
        {"tyMul", [](TComponent *o) -> TY * { return tyMul::Create(o); }, 36, 0},
        {"tyDiv", [](TComponent *o) -> TY * { return tyDiv::Create(o); }, 2.25, std::nullopt},
        {"tyMin", [](TComponent *o) -> TY * { return tyMin::Create(o); }, 4, 0},
        {"tyMax", [](TComponent *o) -> TY * { return tyMax::Create(o); }, 9, 6},
    };
}

// The 1 at the bottom shows that just two entries are consumed: {1, 9, 4} becomes {1, 13} for
// tyAdd. The same object then runs on a second array, so nothing may carry over from the first
// run.
TEST_F(TyOperations, ArithmeticReplacesTheTopTwoWithTheResult)
{
    for (const ArithCase &c : arithCases()) {
        SCOPED_TRACE(c.name);
        TY *ty = c.make(owner());
        const OwnedPtr<TYA> nineFour(floats({1, 9, 4}));
        EXPECT_EQ(ty->Execute(nineFour.get()), 0);
        EXPECT_EQ(contents(nineFour.get()),
            QStringList({u"tyrFloat 1"_s, u"tyrFloat "_s + Variant(*c.over9and4).toString()}));

        const OwnedPtr<TYA> sixZero(floats({6, 0}));
        EXPECT_EQ(ty->Execute(sixZero.get()), c.over6and0 ? 0 : 1);
        if (c.over6and0) {
            EXPECT_EQ(contents(sixZero.get()),
                QStringList({u"tyrFloat "_s + Variant(*c.over6and0).toString()}));
        } else {
            // A refused division leaves both operands in place and in their order.
            EXPECT_EQ(contents(sixZero.get()), QStringList({u"tyrFloat 6"_s, u"tyrFloat 0"_s}));
        }
    }
}

// An integer holder is not converted, whether it lies on top or below. Too few entries, an empty
// array and a null array get the same answer, 1.
TEST_F(TyOperations, ArithmeticWithoutTwoFloatsAnswersOneAndLeavesTheArray)
{
    for (const ArithCase &c : arithCases()) {
        SCOPED_TRACE(c.name);
        TY *ty = c.make(owner());
        const OwnedPtr<TYA> intOnTop(floats({2}));
        intOnTop->Add(tyrInteger::Create(3));
        EXPECT_EQ(ty->Execute(intOnTop.get()), 1);
        EXPECT_EQ(contents(intOnTop.get()), QStringList({u"tyrFloat 2"_s, u"tyrInteger 3"_s}));
        const OwnedPtr<TYA> intBelow(TYA::Create(nullptr));
        intBelow->Add(tyrInteger::Create(2));
        intBelow->Add(tyrFloat::Create(3));
        EXPECT_EQ(ty->Execute(intBelow.get()), 1);
        EXPECT_EQ(intBelow->Count(), 2);
        const OwnedPtr<TYA> one(floats({2}));
        EXPECT_EQ(ty->Execute(one.get()), 1);
        EXPECT_EQ(contents(one.get()), QStringList({u"tyrFloat 2"_s}));
        const OwnedPtr<TYA> none(args());
        EXPECT_EQ(ty->Execute(none.get()), 1);
        EXPECT_EQ(ty->Execute(nullptr), 1);
    }
    // A refusal is told by the answer alone, with no message. tyRound differs: it shows an error
    // when its routine is not found.
    EXPECT_TRUE(presenter.requests.isEmpty());
}

// The array is 7, 2 and a reference to each. The two references are taken off the top, 7 - 2 = 5
// is read through them and the 5 is pushed, while the holders they point at stay.
TEST_F(TyOperations, ArithmeticReadsThroughReferencesAndLeavesWhatTheyStandFor)
{
    const OwnedPtr<TYA> array(floats({7, 2}));
    TYR *seven = array->EntryAt(0);
    array->Add(tyrRef::Create(seven));
    array->Add(tyrRef::Create(array->EntryAt(1)));
    EXPECT_EQ(tySub::Create(owner())->Execute(array.get()), 0);
    EXPECT_EQ(
        contents(array.get()), QStringList({u"tyrFloat 7"_s, u"tyrFloat 2"_s, u"tyrFloat 5"_s}));
    // Compared as a pointer, because a new holder with an equal value would leave other references
    // to the old one dangling.
    EXPECT_EQ(array->EntryAt(0), seven);
}

// The top is replaced by -1, 0 or 1 and the 8 below is not consumed, hence the count of 2. A
// string on top is refused with 1.
TEST_F(TyOperations, SignWorksOnTheTopAndLeavesZero)
{
    for (const auto &[value, expected] :
        std::initializer_list<std::pair<double, double>> {{-4, -1}, {0, 0}, {3.5, 1}}) {
        const OwnedPtr<TYA> array(floats({8, value}));
        EXPECT_EQ(tySign::Create(owner())->Execute(array.get()), 0);
        EXPECT_EQ(array->Count(), 2);
        EXPECT_EQ(array->Top()->AsFloat(), expected);
    }
    const OwnedPtr<TYA> text(TYA::CreateArgs(nullptr, {u"x"_s}));
    EXPECT_EQ(tySign::Create(owner())->Execute(text.get()), 1);
}

// A stand-in for the money rounding routine: rounds to Limit, counting the calls' arguments.
std::vector<Variant> g_roundArgs;
// high is the index of the last argument, not their number: three arguments come with high = 2, so
// the range to copy ends at args + 3. args[2], the mode, is recorded but plays no part in the
// rounding.
void roundSum(Variant &result, TObject *, Variant *args, int high)
{
    g_roundArgs.assign(args, args + high + 1);
    const double limit = args[1].toDouble();
    result = std::round(args[0].toDouble() / limit) * limit;
}

TEST_F(TyOperations, RoundCallsRoundSumThroughTheRootViewOrShowsItsError)
{
    tyRound *round = tyRound::Create(owner());
    round->SetLimit(0.5);
    round->SetMode(2);
    const OwnedPtr<TYA> array(floats({1.3}));
    // Without a routine of that name the view's error is shown and the top stays.
    EXPECT_EQ(round->Execute(array.get()), 1);
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_TRUE(presenter.requests[0].text.contains(u"RoundSum"_s));
    EXPECT_EQ(array->Top()->AsFloat(), 1.3);

    g_roundArgs.clear();
    // Registered only now, because the first half depends on the name being unknown.
    ASSERT_NE(RegisterFunc(u"RoundSum"_s, &roundSum, {0, 0, 0}), nullptr);
    EXPECT_EQ(round->Execute(array.get()), 0);
    ASSERT_EQ(g_roundArgs.size(), 3u);
    EXPECT_EQ(g_roundArgs[0].toDouble(), 1.3);
    EXPECT_EQ(g_roundArgs[1].toDouble(), 0.5);
    EXPECT_EQ(g_roundArgs[2].toInt64(), 2);
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 1,5"_s}));
}

// ---- constants and settings

TEST_F(TyOperations, ConstantsPushAHolderOfTheirValue)
{
    TComponent *object = TComponent::Create(owner());
    struct Case
    {
        std::function<TY *()> make;
        const ClassInfo *holder;
        QString value;
    };
    const std::vector<Case> cases {
        {[&] {
             auto *ty = tyFloat::Create(owner());
             ty->SetValue(2);
             return ty;
         },
            tyrFloat::classInfo(), u"2"_s},
        {[&] {
             auto *ty = tyDateTime::Create(owner());
             // A day number counted from 30.12.1899; 45000 falls on 15.03.2023.
             ty->SetValue(45000);
             return ty;
         },
            tyrDateTime::classInfo(), u"15.03.2023"_s},
        {[&] {
             auto *ty = tyInteger::Create(owner());
             ty->SetValue(-3);
             return ty;
         },
            tyrInteger::classInfo(), u"-3"_s},
        {[&] {
             auto *ty = tyBoolean::Create(owner());
             ty->SetValue(true);
             return ty;
         },
            tyrBoolean::classInfo(), u"True"_s},
        {[&] {
             auto *ty = tyChar::Create(owner());
             ty->SetValue(QChar(u'Я'));
             return ty;
         },
            tyrChar::classInfo(), u"Я"_s},
        {[&] {
             auto *ty = tyString::Create(owner());
             ty->SetValue(u"строка"_s);
             return ty;
         },
            tyrString::classInfo(), u"строка"_s},
    };
    const OwnedPtr<TYA> array(args());
    for (const Case &c : cases) {
        EXPECT_EQ(c.make()->Execute(array.get()), 0);
        ASSERT_EQ(array->Top()->ClassType(), c.holder);
        EXPECT_EQ(GetPropValue(array->Top(), u"Value"_s).toString(), c.value);
    }
    // The cases share one array, so this count shows that a constant adds one holder and removes
    // nothing.
    EXPECT_EQ(array->Count(), int(cases.size()));

    // Kept out of the table because its value is a pointer, which is compared by identity and then
    // followed through the freeing of the object.
    tyObject *ofObject = tyObject::Create(owner());
    ofObject->SetValue(object);
    EXPECT_EQ(ofObject->Execute(array.get()), 0);
    EXPECT_EQ(static_cast<tyrObject *>(array->Top())->Value(), object);
    // Held weakly: a freed object reads nil in the constant and in the holder it pushed.
    object->Free();
    EXPECT_EQ(ofObject->Value(), nullptr);
    EXPECT_EQ(static_cast<tyrObject *>(array->Top())->Value(), nullptr);
}

// Provides a one-record data set as the source of settings. ROOTID holds the name of the setting
// and there is one V column per reader, so the single name Stored serves all six of them.
class TySettings : public TyTest
{
protected:
    void SetUp() override
    {
        TyTest::SetUp();
        settings = dataSet({{u"ROOTID"_s, ftString}, {u"VSTRING"_s, ftString},
            {u"VFLOAT"_s, ftFloat}, {u"VINTEGER"_s, ftInteger}, {u"VDATE"_s, ftDateTime},
            {u"VTIME"_s, ftDateTime}, {u"VBOOLEAN"_s, ftBoolean}});
        // The values differ from column to column, so a reader that took the wrong column would be
        // noticed.
        settings->AppendRecord({u"Stored"_s, u"текст"_s, 2.5, 17, 45000.0, 0.25, true});
        AddSettingsDataSet(settings);
    }
    // The list of settings data sets is kept outside the fixture. It is emptied before the base
    // class tears down, so that it does not go on referring to this test's data set.
    void TearDown() override
    {
        ClearSettingsDataSets();
        TyTest::TearDown();
    }

    // A reader looks up the setting by its own component name, hence SetName with the key. It is
    // freed before the holder is returned, so the holder must not depend on it. Callers cast the
    // result statically, so T must push the class they cast to.
    template<class T> TYR *pushed(const QString &key)
    {
        T *ty = T::Create(owner());
        ty->SetName(key);
        EXPECT_EQ(ty->Execute(array.get()), 0);
        ty->Free();
        return array->Top();
    }

    TMemDataSet *settings = nullptr;
    OwnedPtr<TYA> array {TYA::Create(nullptr)};
};

TEST_F(TySettings, EachReaderPushesTheSettingOfItsName)
{
    EXPECT_EQ(static_cast<tyrString *>(pushed<tyGetValueA>(u"Stored"_s))->Value(), u"текст"_s);
    EXPECT_EQ(static_cast<tyrFloat *>(pushed<tyGetValueN>(u"Stored"_s))->Value(), 2.5);
    EXPECT_EQ(static_cast<tyrInteger *>(pushed<tyGetValueI>(u"Stored"_s))->Value(), 17);
    EXPECT_EQ(static_cast<tyrDateTime *>(pushed<tyGetValueD>(u"Stored"_s))->Value(), 45000);
    EXPECT_EQ(static_cast<tyrDateTime *>(pushed<tyGetValueT>(u"Stored"_s))->Value(), 0.25);
    EXPECT_EQ(static_cast<tyrBoolean *>(pushed<tyGetValueL>(u"Stored"_s))->Value(), true);
}

TEST_F(TySettings, AMissingSettingPushesTheReadersDefault)
{
    EXPECT_EQ(static_cast<tyrString *>(pushed<tyGetValueA>(u"Missing"_s))->Value(), QString());
    EXPECT_EQ(static_cast<tyrFloat *>(pushed<tyGetValueN>(u"Missing"_s))->Value(), 0);
    EXPECT_EQ(static_cast<tyrInteger *>(pushed<tyGetValueI>(u"Missing"_s))->Value(), 0);
    // The date is read before and after the call, so the check also holds when midnight passes in
    // between.
    const TDateTime before = Date();
    const TDateTime today = static_cast<tyrDateTime *>(pushed<tyGetValueD>(u"Missing"_s))->Value();
    EXPECT_TRUE(today == before || today == Date());
    const TDateTime earliest = Time();
    const TDateTime now = static_cast<tyrDateTime *>(pushed<tyGetValueT>(u"Missing"_s))->Value();
    EXPECT_GE(now, earliest);
    EXPECT_LE(now, Time());
    EXPECT_EQ(static_cast<tyrBoolean *>(pushed<tyGetValueL>(u"Missing"_s))->Value(), false);
    // Six readers, six holders: a missing setting still pushes a value and answers 0, so a
    // following operation finds its operand.
    EXPECT_EQ(array->Count(), 6);
}

// ---- fields

class TyFields : public TyTest
{
protected:
    void SetUp() override
    {
        TyTest::SetUp();
        data = dataSet({{u"NAME"_s, ftString}, {u"SUM"_s, ftFloat}});
        data->AppendRecord({u"первый"_s, 12.5});
    }

    // A name that the data set lacks is accepted here; the tests use that to get an operation
    // without a field.
    template<class T> T *onField(const QString &name)
    {
        T *ty = T::Create(owner());
        ty->SetDataSet(data);
        ty->SetFieldName(name);
        return ty;
    }

    TMemDataSet *data = nullptr;
};

TEST_F(TyFields, FieldIsTheDataSetsFieldOfThatNameAndSettingItTakesBoth)
{
    // With only a name there is nothing to search, so Field is nil. Setting the data set makes it
    // resolve, and a later change of name is followed too, to nil if there is no such field.
    tyField *ty = tyField::Create(owner());
    ty->SetFieldName(u"SUM"_s);
    EXPECT_EQ(ty->Field(), nullptr);
    ty->SetDataSet(data);
    EXPECT_EQ(ty->Field(), data->FieldByName(u"SUM"_s));
    ty->SetFieldName(u"NOSUCH"_s);
    EXPECT_EQ(ty->Field(), nullptr);

    tyField *other = tyField::Create(owner());
    other->SetField(data->FieldByName(u"NAME"_s));
    EXPECT_EQ(other->DataSet(), data);
    EXPECT_EQ(other->FieldName(), u"NAME"_s);
    // The data set freed: the references read nil.
    data->Free();
    EXPECT_EQ(other->DataSet(), nullptr);
    EXPECT_EQ(other->Field(), nullptr);
}

// The first Execute reads 12.5 from the float field. The data set is then rebuilt with an integer
// field of the same name, and the second Execute must read 4 from that one, so a field remembered
// from the first run may not be used once it is gone.
TEST_F(TyFields, AFieldFoundOnceIsFoundAgainAfterTheDataSetRemadeItsFields)
{
    tyFieldAsFloat *ty = onField<tyFieldAsFloat>(u"SUM"_s);
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(ty->Execute(array.get()), 0);
    data->Close();
    data->FieldDefs()->Clear();
    data->FieldDefs()->Add(u"SUM"_s, ftInteger);
    data->CreateDataSet();
    data->AppendRecord({4});
    EXPECT_EQ(ty->Execute(array.get()), 0);
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 12,5"_s, u"tyrFloat 4"_s}));
}

TEST_F(TyFields, TheFieldOperationsWithAndWithoutAField)
{
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(onField<tyGetField>(u"SUM"_s)->Execute(array.get()), 0);
    EXPECT_EQ(static_cast<tyrObject *>(array->Top())->Value(), data->FieldByName(u"SUM"_s));
    // For tyGetField an unknown field is no error: it pushes a holder with nil and answers 0.
    // tyFieldAsFloat and tyAssignField answer 1 instead and leave the array as it is.
    EXPECT_EQ(onField<tyGetField>(u"NOSUCH"_s)->Execute(array.get()), 0);
    EXPECT_EQ(static_cast<tyrObject *>(array->Top())->Value(), nullptr);
    array->Clear();

    EXPECT_EQ(onField<tyFieldAsFloat>(u"SUM"_s)->Execute(array.get()), 0);
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 12,5"_s}));
    EXPECT_EQ(onField<tyFieldAsFloat>(u"NOSUCH"_s)->Execute(array.get()), 1);
    EXPECT_EQ(array->Count(), 1);

    array->Add(tyrString::Create(u"второй"_s));
    EXPECT_EQ(onField<tyAssignField>(u"NAME"_s)->Execute(array.get()), 0);
    EXPECT_EQ(data->FieldByName(u"NAME"_s)->AsString(), u"второй"_s);
    EXPECT_EQ(contents(array.get()), QStringList({u"tyrFloat 12,5"_s}));
    EXPECT_EQ(onField<tyAssignField>(u"NOSUCH"_s)->Execute(array.get()), 1);
    EXPECT_EQ(array->Count(), 1);
    // Ends the editing that the assignment needed. Without it the check for dsBrowse below would
    // say nothing about the last operation.
    data->Post();

    const OwnedPtr<TYA> empty(args());
    // With no value to assign, the field keeps 12.5 and the data set is not put into editing.
    EXPECT_EQ(onField<tyAssignField>(u"SUM"_s)->Execute(empty.get()), 1);
    EXPECT_EQ(data->FieldByName(u"SUM"_s)->AsFloat(), 12.5);
    EXPECT_EQ(data->State(), dsBrowse);
}

// Both checks answer 0 when the first entry holds their field and -1 otherwise. With {1, sum} both
// answer -1, although the field is in the array.
TEST_F(TyFields, ChecksLookAtTheFirstHolder)
{
    TField *sum = data->FieldByName(u"SUM"_s);
    TField *name = data->FieldByName(u"NAME"_s);
    tyCheckField *check = onField<tyCheckField>(u"SUM"_s);
    tyFieldNames *names = tyFieldNames::Create(owner());
    // The list is split at the semicolon and matched without regard to case, as the field NAME is
    // expected to match here.
    names->SetFieldNames(u"name;other"_s);
    struct Case
    {
        std::function<TYA *()> make;
        std::int32_t check;
        std::int32_t names;
    };
    const std::vector<Case> cases {
        {[&] {
             return TYA::CreateArgs(nullptr, {static_cast<TObject *>(sum), 1});
         },
            0, -1},
        {[&] { return TYA::CreateArgs(nullptr, {static_cast<TObject *>(name)}); }, -1, 0},
        {[&] {
             return TYA::CreateArgs(nullptr, {1, static_cast<TObject *>(sum)});
         },
            -1, -1},
        {[&] { return TYA::CreateArgs(nullptr, {static_cast<TObject *>(nullptr)}); }, -1, -1},
        {[&] { return TYA::Create(nullptr); }, -1, -1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const OwnedPtr<TYA> array(cases[i].make());
        EXPECT_EQ(check->DoBeforeIt(array.get()), cases[i].check);
        EXPECT_EQ(names->DoBeforeIt(array.get()), cases[i].names);
    }
}

// ---- field changes

// A data set that tells a published handler of every change of its fields.
class TWatchedDataSet : public TMemDataSet
{
    KIV_CLASS(TWatchedDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TWatchedDataSet> &c)
    {
        c.prop(u"OnFieldChange"_s, &TWatchedDataSet::OnFieldChange);
    }
    TFieldNotifyEvent OnFieldChange;

    // The inherited handling runs first, so the handler sees the data set after it has dealt with
    // the change. The info argument is read as a field pointer for deFieldChange only.
    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        TMemDataSet::DataEvent(event, info);
        if (event == deFieldChange && OnFieldChange)
            OnFieldChange(reinterpret_cast<TField *>(info));
    }

protected:
    using TMemDataSet::TMemDataSet;
};

// Receives both kinds of handler: Changed is the data set's own and logs with the prefix own,
// while Ran hangs on a TY and logs that component's name. One shared list makes their order
// visible.
class TFieldLog : public TComponent
{
    KIV_CLASS(TFieldLog, TComponent)

public:
    QStringList *log = nullptr;
    void Changed(TField *field) { log->append(u"own:"_s + field->FieldName()); }
    // The changed field is expected as the first argument, inside a tyrObject. If the array, the
    // holder or the field is absent, a question mark is logged, so the test fails on the text and
    // not on a null pointer.
    std::int32_t Ran(TY *sender, TYA *args, std::int32_t)
    {
        auto *holder = AsClassOrNil<tyrObject>(args ? args->ValueAt(0) : nullptr);
        auto *field = holder ? AsClassOrNil<TField>(holder->Value()) : nullptr;
        log->append(sender->Name() + u":"_s + (field ? field->FieldName() : u"?"_s));
        return 0;
    }

protected:
    using TComponent::TComponent;
};

class TyFieldChange : public TyTest
{
protected:
    void SetUp() override
    {
        TyTest::SetUp();
        data = TWatchedDataSet::Create(owner());
        data->FieldDefs()->Add(u"A"_s, ftInteger);
        data->CreateDataSet();
        data->AppendRecord({1});
        logger = TFieldLog::Create(owner());
        logger->log = &log;
        // Hooked before a watcher exists: a watcher has to keep this handler, call it first and
        // give it back when it goes.
        data->OnFieldChange = MakeMethod<&TFieldLog::Changed>(logger);
    }

    // The event does the logging through AfterIt. The data set is set last, when the event is
    // already in place.
    tyOnFieldChange *watcher(const QString &name)
    {
        TY *event = TY::Create(owner());
        event->SetName(name);
        event->AfterIt = MakeMethod<&TFieldLog::Ran>(logger);
        tyOnFieldChange *made = tyOnFieldChange::Create(owner());
        made->SetEvent(event);
        made->SetDataSet(data);
        return made;
    }

    // Adding one makes it a real change of value, and clearing the log first limits it to the
    // calls of this change.
    void change()
    {
        log.clear();
        data->Edit();
        data->FieldByName(u"A"_s)->SetAsInteger(data->FieldByName(u"A"_s)->AsInteger() + 1);
        data->Post();
    }

    TWatchedDataSet *data = nullptr;
    TFieldLog *logger = nullptr;
};

TEST_F(TyFieldChange, TheChainedHandlerRunsFirstThenTheEvent)
{
    watcher(u"First"_s);
    change();
    EXPECT_EQ(log, QStringList({u"own:A"_s, u"First:A"_s}));
}

// The watchers are hooked one after the other, so one pass removes the older first and the other
// pass the newer. The one that remains must still run, and only once.
TEST_F(TyFieldChange, RemovedInEitherOrderTheOthersStayOnce)
{
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst);
        tyOnFieldChange *first = watcher(u"First"_s);
        tyOnFieldChange *second = watcher(u"Second"_s);
        change();
        EXPECT_EQ(log, QStringList({u"own:A"_s, u"First:A"_s, u"Second:A"_s}));
        (firstGoesFirst ? first : second)->SetDataSet(nullptr);
        change();
        EXPECT_EQ(log, QStringList({u"own:A"_s, firstGoesFirst ? u"Second:A"_s : u"First:A"_s}));
        // Freeing unhooks as setting the data set to nil does.
        (firstGoesFirst ? second : first)->Free();
        change();
        EXPECT_EQ(log, QStringList({u"own:A"_s}));
        // With both watchers gone the data set must have its first handler back, not something
        // that merely calls it.
        EXPECT_EQ(data->OnFieldChange.method(), MakeMethod<&TFieldLog::Changed>(logger));
        (firstGoesFirst ? first : second)->Free();
        // The events are not freed along with their watchers. They go here so that the second pass
        // can use the same names again.
        FindTY(owner(), u"First"_s)->Free();
        FindTY(owner(), u"Second"_s)->Free();
    }
}

TEST_F(TyFieldChange, WithoutAnEventItsOwningTYRunsAndAFreedEventIsDropped)
{
    TY *parent = TY::Create(owner());
    parent->SetName(u"Parent"_s);
    parent->AfterIt = MakeMethod<&TFieldLog::Ran>(logger);
    // Owned by the parent and given no event, so a change runs the parent itself, whose AfterIt
    // logs its name.
    tyOnFieldChange *child = tyOnFieldChange::Create(parent);
    child->SetDataSet(data);
    change();
    EXPECT_EQ(log, QStringList({u"own:A"_s, u"Parent:A"_s}));

    tyOnFieldChange *other = watcher(u"Event"_s);
    FindTY(owner(), u"Event"_s)->Free();
    // The watcher must let go of the freed event; the next change then logs nothing for it and the
    // parent still runs.
    EXPECT_EQ(other->Event(), nullptr);
    change();
    EXPECT_EQ(log, QStringList({u"own:A"_s, u"Parent:A"_s}));
}

TEST_F(TyFieldChange, PlacedInsideADataSetItTakesIt)
{
    tyOnFieldChange *ty = tyOnFieldChange::Create(owner());
    ty->SetParentComponent(data);
    EXPECT_EQ(ty->DataSet(), data);
    EXPECT_EQ(ty->Owner(), owner());
    data->Free();
    EXPECT_EQ(ty->DataSet(), nullptr);
}

// ---- scans

class TScanLog : public TComponent
{
    KIV_CLASS(TScanLog, TComponent)

public:
    QStringList *log = nullptr;
    TDataSet *data = nullptr;
    std::function<void()> inScan;
    // Logs the record's N, the code received and whether controls are disabled, such as 2@1 off.
    // Answering code + 1 makes the code count the records.
    std::int32_t Scan(TY *, TYA *, std::int32_t code)
    {
        log->append(u"%1@%2%3"_s.arg(data->FieldByName(u"N"_s)->AsInteger())
                        .arg(code)
                        .arg(data->ControlsDisabled() ? u" off"_s : QString()));
        // Called after the entry is written, because it may free the data set; the size of the log
        // it sees includes the current record.
        if (inScan)
            inScan();
        return code + 1;
    }
    void Scrolled(TDataSet *)
    {
        if (inScroll)
            inScroll();
    }
    std::function<void()> inScroll;

protected:
    using TComponent::TComponent;
};

class TyScans : public TyTest
{
protected:
    TMemDataSet *records(int count)
    {
        TMemDataSet *made = dataSet({{u"N"_s, ftInteger}});
        for (int i = 1; i <= count; ++i)
            made->AppendRecord({i});
        return made;
    }
    // The log object belongs to owner() and not to the scan, so it and its lambdas outlive a scan
    // that is freed from its own handler. scanLog points at the latest one only.
    template<class T> T *scanOver(TDataSet *data)
    {
        T *scan = T::Create(owner());
        scan->SetDataSet(data);
        scanLog = TScanLog::Create(owner());
        scanLog->log = &log;
        scanLog->data = data;
        scan->OnScanIt = MakeMethod<&TScanLog::Scan>(scanLog);
        return scan;
    }

    TScanLog *scanLog = nullptr;
};

// The answer for one record is the code given to the next: backward over four records from 7 gives
// 4@7, 3@8, 2@9, 1@10 and the result 11. With no records the starting code comes back.
TEST_F(TyScans, ForwardAndBackwardCarryTheCodeFromRecordToRecord)
{
    struct Case
    {
        int records;
        bool forward;
        QStringList log;
        std::int32_t code;
    };
    const std::vector<Case> cases {
        {0, true, {}, 7},
        {1, true, {u"1@7"_s}, 8},
        {4, true, {u"1@7"_s, u"2@8"_s, u"3@9"_s, u"4@10"_s}, 11},
        {0, false, {}, 7},
        {1, false, {u"1@7"_s}, 8},
        {4, false, {u"4@7"_s, u"3@8"_s, u"2@9"_s, u"1@10"_s}, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u"%1 %2"_s.arg(c.records).arg(c.forward).toStdString());
        log.clear();
        TMemDataSet *data = records(c.records);
        TY *scan = c.forward ? static_cast<TY *>(scanOver<tyDSForward>(data))
                             : static_cast<TY *>(scanOver<tyDSBackward>(data));
        const OwnedPtr<TYA> array(args());
        EXPECT_EQ(scan->ScanIt(array.get(), 7), c.code);
        EXPECT_EQ(log, c.log);
    }
    // Without a data set the code passes through.
    EXPECT_EQ(tyDSForward::Create(owner())->ScanIt(nullptr, 5), 5);
    EXPECT_EQ(tyDSBackward::Create(owner())->ScanIt(nullptr, -2), -2);
}

TEST_F(TyScans, AScanSumsAFieldThroughItsChildren)
{
    TMemDataSet *data = records(4);
    tyDSForward *scan = tyDSForward::Create(owner());
    scan->SetDataSet(data);
    // Children run in the order of their creation, so the reader must be made before tyAdd: it
    // pushes N, and tyAdd folds that into the sum below. From 0 the four records give 1, 3, 6 and
    // 10.
    tyFieldAsFloat *read = tyFieldAsFloat::Create(scan);
    read->SetDataSet(data);
    read->SetFieldName(u"N"_s);
    tyAdd::Create(scan);
    // The 0 is the lower operand for the first record; without it tyAdd would find a single float
    // and refuse.
    TYA *array = floats({0});
    const OwnedPtr<TYA> owned(array);
    EXPECT_EQ(scan->Execute(array), 0);
    EXPECT_EQ(contents(array), QStringList({u"tyrFloat 10"_s}));
}

TEST_F(TyScans, DisabledControlsComeBackAfterTheScanAlsoWhenAChildRaises)
{
    TMemDataSet *data = records(2);
    tyDSForward *scan = scanOver<tyDSForward>(data);
    scan->SetControlsDisabled(true);
    const OwnedPtr<TYA> array(args());
    scan->ScanIt(array.get(), 0);
    EXPECT_EQ(log, QStringList({u"1@0 off"_s, u"2@1 off"_s}));
    EXPECT_FALSE(data->ControlsDisabled());

    // The exception must reach the caller, and the controls must be enabled again on the way out.
    scanLog->inScan = [] { throw std::runtime_error("not ours"); };
    EXPECT_THROW(scan->ScanIt(array.get(), 0), std::runtime_error);
    EXPECT_FALSE(data->ControlsDisabled());

    // Controls disabled before stay disabled.
    scanLog->inScan = nullptr;
    log.clear();
    // The test disables the controls itself and turns the scan's own switch off, so the scan has
    // nothing to undo. The call at the end balances this one.
    data->DisableControls();
    scan->SetControlsDisabled(false);
    scan->ScanIt(array.get(), 0);
    EXPECT_TRUE(data->ControlsDisabled());
    data->EnableControls();
}

TEST_F(TyScans, FreeingTheScanOrItsDataSetFromAChildEndsTheScan)
{
    TMemDataSet *data = records(4);
    tyDSForward *scan = scanOver<tyDSForward>(data);
    // Frees the data set on the second record. The code has gone from 0 to 1 to 2 by then, and 2
    // is returned although two records were left.
    scanLog->inScan = [&] {
        if (log.size() == 2)
            FreeAndNil(data);
    };
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(scan->ScanIt(array.get(), 0), 2);
    EXPECT_EQ(scan->DataSet(), nullptr);

    TMemDataSet *more = records(4);
    log.clear();
    tyDSForward *doomed = scanOver<tyDSForward>(more);
    scanLog->data = more;
    // The scan is freed while it is calling this handler, so it may not touch its own members once
    // the handler returns.
    scanLog->inScan = [&] { FreeAndNil(doomed); };
    // The code reached: OnScanIt's answer on the first record.
    EXPECT_EQ(doomed->Execute(array.get()), 1);
    EXPECT_EQ(log, QStringList({u"1@0"_s}));
}

// First and Last send the data set's scroll events before the first record is scanned.
TEST_F(TyScans, FreeingTheScanOrItsDataSetWhenTheScanMovesToTheFirstRecordEndsIt)
{
    struct Case
    {
        const char *name;
        bool forward;
        bool freeScan;
    };
    const Case cases[] = {
        {"forward, the scan freed", true, true},
        {"backward, the scan freed", false, true},
        {"forward, the data set freed", true, false},
        {"backward, the data set freed", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        TMemDataSet *data = records(3);
        // Away from the record the scan starts on, so that moving there scrolls.
        if (c.forward)
            data->Last();
        else
            data->First();
        TY *scan = c.forward ? static_cast<TY *>(scanOver<tyDSForward>(data))
                             : static_cast<TY *>(scanOver<tyDSBackward>(data));
        // Hooked after the cursor was placed, so that only the move made by the scan reaches it.
        data->AfterScroll = MakeMethod<&TScanLog::Scrolled>(scanLog);
        bool freed = false;
        scanLog->inScroll = [&] {
            if (freed)
                return;
            freed = true;
            if (c.freeScan)
                FreeAndNil(scan);
            else
                FreeAndNil(data);
        };
        const OwnedPtr<TYA> array(args());
        // No record is scanned, so the starting 4 comes back and the log stays empty. The lambda
        // sets scan or data to null during the call, which the last two checks read.
        EXPECT_EQ(scan ? scan->ScanIt(array.get(), 4) : -99, 4);
        EXPECT_EQ(log, QStringList());
        EXPECT_EQ(c.freeScan, scan == nullptr);
        EXPECT_EQ(c.freeScan, data != nullptr);
    }
}

TEST_F(TyScans, ChildrenFreedAddedOrMovedDuringAScanAreSeenFromThenOn)
{
    TMemDataSet *data = records(3);
    tyDSForward *scan = tyDSForward::Create(owner());
    scan->SetDataSet(data);
    TY *first = recorded(scan, u"A"_s);
    TY *second = recorded(scan, u"B"_s);
    // On the second record A frees B and adds C after itself.
    int runs = 0;
    // The first record runs A and B. On the second, A frees B before its turn and adds C, which
    // runs at once; the third runs A and C. The counter goes on through the later scan, so the
    // swap happens once.
    recorders[u"A"_s]->inAfter = [&] {
        if (++runs == 2) {
            FreeAndNil(second);
            recorded(scan, u"C"_s);
        }
    };
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(scan->ScanIt(array.get(), 0), 0);
    EXPECT_EQ(log.filter(u":before"_s),
        QStringList({u"A:before"_s, u"B:before"_s, u"A:before"_s, u"C:before"_s, u"A:before"_s,
            u"C:before"_s}));

    // Moved between runs: the next run takes the new order.
    log.clear();
    first->SetComponentIndex(1);
    EXPECT_EQ(scan->ScanIt(array.get(), 0), 0);
    EXPECT_EQ(log.filter(u":before"_s),
        QStringList({u"C:before"_s, u"A:before"_s, u"C:before"_s, u"A:before"_s, u"C:before"_s,
            u"A:before"_s}));
}

// ---- defaults and link tails

// A list control that records the defaults it is asked for.
class TProbeListControl : public TListControl
{
    KIV_CLASS(TProbeListControl, TListControl)

public:
    QStringList calls;
    // The state is noted at the moment of the call, which shows whether editing had begun before
    // the defaults were asked for.
    void AssignDefaults(const QString &names) override
    {
        calls << names + u" in "_s + QString::number(int(GetDataSet()->State()));
    }

protected:
    explicit TProbeListControl(TComponent *dataSet)
        : TListControl(dataSet)
    { }
};

TEST_F(TyOperations, DefaultsGoThroughTheListControlOfADataSetWithARecord)
{
    TMemDataSet *data = dataSet({{u"N"_s, ftInteger}});
    // Tied to the data set by its constructor argument; tyDSDefVal is given the data set alone and
    // has to reach the control from there.
    const OwnedPtr<TProbeListControl> control(
        TProbeListControl::Create(static_cast<TComponent *>(data)));
    tyDSDefVal *defaults = tyDSDefVal::Create(owner());
    defaults->SetFieldNames(u"N;M"_s);
    const OwnedPtr<TYA> array(args());
    // No data set, and an empty one: nothing.
    EXPECT_EQ(defaults->DoBeforeIt(array.get()), 0);
    defaults->SetDataSet(data);
    EXPECT_EQ(defaults->DoBeforeIt(array.get()), 0);
    EXPECT_TRUE(control->calls.isEmpty());

    data->AppendRecord({1});
    // A data set that is browsing is put into editing for the call and is browsing again
    // afterwards.
    EXPECT_EQ(defaults->DoBeforeIt(array.get()), 0);
    EXPECT_EQ(control->calls, QStringList({u"N;M in %1"_s.arg(int(dsEdit))}));
    EXPECT_EQ(data->State(), dsBrowse);

    // An empty data set that is inserting.
    data->EmptyDataSet();
    data->Insert();
    control->calls.clear();
    // A record being inserted is used as it is, so the state seen is dsInsert and not dsEdit.
    EXPECT_EQ(defaults->DoBeforeIt(array.get()), 0);
    EXPECT_EQ(control->calls, QStringList({u"N;M in %1"_s.arg(int(dsInsert))}));

    // A data set without a list control is left alone.
    TMemDataSet *plain = dataSet({{u"N"_s, ftInteger}});
    plain->AppendRecord({1});
    defaults->SetDataSet(plain);
    EXPECT_EQ(defaults->DoBeforeIt(array.get()), 0);
    EXPECT_EQ(plain->State(), dsBrowse);
}

TEST_F(TyOperations, LinkIDTailEndsEditing)
{
    TMemDataSet *data = dataSet({{u"N"_s, ftInteger}});
    // Leaves a new record pending, for the operation to finish.
    data->Append();
    data->FieldByName(u"N"_s)->SetAsInteger(3);
    tyLinkIDTail *tail = tyLinkIDTail::Create(owner());
    tail->SetLinkIDTail(u"X"_s);
    const OwnedPtr<TYA> array(args());
    EXPECT_EQ(tail->DoBeforeIt(array.get()), 0);
    tail->SetDataSet(data);
    EXPECT_EQ(tail->DoBeforeIt(array.get()), 0);
    EXPECT_EQ(data->State(), dsBrowse);
    // The record is still there, so editing was ended by posting and not by cancelling.
    EXPECT_EQ(data->RecordCount(), 1);
}

} // namespace
} // namespace kiv::tytest
