/*
 * Exercises the finished list descriptor and its parts: properties, property groups, grid setups,
 * and the functions that find a property from a control. Much of it concerns references that must
 * turn null when the property they point to is freed, and values that are written to the stream
 * only when they differ from their defaults. Lists come from the shared fixture, and probe
 * controls stand in for real ones, so no user interface is needed.
 */
#include "data/bindings/ipropcontrol.h"
#include "data/connections/tconncontrol.h"
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tlistdesc.h"
#include "data/listregistryfixture.h"
#include "data/registry/tdbdesclist.h"
#include "foundation/tcoitemcomponent.h"
#include "foundation/tcopersistent.h"
#include "support/datafixture.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::messageOf;
using datatest::TProbeConnection;
using datatest::writtenProperties;
using listtest::TProbePropControl;

// A connection control: it answers the interface with the same GUID text, never IPropControl.
class TProbeBindingControl : public TConnControl
{
    KIV_CLASS(TProbeBindingControl, TConnControl)

public:
    bool GetConnected() const override { return HasComponent(); }
    // The probe serves no data set, so the count is zero and any index gives null.
    TDataSet *GetDataSet(int) const override { return nullptr; }
    int GetDataSetCount() const override { return 0; }

protected:
    using TConnControl::TConnControl;
};

using KivListDescFinal = listtest::FinalListsTest;

TEST_F(KivListDescFinal, EditFormatOfTwoSemicolonsMeansEmptyAndReadOnly)
{
    struct Case
    {
        QString text;
        QString stored;
        bool readOnly;
    };
    // Exactly two semicolons are the special case; one or three are stored like any other format.
    const std::vector<Case> cases {
        {u";;"_s, {}, true},
        {u"#,##0.00"_s, u"#,##0.00"_s, false},
        {{}, {}, false},
        {u";"_s, u";"_s, false},
        {u";;;"_s, u";;;"_s, false},
    };
    TPropDesc *price = list(u"GOODS"_s)->Props()->AddProp(u"PRICE"_s);
    EXPECT_TRUE(price->CustomField());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // From the opposite state, so that each case shows its own effect.
        price->SetReadOnly(!c.readOnly);
        // The format decides read-only in both directions: ";;" switches it on, and any other text
        // here, even an empty one, switches it off.
        price->SetEditFormat(c.text);
        EXPECT_EQ(price->EditFormat(), c.stored);
        EXPECT_EQ(price->ReadOnly(), c.readOnly);
    }
}

TEST_F(KivListDescFinal, APropertyNamedListIdBecomesTheListsListIdProperty)
{
    TListDesc *goods = list(u"GOODS"_s);
    goods->Props()->AddProp(u"NAME"_s);
    EXPECT_EQ(goods->ListIDProp(), nullptr);
    // The odd casing is deliberate: the property is recognised, and found again by name below,
    // whatever the case.
    TPropDesc *listId = goods->Props()->AddProp(u"-ListId-"_s);
    EXPECT_EQ(goods->ListIDProp(), listId);
    EXPECT_EQ(goods->Props()->PropByName(u"-listid-"_s), listId);
    // Freeing the property must clear the list's reference to it, or ListIDProp would be left
    // dangling.
    listId->Free();
    EXPECT_EQ(goods->ListIDProp(), nullptr);
    EXPECT_EQ(ListDescOfProp(goods->Props()->PropAt(0)), goods);
    EXPECT_EQ(ListDescOfProp(nullptr), nullptr);
}

TEST_F(KivListDescFinal, PropDescOfAnswersOnlyThroughIPropControl)
{
    TPropDesc *price = list(u"GOODS"_s)->Props()->AddProp(u"PRICE"_s);
    OwnedPtr<TProbePropControl> control {TProbePropControl::Create()};
    control->prop = price;
    EXPECT_EQ(PropDescOf(control.get()), price);
    EXPECT_EQ(PropControlOf(control.get()), nullptr);
    // The cast merely supplies a recognisable non-null address to compare. The object is no
    // TPropControl, so nothing may use it as one.
    control->control = reinterpret_cast<TPropControl *>(control.get());
    EXPECT_EQ(PropControlOf(control.get()), control->control);
    // The list made the property's component with it.
    ASSERT_NE(price->itemComponentIfAny(), nullptr);
    // The owner is reached through the control's property, so it is that property's component and
    // not the control itself.
    EXPECT_EQ(PropOwnerOf(control.get()), price->itemComponentIfAny());

    TProbeConnection *bound = TProbeConnection::Create(owner());
    TProbeBindingControl *connControl = track(TProbeBindingControl::Create(bound));
    // Shows that the control is bound and can be found through its own interface, so the null
    // answers below are not caused by a missing binding.
    ASSERT_EQ(ConnControlOf(bound), connControl);
    for (TObject *object : std::vector<TObject *> {connControl, bound, owner(), price, nullptr}) {
        SCOPED_TRACE(object ? object->ClassName().toStdString() : "nil");
        EXPECT_EQ(PropDescOf(object), nullptr);
        EXPECT_EQ(PropControlOf(object), nullptr);
        EXPECT_EQ(PropOwnerOf(object), nullptr);
    }
}

TEST_F(KivListDescFinal, PropertyGroupsAreFoundByTheirFirstPropertysLinkId)
{
    TListDesc *moves = list(u"MOVES"_s);
    TPropDesc *src = moves->Props()->AddProp(u"SRC"_s);
    TPropDesc *dst = moves->Props()->AddProp(u"DST"_s);
    TPropDesc *qty = moves->Props()->AddProp(u"QTY"_s);
    src->Link()->SetLinkID(u"STORE"_s);
    dst->Link()->SetLinkID(u"STORE"_s);
    qty->Link()->SetLinkID(u"GOODS"_s);
    std::vector<OwnedPtr<TPropDescGroup>> groups;
    // Every group gets qty as its second member, while the first, whose link decides the lookup,
    // varies.
    for (TPropDesc *first : {qty, dst, src}) {
        groups.emplace_back(TPropDescGroup::Create());
        groups.back()->Add(first);
        groups.back()->Add(qty);
        moves->PropGroups()->Add(groups.back().get());
    }
    // This shifts the others by one: 0 is empty, 1 starts with QTY, 2 with DST and 3 with SRC. The
    // insertion at 0 below gives the list the same order.
    groups.emplace(groups.begin(), TPropDescGroup::Create()); // an empty group is skipped
    moves->PropGroups()->Insert(0, groups.front().get());

    // Both DST and SRC link to STORE, and the earlier group, number 2, wins.
    EXPECT_EQ(moves->PropGroups()->GroupByName(u"STORE"_s), groups[2].get());
    EXPECT_EQ(moves->PropGroups()->GroupByName(u"GOODS"_s), groups[1].get());
    // Unlike property names, link IDs are compared with regard to case.
    EXPECT_EQ(moves->PropGroups()->GroupByName(u"store"_s), nullptr);
    EXPECT_EQ(moves->PropGroups()->GroupByName(u"NONE"_s), nullptr);
    EXPECT_EQ(moves->PricePropDesc(), nullptr);
    moves->SetPricePropDesc(qty);
    EXPECT_EQ(moves->PricePropDesc(), qty);
    qty->Free();
    EXPECT_EQ(moves->PricePropDesc(), nullptr);
}

TEST_F(KivListDescFinal, ANewListHasTwoGridSetupsAndGrowsOnDemand)
{
    TListDesc *goods = list(u"GOODS"_s);
    ASSERT_EQ(goods->Views()->Count(), 2);
    // Asking for index 3 when two setups exist creates those at 2 and 3, so the count becomes 4
    // with no gap.
    TGridSetup *three = goods->Views()->ViewAt(3);
    ASSERT_EQ(goods->Views()->Count(), 4);
    EXPECT_EQ(goods->Views()->Items(2)->ClassType(), TGridSetup::classInfo());
    EXPECT_EQ(three->StoredIndex(), 3);
    EXPECT_EQ(three->GetListDesc(), goods);
    EXPECT_FALSE(goods->HasSumTitle());
    goods->SetParentID(TListDesc::SumTitleParentID);
    EXPECT_TRUE(goods->HasSumTitle());
}

TEST_F(KivListDescFinal, GridSetupKeysReplaceAppendAndStopAtTen)
{
    TGridSetup *setup = list(u"GOODS"_s)->Views()->ViewAt(1);
    setup->SetUserProp(7, u"a"_s);
    setup->SetUserProp(7, u"b"_s);
    ASSERT_EQ(setup->UserPropCount(), 1);
    EXPECT_EQ(setup->UserPropValue(0), u"b"_s);
    // Key 7 already takes one place, and the loop adds 101 to 109, which makes exactly ten.
    for (int key = 1; key < TGridSetup::MaxUserProps; ++key)
        setup->SetUserProp(100 + key, QString::number(key));
    ASSERT_EQ(setup->UserPropCount(), 10);
    // A new key is refused when the setup is full, and the count must stay at ten afterwards.
    EXPECT_EQ(messageOf([&] { setup->SetUserProp(500, u"x"_s); }),
        u"Превышено количество свойств пользовательских настроек"_s);
    EXPECT_EQ(setup->UserPropCount(), 10);
    // Replacing still works in a full setup. Key 105 sits at index 5, because key 7 has index 0
    // and 101 to 104 follow it.
    setup->SetUserProp(105, u"five"_s);
    EXPECT_EQ(setup->UserPropID(5), 105);
    EXPECT_EQ(setup->UserPropValue(5), u"five"_s);
    EXPECT_EQ(setup->UserPropID(0), 7);
    EXPECT_EQ(setup->UserPropValue(0), u"b"_s);
}

TEST_F(KivListDescFinal, OnlyValuesAwayFromTheirDefaultsAreWritten)
{
    TListDesc *goods = list(u"GOODS"_s);
    TPropDesc *price = goods->Props()->AddProp(u"PRICE"_s);
    price->SetDisplayName(u"Цена"_s);
    price->SetDisplayLabel(u"Цена"_s);
    // The label and the hint equal the display name here, which is their default, so neither
    // should be written.
    price->SetFieldHint(u"Цена"_s);
    // The index is moved to 4 on purpose: it must stay out of the stream even so.
    price->GetField()->SetIndex(4);
    const QStringList untouched {u"DisplayLabel"_s, u"FieldHint"_s, u"CustomField"_s, u"Required"_s,
        u"ReadOnly"_s, u"Role"_s, u"Color"_s, u"TitleColor"_s, u"ImageDisplay"_s, u"Owner"_s};
    const QString plain = writtenProperties(price);
    for (const QString &name : untouched) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(plain.contains(name)) << plain.toStdString();
    }
    const QString field = writtenProperties(price->GetField());
    for (const QString &name :
        {u"Index"_s, u"Visible"_s, u"PropertyVisible"_s, u"DisplayWidth"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(field.contains(name)) << field.toStdString();
    }

    // Each value now leaves its default, so the names that were absent above must appear.
    price->SetDisplayLabel(u"Цена,\rруб."_s);
    price->SetFieldHint(u"Цена продажи"_s);
    price->SetCustomField(false);
    price->SetRequired(true);
    price->SetRole(3);
    price->SetImageDisplay(true);
    const QString changed = writtenProperties(price);
    for (const QString &name : {u"DisplayLabel"_s, u"FieldHint"_s, u"CustomField"_s, u"Required"_s,
             u"Role"_s, u"ImageDisplay"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(changed.contains(name)) << changed.toStdString();
    }
    price->GetField()->SetVisible(false);
    price->GetField()->SetDisplayWidth(12);
    const QString hidden = writtenProperties(price->GetField());
    // Checks name and value together, since "Visible" alone would also match inside
    // "PropertyVisible".
    EXPECT_TRUE(hidden.contains(u"Visible = False"_s)) << hidden.toStdString();
    EXPECT_TRUE(hidden.contains(u"DisplayWidth = 12"_s)) << hidden.toStdString();
    EXPECT_FALSE(hidden.contains(u"Index"_s)) << hidden.toStdString();
}

TEST_F(KivListDescFinal, OwnerRootPropertyAndPassedTexts)
{
    TListDesc *goods = list(u"GOODS"_s);
    EXPECT_EQ(goods->RootPropDesc(), nullptr);
    TPropDesc *name = goods->Props()->AddProp(u"NAME"_s);
    // The root property is recognised by its name when it is added, with no separate call on the
    // list.
    TPropDesc *root = goods->Props()->AddProp(u"RootId"_s);
    EXPECT_EQ(goods->RootPropDesc(), root);
    ASSERT_NE(name->Owner(), nullptr);
    // The property and its owner refer to each other, and each property has an owner of its own.
    EXPECT_EQ(name->Owner()->Item(), name);
    EXPECT_NE(name->Owner(), root->Owner());

    name->SetParentFieldName(u"..owner"_s);
    name->SetPropertyName(u"Title"_s);
    // Set to a different text from the property name, so that a second text taken from the wrong
    // member would show.
    name->SetParamName(u"INC"_s);
    IrPropDesc *intf = name;
    EXPECT_EQ(intf->GetFirstText(), name->ParentFieldName());
    EXPECT_EQ(intf->GetSecondText(), u"Title"_s);
    // The auxiliary object goes with its property (the leak checker sees it otherwise).
    root->SetAuxiliary(TProbePropControl::Create());
    ASSERT_NE(root->Auxiliary(), nullptr);
    root->Free();
    EXPECT_EQ(goods->RootPropDesc(), nullptr);
}

} // namespace
} // namespace kiv
