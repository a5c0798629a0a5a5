/*
 * Exercises the descriptors that link a list's property to a target list: how a link joins the
 * target's Links, how key texts and chains are read, when links and their components are made and
 * freed, and which script properties a list declares. The fixture puts a fake script host and a
 * data set factory into the root environment, and its helpers find lists and properties by name or
 * make them. A typical test asks a property for its link, names a target and checks both ends.
 * Lists, properties, links and lookup data sets depend on each other's lifetime, so several tests
 * free one end and watch the other through a weak reference.
 */
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tlinkedlistdesc.h"
#include "data/descriptors/tlinkedpropdesc.h"
#include "data/registry/tdbdesclist.h"
#include "data/registry/tkivdesclist.h"
#include "env/trootenv.h"
#include "foundation/icocomponent.h"
#include "foundation/kivco.h"
#include "foundation/kivlog.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/classes/rtti.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "support/datafixture.h"
#include "support/fakeclsroot.h"

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using scripttest::FakeCls;
using scripttest::FakeClsRoot;

// Makes in-memory data sets and records what it was asked for.
class FakeDataSets : public IrDataSets
{
public:
    // Offers no interface. The out pointer is set to null first, as COM expects along with
    // E_NOINTERFACE.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // Returns an in-memory data set whatever kind is asked for, so a wrong kind shows up in the
    // recorded request and not in the result. The data set belongs to the owner passed in.
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner) override
    {
        asked.emplace_back(kind, list, owner);
        return TMemDataSet::Create(owner);
    }

    // One entry per call, in call order: kind, list and owner. Its size tells whether a data set
    // was reused or asked for again.
    std::vector<std::tuple<TDataSetKind, TObject *, TComponent *>> asked;
};

class KivLinks : public DataLayerTest
{
protected:
    // The members below are initialised before this body runs, so the alias list and the
    // descriptor list already exist when InitRootEnv is called. The environment in turn must exist
    // before the host and the factory are put into it.
    KivLinks()
    {
        InitRootEnv();
        host->keepClasses = true;
        RootEnv()->SetHost(host);
        RootEnv()->SetDataSets(factory);
    }
    // The descriptors go first, while the host, the factory and the alias lists are still there
    // for them; the root environment goes last.
    ~KivLinks() override
    {
        descs.reset();
        DoneDescLists();
        ClearAliasLists();
        DoneRootEnv();
    }

    // Finds the list or makes it, so repeated calls with one name give the same descriptor. The
    // cast holds because descs is created with TLinkedListDesc as its item class.
    TLinkedListDesc *list(const QString &name)
    {
        return static_cast<TLinkedListDesc *>(descs->ForceItem(name));
    }
    // The list with the script class "T" + its name under "TBASE".
    TLinkedListDesc *scriptedList(const QString &name)
    {
        TLinkedListDesc *desc = list(name);
        desc->ResolveClass(u"TBASE"_s, u"T"_s + name);
        return desc;
    }
    // Finds the property or makes it, which lets a test call it again later just to compare
    // pointers.
    TLinkedPropDesc *prop(TLinkedListDesc *owner, const QString &name)
    {
        return static_cast<TLinkedPropDesc *>(owner->TDataSetDesc::Props()->ForceItem(name));
    }

    // Shared with the root environment, so that a test can still read the log and the recorded
    // requests after the descriptors have used them. The same goes for the factory.
    std::shared_ptr<FakeClsRoot> host = std::make_shared<FakeClsRoot>();
    std::shared_ptr<FakeDataSets> factory = std::make_shared<FakeDataSets>();
    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
    OwnedPtr<TDBDescList> descs {TDBDescList::Create(TLinkedListDesc::classInfo())};
};

TEST_F(KivLinks, AChainMovesTheLinkIntoTheFirstListsLinks)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *goodsId = prop(orders, u"GOODSID"_s);
    TLinkDesc *link = goodsId->Link();
    ASSERT_NE(link, nullptr);
    // A new link stands outside any collection and already has ROOTID as its lookup key.
    EXPECT_EQ(link->Collection(), nullptr);
    EXPECT_EQ(link->LookupKeyField(), u"ROOTID"_s);
    EXPECT_EQ(link->SourcePropDesc(), goodsId);

    // The text is cut at the first ';'. The link enters the Links of GOODS, which is made for it,
    // while UNITS stays mere text in the chain and no list of that name appears.
    link->SetLinkListID(u"GOODS;UNITS"_s);
    // FindList gives a more general type, so the class is checked before the cast.
    TLinkedListDesc *goods = descs->FindList(u"GOODS"_s)->InheritsFrom(TLinkedListDesc::classInfo())
        ? static_cast<TLinkedListDesc *>(descs->FindList(u"GOODS"_s))
        : nullptr;
    ASSERT_NE(goods, nullptr) << "the target is made in the program's list";
    EXPECT_EQ(link->Collection(), goods->Links());
    EXPECT_EQ(link->ListDesc(), goods);
    EXPECT_EQ(link->ListID(), u"GOODS"_s);
    EXPECT_EQ(link->GetLinkListID(), u"GOODS"_s);
    EXPECT_EQ(link->ListIDChain(), u"GOODS;UNITS"_s);
    EXPECT_EQ(descs->FindList(u"UNITS"_s), nullptr);
    EXPECT_EQ(link->GetSourceListDesc(), orders);
    // The "*" stands for a link of any kind here, so it finds the property while its link has a
    // target and gives null once the target is taken away.
    EXPECT_EQ(orders->FindLinkedProp(u"*"_s), goodsId);

    // An empty ID takes the link out of the target's Links without freeing it; the same object is
    // read again below.
    link->SetLinkListID(u""_s);
    EXPECT_EQ(link->Collection(), nullptr);
    EXPECT_EQ(goods->Links()->Count(), 0);
    EXPECT_EQ(link->ListID(), u""_s);
    EXPECT_EQ(orders->FindLinkedProp(u"*"_s), nullptr);
}

// One key text and the forms a link gives of it. For "a;b" the whole text reads back as A;B, while
// the list, the last name b and the parameter text keep the written case.
struct KeyCase
{
    const char *name;
    QString text;
    QString upper;
    QStringList list;
    QString last;
    QString param;
};

TEST_F(KivLinks, KeyTextsSplitAndKeepTheirCaseWhereWritten)
{
    const KeyCase cases[] = {
        {"two", u"a;b"_s, u"A;B"_s, {u"a"_s, u"b"_s}, u"b"_s, u"a;b"_s},
        {"one", u"Id"_s, u"ID"_s, {u"Id"_s}, u"Id"_s, u"Id"_s},
        {"none", u""_s, u""_s, {}, u""_s, u""_s},
    };
    TLinkDesc *link = prop(list(u"ORDERS"_s), u"GOODSID"_s)->Link();
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The same cases go through the key fields and the lookup key fields, which must split
        // alike. Both setters work on one shared link, so the final empty text also shows that the
        // names of the case before are cleared.
        link->SetKeyFields(c.text);
        EXPECT_EQ(link->KeyFields(), c.upper);
        EXPECT_EQ(link->KeyFieldList(), c.list);
        EXPECT_EQ(link->KeyField(), c.last);
        EXPECT_EQ(link->KeyParam(), c.param);
        link->SetLookupKeyFields(c.text);
        EXPECT_EQ(link->LookupKeyFields(), c.upper);
        EXPECT_EQ(link->ListFields(), c.list);
        EXPECT_EQ(link->LookupKeyField(), c.last);
        EXPECT_EQ(link->LookupKeyParam(), c.param);
    }
}

TEST_F(KivLinks, KeyFieldsGrowByOneNamePerChainStep)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *a = prop(orders, u"A"_s);
    TLinkedPropDesc *b = prop(orders, u"B"_s);
    TLinkedPropDesc *c = prop(orders, u"C"_s);
    // Set on the first link alone. A link takes the keys of the one before it and adds its own
    // property name: A gives K1;K2;A, B makes it K1;K2;A;B, and C adds one more.
    a->Link()->SetKeyFields(u"k1;k2"_s);
    // Sets the way back as well: B then answers A as its prior property, and GetKeyFields follows
    // that direction.
    a->Link()->SetNextPropDesc(b);
    b->Link()->SetNextPropDesc(c);
    EXPECT_EQ(b->Link()->PriorPropDesc(), a);
    EXPECT_EQ(b->Link()->PriorFieldName(), u"A"_s);
    EXPECT_EQ(a->Link()->NextPropDesc(), b);
    EXPECT_EQ(a->Link()->GetKeyFields(), u"K1;K2;A"_s);
    EXPECT_EQ(b->Link()->GetKeyFields(), u"K1;K2;A;B"_s);
    EXPECT_EQ(c->Link()->GetKeyFields(), u"K1;K2;A;B;C"_s);
    TLinkedPropDesc *lone = prop(orders, u"D"_s);
    EXPECT_EQ(lone->Link()->GetKeyFields(), u"D"_s) << "no ';' before a lone name";
}

// A chain of next properties that leads back into itself used to recurse without end.
TEST_F(KivLinks, ACycleInAChainEndsWithOneLogRecord)
{
    // A directory for this test alone, so that the line count below includes no other records. It
    // is declared before the log and therefore outlives it.
    QTemporaryDir dir;
    DiagnosticLog log([&] { return dir.path(); });
    ScopedDiagnosticLog scoped(log);
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *a = prop(orders, u"A"_s);
    TLinkedPropDesc *b = prop(orders, u"B"_s);
    // What the registry's chain pointers give for A -> B -> A.
    a->Link()->SetNextPropDesc(b);
    // The call above has made A the prior of B. Setting B as the prior of A closes the ring.
    a->Link()->SetPriorPropDesc(b);
    ASSERT_EQ(a->Link()->PriorPropDesc(), b);
    ASSERT_EQ(b->Link()->PriorPropDesc(), a);

    // From A the walk goes back to B, whose prior is A again. That one has been visited, so the
    // walk stops and the names come out as B;A.
    EXPECT_EQ(a->Link()->GetKeyFields(), u"B;A"_s);
    const QStringList lines = datatest::logLinesIn(dir.path());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"ORDERS"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"A"_s));
}

// An empty given text means that the field name is derived from the property's name.
struct ListIdCase
{
    const char *name;
    QString prop;
    QString given;
    QString listIDFieldName;
    QString displayFields;
};

TEST_F(KivLinks, TheListIdFieldNameComesFromTheProperty)
{
    // An ID at the end gives way to LISTID, so GOODSID becomes GOODSLISTID, but one in front stays
    // and IDGOODS becomes IDGOODSLISTID. A given name is kept as it is, and what follows its dot
    // is the display field: NAME.TITLE gives TITLE.
    const ListIdCase cases[] = {
        {"ID at the end", u"GOODSID"_s, u""_s, u"GOODSLISTID"_s, u""_s},
        {"ID in front", u"IDGOODS"_s, u""_s, u"IDGOODSLISTID"_s, u""_s},
        {"no ID", u"GOODS"_s, u""_s, u"GOODSLISTID"_s, u""_s},
        {"given with a display field", u"X"_s, u"NAME.TITLE"_s, u"NAME.TITLE"_s, u"TITLE"_s},
        {"given plain", u"Y"_s, u"KINDLISTID"_s, u"KINDLISTID"_s, u""_s},
    };
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    for (const ListIdCase &c : cases) {
        SCOPED_TRACE(c.name);
        TLinkDesc *link = prop(orders, c.prop)->Link();
        link->SetListIDFieldName(c.given);
        EXPECT_EQ(link->ListIDFieldName(), c.listIDFieldName);
        EXPECT_EQ(link->DisplayFieldNames(), c.displayFields);
    }
}

TEST_F(KivLinks, SetupFillsALinkWithATargetOnly)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkDesc *link = prop(orders, u"GOODSID"_s)->Link();
    // The two empty texts fall back to what the link finds by itself: ROOTID as the lookup key,
    // and GOODSLISTID derived from the property name.
    link->Setup(u"GOODS"_s, u""_s, u"doc"_s, u""_s, u"NEXT"_s, u"L1"_s);
    EXPECT_EQ(link->LookupKeyField(), u"ROOTID"_s);
    EXPECT_EQ(link->KeyFields(), u"DOC"_s);
    EXPECT_EQ(link->ListIDFieldName(), u"GOODSLISTID"_s);
    EXPECT_EQ(link->NextFieldName(), u"NEXT"_s);
    EXPECT_EQ(link->LinkID(), u"L1"_s);

    TLinkDesc *loose = prop(orders, u"NOTE"_s)->Link();
    // With no target list the key fields and the next field are passed over, although both are
    // given; the link ID is still taken.
    loose->Setup(u""_s, u"CODE"_s, u"X"_s, u""_s, u"NEXT"_s, u"L2"_s);
    EXPECT_EQ(loose->KeyFields(), u""_s);
    EXPECT_EQ(loose->NextFieldName(), u""_s);
    EXPECT_EQ(loose->LinkID(), u"L2"_s) << "always";

    TLinkedListDesc *goods = link->ListDesc();
    // The display fields of the target's Links serve until the link gets its own: first NAME, then
    // CODE.
    goods->Links()->SetDisplayFieldNames(u"NAME"_s);
    EXPECT_EQ(link->GetDisplayFieldNames(), u"NAME"_s);
    link->SetDisplayFieldNames(u"CODE"_s);
    EXPECT_EQ(link->GetDisplayFieldNames(), u"CODE"_s);

    // Primary fields replace a lookup key the target has no property of.
    prop(goods, u"ROOTID"_s);
    goods->SetPrimaryFields(u"GOODSKEY"_s);
    // GOODS has a property ROOTID, so this key is kept. It has none named CODE, so the next call
    // ends with the primary field GOODSKEY.
    link->SetLookupKeyFieldsOrPrimary(u"ROOTID"_s);
    EXPECT_EQ(link->LookupKeyFields(), u"ROOTID"_s);
    link->SetLookupKeyFieldsOrPrimary(u"CODE"_s);
    EXPECT_EQ(link->LookupKeyFields(), u"GOODSKEY"_s);

    TLinkDesc *copy = prop(orders, u"COPY"_s)->Link();
    // Set before Assign, so that copied key fields would show up as DOC in place of OWN.
    copy->SetKeyFields(u"OWN"_s);
    copy->Assign(link);
    EXPECT_EQ(copy->ListDesc(), goods);
    EXPECT_EQ(copy->LinkID(), u"L1"_s);
    EXPECT_EQ(copy->LookupKeyFields(), u"GOODSKEY"_s);
    EXPECT_EQ(copy->NextFieldName(), u"NEXT"_s);
    EXPECT_EQ(copy->ListIDFieldName(), u"GOODSLISTID"_s);
    EXPECT_EQ(copy->KeyFields(), u"OWN"_s) << "key fields are not copied";
}

TEST_F(KivLinks, AFreedLinkIsReplacedAtOnce)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *goodsId = prop(orders, u"GOODSID"_s);
    goodsId->Link()->Setup(u"GOODS"_s, u"CODE"_s, u""_s, u""_s, u""_s, u"L"_s);
    TLinkedListDesc *goods = goodsId->Link()->ListDesc();
    // Comparing addresses would prove little, since a new link may be placed where the old one
    // was; the weak reference tells for certain that the old one is gone.
    const WeakRef<TLinkDesc> old(goodsId->Link());
    // Frees the link from the target's side. The property must then answer a new one that has no
    // collection and no link ID but still names the property as its source.
    goods->Links()->Clear();
    EXPECT_FALSE(old);
    ASSERT_NE(goodsId->Link(), nullptr);
    EXPECT_EQ(goodsId->Link()->Collection(), nullptr);
    EXPECT_EQ(goodsId->Link()->LinkID(), u""_s);
    EXPECT_EQ(goodsId->Link()->SourcePropDesc(), goodsId);

    // Freeing the target list leaves the links to their properties.
    goodsId->Link()->SetLinkListID(u"GOODS"_s);
    goods->Free();
    ASSERT_NE(goodsId->Link(), nullptr);
    EXPECT_EQ(goodsId->Link()->Collection(), nullptr);
}

// A link made on first use stands as one made with its property would after the same steps: a
// rename, a link ID kept before the link existed, a property name of its own.
TEST_F(KivLinks, ALinkMadeOnFirstUseIsTheLinkMadeWithItsPropertyWouldBe)
{
    // The steps run on two like properties, one whose link exists beforehand and one whose link
    // does not; linkID is the result expected of both.
    struct Steps
    {
        const char *name;
        std::function<void(TLinkedPropDesc *)> apply;
        QString linkID;
    };
    // A link ID follows a rename when it equals the old name: GOODSID turns into ITEMID, while G
    // stays. For the nameless property the empty ID equals the empty name, so it takes ITEMID too;
    // an unset ID on a named property stays empty.
    const std::vector<Steps> cases {
        {"none", [](TLinkedPropDesc *) {}, u""_s},
        {"renamed", [](TLinkedPropDesc *p) { p->Rename(u"ITEMID"_s); }, u""_s},
        {"a nameless property renamed",
            [](TLinkedPropDesc *p) {
                p->SetName(QString());
                p->Rename(u"ITEMID"_s);
            },
            u"ITEMID"_s},
        {"an ID equal to the name follows the rename",
            [](TLinkedPropDesc *p) {
                p->SetLinkID(u"GOODSID"_s);
                p->Rename(u"ITEMID"_s);
            },
            u"ITEMID"_s},
        {"an ID of its own stays through the rename",
            [](TLinkedPropDesc *p) {
                p->SetLinkID(u"G"_s);
                p->Rename(u"ITEMID"_s);
            },
            u"G"_s},
        {"a property name does not move the ID",
            [](TLinkedPropDesc *p) {
                p->SetLinkID(u"G"_s);
                p->SetPropertyName(u"Goods"_s);
            },
            u"G"_s},
        {"the ID set twice",
            [](TLinkedPropDesc *p) {
                p->SetLinkID(u"G"_s);
                p->SetLinkID(u"H"_s);
            },
            u"H"_s},
    };
    int n = 0;
    for (const Steps &c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers the lists, so that a case starts with properties no earlier case has touched.
        ++n;
        TLinkedPropDesc *made = prop(list(u"MADE%1"_s.arg(n)), u"GOODSID"_s);
        TLinkedPropDesc *unmade = prop(list(u"UNMADE%1"_s.arg(n)), u"GOODSID"_s);
        ASSERT_NE(made->Link(), nullptr);
        // LinkIfMade looks without making a link. A call to Link() here would make one, and the
        // two properties would no longer differ.
        ASSERT_EQ(unmade->LinkIfMade(), nullptr);
        c.apply(made);
        c.apply(unmade);
        EXPECT_EQ(unmade->LinkIfMade(), nullptr) << "the steps make no link";
        EXPECT_EQ(unmade->LinkID(), c.linkID);
        for (TLinkedPropDesc *p : {made, unmade}) {
            // For the second property this is the call that makes the link, which must pick up the
            // ID the property has kept until now.
            TLinkDesc *link = p->Link();
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(p->LinkIfMade(), link);
            EXPECT_EQ(link->LinkID(), c.linkID);
            EXPECT_EQ(p->LinkID(), c.linkID);
            EXPECT_EQ(link->LookupKeyFields(), u"ROOTID"_s);
            EXPECT_EQ(link->LookupKeyField(), u"ROOTID"_s);
            EXPECT_EQ(link->SourcePropDesc(), p);
            EXPECT_EQ(link->Collection(), nullptr);
            // The cast gives the link's interface address, so this checks that both ways lead to
            // the same object and not to a second link.
            EXPECT_EQ(static_cast<IrLinkDesc *>(link), p->GetLinkIntf());
        }
    }
}

// Freed with its list, a property frees the link it made and leaves nothing for one it did not.
TEST_F(KivLinks, AFreedPropertyTakesItsMadeLinkAlong)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *linked = prop(orders, u"GOODSID"_s);
    TLinkedPropDesc *plain = prop(orders, u"NOTE"_s);
    // The ID is kept by the property itself and no link is made for it, so freeing the list meets
    // a property with a link and one without.
    plain->SetLinkID(u"N"_s);
    linked->Link()->SetLinkListID(u"GOODS"_s);
    TLinkedListDesc *goods = linked->Link()->ListDesc();
    ASSERT_NE(goods, nullptr);
    const WeakRef<TLinkDesc> link(linked->Link());
    ASSERT_EQ(goods->Links()->Count(), 1);
    // Takes the properties along, and with them the link. Although the link sits in the Links of
    // GOODS, it has to leave them, so the count there falls from 1 to 0.
    orders->Free();
    EXPECT_FALSE(link);
    EXPECT_EQ(goods->Links()->Count(), 0);
}

// A property's link makes its component on first demand, through any way of asking, and it is
// owner-less as one made with the link would be, also once the link sits in a target's Links.
TEST_F(KivLinks, ALinksComponentIsMadeOnFirstDemandOwnerless)
{
    // One way of reaching the component. Whichever is used first must make it, and later calls
    // must give the same object.
    struct Ask
    {
        const char *name;
        std::function<TComponent *(TLinkDesc *)> reach;
    };
    const std::vector<Ask> asks {
        {"ItemComponent", [](TLinkDesc *link) { return link->ItemComponent(); }},
        {"GetComponent", [](TLinkDesc *link) { return link->GetComponent(); }},
        {"an interface only the component answers",
            [](TLinkDesc *link) -> TComponent * {
                // Asks for an interface that the link passes on to its component, which makes the
                // component as a side effect. It is then read with itemComponentIfAny, which makes
                // nothing itself and so shows what the query did.
                ICoComponent *co = nullptr;
                if (link->QueryInterface(ICoComponent::iid(), reinterpret_cast<void **>(&co))
                        != S_OK
                    || !co)
                    return nullptr;
                return link->itemComponentIfAny();
            }},
    };
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    int made = 0;
    for (const Ask &ask : asks) {
        for (const bool inLinks : {false, true}) {
            SCOPED_TRACE(std::string(ask.name) + (inLinks ? ", in Links" : ", outside"));
            // A new property for each round, P1 to P6 for three ways in two places, since a link
            // has a first demand just once.
            TLinkedPropDesc *source = prop(orders, u"P"_s + QString::number(++made));
            TLinkDesc *link = source->Link();
            if (inLinks)
                link->SetLinkListID(u"GOODS"_s);
            EXPECT_EQ(link->itemComponentIfAny(), nullptr);
            TComponent *component = ask.reach(link);
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component, link->itemComponentIfAny());
            // No owner frees this component, so its life depends on the link; ObjectOfComponent
            // must lead back to that link.
            EXPECT_EQ(component->Owner(), nullptr);
            EXPECT_EQ(ObjectOfComponent(component), link);
            EXPECT_EQ(link->ItemComponent(), component) << "made once";
        }
    }
    // A link made in a Links collection has its component at once, as before.
    TLinkedListDesc *goods = static_cast<TLinkedListDesc *>(descs->FindList(u"GOODS"_s));
    ASSERT_NE(goods, nullptr);
    auto *added = static_cast<TLinkDesc *>(goods->Links()->Add());
    EXPECT_NE(added->itemComponentIfAny(), nullptr);
    added->Free();
    // Freeing the list frees each owner-less component with its link (ASan).
    orders->Free();
}

TEST_F(KivLinks, LinkedPropsAreCountedByChainPrefix)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    // Three links to one target with the chains X;Y, X and Z. The prefix X matches A and B but not
    // C, so it counts 2, and "*" counts 3.
    const std::pair<QString, QString> links[]
        = {{u"A"_s, u"X;Y"_s}, {u"B"_s, u"X"_s}, {u"C"_s, u"Z"_s}};
    for (const auto &[name, chain] : links) {
        TLinkDesc *link = prop(orders, name)->Link();
        link->SetLinkListID(u"GOODS"_s);
        link->SetLinkIDChain(chain);
    }
    TLinkList *targets = list(u"GOODS"_s)->Links();
    EXPECT_EQ(targets->LinkedPropCount(u"*"_s), 3);
    EXPECT_EQ(targets->LinkedPropCount(u"X"_s), 2);
    // The index runs over the matching properties from 0, so 1 is B. An index past the end or
    // below zero gives null.
    EXPECT_EQ(targets->LinkedPropAt(u"X"_s, 1), prop(orders, u"B"_s));
    EXPECT_EQ(targets->LinkedPropAt(u"X"_s, 2), nullptr);
    EXPECT_EQ(targets->LinkedPropAt(u"*"_s, -1), nullptr);
    EXPECT_EQ(orders->FindLinkedProp(u"Z"_s), prop(orders, u"C"_s));
}

TEST_F(KivLinks, TheLookupDataSetIsMadeOnceAndForgottenWhenFreed)
{
    TLinkedListDesc *goods = list(u"GOODS"_s);
    TLinkList *links = goods->Links();
    EXPECT_FALSE(links->HasLookupDataSet());
    // The first call asks the factory once, with the list's own component as owner, and the second
    // returns the same data set without a new request.
    TDataSet *first = links->GetLookupDataSet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(links->GetLookupDataSet(), first);
    ASSERT_EQ(factory->asked.size(), 1u);
    EXPECT_EQ(std::get<0>(factory->asked[0]), dskSPList);
    EXPECT_EQ(std::get<1>(factory->asked[0]), goods);
    EXPECT_EQ(std::get<2>(factory->asked[0]), goods->ItemComponent());
    EXPECT_EQ(first->Owner(), goods->ItemComponent());

    // Freed from outside, behind the back of Links. It must notice and forget the pointer, so that
    // the next call makes a new data set and the request count goes to 2.
    first->Free();
    EXPECT_FALSE(links->HasLookupDataSet());
    TDataSet *second = links->GetLookupDataSet();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(factory->asked.size(), 2u);
    const WeakRef<TDataSet> watch(second);
    goods->Free();
    EXPECT_FALSE(watch) << "freed with the list";
}

TEST_F(KivLinks, TheLookupCacheIsMadeWithTheFirstKeys)
{
    TLinkedListDesc *goods = list(u"GOODS"_s);
    EXPECT_FALSE(goods->CachesLookups());
    EXPECT_EQ(goods->LookupCache(), nullptr);
    // The first call makes the cache and settles its keys. A later call with other fields gets the
    // same cache, whose key count is still 2 for ID;KIND.
    TKIVLookupList *cache = goods->LookupList(u"ID;KIND"_s);
    EXPECT_EQ(goods->LookupList(u"OTHER"_s), cache);
    EXPECT_EQ(cache->KeyCount(), 2);
}

// In this order, each after the one before on the same property: an empty text (null or not)
// after a dotted one reads level 1 and keeps its nullness, as it always has.
TEST_F(KivLinks, ParentFieldNamesCountLeadingDots)
{
    TLinkedPropDesc *p = prop(list(u"ORDERS"_s), u"P"_s);
    // The level is 1 plus the number of leading dots, and the rest is put in upper case: "..X"
    // gives 3 and X. A dot inside the name does not count, so Parent.Name stays at level 1.
    const std::tuple<QString, int, QString> cases[]
        = {{u"parent"_s, 1, u"PARENT"_s}, {u".parent"_s, 2, u"PARENT"_s}, {u"..X"_s, 3, u"X"_s},
            {u""_s, 1, u""_s}, {u"..владелец"_s, 3, u"ВЛАДЕЛЕЦ"_s}, {QString(), 1, QString()},
            {u"."_s, 2, u""_s}, {u""_s, 1, u""_s}, {u".."_s, 3, u""_s}, {QString(), 1, QString()},
            {u"Parent.Name"_s, 1, u"PARENT.NAME"_s}};
    for (const auto &[name, level, rest] : cases) {
        SCOPED_TRACE(name.toStdString());
        p->SetParentFieldName(name);
        EXPECT_EQ(p->ParentFieldLevel(), level);
        EXPECT_EQ(p->ParentFieldName(), rest);
        // QString treats a null and an empty text as equal, so the comparison above cannot tell
        // them apart.
        EXPECT_EQ(p->ParentFieldName().isNull(), rest.isNull());
    }
}

} // namespace
} // namespace kiv

namespace kiv {
namespace {

TEST_F(KivLinks, AListDeclaresItsScriptClassUnderItsParent)
{
    TLinkedListDesc *goods = list(u"GOODS"_s);
    goods->ResolveClass(u"TBASE"_s, u""_s);
    EXPECT_EQ(goods->Cls(), nullptr) << "no name, nothing declared";
    EXPECT_TRUE(host->log.isEmpty());

    goods->ResolveClass(u"TBASE"_s, u"TGOODS"_s);
    auto *cls = dynamic_cast<FakeCls *>(goods->Cls());
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->name, u"TGOODS"_s);
    ASSERT_NE(cls->parent, nullptr);
    EXPECT_EQ(cls->parent->name, u"TBASE"_s);
    // The parent is handled first: TBASE is looked up, not found and declared without a parent of
    // its own, and then TGOODS is declared.
    EXPECT_EQ(host->log,
        (QStringList {u"FindClassDesc TBASE"_s, u"DeclareClass TBASE nil"_s,
            u"DeclareClass TGOODS context"_s}));

    // Cleared so that the log holds just the calls made for the second list.
    host->log.clear();
    list(u"UNITS"_s)->ResolveClass(u"TBASE"_s, u"TUNITS"_s);
    EXPECT_EQ(host->log, (QStringList {u"FindClassDesc TBASE"_s, u"DeclareClass TUNITS context"_s}))
        << "a known parent is found";
}

// One field type with the value stored before the read and the value written through the script
// property. An empty readText leaves the text of the read unchecked.
struct FieldClassCase
{
    const char *name;
    TFieldType type;
    Variant stored;
    TVarType readType;
    QString readText;
    Variant written;
    QString fieldText; // the field's text after the write
};

// The script property reads the field named like the descriptor, by its field class, and writes
// numbers as floats.
TEST_F(KivLinks, TheScriptPropertyReadsAndWritesTheFieldByItsClass)
{
    // The value 1LL << 40 is 1099511627776, which needs 64 bits. The fractions test rounding: 2.6
    // written to the small integer gives 3, and BCD values are read as 13 for 12.6 but as 12 for
    // 12.5, the even neighbour. The zero written to the second BCD field is expected to read back
    // as an empty text.
    const FieldClassCase cases[] = {
        {"string", ftString, u"abc"_s, varString, u"abc"_s, u"xyz"_s, u"xyz"_s},
        {"integer", ftInteger, 42, varInteger, u"42"_s, u"7"_s, u"7"_s},
        {"small integer", ftSmallint, 3, varInteger, u"3"_s, 2.6, u"3"_s},
        {"large integer", ftLargeint, 1LL << 40, varInt64, u"1099511627776"_s, 5.0, u"5"_s},
        {"float", ftFloat, 2.0, varDouble, u"2"_s, 8.0, u"8"_s},
        {"boolean", ftBoolean, true, varBoolean, u"True"_s, false, u"False"_s},
        {"date-time", ftDateTime, Variant::fromDateTime(45000.5), varDate, u""_s,
            Variant::fromDateTime(45001.0), u""_s},
        {"bcd rounds to an integer", ftBCD, 12.6, varInt64, u"13"_s, 4.0, u"4"_s},
        {"bcd rounds half to even", ftBCD, 12.5, varInt64, u"12"_s, 0.0, u""_s},
        {"memo gives its Variant", ftMemo, u"long"_s, varString, u"long"_s, u"text"_s, u"text"_s},
    };
    TLinkedListDesc *goods = scriptedList(u"GOODS"_s);
    auto *cls = dynamic_cast<FakeCls *>(goods->Cls());
    ASSERT_NE(cls, nullptr);

    TMemDataSet *record = TMemDataSet::Create(owner());
    // The reference points into the array, so &c - cases is the row's index and the fields are
    // named F0 to F9.
    for (const FieldClassCase &c : cases)
        record->FieldDefs()->Add(u"F%1"_s.arg(&c - cases), c.type, c.type == ftString ? 20 : 0);
    record->Open();
    record->Append();

    for (const FieldClassCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString fieldName = u"F%1"_s.arg(&c - cases);
        TField *field = record->FieldByName(fieldName);
        field->SetAsVariant(c.stored);
        TLinkedPropDesc *p = prop(goods, fieldName);
        // The prefix makes the property name differ from the descriptor's name; with equal names
        // nothing would be declared.
        p->SetPropertyName(u"P_"_s + fieldName);
        ASSERT_NE(p->DeclaredProperty(), nullptr);
        FakeCls::Prop *declared = cls->prop(u"P_"_s + fieldName);
        ASSERT_NE(declared, nullptr);
        EXPECT_EQ(declared->declaration, u"P_"_s + fieldName + u":Variant"_s);

        // The getter must find the same value whether it is handed the data set or the field
        // itself.
        for (TObject *instance : {static_cast<TObject *>(record), static_cast<TObject *>(field)}) {
            Variant result;
            Variant arg;
            declared->getter(result, instance, &arg, 0);
            EXPECT_EQ(result.type(), c.readType);
            if (!c.readText.isEmpty()) {
                EXPECT_EQ(result.toString(), c.readText);
            }
        }
        Variant result;
        // The setter is given the address of a Variant that may change, so the constant case is
        // copied first.
        Variant value = c.written;
        declared->setter(result, record, &value, 0);
        // The date-time row has no text to compare, so the field is checked by its number of days.
        if (c.type == ftDateTime) {
            EXPECT_EQ(field->AsDateTime(), 45001.0);
        } else {
            EXPECT_EQ(field->AsString(), c.fieldText);
        }
    }

    // Without a data set, or without such a field, the property reads Null.
    TLinkedPropDesc *missing = prop(goods, u"NOFIELD"_s);
    missing->SetPropertyName(u"Missing"_s);
    Variant result;
    Variant arg;
    cls->prop(u"Missing"_s)->getter(result, record, &arg, 0);
    EXPECT_TRUE(result.isNull());
    cls->prop(u"Missing"_s)->getter(result, nullptr, &arg, 0);
    EXPECT_TRUE(result.isNull());
}

TEST_F(KivLinks, APropertyNameEqualToTheNameDeclaresNothing)
{
    TLinkedListDesc *goods = scriptedList(u"GOODS"_s);
    auto *cls = dynamic_cast<FakeCls *>(goods->Cls());
    TLinkedPropDesc *p = prop(goods, u"CODE"_s);
    p->SetPropertyName(u"CODE"_s);
    EXPECT_EQ(p->DeclaredProperty(), nullptr);
    EXPECT_EQ(cls->prop(u"CODE"_s), nullptr);
    // A name that differs from the descriptor's own brings a declaration about, which gives the
    // step back to CODE something to release.
    p->SetPropertyName(u"Code2"_s);
    EXPECT_NE(p->DeclaredProperty(), nullptr);
    p->SetPropertyName(u"CODE"_s);
    EXPECT_EQ(p->DeclaredProperty(), nullptr) << "released";

    TLinkedPropDesc *noClass = prop(list(u"UNITS"_s), u"X"_s);
    noClass->SetPropertyName(u"Other"_s);
    EXPECT_EQ(noClass->DeclaredProperty(), nullptr) << "the list has no script class";
}

TEST_F(KivLinks, RenameTakesThePropertyNameAndLinkIdAlong)
{
    TLinkedListDesc *goods = scriptedList(u"GOODS"_s);
    auto *cls = dynamic_cast<FakeCls *>(goods->Cls());
    // This property has both texts equal to its name and the next one has both different, because
    // a rename carries along just the texts that matched the old name.
    TLinkedPropDesc *follows = prop(goods, u"OLDNAME"_s);
    follows->SetPropertyName(u"OLDNAME"_s);
    follows->Link()->SetLinkID(u"OLDNAME"_s);
    TLinkedPropDesc *keeps = prop(goods, u"OTHER"_s);
    keeps->SetPropertyName(u"Shown"_s);
    keeps->Link()->SetLinkID(u"L7"_s);

    follows->Rename(u"NEWNAME"_s);
    EXPECT_EQ(follows->GetName(), u"NEWNAME"_s);
    EXPECT_EQ(follows->ItemComponent()->Name(), u"NEWNAME"_s);
    EXPECT_EQ(follows->PropertyName(), u"NEWNAME"_s);
    EXPECT_EQ(follows->Link()->LinkID(), u"NEWNAME"_s);
    EXPECT_NE(cls->prop(u"NEWNAME"_s), nullptr) << "declared under the new name";
    // The list must find the descriptor under its new name too, not just show the new text on it.
    EXPECT_EQ(goods->Props()->FindDesc(u"NEWNAME"_s), follows);

    keeps->Rename(u"RENAMED"_s);
    EXPECT_EQ(keeps->PropertyName(), u"Shown"_s);
    EXPECT_EQ(keeps->Link()->LinkID(), u"L7"_s);
}

} // namespace
} // namespace kiv

namespace kiv {
namespace {

TEST_F(KivLinks, ComponentTextLeavesOutWhatTheNamesAlreadySay)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *p = prop(orders, u"GOODSID"_s);
    TLinkDesc *link = p->Link();
    link->SetLinkListID(u"GOODS"_s);
    // Asks a published property's stored rule by name, which decides whether the component text
    // writes it.
    auto stored = [](TObject *object, const char16_t *name) {
        return IsStoredProp(object, GetPropInfo(object, QString::fromUtf16(name)));
    };
    // The target is written as ListID, so LinkListID is left out and the text does not name it
    // twice.
    EXPECT_FALSE(stored(link, u"LinkListID"));
    EXPECT_TRUE(stored(link, u"ListID"));
    EXPECT_FALSE(stored(link, u"LookupKeyFields")) << "ROOTID";
    link->SetLookupKeyFields(u"CODE"_s);
    EXPECT_TRUE(stored(link, u"LookupKeyFields"));

    p->SetPropertyName(u"GOODSID"_s);
    EXPECT_FALSE(stored(p, u"PropertyName"));
    link->SetLinkID(u"GOODSID"_s);
    EXPECT_FALSE(stored(link, u"LinkID"));
    // LinkID is measured against the property name, not the descriptor's name. It is still GOODSID
    // here, yet it becomes worth storing as soon as the property is called Goods.
    p->SetPropertyName(u"Goods"_s);
    EXPECT_TRUE(stored(p, u"PropertyName"));
    EXPECT_TRUE(stored(link, u"LinkID"));
}

} // namespace
} // namespace kiv
