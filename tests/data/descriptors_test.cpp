/*
 * Tests how alias, connection, data set and field descriptors make, own and find one another, and
 * how they reach the components bound to them. The tests get their descriptors by name from the
 * lists of the DataLayerTest fixture or from a list of their own, and then read back what each
 * descriptor answers. Several of them free one side of a relation, or close it, and check that the
 * other side notices. The probe classes add no behaviour beyond the list they make; they exist so
 * that a test can tell a substituted class from the default one by its class info.
 */
#include "data/bindings/tfieldcontrol.h"
#include "data/descriptors/tfielddesc.h"
#include "data/descriptors/tparametrizedobjectdesc.h"
#include "platform/classes/rtti.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::infoOf;
using datatest::TProbeConnection;

// Differs from TFieldDesc only in its class info, which is what the property list test compares.
class TProbePropDesc : public TFieldDesc
{
    KIV_CLASS(TProbePropDesc, TFieldDesc)

protected:
    using TFieldDesc::TFieldDesc;
};

class TProbePropList : public TFieldDescList
{
    KIV_CLASS(TProbePropList, TFieldDescList)

protected:
    using TFieldDescList::TFieldDescList;
};

// A list descriptor with a property list of its own.
class TProbeListDesc : public TDataSetDesc
{
    KIV_CLASS(TProbeListDesc, TDataSetDesc)

public:
    // Hands over this descriptor as the owner, and TProbePropDesc as the class of the items that
    // ForceItem makes later. Without the override, Props() would hold plain TFieldDesc items.
    TFieldDescList *CreateProps() override
    {
        return TProbePropList::Create(this, TProbePropDesc::classInfo());
    }

protected:
    using TDataSetDesc::TDataSetDesc;
};

class KivDescriptors : public DataLayerTest
{ };

// Reading a value or the joined text must not create the list, while ParamValues() does create it,
// empty. The order of the checks matters: once ParamValues() has been called, HasParamValues() can
// no longer show that the earlier reads left nothing behind.
TEST_F(KivDescriptors, ParameterValuesAreMadeOnFirstAccess)
{
    auto *desc = static_cast<TParametrizedObjectDesc *>(aliases->ForceItem(u"MAIN"_s));
    EXPECT_EQ(desc->GetParamValue(u"A"_s), u""_s);
    EXPECT_FALSE(desc->HasParamValues()) << "reading a value makes no list";
    EXPECT_EQ(desc->ParamValuesStr(), u""_s);
    ASSERT_NE(desc->ParamValues(), nullptr);
    EXPECT_TRUE(desc->HasParamValues());
    EXPECT_EQ(desc->ParamValues()->Count(), 0);

    desc->SetParamValue(u"A"_s, u"1"_s);
    desc->SetParamValue(u"B"_s, u"2"_s);
    // Lands on the entry stored as "A", replacing both its value and its spelling but keeping its
    // place. The text below therefore starts with a=3, ahead of B=2, and the count stays at 2.
    desc->SetParamValue(u"a"_s, u"3"_s);
    EXPECT_EQ(desc->ParamValues()->Count(), 2) << "names ignore case";
    EXPECT_EQ(desc->GetParamValue(u"A"_s), u"3"_s);
    EXPECT_EQ(desc->GetParamValue(u"B"_s), u"2"_s);
    EXPECT_EQ(desc->GetParamValue(u"C"_s), u""_s);
    EXPECT_EQ(desc->ParamValuesStr(), u"a=3\nB=2\n"_s);
}

TEST_F(KivDescriptors, EachDataSetDescriptorOwnsThePropertyListItMakes)
{
    TDataSetDesc *plain = list(u"ORDERS"_s, nullptr);
    ASSERT_NE(plain->Props(), nullptr);
    EXPECT_EQ(plain->Props()->DataSetDesc(), plain);
    EXPECT_EQ(plain->Props()->GetOwner(), plain);
    EXPECT_EQ(plain->Props()->ForceItem(u"ID"_s)->ClassType(), TFieldDesc::classInfo());

    // The class info given to the list decides what ForceItem makes, so GOODS is a TProbeListDesc
    // and its Props() come from the overridden CreateProps.
    OwnedPtr<TDataSetDescList> own(TDataSetDescList::Create(TProbeListDesc::classInfo()));
    auto *probe = static_cast<TDataSetDesc *>(own->ForceItem(u"GOODS"_s));
    EXPECT_EQ(probe->Props()->ClassType(), TProbePropList::classInfo());
    EXPECT_EQ(probe->Props()->ForceItem(u"ID"_s)->ClassType(), TProbePropDesc::classInfo());
    EXPECT_EQ(probe->Props()->FindDesc(u"id"_s), probe->Props()->FindDesc(u"ID"_s));
}

// Aliases, tables and connections live in their own lists: a descriptor that refers to one that
// was freed reads nil instead of a dangling pointer.
TEST_F(KivDescriptors, ReferencesToOtherDescriptorsAreNotOwned)
{
    TDBAliasDesc *main = alias(u"MAIN"_s);
    TDataSetDesc *orders = list(u"ORDERS"_s, main, u"dbo.ORDERS"_s);
    EXPECT_EQ(orders->AliasDesc(), main);
    EXPECT_EQ(main->ConnDesc(), connDesc(u"MAIN"_s));
    ASSERT_NE(orders->TableDesc(), nullptr);
    EXPECT_EQ(orders->TableDesc()->GetName(), u"dbo.ORDERS"_s);

    // The connection and the table go first, while the alias and the data set descriptor that
    // refer to them still live. The alias is freed last because its own ConnDesc() has to be read
    // before that.
    connDesc(u"MAIN"_s)->Free();
    tables->Clear();
    EXPECT_EQ(main->ConnDesc(), nullptr);
    EXPECT_EQ(orders->TableDesc(), nullptr);
    main->Free();
    EXPECT_EQ(orders->AliasDesc(), nullptr);
    // Losing its alias and its table does not take the data set descriptor out of its own list.
    EXPECT_EQ(lists->FindDesc(u"ORDERS"_s), orders);
}

TEST_F(KivDescriptors, AConnectionDescriptorFindsItsConnectionComponents)
{
    TConnectionDesc *desc = connDesc(u"MAIN"_s);
    EXPECT_EQ(desc->ObjectControls()->ClassType(), TConnectionControls::classInfo());
    EXPECT_EQ(desc->FindControl(TProbeConnection::classInfo()), nullptr);

    // Never bound to the descriptor, so HasControl must turn it down although it has the same
    // owner as the others.
    TComponent *other = TComponent::Create(owner());
    TProbeConnection *first = connect(desc);
    TProbeConnection *second = connect(desc);
    ASSERT_EQ(desc->ObjectControls()->Count(), 2);
    TConnectionControl *control = desc->ObjectControls()->GetControl(0);
    EXPECT_EQ(GetOrdProp(control, u"Connected"_s), 1);
    EXPECT_EQ(GetOrdProp(control, u"DataSetCount"_s), 0);
    EXPECT_EQ(desc->FindControl(TProbeConnection::classInfo()), first);
    EXPECT_EQ(desc->FindControl(TComponent::classInfo()), first) << "an `is` test";
    EXPECT_EQ(desc->FindControl(TDataSet::classInfo()), nullptr);
    EXPECT_TRUE(desc->HasControl(first));
    EXPECT_TRUE(desc->HasControl(second));
    EXPECT_FALSE(desc->HasControl(other));
    EXPECT_FALSE(desc->HasControl(nullptr));

    // Freeing a bound component also unbinds it, so the search by class moves on to the second
    // connection.
    first->Free();
    EXPECT_FALSE(desc->HasControl(first));
    EXPECT_EQ(desc->FindControl(TProbeConnection::classInfo()), second);
}

TEST_F(KivDescriptors, AFieldDescriptorTellsTheOpenDataSetsOfItsFields)
{
    auto *name
        = static_cast<TFieldDesc *>(list(u"ORDERS"_s, nullptr)->Props()->ForceItem(u"NAME"_s));
    TDataSet *open = makeDataSet(u"Open"_s);
    TDataSet *closed = makeDataSet(u"Closed"_s);
    TFieldControl::Create(open->FieldByName(u"NAME"_s))->SetDesc(name);
    TFieldControl::Create(closed->FieldByName(u"NAME"_s))->SetDesc(name);
    // A control of something that is no field is passed over.
    TObjectControl::Create(TComponent::Create(owner()))->SetDesc(name);
    // Closed only after its field was bound to the descriptor, so the closed state alone keeps
    // this data set from being told.
    closed->Close();
    datatest::RecordingLink &openLink = listen(open);
    datatest::RecordingLink &closedLink = listen(closed);

    struct Case
    {
        const char *name;
        FieldNotifyKind kind;
        TDataEvent event;
    };
    const Case cases[] = {
        {"data", FieldNotifyKind::DataChange, deDataSetChange},
        {"layout", FieldNotifyKind::LayoutChange, deLayoutChange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that the count of 1 belongs to that case. The closed data set's
        // link is not cleared, since it must stay empty through both.
        openLink.events.clear();
        name->NotifyControls(c.kind, 42);
        EXPECT_EQ(openLink.count(c.event), 1);
        EXPECT_EQ(openLink.lastInfo(c.event), 42);
        EXPECT_TRUE(closedLink.events.empty());
    }
}

} // namespace
} // namespace kiv
