#include "data/tfieldview.h"
#include "data/tkivaliaslist.h"
#include "data/tkivdatalistdesc.h"
#include "data/tkivdesclist.h"
#include "data/tkivpropdesc.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivsys.h"
#include "platform/core/exceptions.h"
#include "support/datafixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::DataLayerTest;
using datatest::messageOf;
using datatest::TProbeDataSet;

struct Column
{
    QString name;
    TFieldType type;
};

QStringList &debugTexts()
{
    static QStringList texts;
    return texts;
}

void recordDebugText(const QString &text)
{
    debugTexts() << text;
}

class KivListRegistry : public DataLayerTest
{
protected:
    KivListRegistry()
    {
        InitRootEnv();
        aliasList->ForceAlias(u"MAIN"_s)->SetDisplayName(u"Основная база"_s);
        aliasList->ForceAlias(u"STORE"_s)->SetDisplayName(u"Склад"_s);
        debugTexts().clear();
        setDebugHook(&recordDebugText);
    }
    ~KivListRegistry() override
    {
        setDebugHook(nullptr);
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        aliasList.reset();
        ClearAliasLists();
        DoneRootEnv();
    }

    // An open in-memory table with those columns and rows (an invalid Variant leaves a Null).
    TProbeDataSet *table(const QString &name, const std::vector<Column> &columns,
        const std::vector<std::vector<Variant>> &rows)
    {
        TProbeDataSet *dataSet = TProbeDataSet::Create(owner());
        dataSet->SetName(name);
        for (const Column &column : columns)
            dataSet->FieldDefs()->Add(column.name, column.type, column.type == ftString ? 80 : 0);
        dataSet->Open();
        for (const std::vector<Variant> &row : rows) {
            dataSet->Append();
            for (size_t i = 0; i < row.size(); ++i)
                if (!row[i].isEmpty() && !row[i].isNull())
                    dataSet->Fields(int(i))->SetValue(row[i]);
            dataSet->Post();
        }
        return dataSet;
    }

    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
};

const std::vector<Column> listColumns {{u"ROOTID"_s, ftString}, {u"NAME"_s, ftString},
    {u"COMPONENTNAME"_s, ftString}, {u"TABLENAME"_s, ftString}, {u"PARENTID"_s, ftInteger},
    {u"SCRIPTID"_s, ftString}, {u"CUSTOMFIELDS"_s, ftString}, {u"ALIASID"_s, ftString}};

TEST_F(KivListRegistry, TheRegistryHoldsTheAliasListsAndTheFourBuiltIns)
{
    TKIVDescList *registry = DescLists();
    EXPECT_EQ(DescLists(), registry);
    EXPECT_EQ(registry->Name(), u"Lists"_s);
    EXPECT_EQ(RootEnv()->service<IrLists>(), static_cast<IrLists *>(registry));
    EXPECT_FALSE(registry->LinksUpdated());
    struct Expected
    {
        QString name;
        QString caption;
        QString alias;
        QString table;
        QString params;
    };
    // One list per alias, in the alias list's order (it starts with its own two aliases).
    std::vector<Expected> expected;
    for (int i = 0; i < aliasList->Count(); ++i) {
        TAliasDesc *alias = aliasList->AliasAt(i);
        expected.push_back({alias->GetName(), alias->GetDisplayName(), alias->GetName(), {}, {}});
    }
    ASSERT_EQ(expected.at(aliasList->Count() - 1).caption, u"Склад"_s);
    expected.insert(expected.end(),
        {
            {u"SP_USER"_s, u"Аутентификация пользователя"_s, u"KIV"_s, u"SP_USER"_s,
                u"ORAPROC=(UACCESS.XP_USER/LOGIN)"_s},
            {u"XP_USER"_s, u"Аутентификация пользователя"_s, u"KIV"_s, u"XP_USER"_s,
                u"ORAPROC=(UACCESS.XP_USER/LOGIN)"_s},
            {u"DP_USERMENU"_s, u"Пользовательское меню"_s, u"KIV"_s, u"DP_USERMENU"_s,
                u"ORAPROC=(USERS.MENU)"_s},
            {u"SP_CHANGEPASSWORD"_s, u"Смена пароля"_s, u"KIV"_s, u"SP_CHANGEPASSWORD"_s,
                u"ORAPROC=(UACCESS.SP_CHANGEPASSWORD)"_s},
        });
    ASSERT_EQ(registry->Lists()->Count(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.name.toStdString());
        TListDesc *list = registry->Lists()->ListAt(int(i));
        EXPECT_EQ(list->GetName(), e.name);
        EXPECT_EQ(list->GetDisplayName(), e.caption);
        EXPECT_EQ(list->AliasID(), e.alias);
        EXPECT_EQ(list->TableName(), e.table);
        EXPECT_EQ(list->ExtraParams(), e.params);
        ASSERT_NE(list->ItemComponent(), nullptr);
        EXPECT_EQ(list->ItemComponent()->Owner(), registry);
        EXPECT_EQ(list->ItemComponent()->ClassType(), TKIVListDesc::classInfo());
    }
    // Lookups ignore case; the registry answers as IrLists and IDescListRef.
    EXPECT_EQ(registry->FindList(u"sp_user"_s)->GetName(), u"SP_USER"_s);
    EXPECT_EQ(registry->GetListDesc(u"Dp_UserMenu"_s),
        static_cast<IrListDesc *>(registry->FindList(u"DP_USERMENU"_s)));
    EXPECT_EQ(registry->FindList(u"main"_s)->GetDisplayName(), u"Основная база"_s);
    EXPECT_EQ(registry->GetListDesc(u"NONE"_s), nullptr);
    EXPECT_EQ(QueryObjectInterface<IDescListRef>(registry)->GetDescList(), registry);

    registry->Free();
    EXPECT_EQ(DescListsIfAny(), nullptr);
    EXPECT_EQ(RootEnv()->service<IrLists>(), nullptr);
}

TEST_F(KivListRegistry, AddListDescWritesItsDebugTextsAndMarksTheGridSetupList)
{
    TKIVDescList *registry = DescLists();
    debugTexts().clear();
    TListDesc *goods = registry->AddListDesc(u"GOODS"_s);
    EXPECT_EQ(registry->AddListDesc(u"goods"_s), goods);
    EXPECT_FALSE(registry->HasGridSetups());
    registry->AddListDesc(u"ФП_ГРИДНАСТРОЙКИ"_s);
    EXPECT_TRUE(registry->HasGridSetups());
    EXPECT_EQ(debugTexts(),
        (QStringList {u"TKIVDescList.AddListDesc('GOODS').1"_s,
            u"TKIVDescList.AddListDesc('GOODS').2"_s, u"TKIVDescList.AddListDesc('goods').1"_s,
            u"TKIVDescList.AddListDesc('ФП_ГРИДНАСТРОЙКИ').1"_s,
            u"TKIVDescList.AddListDesc('ФП_ГРИДНАСТРОЙКИ').2"_s}));
}

TEST_F(KivListRegistry, ListRowsFillOneDescriptorPerRootIdWithTheirNamesAndSettings)
{
    TKIVDescList *registry = DescLists();
    TProbeDataSet *main = table(u"MainLists"_s, listColumns,
        {{u"GOODS"_s, u"Товары"_s, u"Goods"_s, u"GOODS"_s, 0, u"GOODS.OPEN"_s, {}, u"MAIN"_s},
            {u"дерево_корни"_s, u"Корни"_s, {}, u"TREE"_s, {}, {}, {}, u"MAIN"_s},
            {u"SHAPES"_s, u"Шаблон"_s, u" ShapeList"_s, u"SHAPES"_s, 777, {}, u"ID;NAME"_s,
                u"MAIN"_s}});
    TProbeDataSet *store = table(u"StoreLists"_s, listColumns,
        {{u"goods"_s, u"Товары склада"_s, u"Товары склада"_s, u"GOODS"_s, 5, {}, {}, u"STORE"_s}});
    registry->LoadListsFrom(main);
    EXPECT_TRUE(main->Eof());
    registry->LoadListsFrom(store);

    TListDesc *goods = registry->FindList(u"GOODS"_s);
    ASSERT_NE(goods, nullptr);
    // The later row fills the same descriptor; the component name is set as written.
    EXPECT_EQ(registry->FindList(u"Goods"_s), goods);
    EXPECT_EQ(goods->GetDisplayName(), u"Товары склада"_s);
    EXPECT_EQ(goods->ItemComponent()->Name(), u"Товары склада"_s);
    EXPECT_EQ(goods->ParentID(), 5);
    EXPECT_EQ(goods->AliasID(), u"STORE"_s);
    // A row set without KEY reads SCRIPTID; the later row has none.
    EXPECT_EQ(goods->EntryDesc()->Key(), QString());
    EXPECT_EQ(goods->EntryDesc()->Entries()->Count(), 1);

    TListDesc *roots = registry->FindList(u"ДЕРЕВО_КОРНИ"_s);
    ASSERT_NE(roots, nullptr);
    const QString md5Name = roots->ItemComponent()->Name();
    EXPECT_TRUE(QRegularExpression(u"^MD5_[0-9a-f]{32}$"_s).match(md5Name).hasMatch())
        << md5Name.toStdString();
    EXPECT_FALSE(roots->IsTemplate());
    EXPECT_EQ(roots->ParentID(), 0);
    EXPECT_EQ(roots->ClsParentName(), u"TDataSet"_s);

    TListDesc *shapes = registry->FindList(u"SHAPES"_s);
    ASSERT_NE(shapes, nullptr);
    EXPECT_TRUE(shapes->IsTemplate());
    EXPECT_EQ(shapes->ItemComponent()->Name(), u"ShapeList"_s);
    EXPECT_TRUE(shapes->HasSumTitle());
    EXPECT_EQ(shapes->CustomFields(), u"ID;NAME"_s);
}

TEST_F(KivListRegistry, ADataSetWithoutItsKeyFieldRaisesAndKeepsWhatWasRead)
{
    TKIVDescList *registry = DescLists();
    registry->LoadListsFrom(table(u"Lists"_s, listColumns,
        {{u"GOODS"_s, u"Товары"_s, {}, u"GOODS"_s, 0, {}, {}, u"MAIN"_s}}));
    TProbeDataSet *noKey = table(u"NoKey"_s, {{u"NAME"_s, ftString}}, {{u"x"_s}});
    EXPECT_NE(messageOf([&] { registry->LoadListsFrom(noKey); }).indexOf(u"ROOTID"_s), -1);
    EXPECT_NE(messageOf([&] { registry->LoadPropsFrom(noKey); }).indexOf(u"ROOTID"_s), -1);
    ASSERT_NE(registry->FindList(u"GOODS"_s), nullptr);
    EXPECT_EQ(registry->FindList(u"GOODS"_s)->GetDisplayName(), u"Товары"_s);
}

} // namespace
} // namespace kiv
