#include "data/tdbdesclist.h"
#include "data/tkivaliaslist.h"
#include "data/tlinkedlistdesc.h"
#include "data/tlinkedpropdesc.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/db/tmemdataset.h"
#include "support/datafixture.h"
#include "support/fakeclsroot.h"

#include <QTemporaryDir>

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
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    TDataSet *CreateDataSet(TDataSetKind kind, TObject *list, TComponent *owner) override
    {
        asked.emplace_back(kind, list, owner);
        return TMemDataSet::Create(owner);
    }

    std::vector<std::tuple<TDataSetKind, TObject *, TComponent *>> asked;
};

class KivLinks : public DataLayerTest
{
protected:
    KivLinks()
    {
        InitRootEnv();
        host->keepClasses = true;
        RootEnv()->SetHost(host);
        RootEnv()->SetDataSets(factory);
    }
    ~KivLinks() override
    {
        descs.reset();
        ClearAliasLists();
        DoneRootEnv();
    }

    TLinkedListDesc *list(const QString &name)
    {
        return static_cast<TLinkedListDesc *>(descs->ForceItem(name));
    }
    TLinkedPropDesc *prop(TLinkedListDesc *owner, const QString &name)
    {
        return static_cast<TLinkedPropDesc *>(owner->TDataSetDesc::Props()->ForceItem(name));
    }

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
    EXPECT_EQ(link->Collection(), nullptr);
    EXPECT_EQ(link->LookupKeyField(), u"ROOTID"_s);
    EXPECT_EQ(link->SourcePropDesc(), goodsId);

    link->SetLinkListID(u"GOODS;UNITS"_s);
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
    EXPECT_EQ(orders->FindLinkedProp(u"*"_s), goodsId);

    link->SetLinkListID(u""_s);
    EXPECT_EQ(link->Collection(), nullptr);
    EXPECT_EQ(goods->Links()->Count(), 0);
    EXPECT_EQ(link->ListID(), u""_s);
    EXPECT_EQ(orders->FindLinkedProp(u"*"_s), nullptr);
}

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
    a->Link()->SetKeyFields(u"k1;k2"_s);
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
    QTemporaryDir dir;
    DiagnosticLog log([&] { return dir.path(); });
    ScopedDiagnosticLog scoped(log);
    TLinkedListDesc *orders = list(u"ORDERS"_s);
    TLinkedPropDesc *a = prop(orders, u"A"_s);
    TLinkedPropDesc *b = prop(orders, u"B"_s);
    // What the registry's chain pointers give for A -> B -> A.
    a->Link()->SetNextPropDesc(b);
    a->Link()->SetPriorPropDesc(b);
    ASSERT_EQ(a->Link()->PriorPropDesc(), b);
    ASSERT_EQ(b->Link()->PriorPropDesc(), a);

    EXPECT_EQ(a->Link()->GetKeyFields(), u"B;A"_s);
    QDir logs(dir.path());
    QStringList lines;
    for (const QString &file : logs.entryList(QDir::Files)) {
        QFile f(logs.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lines += QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"ORDERS"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"A"_s));
}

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
    link->Setup(u"GOODS"_s, u""_s, u"doc"_s, u""_s, u"NEXT"_s, u"L1"_s);
    EXPECT_EQ(link->LookupKeyField(), u"ROOTID"_s);
    EXPECT_EQ(link->KeyFields(), u"DOC"_s);
    EXPECT_EQ(link->ListIDFieldName(), u"GOODSLISTID"_s);
    EXPECT_EQ(link->NextFieldName(), u"NEXT"_s);
    EXPECT_EQ(link->LinkID(), u"L1"_s);

    TLinkDesc *loose = prop(orders, u"NOTE"_s)->Link();
    loose->Setup(u""_s, u"CODE"_s, u"X"_s, u""_s, u"NEXT"_s, u"L2"_s);
    EXPECT_EQ(loose->KeyFields(), u""_s);
    EXPECT_EQ(loose->NextFieldName(), u""_s);
    EXPECT_EQ(loose->LinkID(), u"L2"_s) << "always";

    TLinkedListDesc *goods = link->ListDesc();
    goods->Links()->SetDisplayFieldNames(u"NAME"_s);
    EXPECT_EQ(link->GetDisplayFieldNames(), u"NAME"_s);
    link->SetDisplayFieldNames(u"CODE"_s);
    EXPECT_EQ(link->GetDisplayFieldNames(), u"CODE"_s);

    // Primary fields replace a lookup key the target has no property of.
    prop(goods, u"ROOTID"_s);
    goods->SetPrimaryFields(u"GOODSKEY"_s);
    link->SetLookupKeyFieldsOrPrimary(u"ROOTID"_s);
    EXPECT_EQ(link->LookupKeyFields(), u"ROOTID"_s);
    link->SetLookupKeyFieldsOrPrimary(u"CODE"_s);
    EXPECT_EQ(link->LookupKeyFields(), u"GOODSKEY"_s);

    TLinkDesc *copy = prop(orders, u"COPY"_s)->Link();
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
    const WeakRef<TLinkDesc> old(goodsId->Link());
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

TEST_F(KivLinks, LinkedPropsAreCountedByChainPrefix)
{
    TLinkedListDesc *orders = list(u"ORDERS"_s);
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
    TDataSet *first = links->GetLookupDataSet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(links->GetLookupDataSet(), first);
    ASSERT_EQ(factory->asked.size(), 1u);
    EXPECT_EQ(std::get<0>(factory->asked[0]), dskSPList);
    EXPECT_EQ(std::get<1>(factory->asked[0]), goods);
    EXPECT_EQ(std::get<2>(factory->asked[0]), goods->ItemComponent());
    EXPECT_EQ(first->Owner(), goods->ItemComponent());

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
    TKIVLookupList *cache = goods->LookupList(u"ID;KIND"_s);
    EXPECT_EQ(goods->LookupList(u"OTHER"_s), cache);
    EXPECT_EQ(cache->KeyCount(), 2);
}

TEST_F(KivLinks, ParentFieldNamesCountLeadingDots)
{
    TLinkedPropDesc *p = prop(list(u"ORDERS"_s), u"P"_s);
    const std::tuple<QString, int, QString> cases[] = {{u"parent"_s, 1, u"PARENT"_s},
        {u".parent"_s, 2, u"PARENT"_s}, {u"..X"_s, 3, u"X"_s}, {u""_s, 1, u""_s}};
    for (const auto &[name, level, rest] : cases) {
        SCOPED_TRACE(name.toStdString());
        p->SetParentFieldName(name);
        EXPECT_EQ(p->ParentFieldLevel(), level);
        EXPECT_EQ(p->ParentFieldName(), rest);
    }
}

} // namespace
} // namespace kiv
