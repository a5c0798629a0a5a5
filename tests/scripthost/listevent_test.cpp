// The list event adapter: a script routine bound to a list location data set's OnListEvent
// through a component text, fired by the data set, sees the sender, the event's ordinal and the
// event's object.
#include "data/datasets/tkivzeosqlocation.h"
#include "env/scriptvalues.h"
#include "platform/classes/classregistry.h"
#include "platform/db/dbtypes.h"
#include "script/compprep_fixture.h"
#include "scripthost/dsprocscriptlib.h"

#include <gtest/gtest.h>
#include <vector>

namespace kiv::hostingtest {
namespace {

class ListEventBind : public PreparationTest
{
protected:
    void SetUp() override
    {
        PreparationTest::SetUp();
        if (!GetClass(TKIVZeosQLocation::classInfo()->name())) {
            RegisterClass(TKIVZeosQLocation::classInfo());
            m_registered = true;
        }
        RegisterEventPackage(TKIVListEventPackage::classInfo());
        static constexpr std::uint8_t kOneValue[] = {0};
        root->AddProc(u"Seen"_s, &see, kOneValue);
        seen().clear();
        parent = TScriptTestBox::Create(owner());
        parent->SetName(u"Parent"_s);
    }
    void TearDown() override
    {
        PreparationTest::TearDown();
        if (m_registered)
            UnRegisterClass(TKIVZeosQLocation::classInfo());
    }

    // The query of a component text whose OnListEvent names a routine of the text's code.
    TKIVZeosQLocation *bindQuery()
    {
        parse({u".Query:TKIVZeosQLocation"_s, u"OnListEvent = Событие"_s, u":"_s,
                  u"procedure TФорма.Событие(Sender: TObject; Event: Integer; Obj: TObject);"_s,
                  u"begin Note(Event); Seen(Sender); Seen(Obj); Note(Obj = 0) end;"_s, u":"_s})
            ->Execute(parent);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'\n').toStdString();
        return dynamic_cast<TKIVZeosQLocation *>(parent->FindComponent(u"Query"_s));
    }

    // The objects the scripts handed Seen, in order.
    static std::vector<TObject *> &seen()
    {
        static std::vector<TObject *> objects;
        return objects;
    }
    static void see(Variant &, TObject *, Variant *args, int)
    {
        seen().push_back(VariantToObject(args[0]));
    }

    TScriptTestBox *other()
    {
        if (!m_other)
            m_other = TScriptTestBox::Create(owner());
        return m_other;
    }

    TScriptTestBox *parent = nullptr;

private:
    TScriptTestBox *m_other = nullptr;
    bool m_registered = false;
};

TEST_F(ListEventBind, TheBoundRoutineSeesTheSenderTheOrdinalAndTheObject)
{
    TKIVZeosQLocation *query = bindQuery();
    ASSERT_NE(query, nullptr);
    auto *adapter = dynamic_cast<TKIVListEventPackage *>(
        static_cast<TObject *>(query->OnListEvent.method().Data));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->Owner(), query);
    TObject *other = this->other();

    struct Case
    {
        const char *name;
        void (*fire)(TKIVZeosQLocation *query, TObject *other);
        int event;
        bool withObject;
    };
    const Case cases[] = {
        {"the first data event without an object",
            [](TKIVZeosQLocation *q, TObject *) { q->DispatchListEvent(deFieldChange, nullptr); },
            0, false},
        {"a property change the data set dispatches",
            [](TKIVZeosQLocation *q, TObject *o) {
                q->DataEvent(dePropertyChange, reinterpret_cast<std::intptr_t>(o));
            },
            int(dePropertyChange), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notes().clear();
        seen().clear();
        c.fire(query, other);
        // No object reads as 0 to a script comparing it with a number.
        EXPECT_EQ(notes(),
            QStringList({QString::number(c.event), c.withObject ? u"False"_s : u"True"_s}));
        EXPECT_EQ(seen(), (std::vector<TObject *> {query, c.withObject ? other : nullptr}));
    }
    // A property change without an object is not dispatched.
    notes().clear();
    query->DataEvent(dePropertyChange, 0);
    EXPECT_TRUE(notes().isEmpty());
}

// No component publishes a list-field event, so the field method is reached only directly: the
// routine sees the sender as an object and the field's name, with the adapter's parent as instance.
TEST_F(ListEventBind, TheFieldMethodHandsOnTheSenderAndTheFieldName)
{
    auto *adapter = TKIVListEventPackage::Create(parent);
    adapter->SetParentComponent(parent);
    TObject *instance = nullptr;
    TObject *sender = nullptr;
    QString field;
    int high = -2;
    adapter->SetRoutine({nullptr, [&](Variant &, TObject *self, Variant *args, int last) {
                             instance = self;
                             high = last;
                             sender = VariantToObject(args[0]);
                             field = args[1].toString();
                         }});
    adapter->MKIVListFieldEventNotify(other(), u"ЦЕНА"_s);
    EXPECT_EQ(instance, parent);
    EXPECT_EQ(high, 1);
    EXPECT_EQ(sender, other());
    EXPECT_EQ(field, u"ЦЕНА"_s);
}

} // namespace
} // namespace kiv::hostingtest
