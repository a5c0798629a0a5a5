/*
 * Checks how a property descriptor, made in the list for one table, supplies field types, default
 * values and generated keys. A text given to SetParamName is either a type code starting with "=",
 * which sets type and size, or a keyword that is kept and evaluated later. Assigning the
 * descriptor to a field or a parameter then writes the default, and for a parameter the keyword's
 * value after it. The keywords draw on program-wide state, namely the clock, the work date and the
 * default counter, so the cases set these and put them back.
 */
#include "data/connections/tkivaliaslist.h"
#include "data/datasets/tkivcounter.h"
#include "data/descriptors/tdblistdesc.h"
#include "foundation/kivlib.h"
#include "foundation/kivsys.h"
#include "platform/core/clock.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/db/tparams.h"
#include "support/datafixture.h"

#include <deque>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::TProbeConnection;
using datatest::TProbeDataSet;
using datatest::TSequenceCounter;

// Wraps the text it is given in angle brackets.
class TTextHandler : public TComponent
{
    KIV_CLASS(TTextHandler, TComponent)

public:
    QString handled;

    // Writes with SetAsString, which does not come back to this handler, so the text is wrapped
    // once: 7 becomes <7>.
    void setText(TField *field, const QString &text)
    {
        handled = text;
        field->SetAsString(u"<"_s + text + u">"_s);
    }

protected:
    using TComponent::TComponent;
};

class KivPropDesc : public DataLayerTest
{
protected:
    // The work date is program-wide and must not reach the next case. The descriptors are freed
    // here, not by their member's own destructor, so that they are gone before the alias lists are
    // cleared.
    ~KivPropDesc() override
    {
        SetWorkDate(0);
        descs.reset();
        ClearAliasLists();
    }

    // ForceItem answers a descriptor even for a name the list has not seen, so a case can ask for
    // a name without preparing it. The cast relies on the list being a TDBListDesc.
    TDBPropDesc *prop(const QString &name)
    {
        return static_cast<TDBPropDesc *>(list->Props()->ForceItem(name));
    }

    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
    // The next member is taken from this list, so the two must stay in this order.
    OwnedPtr<TDataSetDescList> descs {TDataSetDescList::Create(TDBListDesc::classInfo())};
    TDBListDesc *list = static_cast<TDBListDesc *>(descs->ForceItem(u"GOODS"_s));
};

struct TypeCodeCase
{
    const char *name;
    QString value;
    TFieldType type;
    int size;
    QString paramName;
};

TEST_F(KivPropDesc, TypeCodesSetTheTypeAndSizeAndAreNotKept)
{
    // The letter after "=" picks the type and the number after it the size: =A20 is a string of
    // 20. With an unknown letter the number is dropped too, so =Q12 gives size 0. A text without
    // "=" replaces the keyword and leaves the type unknown.
    const TypeCodeCase cases[] = {
        {"date-time", u"=@"_s, ftDateTime, 0, u"NOW"_s},
        {"string with size", u"=A20"_s, ftString, 20, u"NOW"_s},
        {"date", u"=D"_s, ftDate, 0, u"NOW"_s},
        {"integer", u"=I4"_s, ftInteger, 4, u"NOW"_s},
        {"boolean", u"=L"_s, ftBoolean, 0, u"NOW"_s},
        {"float", u"=N8"_s, ftFloat, 8, u"NOW"_s},
        {"time", u"=T"_s, ftTime, 0, u"NOW"_s},
        {"unknown letter", u"=Q12"_s, ftUnknown, 0, u"NOW"_s},
        {"lower case is unknown", u"=a5"_s, ftUnknown, 0, u"NOW"_s},
        {"a lone =", u"="_s, ftUnknown, 0, u"NOW"_s},
        {"a keyword", u"COUNTER2"_s, ftUnknown, 0, u"COUNTER2"_s},
    };
    for (const TypeCodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDBPropDesc *p = prop(QString::fromLatin1(c.name));
        // Set first so that the check can tell a type code, which leaves NOW in place, from a
        // keyword, which replaces it.
        p->SetParamName(u"NOW"_s);
        p->SetParamName(c.value);
        EXPECT_EQ(p->FieldType(), c.type);
        EXPECT_EQ(p->DataSize(), c.size);
        EXPECT_EQ(p->ParamName(), c.paramName);
    }
    TDBPropDesc *bad = prop(u"BAD"_s);
    // The size part "2x" is not a number. The conversion fails before the type is stored, so the
    // descriptor does not end up half changed.
    EXPECT_THROW(bad->SetParamName(u"=A2x"_s), EConvertError);
    EXPECT_EQ(bad->FieldType(), ftUnknown) << "nothing changes on error";
}

TEST_F(KivPropDesc, AnswersAsASearchFieldDescriptor)
{
    TDBPropDesc *p = prop(u"NAME"_s);
    p->SetDisplayName(u"Наименование"_s);
    p->SetSearch(true);
    // The descriptor is asked for the interface at run time; the name, caption and search mark
    // must come back as set on the object.
    auto *intf = QueryObjectInterface<IrSearchFieldDesc>(p);
    ASSERT_NE(intf, nullptr);
    EXPECT_EQ(intf->GetName(), u"NAME"_s);
    EXPECT_EQ(intf->GetCaption(), u"Наименование"_s);
    EXPECT_TRUE(intf->GetSearch());
}

TEST_F(KivPropDesc, AFieldGetsTheDefaultThroughItsTextHandler)
{
    TProbeDataSet *record = makeDataSet(u"R"_s);
    record->Append();
    TField *name = record->FieldByName(u"NAME"_s);
    TField *id = record->FieldByName(u"ID"_s);
    TDBPropDesc *p = prop(u"NAME"_s);
    name->Assign(p);
    EXPECT_TRUE(name->IsNull()) << "no default, no change";

    p->SetDefaultValue(u"7"_s);
    // This field has no handler, so the default text "7" is converted straight to the number 7.
    id->Assign(p);
    EXPECT_EQ(id->AsInteger(), 7);
    TTextHandler *handler = TTextHandler::Create(owner());
    // From here the default passes through the handler, so the field ends with the handler's text
    // instead of the raw default.
    name->OnSetText = MakeMethod<&TTextHandler::setText>(handler);
    name->Assign(p);
    EXPECT_EQ(handler->handled, u"7"_s);
    EXPECT_EQ(name->AsString(), u"<7>"_s);
}

struct KeywordCase
{
    const char *name;
    QString keyword;
    TFieldType type;
    QString defaultValue;
    Variant expected; // compared as the parameter's value
    // Whether the parameter counts as given a value. It stays false when there is no default and
    // the keyword does not apply.
    bool bound;
};

TEST_F(KivPropDesc, AParameterGetsTheDefaultThenTheKeywordsValue)
{
    // Half a day is added, so the frozen time is noon and its time part is 0.5. The work date is a
    // different day, which shows that DATE takes the work date and NOW the clock.
    const TDateTime now = EncodeDate(2024, 3, 15) + 0.5;
    const TDateTime work = EncodeDate(2024, 2, 29);
    FixedClock clock(now);
    ScopedClock frozen(clock);
    SetWorkDate(work);
    // The default is written first and the keyword may then replace it: clear turns "abc" into
    // null, SPACE turns it into an empty text. A keyword that does not suit the type writes
    // nothing, so DATE on a string leaves "x" and TIME on a date leaves the parameter unbound.
    const KeywordCase cases[] = {
        {"default only", u""_s, ftString, u"abc"_s, u"abc"_s, true},
        {"clear after default", u"clear"_s, ftString, u"abc"_s, Null(), true},
        {"space", u"SPACE"_s, ftString, u"abc"_s, u""_s, true},
        {"date on a date", u"DATE"_s, ftDate, u""_s, Variant::fromDateTime(work), true},
        {"date on a date-time", u"DATE"_s, ftDateTime, u""_s, Variant::fromDateTime(work), true},
        {"date on a string keeps the default", u"DATE"_s, ftString, u"x"_s, u"x"_s, true},
        {"time on a time", u"TIME"_s, ftTime, u""_s, Variant::fromDateTime(0.5), true},
        {"time on a date-time", u"TIME"_s, ftDateTime, u""_s, Variant::fromDateTime(0.5), true},
        {"time on a date", u"TIME"_s, ftDate, u""_s, Null(), false},
        {"now on a date-time", u"NOW"_s, ftDateTime, u""_s, Variant::fromDateTime(now), true},
        {"unknown keyword", u"LATER"_s, ftString, u""_s, Null(), false},
    };
    for (const KeywordCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDBPropDesc *p = prop(QString::fromLatin1(c.name));
        p->SetParamName(c.keyword);
        p->SetDefaultValue(c.defaultValue);
        OwnedPtr<TParams> params(TParams::Create());
        TParam *param = params->CreateParam(c.type, u"P"_s, ptInput);
        param->Assign(p);
        EXPECT_EQ(param->Value(), c.expected);
        EXPECT_EQ(param->Bound(), c.bound);
    }
}

// Keys taken in one tick of the clock must still differ.
TEST_F(KivPropDesc, KeyKeywordsGiveDifferentKeysWithinOneTick)
{
    FixedClock clock(EncodeDate(2024, 3, 15) + 0.25);
    ScopedClock frozen(clock);
    // Each pair holds a keyword and the length of its key. NOW0 gives the same 20 characters as
    // NOW, NOW16 gives 16, and now41 gives 12 and shows that case is ignored.
    const std::pair<QString, int> keywords[]
        = {{u"NOW"_s, 20}, {u"NOW0"_s, 20}, {u"NOW16"_s, 16}, {u"now41"_s, 12}};
    for (const auto &[keyword, length] : keywords) {
        SCOPED_TRACE(keyword.toStdString());
        TDBPropDesc *p = prop(keyword);
        p->SetParamName(keyword);
        OwnedPtr<TParams> params(TParams::Create());
        TParam *first = params->CreateParam(ftString, u"A"_s, ptInput);
        TParam *second = params->CreateParam(ftString, u"B"_s, ptInput);
        first->Assign(p);
        second->Assign(p);
        EXPECT_EQ(first->AsString().size(), length);
        EXPECT_NE(first->AsString(), second->AsString());
        EXPECT_LT(first->AsString(), second->AsString()) << "ascending";
    }
}

// Each parameter takes its key from its own database's counter, not the most recent connection's.
TEST_F(KivPropDesc, CounterKeywordsUseTheCounterOfTheParametersConnection)
{
    TProbeDataSet *dataSet = makeDataSet(u"Orders"_s);
    TProbeConnection *connection = TProbeConnection::Create(owner());
    // The counter is found from the parameter: its list knows the data set, the data set knows the
    // connection, and the connection owns the counter.
    dataSet->connection = connection;
    auto *own = TSequenceCounter::Create(connection);
    own->next = 100;
    auto *fallback = TSequenceCounter::Create(owner());
    fallback->next = 500;
    SetDefaultCounter(fallback);

    TDBPropDesc *plain = prop(u"ID"_s);
    plain->SetParamName(u"counter"_s);
    TDBPropDesc *numbered = prop(u"DOCID"_s);
    numbered->SetParamName(u"COUNTER12"_s);
    TDBPropDesc *malformed = prop(u"X"_s);
    malformed->SetParamName(u"COUNTERX"_s);

    OwnedPtr<TParams> bound(TParams::Create(dataSet));
    TParam *id = bound->CreateParam(ftInteger, u"ID"_s, ptInput);
    TParam *doc = bound->CreateParam(ftString, u"DOCID"_s, ptInput);
    TParam *x = bound->CreateParam(ftInteger, u"X"_s, ptInput);
    id->Assign(plain);
    doc->Assign(numbered);
    x->Assign(malformed);
    EXPECT_EQ(id->AsInteger(), 100);
    EXPECT_EQ(doc->AsString(), u"0000000101"_s);
    EXPECT_TRUE(x->IsNull());
    // The number after COUNTER is handed to the counter, or 0 when there is none. The first key is
    // 100 and the second 101, padded with zeros to ten digits. COUNTERX asks for no key and leaves
    // its parameter null.
    EXPECT_EQ(own->asked, (std::vector<int> {0, 12}));
    EXPECT_TRUE(fallback->asked.empty());

    OwnedPtr<TParams> loose(TParams::Create());
    TParam *free = loose->CreateParam(ftInteger, u"ID"_s, ptInput);
    free->Assign(plain);
    EXPECT_EQ(free->AsInteger(), 500) << "no data set: the program's counter";
    // The default counter is program-wide, while fallback belongs to this case's owner, so it is
    // taken out before the case ends.
    SetDefaultCounter(nullptr);
}

} // namespace
} // namespace kiv
