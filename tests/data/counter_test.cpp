/*
 * Checks how a counter fills key fields and parameters, and which counter serves a given data set.
 * A fill asks NextValue for a number, writes it, padded with zeros where it is text, and then
 * calls AfterFill; a refused fill calls neither. The lookup first goes through the components of
 * the data set's connection and falls back on the default counter. That default is shared by the
 * whole program, so the lookup fixture clears it after each test.
 */
#include "data/datasets/tkivcounter.h"
#include "platform/db/tparams.h"
#include "support/datafixture.h"

#include <deque>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::messageOf;
using datatest::TProbeConnection;
using datatest::TProbeDataSet;

// Hands out the values it is given, in order, and records the calls.
class TProbeCounter : public TKIVCounter
{
    KIV_CLASS(TProbeCounter, TKIVCounter)

public:
    // A test must queue a value before each fill it expects to succeed, because front() on an
    // empty deque is undefined.
    std::deque<int> values;
    std::vector<int> asked;
    std::vector<int> filled;

    int NextValue(int counterId) override
    {
        asked.push_back(counterId);
        const int value = values.front();
        values.pop_front();
        return value;
    }
    void AfterFill(int counterId) override { filled.push_back(counterId); }

protected:
    using TKIVCounter::TKIVCounter;
};

class KivCounter : public DataLayerTest
{
protected:
    // Builds one new record with a field for each type and string size in the table below. The
    // fields are defined before Open, and Append leaves a row that can be edited. The members are
    // initialised before this body runs, so the record is already there.
    KivCounter()
    {
        record->SetName(u"Keys"_s);
        const std::pair<const char16_t *, std::pair<TFieldType, int>> defs[]
            = {{u"S6", {ftString, 6}}, {u"S20", {ftString, 20}}, {u"S0", {ftString, 0}},
                {u"I", {ftInteger, 0}}, {u"F", {ftFloat, 0}}, {u"L", {ftLargeint, 0}},
                {u"W", {ftWideString, 20}}};
        for (const auto &[name, def] : defs)
            record->FieldDefs()->Add(QString::fromUtf16(name), def.first, def.second);
        record->Open();
        record->Append();
    }

    TField *field(const char16_t *name) { return record->FieldByName(QString::fromUtf16(name)); }

    TMemDataSet *record = TMemDataSet::Create(owner());
    TProbeCounter *counter = TProbeCounter::Create(owner());
};

struct FieldCase
{
    const char *name;
    const char16_t *field;
    Variant before;
    int next;
    // Also decides the expected calls: a refused field must not use up a number, so both lists of
    // calls stay empty.
    bool filled;
    QString text;
};

class KivCounterFillField : public KivCounter, public ::testing::WithParamInterface<FieldCase>
{ };

TEST_P(KivCounterFillField, FillsOnlyNullKeyFieldsOfItsThreeTypes)
{
    const FieldCase &c = GetParam();
    TField *target = field(c.field);
    // Null() leaves the field open to a fill, and any other value, even an empty string, counts as
    // a key already given.
    target->SetValue(c.before);
    counter->values = {c.next};

    EXPECT_EQ(counter->FillField(7, target), c.filled);
    EXPECT_EQ(target->AsString(), c.text);
    // The id 7 must reach both NextValue and AfterFill unchanged, once each.
    const std::vector<int> expectedCalls = c.filled ? std::vector<int> {7} : std::vector<int> {};
    EXPECT_EQ(counter->asked, expectedCalls) << "the counter advances only for a fill";
    EXPECT_EQ(counter->filled, expectedCalls);
}

// The padding goes up to the size of the field but not past ten digits: 42 gives 000042 in size 6
// and 0000000042 in size 20. The width counts digits only, so -42 in size 6 becomes -000042, seven
// characters long. A longer number is kept whole. The smallest int is written as a subtraction
// because 2147483648 does not fit into an int.
const FieldCase kFieldCases[] = {
    {"StringOfSize6", u"S6", Null(), 42, true, u"000042"_s},
    {"StringOfSize20PadsToTen", u"S20", Null(), 42, true, u"0000000042"_s},
    {"NegativeSignBeforeTheZeros", u"S6", Null(), -42, true, u"-000042"_s},
    {"OverLongNumberNotCut", u"S6", Null(), 12345678, true, u"12345678"_s},
    {"LargestNumberInSize20", u"S20", Null(), 2147483647, true, u"2147483647"_s},
    {"SmallestNumberInSize20", u"S20", Null(), -2147483647 - 1, true, u"-2147483648"_s},
    {"StringOfSize0NotPadded", u"S0", Null(), 42, true, u"42"_s},
    {"Integer", u"I", Null(), 42, true, u"42"_s},
    {"Float", u"F", Null(), -42, true, u"-42"_s},
    {"StringWithValueLeftAlone", u"S6", u"000007"_s, 42, false, u"000007"_s},
    {"EmptyStringIsAValue", u"S6", u""_s, 42, false, u""_s},
    {"IntegerWithValueLeftAlone", u"I", 5, 42, false, u"5"_s},
    {"LargeintRefused", u"L", Null(), 42, false, u""_s},
    {"WideStringRefused", u"W", Null(), 42, false, u""_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, KivCounterFillField, ::testing::ValuesIn(kFieldCases),
    [](const auto &row) { return std::string(row.param.name); });

struct ParamCase
{
    const char *name;
    TFieldType type;
    int next;
    bool filled;
    Variant value;
};

class KivCounterFillParam : public KivCounter, public ::testing::WithParamInterface<ParamCase>
{ };

TEST_P(KivCounterFillParam, FillsStringAndIntegerParameters)
{
    const ParamCase &c = GetParam();
    OwnedPtr<TParams> params(TParams::Create());
    TParam *param = params->CreateParam(c.type, u"ID"_s, ptInput);
    counter->values = {c.next};

    EXPECT_EQ(counter->FillParam(3, param), c.filled);
    // The type is compared apart from the value, so that the text "42" and the number 42 can't
    // pass for each other.
    EXPECT_EQ(VarType(param->Value()), VarType(c.value));
    EXPECT_TRUE(param->Value() == c.value) << param->AsString().toStdString();
    // The fill must not change the type the parameter was declared with.
    EXPECT_EQ(param->DataType(), c.type);
    EXPECT_EQ(counter->asked.size(), c.filled ? 1u : 0u);
    EXPECT_EQ(counter->filled.size(), c.filled ? 1u : 0u);
}

// A parameter's text is padded to ten digits, and a minus sign comes on top of them. ftFloat is
// refused here, although a field of that type is filled.
const ParamCase kParamCases[] = {
    {"StringPadsToTen", ftString, 42, true, u"0000000042"_s},
    {"NegativeString", ftString, -42, true, u"-0000000042"_s},
    {"Integer", ftInteger, 42, true, 42},
    {"LargeintRefused", ftLargeint, 42, false, Null()},
    {"FloatRefused", ftFloat, 42, false, Null()},
    {"UnknownTypeRefused", ftUnknown, 42, false, Null()},
};

INSTANTIATE_TEST_SUITE_P(Cases, KivCounterFillParam, ::testing::ValuesIn(kParamCases),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(KivCounter, NilFieldOrParameterIsNotFilled)
{
    // No value is queued, so the counter must turn a null target away before asking for a number.
    EXPECT_FALSE(counter->FillField(1, nullptr));
    EXPECT_FALSE(counter->FillParam(1, nullptr));
    EXPECT_TRUE(counter->asked.empty());
}

TEST_F(KivCounter, BaseCounterRaisesAndLeavesFieldAndParameterAsTheyWere)
{
    TKIVCounter *base = TKIVCounter::Create(owner());
    TField *key = field(u"S6");
    // The base class has no numbers to give and raises. The field is still null afterwards, so
    // nothing is written before the number is known.
    EXPECT_EQ(messageOf([&] { base->FillField(0, key); }), u"Счетчик не определен"_s);
    EXPECT_TRUE(key->IsNull());

    OwnedPtr<TParams> params(TParams::Create());
    TParam *param = params->CreateParam(ftInteger, u"ID"_s, ptInput);
    // The parameter already has a value, and the call below still raises, so a value does not keep
    // a parameter from being filled as it does a field. The 5 must survive the error.
    param->SetAsInteger(5);
    EXPECT_EQ(messageOf([&] { base->FillParam(0, param); }), u"Счетчик не определен"_s);
    EXPECT_EQ(param->AsInteger(), 5);
}

TEST_F(KivCounter, TheReservedOperationsDoNothing)
{
    counter->ReservedOperation1(1);
    EXPECT_EQ(counter->ReservedOperation2(1), 0);
    EXPECT_TRUE(counter->asked.empty());
}

class KivCounterLookup : public DataLayerTest
{
protected:
    // Clears the default before the base class part of the fixture is destroyed, so the next test
    // starts without one.
    ~KivCounterLookup() override { SetDefaultCounter(nullptr); }

    TProbeDataSet *dataSetOn(TComponent *connection)
    {
        // The running number gives each data set a name of its own: Orders1, Orders2 and so on.
        TProbeDataSet *dataSet = makeDataSet(u"Orders%1"_s.arg(++m_sets));
        dataSet->connection = connection;
        return dataSet;
    }

    TProbeConnection *first = TProbeConnection::Create(owner());
    TProbeConnection *second = TProbeConnection::Create(owner());
    // Belongs to the test's owner and to neither connection, so a search through a connection's
    // components can't come across it.
    TProbeCounter *defaultCounter = TProbeCounter::Create(owner());

private:
    int m_sets = 0;
};

TEST_F(KivCounterLookup, ADataSetGetsTheCounterItsConnectionKeeps)
{
    // Being owned by the connection is the only link between the two. The default is set as well,
    // so a lookup that went to it first would fail here.
    TProbeCounter *kept = TProbeCounter::Create(first);
    SetDefaultCounter(defaultCounter);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(first)), kept);
}

TEST_F(KivCounterLookup, DefaultCounterOfTheLastConnectionNeverServesAnotherConnection)
{
    TProbeCounter *firstCounter = TProbeCounter::Create(first);
    TProbeCounter *secondCounter = TProbeCounter::Create(second);
    // The connection made last published its counter as the default.
    SetDefaultCounter(secondCounter);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(first)), firstCounter);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(second)), secondCounter);
    // The default now points to the other connection's counter, so both directions of a mix-up are
    // covered.
    SetDefaultCounter(firstCounter);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(second)), secondCounter);
}

TEST_F(KivCounterLookup, TheFirstCounterAmongTheConnectionsComponentsServes)
{
    // A plain component stands ahead of the counters, so the search has to pass over what is not a
    // counter. Of the two counters after it, the one made first wins.
    TComponent::Create(first);
    TProbeCounter *kept = TProbeCounter::Create(first);
    TProbeCounter::Create(first);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(first)), kept);
}

TEST_F(KivCounterLookup, WithoutACounterOfItsConnectionTheDefaultServes)
{
    SetDefaultCounter(defaultCounter);
    struct Case
    {
        const char *name;
        TDataSet *dataSet;
    };
    // Covers each point where the search can come to nothing: no counter on the connection, no
    // connection, a data set that can't name one, and no data set.
    const Case cases[] = {
        {"connection keeping none", dataSetOn(first)},
        {"no connection", dataSetOn(nullptr)},
        {"no IConnectionRef", TMemDataSet::Create(owner())},
        {"nil data set", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CounterOfDataSet(c.dataSet), defaultCounter);
    }
}

TEST_F(KivCounterLookup, DefaultCounterIsEmptyUntilSetAndOnceItsCounterIsFreed)
{
    EXPECT_EQ(DefaultCounter(), nullptr);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(first)), nullptr);

    SetDefaultCounter(defaultCounter);
    EXPECT_EQ(DefaultCounter(), defaultCounter);
    // Freeing the counter must empty the default too, or later lookups would return a pointer to a
    // destroyed object.
    defaultCounter->Free();
    EXPECT_EQ(DefaultCounter(), nullptr);
    EXPECT_EQ(CounterOfDataSet(dataSetOn(first)), nullptr);
}

TEST_F(KivCounterLookup, AFreedConnectionCounterIsNoLongerFound)
{
    TProbeCounter *kept = TProbeCounter::Create(first);
    SetDefaultCounter(defaultCounter);
    // Made while the connection still has its counter, so the lookup afterwards shows that the
    // answer is worked out from the connection's present components.
    TProbeDataSet *dataSet = dataSetOn(first);
    kept->Free();
    EXPECT_EQ(CounterOfDataSet(dataSet), defaultCounter);
}

} // namespace
} // namespace kiv
