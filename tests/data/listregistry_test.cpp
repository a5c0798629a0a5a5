/*
 * Tests the registry of list descriptors: how it is made and owned, how rows of a data set fill
 * its lists and properties, and how links between properties are resolved. Most tests obtain the
 * registry through DescLists, which makes it on the first call and answers the same object until
 * it is freed, load small in-memory tables into it and read the descriptors back. Lists are loaded
 * or added before their fields, since field rows of unknown lists are skipped. Later tests cover
 * the components that stand for descriptors, which of them hear of joining and leaving components,
 * and the events a list component passes on. Expected debug texts are compared in full and in
 * order, so tests clear the shared record before the calls they check.
 */
#include "data/bindings/ipropcontrol.h"
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tfieldviewlist.h"
#include "data/descriptors/tlistdescview.h"
#include "data/listregistryfixture.h"
#include "data/registry/tkivdatalistdesc.h"
#include "data/registry/tkivdesclist.h"
#include "data/registry/tkiventrydesc.h"
#include "data/registry/tkivpropdesc.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/kivsys.h"
#include "foundation/tcopersistent.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/componentstreaming.h"
#include "platform/classes/rtti.h"
#include "platform/classes/tcollection.h"
#include "platform/classes/tlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/db/tparams.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "support/answeringpresenter.h"
#include "support/datafixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using datatest::messageOf;
using datatest::TProbeDataSet;
using listtest::Column;
using listtest::debugTexts;
using listtest::KivListRegistry;
using listtest::TProbePropControl;

// Rows in the tests give their values in this order. There is no KEY column here, so the sixth
// value, such as GOODS.OPEN, reaches the entry key through SCRIPTID.
const std::vector<Column> listColumns {{u"ROOTID"_s, ftString}, {u"NAME"_s, ftString},
    {u"COMPONENTNAME"_s, ftString}, {u"TABLENAME"_s, ftString}, {u"PARENTID"_s, ftInteger},
    {u"SCRIPTID"_s, ftString}, {u"CUSTOMFIELDS"_s, ftString}, {u"ALIASID"_s, ftString}};

TEST_F(KivListRegistry, TheRegistryHoldsTheAliasListsAndTheFourBuiltIns)
{
    // The first call makes the registry and the second has to answer the same object. The registry
    // is also entered as the IrLists service, so both ways of reaching it must agree.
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
    // The expected alias lists are read from aliasList at run time, so the test does not depend on
    // how many aliases the fixture adds. For these lists the table name and the extra parameters
    // stay empty.
    for (int i = 0; i < aliasList->Count(); ++i) {
        TAliasDesc *alias = aliasList->AliasAt(i);
        expected.push_back({alias->GetName(), alias->GetDisplayName(), alias->GetName(), {}, {}});
    }
    // Guards the loop above: the last alias must be the one captioned Склад, or the expectations
    // would be built from an alias list without the fixture's own entry.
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
    // The count is asserted because the loop below indexes the registry by the size of the
    // expected list.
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
    // The descriptor is cast to its interface before comparing, because GetListDesc answers an
    // IrListDesc pointer, and an interface pointer may differ in address from the object that
    // implements it.
    EXPECT_EQ(registry->GetListDesc(u"Dp_UserMenu"_s),
        static_cast<IrListDesc *>(registry->FindList(u"DP_USERMENU"_s)));
    EXPECT_EQ(registry->FindList(u"main"_s)->GetDisplayName(), u"Основная база"_s);
    EXPECT_EQ(registry->GetListDesc(u"NONE"_s), nullptr);
    EXPECT_EQ(QueryObjectInterface<IDescListRef>(registry)->GetDescList(), registry);

    // Freeing clears both the global and the service slot. Without that, the next DescLists call
    // would answer a dead object instead of making a new registry.
    registry->Free();
    EXPECT_EQ(DescListsIfAny(), nullptr);
    EXPECT_EQ(RootEnv()->service<IrLists>(), nullptr);
}

TEST_F(KivListRegistry, AddListDescWritesItsDebugTextsAndMarksTheGridSetupList)
{
    TKIVDescList *registry = DescLists();
    // Texts recorded while the registry was being made are dropped, so that the comparison at the
    // end covers just the calls below.
    debugTexts().clear();
    TListDesc *goods = registry->AddListDesc(u"GOODS"_s);
    // Adding a known name in another case answers the existing descriptor. The trace shows it: the
    // text ending in .1 is written on every call, the one ending in .2 only when a list is made,
    // so 'goods' has no second text.
    EXPECT_EQ(registry->AddListDesc(u"goods"_s), goods);
    EXPECT_FALSE(registry->HasGridSetups());
    // This one name switches HasGridSetups on; adding GOODS did not.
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
    // The two tables describe GOODS under different aliases and in different case. They are loaded
    // one after the other, so the test sees both the merging of a repeated list and the settings
    // of lists described once.
    TKIVDescList *registry = DescLists();
    TProbeDataSet *main = table(u"MainLists"_s, listColumns,
        {{u"GOODS"_s, u"Товары"_s, u"Goods"_s, u"GOODS"_s, 0, u"GOODS.OPEN"_s, {}, u"MAIN"_s},
            {u"дерево_корни"_s, u"Корни"_s, {}, u"TREE"_s, {}, {}, {}, u"MAIN"_s},
            {u"SHAPES"_s, u"Шаблон"_s, u" ShapeList"_s, u"SHAPES"_s, 777, {}, u"ID;NAME"_s,
                u"MAIN"_s}});
    TProbeDataSet *store = table(u"StoreLists"_s, listColumns,
        {{u"goods"_s, u"Товары склада"_s, u"Товары склада"_s, u"GOODS"_s, 5, {}, {}, u"STORE"_s}});
    registry->LoadListsFrom(main);
    // The loader reads to the end and leaves the data set there. A caller who wants to read the
    // rows again has to go back to the first one.
    EXPECT_TRUE(main->Eof());
    registry->LoadListsFrom(store);

    TListDesc *goods = registry->FindList(u"GOODS"_s);
    ASSERT_NE(goods, nullptr);
    // The later row fills the same descriptor; the component name is set as written.
    EXPECT_EQ(registry->FindList(u"Goods"_s), goods);
    // Each setting read from the later row replaces the earlier one: the caption, the component
    // name, parent 5 instead of 0, and alias STORE instead of MAIN.
    EXPECT_EQ(goods->GetDisplayName(), u"Товары склада"_s);
    EXPECT_EQ(goods->ItemComponent()->Name(), u"Товары склада"_s);
    EXPECT_EQ(goods->ParentID(), 5);
    EXPECT_EQ(goods->AliasID(), u"STORE"_s);
    // A row set without KEY reads SCRIPTID; the later row has none.
    EXPECT_EQ(goods->EntryDesc()->Key(), QString());
    // The later row emptied the key but one entry is still there, so loading a list twice does not
    // pile up entries.
    EXPECT_EQ(goods->EntryDesc()->Entries()->Count(), 1);

    TListDesc *roots = registry->FindList(u"ДЕРЕВО_КОРНИ"_s);
    ASSERT_NE(roots, nullptr);
    // This row has a Cyrillic identifier and no component name. The component is then named MD5_
    // plus the 32 hexadecimal digits of the identifier's digest, which gives a name of plain Latin
    // letters, digits and an underscore.
    const QString md5Name = roots->ItemComponent()->Name();
    EXPECT_TRUE(QRegularExpression(u"^MD5_[0-9a-f]{32}$"_s).match(md5Name).hasMatch())
        << md5Name.toStdString();
    // The digest of the name's UTF-8 bytes, as Qt computes it.
    EXPECT_EQ(md5Name,
        u"MD5_"_s
            + QString::fromLatin1(
                QCryptographicHash::hash(u"дерево_корни"_s.toUtf8(), QCryptographicHash::Md5)
                    .toHex()));
    EXPECT_FALSE(roots->IsTemplate());
    // PARENTID was Null in this row and reads as 0, the same as a list without a parent.
    EXPECT_EQ(roots->ParentID(), 0);
    EXPECT_EQ(roots->ClsParentName(), u"TDataSet"_s);

    TListDesc *shapes = registry->FindList(u"SHAPES"_s);
    ASSERT_NE(shapes, nullptr);
    // Parent 777 goes with a template that has sum titles. The blank before ShapeList in the row
    // is not part of the component's name.
    EXPECT_TRUE(shapes->IsTemplate());
    EXPECT_EQ(shapes->ItemComponent()->Name(), u"ShapeList"_s);
    EXPECT_TRUE(shapes->HasSumTitle());
    EXPECT_EQ(shapes->CustomFields(), u"ID;NAME"_s);
}

// Of the alternative LISTS columns the first one the row set has counts, even when its value is
// empty; the others are read as they are.
TEST_F(KivListRegistry, ListRowsTakeTheFirstExistingOfTheAlternativeColumns)
{
    // Holds the columns added to the fixed ones, followed by the table name, alias and key the
    // descriptor must show once they are loaded.
    struct Case
    {
        const char *name;
        std::vector<std::pair<QString, Variant>> columns;
        QString table;
        QString alias;
        QString key;
    };
    // The columns that should lose stand ahead of the winner in several cases, for example
    // MOVESTABLE before OBJECTNAME. A loader that simply took the first matching column of the
    // data set would fail here.
    const Case cases[] = {
        {"OBJECTNAME first",
            {{u"MOVESTABLE"_s, u"MT"_s}, {u"TABLENAME"_s, u"TN"_s}, {u"TABLE"_s, u"TB"_s},
                {u"OBJECTNAME"_s, u"OBJ"_s}},
            u"OBJ"_s, u"MAIN"_s, {}},
        {"TABLE before TABLENAME and MOVESTABLE",
            {{u"MOVESTABLE"_s, u"MT"_s}, {u"TABLENAME"_s, u"TN"_s}, {u"TABLE"_s, u"TB"_s}}, u"TB"_s,
            u"MAIN"_s, {}},
        {"MOVESTABLE alone", {{u"MOVESTABLE"_s, u"MT"_s}}, u"MT"_s, u"MAIN"_s, {}},
        {"MOVESALIAS before ALIASID", {{u"TABLENAME"_s, u"TN"_s}, {u"MOVESALIAS"_s, u"STORE"_s}},
            u"TN"_s, u"STORE"_s, {}},
        {"KEY before SCRIPTID",
            {{u"TABLENAME"_s, u"TN"_s}, {u"SCRIPTID"_s, u"BY.SCRIPT"_s}, {u"KEY"_s, u"BY.KEY"_s}},
            u"TN"_s, u"MAIN"_s, u"BY.KEY"_s},
        {"an empty KEY column hides SCRIPTID",
            {{u"TABLENAME"_s, u"TN"_s}, {u"SCRIPTID"_s, u"BY.SCRIPT"_s}, {u"KEY"_s, Variant()}},
            u"TN"_s, u"MAIN"_s, {}},
        {"SCRIPTID without KEY", {{u"TABLENAME"_s, u"TN"_s}, {u"SCRIPTID"_s, u"BY.SCRIPT"_s}},
            u"TN"_s, u"MAIN"_s, u"BY.SCRIPT"_s},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads a list of its own, LIST1, LIST2 and so on. The registry is shared by the
        // cases, so a repeated name would let values of an earlier case hide a column that was not
        // read.
        const QString name = u"LIST%1"_s.arg(++n);
        // ALIASID with the value MAIN is in every row set. The MOVESALIAS case therefore shows a
        // real choice: STORE wins although ALIASID has a value and comes first.
        std::vector<Column> columns {{u"ROOTID"_s, ftString}, {u"PRIMARYFIELDS"_s, ftString},
            {u"INSERTSQL"_s, ftString}, {u"MODIFYSQL"_s, ftString}, {u"DELETESQL"_s, ftString},
            {u"ALIASID"_s, ftString}};
        std::vector<Variant> row {
            name, u"ID"_s, u"INSERT 1"_s, u"UPDATE 1"_s, u"DELETE 1"_s, u"MAIN"_s};
        for (const auto &[column, value] : c.columns) {
            columns.push_back({column, ftString});
            row.push_back(value);
        }
        DescLists()->LoadListsFrom(table(name, columns, {row}));
        TListDesc *list = DescLists()->FindList(name);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->TableName(), c.table);
        EXPECT_EQ(list->AliasID(), c.alias);
        EXPECT_EQ(list->EntryDesc()->Key(), c.key);
        // These four columns have no alternatives, so their values must be the same in every case.
        EXPECT_EQ(list->PrimaryFields(), u"ID"_s);
        EXPECT_EQ(list->InsertSQL(), u"INSERT 1"_s);
        EXPECT_EQ(list->ModifySQL(), u"UPDATE 1"_s);
        EXPECT_EQ(list->DeleteSQL(), u"DELETE 1"_s);
    }
}

// Within one table, two rows naming one list (in another case) are told in one box; rows of
// another table naming a list again fill it without a word, as a second setup alias does.
TEST_F(KivListRegistry, TwoRowsOfOneTableNamingOneListAreTold)
{
    // The message box is answered by the presenter, which keeps each request. The answers have to
    // be installed before the load, as the box is shown during it.
    AnsweringPresenter presenter({IDOK, IDOK});
    ScopedMessagePresenter scope(presenter);
    TKIVDescList *registry = DescLists();
    // GOODS and SHAPES each come twice with different spelling. The single message lists the pairs
    // in row order and quotes both spellings, the first one before the repeated one.
    registry->LoadListsFrom(table(u"Lists"_s, listColumns,
        {{u"GOODS"_s, u"Товары"_s, {}, u"GOODS"_s, 0, {}, {}, u"MAIN"_s},
            {u"SHAPES"_s, u"Шаблон"_s, {}, u"SHAPES"_s, 0, {}, {}, u"MAIN"_s},
            {u"goods"_s, u"Дубль"_s, {}, u"UNITS"_s, 0, {}, {}, u"MAIN"_s},
            {u"Shapes"_s, u"Дубль"_s, {}, u"UNITS"_s, 0, {}, {}, u"MAIN"_s}}));
    ASSERT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(presenter.requests[0].text,
        u"Списки описаны дважды (действует последнее описание): «GOODS» и «goods», «SHAPES» и "
        u"«Shapes»"_s);
    // The warning does not reject the row: the caption is that of the last description, as the
    // message says.
    EXPECT_EQ(registry->FindList(u"GOODS"_s)->GetDisplayName(), u"Дубль"_s);

    // Goods is already registered here, yet no second box appears, because repetition is counted
    // within one load and not against the registry.
    registry->LoadListsFrom(table(u"Store"_s, listColumns,
        {{u"Goods"_s, u"Товары склада"_s, {}, u"GOODS"_s, 0, {}, {}, u"STORE"_s}}));
    EXPECT_EQ(presenter.requests.size(), 1);
    EXPECT_EQ(registry->FindList(u"GOODS"_s)->GetDisplayName(), u"Товары склада"_s);
}

TEST_F(KivListRegistry, ADataSetWithoutItsKeyFieldRaisesAndKeepsWhatWasRead)
{
    // A good table is loaded first, so there is something that the two failing loads could damage.
    TKIVDescList *registry = DescLists();
    registry->LoadListsFrom(table(u"Lists"_s, listColumns,
        {{u"GOODS"_s, u"Товары"_s, {}, u"GOODS"_s, 0, {}, {}, u"MAIN"_s}}));
    TProbeDataSet *noKey = table(u"NoKey"_s, {{u"NAME"_s, ftString}}, {{u"x"_s}});
    // Both loaders must raise with ROOTID in the message; indexOf gives -1 when the text is
    // absent. The same data set serves both calls, as neither gets as far as using its row.
    EXPECT_NE(messageOf([&] { registry->LoadListsFrom(noKey); }).indexOf(u"ROOTID"_s), -1);
    EXPECT_NE(messageOf([&] { registry->LoadPropsFrom(noKey); }).indexOf(u"ROOTID"_s), -1);
    ASSERT_NE(registry->FindList(u"GOODS"_s), nullptr);
    EXPECT_EQ(registry->FindList(u"GOODS"_s)->GetDisplayName(), u"Товары"_s);
}

// The LISTFLD columns every row set has, with the values of a plain visible column.
const std::vector<std::pair<Column, Variant>> propBase {{{u"ROOTID"_s, ftString}, Variant()},
    {{u"FIELDNAME"_s, ftString}, u"NAME"_s}, {{u"LINKLISTID"_s, ftString}, Variant()},
    {{u"LINKID"_s, ftString}, Variant()}, {{u"SEARCH"_s, ftBoolean}, true},
    {{u"DISPLAYFORMAT"_s, ftString}, Variant()}, {{u"EDITFORMAT"_s, ftString}, Variant()},
    {{u"VISIBLE"_s, ftBoolean}, true}, {{u"PROPERTYVISIBLE"_s, ftBoolean}, Variant()},
    {{u"DISPLAYWIDTH"_s, ftInteger}, 10}, {{u"NAME"_s, ftString}, u"Наименование"_s},
    {{u"DISPLAYLABEL"_s, ftString}, Variant()}, {{u"HINT"_s, ftString}, Variant()},
    {{u"SELFFIELDNAME"_s, ftString}, Variant()}, {{u"PARENTFIELDNAME"_s, ftString}, Variant()},
    {{u"PARAMNAME"_s, ftString}, Variant()}, {{u"DEFAULTVALUE"_s, ftString}, Variant()}};

// One field row, described by how it differs from propBase, with a check of the property it makes.
// Keeping the differences small shows which column causes each result.
struct PropRowCase
{
    const char *name;
    // Further columns of the row set, with this row's values (an invalid Variant is a Null).
    std::vector<std::pair<Column, Variant>> extra;
    // Values of base columns that differ.
    std::vector<std::pair<QString, Variant>> values;
    // Called by EachRowGivesItsProperty with the property made. loadRow does not use it, so tests
    // that only need the row loaded leave it empty.
    std::function<void(TPropDesc *)> check;
};

// Builds field tables from propBase in two ways: loadRow for one row with changed or additional
// columns, fieldRows for many plain rows. Both give the data set a new number from the same
// counter, so the names do not clash within a test.
class KivListFields : public KivListRegistry
{
protected:
    // Loads one LISTFLD row into the list; answers the property it made.
    TPropDesc *loadRow(TListDesc *list, const PropRowCase &c)
    {
        std::vector<Column> columns;
        std::vector<Variant> row;
        for (const auto &[column, value] : propBase) {
            columns.push_back(column);
            Variant v = value;
            for (const auto &[name, changed] : c.values)
                if (name == column.name)
                    v = changed;
            // ROOTID comes from the list passed in, even if the case names another value. The row
            // thus belongs to a registered list and is not skipped.
            row.push_back(column.name == u"ROOTID"_s ? Variant(list->GetName()) : v);
        }
        for (const auto &[column, value] : c.extra) {
            columns.push_back(column);
            row.push_back(value);
        }
        // New properties are appended, so the old count is the position of the one just loaded. A
        // sum title list adds a title after it and grows by two, which is why the check asks for
        // more than before and not for one more. A row repeating a known property would fail here.
        const int before = list->Props()->Count();
        DescLists()->LoadPropsFrom(table(u"Fields%1"_s.arg(++m_sets), columns, {row}));
        EXPECT_GT(list->Props()->Count(), before);
        return list->Props()->PropAt(before);
    }

    // A LISTFLD row set of plain visible columns, one row per list and field name.
    TProbeDataSet *fieldRows(const std::vector<std::pair<QString, QString>> &listsAndFields)
    {
        std::vector<Column> columns;
        std::vector<Variant> base;
        for (const auto &[column, value] : propBase) {
            columns.push_back(column);
            base.push_back(value);
        }
        std::vector<std::vector<Variant>> rows;
        for (const auto &[list, field] : listsAndFields) {
            // The row is copied from the base and two cells are replaced by position: 0 is ROOTID
            // and 1 is FIELDNAME. Those two must stay the first entries of propBase.
            rows.push_back(base);
            rows.back()[0] = list;
            rows.back()[1] = field;
        }
        return table(u"Fields%1"_s.arg(++m_sets), columns, rows);
    }

    // Raised before use, so the first data set of a test is named Fields1.
    int m_sets = 0;
};

TEST_F(KivListFields, EachRowGivesItsProperty)
{
    // These optional columns are absent from propBase, because a missing column and a Null value
    // can lead to different results and the cases need both.
    const Column index {u"INDEX"_s, ftInteger};
    const Column aindex {u"AINDEX"_s, ftInteger};
    const Column custom {u"CUSTOMFIELD"_s, ftBoolean};
    const std::vector<PropRowCase> cases {
        {"a text read from a column that is no string field",
            {{{u"PROPERTYNAME"_s, ftInteger}, 42}}, {},
            [](TPropDesc *p) { EXPECT_EQ(p->PropertyName(), u"42"_s); }},
        {"field name in lower case", {}, {{u"FIELDNAME"_s, u"price_1"_s}},
            [](TPropDesc *p) { EXPECT_EQ(p->GetName(), u"PRICE_1"_s); }},
        {"Cyrillic letters stay", {}, {{u"FIELDNAME"_s, u"цена_x"_s}},
            [](TPropDesc *p) { EXPECT_EQ(p->GetName(), u"цена_X"_s); }},
        {"a trailing underscore stays on this server", {}, {{u"FIELDNAME"_s, u"price_"_s}},
            [](TPropDesc *p) { EXPECT_EQ(p->GetName(), u"PRICE_"_s); }},
        {"edit format ;;", {}, {{u"EDITFORMAT"_s, u";;"_s}},
            [](TPropDesc *p) {
                // The text ;; is a sign and not a format: the property becomes read-only and its
                // edit format stays empty. Any code that writes the format back has to keep the
                // two apart.
                EXPECT_EQ(p->EditFormat(), QString());
                EXPECT_TRUE(p->ReadOnly());
            }},
        {"another edit format", {}, {{u"EDITFORMAT"_s, u"0.00"_s}},
            [](TPropDesc *p) {
                EXPECT_EQ(p->EditFormat(), u"0.00"_s);
                EXPECT_FALSE(p->ReadOnly());
            }},
        {"property visible null follows visible", {}, {},
            [](TPropDesc *p) {
                // The base row has VISIBLE true and PROPERTYVISIBLE Null, so the second flag takes
                // the value of the first. An explicit false, as in the next case, is kept.
                EXPECT_TRUE(p->GetField()->Visible());
                EXPECT_TRUE(p->GetField()->PropertyVisible());
                EXPECT_EQ(p->GetField()->DisplayWidth(), 10);
            }},
        {"property visible false", {}, {{u"PROPERTYVISIBLE"_s, false}},
            [](TPropDesc *p) {
                EXPECT_TRUE(p->GetField()->Visible());
                EXPECT_FALSE(p->GetField()->PropertyVisible());
            }},
        {"INDEX null, AINDEX 3", {{index, Variant()}, {aindex, 3}}, {},
            [](TPropDesc *p) { EXPECT_EQ(p->GetField()->GetIndex(), 3); }},
        {"INDEX before AINDEX", {{index, 2}, {aindex, 3}}, {},
            [](TPropDesc *p) { EXPECT_EQ(p->GetField()->GetIndex(), 2); }},
        {"no index column", {}, {}, [](TPropDesc *p) { EXPECT_EQ(p->GetField()->GetIndex(), 0); }},
        {"TAG null, ATAG 7", {{{u"TAG"_s, ftInteger}, Variant()}, {{u"ATAG"_s, ftInteger}, 7}}, {},
            [](TPropDesc *p) { EXPECT_EQ(p->Owner()->Tag(), 7); }},
        {"line breaks in caption and label", {},
            {{u"NAME"_s, u"Цена~'за~'ед."_s}, {u"DISPLAYLABEL"_s, u"Цена,~'руб."_s},
                {u"HINT"_s, u"Цена~'продажи"_s}},
            [](TPropDesc *p) {
                // The pair ~' becomes a carriage return in the caption and in the label, while the
                // hint keeps both characters as read.
                EXPECT_EQ(p->GetDisplayName(), u"Цена\rза\rед."_s);
                EXPECT_EQ(p->DisplayLabel(), u"Цена,\rруб."_s);
                EXPECT_EQ(p->FieldHint(), u"Цена~'продажи"_s);
            }},
        {"line breaks at both ends, side by side, after a tilde", {},
            {{u"NAME"_s, u"~'~~'A~'"_s}, {u"DISPLAYLABEL"_s, u"~'~'~"_s}},
            [](TPropDesc *p) {
                // Read from the left, ~'~~'A~' gives a break, a lone tilde, a break, the letter A
                // and a break. A tilde is removed only together with the quote right after it.
                EXPECT_EQ(p->GetDisplayName(), u"\r~\rA\r"_s);
                EXPECT_EQ(p->DisplayLabel(), u"\r\r~"_s);
            }},
        {"ID without CUSTOMFIELD column", {}, {{u"FIELDNAME"_s, u"id"_s}},
            [](TPropDesc *p) { EXPECT_TRUE(p->CustomField()); }},
        {"ROOTID with CUSTOMFIELD null", {{custom, Variant()}}, {{u"FIELDNAME"_s, u"ROOTID"_s}},
            [](TPropDesc *p) { EXPECT_TRUE(p->CustomField()); }},
        {"ID with CUSTOMFIELD false", {{custom, false}}, {{u"FIELDNAME"_s, u"ID"_s}},
            [](TPropDesc *p) { EXPECT_FALSE(p->CustomField()); }},
        {"other name without CUSTOMFIELD", {}, {},
            [](TPropDesc *p) { EXPECT_FALSE(p->CustomField()); }},
        {"other name with CUSTOMFIELD true", {{custom, true}}, {},
            [](TPropDesc *p) { EXPECT_TRUE(p->CustomField()); }},
        {"property name and link ID default to the name", {}, {},
            [](TPropDesc *p) {
                // PROPERTYNAME is not in the row set and LINKID is Null, so both fall back to the
                // field name.
                EXPECT_EQ(p->PropertyName(), u"NAME"_s);
                EXPECT_EQ(p->Link()->LinkID(), u"NAME"_s);
            }},
        {"own property name becomes the link ID", {{{u"PROPERTYNAME"_s, ftString}, u"Title"_s}}, {},
            [](TPropDesc *p) {
                // The link ID follows the property name and not the field name when the two
                // differ, and keeps its letter case: Title, not TITLE.
                EXPECT_EQ(p->PropertyName(), u"Title"_s);
                EXPECT_EQ(p->Link()->LinkID(), u"Title"_s);
            }},
        {"link columns",
            {{{u"LISTFIELDNAME"_s, ftString}, Variant()},
                {{u"NEXTFIELDNAME"_s, ftString}, u"STORE"_s}},
            {{u"LINKLISTID"_s, u"WAREHOUSES"_s}, {u"LINKID"_s, u"WH"_s}},
            [](TPropDesc *p) {
                // LISTFIELDNAME is Null, and the lookup key then becomes ROOTID. The explicit
                // LINKID wins over the name that would otherwise be used.
                EXPECT_EQ(p->Link()->LinkListID(), u"WAREHOUSES"_s);
                EXPECT_EQ(p->Link()->LookupKeyField(), u"ROOTID"_s);
                EXPECT_EQ(p->Link()->NextFieldName(), u"STORE"_s);
                EXPECT_EQ(p->Link()->LinkID(), u"WH"_s);
            }},
        {"ISIMAGEINDEX before IMAGEDISPLAY",
            {{{u"ISIMAGEINDEX"_s, ftBoolean}, false}, {{u"IMAGEDISPLAY"_s, ftBoolean}, true}}, {},
            [](TPropDesc *p) { EXPECT_FALSE(p->ImageDisplay()); }},
        {"the four style texts",
            {{{u"TITLESTYLE"_s, ftString}, u"T"_s}, {{u"STANDARDSTYLE"_s, ftString}, u"S"_s},
                {{u"SELECTEDROWSTYLE"_s, ftString}, u"R"_s},
                {{u"SELECTEDCELLSTYLE"_s, ftString}, u"C"_s}},
            {},
            [](TPropDesc *p) {
                EXPECT_EQ(p->TitleStyleName(), u"T"_s);
                EXPECT_EQ(p->StandardStyleName(), u"S"_s);
                EXPECT_EQ(p->SelectedRowStyleName(), u"R"_s);
                EXPECT_EQ(p->SelectedCellStyleName(), u"C"_s);
            }},
        {"texts of the row",
            {{{u"ROLE"_s, ftInteger}, 4}, {{u"REQUIRED"_s, ftBoolean}, true},
                {{u"STANDARDSTYLE"_s, ftString}, u"Flip;Std;Search"_s},
                {{u"IMAGEDISPLAY"_s, ftBoolean}, true}},
            {{u"SELFFIELDNAME"_s, u"own_id"_s}, {u"PARAMNAME"_s, u"INC"_s},
                {u"DEFAULTVALUE"_s, u"1"_s}, {u"PARENTFIELDNAME"_s, u".parent"_s}},
            [](TPropDesc *p) {
                // Several conversions meet in this row: own_id is stored in upper case, Std is the
                // middle one of three style pieces, and .parent becomes the name PARENT at level
                // 2, with its leading dot removed.
                EXPECT_EQ(p->Role(), 4);
                EXPECT_TRUE(p->Required());
                EXPECT_EQ(p->StylePiece(1, 2), u"Std"_s);
                EXPECT_TRUE(p->ImageDisplay());
                EXPECT_EQ(p->SelfFieldName(), u"OWN_ID"_s);
                EXPECT_EQ(p->ParamName(), u"INC"_s);
                EXPECT_EQ(p->DefaultValue(), u"1"_s);
                EXPECT_EQ(p->ParentFieldName(), u"PARENT"_s);
                EXPECT_EQ(p->ParentFieldLevel(), 2);
                EXPECT_TRUE(p->Search());
            }},
        {"ISIMAGEINDEX before IMAGEDISPLAY",
            {{{u"ISIMAGEINDEX"_s, ftBoolean}, Variant()}, {{u"IMAGEDISPLAY"_s, ftBoolean}, true}},
            {}, [](TPropDesc *p) { EXPECT_FALSE(p->ImageDisplay()); }},
    };
    TKIVDescList *registry = DescLists();
    int n = 0;
    for (const PropRowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case, L1, L2 and so on, because loadRow expects a property that the
        // list does not have yet and most cases use the same field name.
        TListDesc *list = registry->AddListDesc(u"L%1"_s.arg(++n));
        TPropDesc *prop = loadRow(list, c);
        ASSERT_NE(prop, nullptr);
        c.check(prop);
    }
}

// A row that names no list leaves the property's link unmade, with its ID kept; asked for, the link
// reads as a made one would. A later row without a list takes a made link out of its target.
TEST_F(KivListFields, ALinkIsMadeOnlyForARowThatNamesAList)
{
    // For each row: whether loading makes a link object, the link ID the property must answer
    // either way, and the list that the link points to.
    struct LinkCase
    {
        const char *name;
        std::vector<std::pair<QString, Variant>> values;
        bool made;
        QString linkID;
        QString target;
    };
    // An empty list name counts as none, like a Null. A link ID alone does not make a link either;
    // it is kept by the property.
    const std::vector<LinkCase> cases {
        {"no list, no link ID", {}, false, u"NAME"_s, {}},
        {"no list, a link ID", {{u"LINKID"_s, u"N"_s}}, false, u"N"_s, {}},
        {"an empty list name", {{u"LINKLISTID"_s, u""_s}}, false, u"NAME"_s, {}},
        {"a list", {{u"LINKLISTID"_s, u"WAREHOUSES"_s}}, true, u"NAME"_s, u"WAREHOUSES"_s},
        {"a list and a link ID", {{u"LINKLISTID"_s, u"WAREHOUSES"_s}, {u"LINKID"_s, u"WH"_s}}, true,
            u"WH"_s, u"WAREHOUSES"_s},
    };
    TKIVDescList *registry = DescLists();
    int n = 0;
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        TListDesc *list = registry->AddListDesc(u"LINKS%1"_s.arg(++n));
        TPropDesc *prop = loadRow(list, {c.name, {}, c.values, {}});
        ASSERT_NE(prop, nullptr);
        // LinkIfMade has to be asked before Link, because Link makes the missing object and would
        // turn every case into a made one. LinkID answers from the property and leaves the link
        // unmade.
        EXPECT_EQ(prop->LinkIfMade() != nullptr, c.made);
        EXPECT_EQ(prop->LinkID(), c.linkID);
        registry->ResolveLinks();
        EXPECT_EQ(prop->LinkIfMade() != nullptr, c.made) << "resolving makes no link";
        // From here on every case has a link object. One made now must carry what a link made
        // during loading carries: the link ID, the target, the default lookup key and its
        // property.
        TLinkDesc *link = prop->Link();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->LinkID(), c.linkID);
        EXPECT_EQ(link->LinkListID(), c.target);
        EXPECT_EQ(link->LookupKeyField(), u"ROOTID"_s);
        EXPECT_EQ(link->SourcePropDesc(), prop);

        // The same property again without a list.
        registry->LoadPropsFrom(fieldRows({{list->GetName(), prop->GetName()}}));
        // The plain row names the same property, so neither the property nor its link is replaced.
        // The link leaves its target's collection, and its ID goes back to the property's name, as
        // LINKID is Null.
        EXPECT_EQ(list->Props()->PropByName(prop->GetName()), prop);
        EXPECT_EQ(prop->Link(), link);
        EXPECT_EQ(link->Collection(), nullptr);
        EXPECT_EQ(link->LinkID(), u"NAME"_s);
    }
}

TEST_F(KivListFields, ASumTitleListFollowsEachColumnWithATitleOfItsTexts)
{
    TListDesc *sums = DescLists()->AddListDesc(u"SUMS"_s);
    // The parent ID is set before any row is loaded, as the titles are made while the columns come
    // in.
    sums->SetParentID(TListDesc::SumTitleParentID);
    const Column index {u"INDEX"_s, ftInteger};
    // QTY takes place 0 and its title place 1. SUM asks for index 1, is moved to 2 behind that
    // title, and its own title gets 3.
    loadRow(sums,
        {"first", {{index, 0}}, {{u"FIELDNAME"_s, u"QTY"_s}, {u"NAME"_s, u"Кол-во"_s}}, nullptr});
    loadRow(sums,
        {"second", {{index, 1}}, {{u"FIELDNAME"_s, u"SUM"_s}, {u"NAME"_s, u"Сумма"_s}}, nullptr});
    TPropDescList *props = sums->Props();
    ASSERT_EQ(props->Count(), 4);
    struct Expected
    {
        QString name;
        int index;
        QString caption;
    };
    // Title names are built from the index of their column: 0 gives 0C and 2 gives -2C. The title
    // repeats the caption of the column it follows.
    const std::vector<Expected> expected {{u"QTY"_s, 0, u"Кол-во"_s}, {u"0C"_s, 1, u"Кол-во"_s},
        {u"SUM"_s, 2, u"Сумма"_s}, {u"-2C"_s, 3, u"Сумма"_s}};
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name.toStdString());
        TPropDesc *prop = props->PropByName(e.name);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->GetField()->GetIndex(), e.index);
        EXPECT_EQ(prop->GetDisplayName(), e.caption);
    }
    // The companion of index 0 is not a title; the one of index 1 is, by its name.
    EXPECT_FALSE(props->PropByName(u"0C"_s)->GetName().startsWith(u'-'));
}

TEST_F(KivListFields, ARowSetWithoutARequiredColumnIsRefusedBeforeAnyRow)
{
    // The list exists and the row names it, so a property would be made if the loader began
    // reading rows before it had checked the columns.
    TListDesc *goods = DescLists()->AddListDesc(u"GOODS"_s);
    TProbeDataSet *partial = table(u"Partial"_s,
        {{u"ROOTID"_s, ftString}, {u"FIELDNAME"_s, ftString}, {u"NAME"_s, ftString}},
        {{u"GOODS"_s, u"PRICE"_s, u"Цена"_s}});
    const QString message = messageOf([&] { DescLists()->LoadPropsFrom(partial); });
    // The message must name a missing column as well as the data set, which lets a user find the
    // faulty table.
    EXPECT_NE(message.indexOf(u"LINKLISTID"_s), -1) << message.toStdString();
    EXPECT_NE(message.indexOf(u"Partial"_s), -1) << message.toStdString();
    EXPECT_EQ(goods->Props()->Count(), 0);
}

TEST_F(KivListFields, RowsOfUnknownListsAreSkippedAndTheDebugTextsComeInOrder)
{
    // NOWHERE stands between two rows of a known list, so the test also shows that skipping a row
    // does not end the load.
    DescLists()->AddListDesc(u"GOODS"_s);
    debugTexts().clear();
    DescLists()->LoadPropsFrom(
        fieldRows({{u"GOODS"_s, u"NAME"_s}, {u"NOWHERE"_s, u"X"_s}, {u"GOODS"_s, u"PRICE"_s}}));
    EXPECT_EQ(DescLists()->FindList(u"GOODS"_s)->Props()->Count(), 2);
    EXPECT_EQ(DescLists()->FindList(u"NOWHERE"_s), nullptr);
    // A skipped row writes no text of its own: there are three rows but only two texts ending in a
    // list and a field.
    EXPECT_EQ(debugTexts(),
        (QStringList {u"TKIVDescList.LoadPropsFrom.1"_s,
            u"TKIVDescList.LoadPropsFrom.2 ... 'GOODS', 'NAME'"_s,
            u"TKIVDescList.LoadPropsFrom.2 ... 'GOODS', 'PRICE'"_s,
            u"TKIVDescList.LoadPropsFrom.3 ... complete"_s}));
}

// Rows of one list may come apart and in another letter case: each row still goes to its own
// list, in row order, and an unknown list's rows are skipped wherever they stand.
TEST_F(KivListFields, RowsOfAListNeedNotComeTogether)
{
    TKIVDescList *registry = DescLists();
    registry->AddListDesc(u"GOODS"_s);
    registry->AddListDesc(u"Склад"_s);
    // The order of the rows is mixed on purpose, and goods and СКЛАД repeat a list in another
    // case. A loader that remembers the last list it found must still look again when the name
    // changes, also after an unknown one.
    registry->LoadPropsFrom(fieldRows({{u"GOODS"_s, u"NAME"_s}, {u"Склад"_s, u"CODE"_s},
        {u"NOWHERE"_s, u"X"_s}, {u"goods"_s, u"PRICE"_s}, {u"СКЛАД"_s, u"PLACE"_s},
        {u"NOWHERE"_s, u"Y"_s}, {u"GOODS"_s, u"UNIT"_s}}));
    const auto names = [&](const QString &list) {
        QStringList found;
        TPropDescList *props = registry->FindList(list)->Props();
        for (int i = 0; i < props->Count(); ++i)
            found << props->PropAt(i)->GetName();
        return found;
    };
    // Three of the rows belong to GOODS in either spelling, and their properties keep the order of
    // the rows.
    EXPECT_EQ(names(u"GOODS"_s), (QStringList {u"NAME"_s, u"PRICE"_s, u"UNIT"_s}));
    EXPECT_EQ(names(u"Склад"_s), (QStringList {u"CODE"_s, u"PLACE"_s}));
    EXPECT_EQ(registry->FindList(u"NOWHERE"_s), nullptr);
}

// Lists whose rows repeat names and texts (as a setup's lists do) read each row as if alone:
// a text with "~'" is broken only where the column breaks it, a hint equal to a broken caption
// stays as read, and a text changed on one property afterwards leaves the others as read.
TEST_F(KivListFields, RepeatedTextsReadAsEachRowGivesThem)
{
    TKIVDescList *registry = DescLists();
    const QStringList names {u"A"_s, u"B"_s, u"C"_s};
    for (const QString &list : names)
        registry->AddListDesc(list);
    std::vector<Column> columns;
    std::vector<Variant> base;
    for (const auto &[column, value] : propBase) {
        columns.push_back(column);
        base.push_back(value);
    }
    // Finds a column's position by name. An unknown name is reported as a failure and answered
    // with 0, so the lambda still returns a valid index.
    const auto at = [&](const QString &name) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == name)
                return i;
        ADD_FAILURE() << name.toStdString();
        return std::size_t(0);
    };
    struct Row
    {
        const char *field;
        const char16_t *caption;
        const char16_t *label;
        const char16_t *hint;
    };
    // The first two rows name one property in different case, so the second overwrites the first.
    // The same text appears as caption, label and hint, of which only the first two may have ~'
    // replaced.
    const Row rows[] = {{"code", u"Код~'товара", u"Код~'товара", u"Код~'товара"},
        {"CODE", u"Код", u"Код~'товара", u"Код"}, {"name", u"Код~'товара", u"", u"Код~'товара"}};
    std::vector<std::vector<Variant>> values;
    for (const QString &list : names) {
        for (const Row &row : rows) {
            values.push_back(base);
            values.back()[at(u"ROOTID"_s)] = list;
            // The list's letter is added in lower case, so list A gets codea, CODEa and namea. In
            // upper case these are the two names CODEA and NAMEA.
            values.back()[at(u"FIELDNAME"_s)] = QString::fromLatin1(row.field) + list.toLower();
            values.back()[at(u"NAME"_s)] = QString::fromUtf16(row.caption);
            values.back()[at(u"DISPLAYLABEL"_s)] = QString::fromUtf16(row.label);
            values.back()[at(u"HINT"_s)] = QString::fromUtf16(row.hint);
        }
    }
    // The same field names in every list, too.
    for (const QString &list : names)
        for (const char *field : {"ID", "id"}) {
            // ID comes twice in each list, in two spellings, and in all three lists. It must stay
            // one property per list and not be shared between lists.
            values.push_back(base);
            values.back()[at(u"ROOTID"_s)] = list;
            values.back()[at(u"FIELDNAME"_s)] = QString::fromLatin1(field);
        }
    registry->LoadPropsFrom(table(u"Fields"_s, columns, values));
    // Applies the replacement expected of the loader to a whole text, so the expectations can be
    // written from the same rows that were loaded.
    const auto broken
        = [](const char16_t *text) { return QString::fromUtf16(text).replace(u"~'"_s, u"\r"_s); };
    for (const QString &list : names) {
        SCOPED_TRACE(list.toStdString());
        TPropDescList *props = registry->FindList(list)->Props();
        // Five rows per list leave three properties: CODE and NAME with the list's letter, and ID.
        ASSERT_EQ(props->Count(), 3);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            TPropDesc *prop = props->PropAt(i);
            // Property 0 is compared with the second row, as that one overwrote the first;
            // property 1 is compared with the third.
            const Row &row = rows[std::size_t(i == 0 ? 1 : 2)];
            EXPECT_EQ(prop->GetName(), (QString::fromLatin1(row.field) + list).toUpper());
            EXPECT_EQ(prop->GetDisplayName(), broken(row.caption));
            EXPECT_EQ(prop->FieldHint(), QString::fromUtf16(row.hint));
        }
        // "code..." and "CODE..." name one property: the later row wins.
        EXPECT_EQ(props->PropAt(0)->DisplayLabel(), broken(u"Код~'товара"));
        EXPECT_EQ(props->PropAt(2)->GetName(), u"ID"_s);
        EXPECT_TRUE(props->PropAt(2)->CustomField());
    }
    // The texts and the name of one property of list A are changed. Lists B and C were loaded with
    // equal captions and hints, so any storage shared between equal texts must not let the change
    // through to them.
    TPropDesc *changed = registry->FindList(u"A"_s)->Props()->PropAt(1);
    changed->SetTexts(u"Другое"_s, u"Другая"_s, u"Иная"_s);
    changed->Rename(u"OTHER"_s);
    for (const QString &list : {u"B"_s, u"C"_s}) {
        TPropDesc *prop = registry->FindList(list)->Props()->PropAt(1);
        EXPECT_EQ(prop->GetDisplayName(), broken(u"Код~'товара"));
        EXPECT_EQ(prop->FieldHint(), u"Код~'товара"_s);
        EXPECT_EQ(prop->GetName(), u"NAME"_s + list);
    }
}

// The loader leaves a property's default view to wait until its list's views or one of its
// field views are asked for. Twins, one list loaded and one read row by row through the property
// components (each view made at once), go through the same steps: after each step both read the
// same, views and columns included.
TEST_F(KivListFields, AWaitingDefaultViewReadsAsOneMadeAtOnce)
{
    using TwinStep = std::function<void(TListDesc *)>;
    // The helpers take the list and search it again at each call, because every step is run on two
    // lists and may follow a rename or a removal.
    const auto named
        = [](TListDesc *l, const QString &name) { return l->Props()->PropByName(name); };
    const auto view = [](TListDesc *l, int k) { return l->Views()->ViewAt(k); };
    // Goes through the component's name and not the property's. The component must therefore be
    // findable while the default view is still waiting.
    const TwinStep byName = [](TListDesc *l) {
        auto *found = l->ItemComponent()->FindComponent(u"B"_s);
        ASSERT_NE(found, nullptr);
        static_cast<TKIVPropDesc *>(found)->ObjectDesc()->SetDisplayName(u"Найдено"_s);
    };
    const TwinStep rename = [named](TListDesc *l) { named(l, u"B"_s)->Rename(u"Y"_s); };
    const TwinStep renameComponent
        = [named](TListDesc *l) { named(l, u"D"_s)->ItemComponent()->SetName(u"Z"_s); };
    // Moves the property itself within its list, unlike setIndex below, which changes the place
    // held by its default view.
    const TwinStep move = [named](TListDesc *l) { named(l, u"D"_s)->SetIndex(0); };
    const TwinStep viewTwo = [named, view](TListDesc *l) { named(l, u"C"_s)->ViewFor(view(l, 2)); };
    const TwinStep askColumns = [view](TListDesc *l) { view(l, 0)->ViewFields()->Count(); };
    const TwinStep setIndex = [named](TListDesc *l) { named(l, u"A"_s)->GetField()->SetIndex(0); };
    const TwinStep join = [](TListDesc *l) { l->Props()->AddProp(u"E"_s)->SetDefaultIndex(2); };
    const TwinStep copy
        = [named](TListDesc *l) { l->Props()->AddProp(u"COPY"_s)->Assign(named(l, u"C"_s)); };
    const TwinStep copyViews = [view](TListDesc *l) { view(l, 1)->AssignFieldViews(view(l, 0)); };
    // Frees the property alone, while freeComponent takes the component and the property with it.
    // Both must deal with a view that has not been made yet.
    const TwinStep freeProp = [named](TListDesc *l) { named(l, u"C"_s)->Free(); };
    const TwinStep freeComponent
        = [named](TListDesc *l) { named(l, u"A"_s)->ItemComponent()->Free(); };
    // Resolving covers the whole registry and not one list, so the list passed in is not needed,
    // and each of the two calls touches both twins.
    const TwinStep resolve = [](TListDesc *) { DescLists()->ResolveLinks(); };
    struct Case
    {
        const char *name;
        std::vector<TwinStep> steps;
    };
    // The first step of a case is the one that meets waiting views. The comparison after it reads
    // every default view and thereby makes it, so later steps work on made ones.
    const std::vector<Case> cases {
        {"asked by name from the list's component", {byName, askColumns}},
        {"renamed, then placed", {rename, setIndex}},
        {"renamed through its component", {renameComponent, viewTwo}},
        {"moved in the list", {move, askColumns}},
        {"viewed in a set-up", {viewTwo, setIndex}},
        {"the list's columns asked", {askColumns}},
        {"placed anew", {setIndex, askColumns}},
        {"a property joins later", {join, askColumns}},
        {"copied into a new property", {copy, viewTwo}},
        {"the default view copied into view one", {copyViews}},
        {"freed", {freeProp, askColumns}},
        {"freed with its component", {freeComponent, askColumns}},
        {"the links resolved", {resolve}},
    };
    // What a list reads as: each property with its component and default view, then each view's
    // columns with their places.
    const auto reading = [](TListDesc *l) {
        // Turns a list into text so that one comparison covers names, component tags, flags,
        // widths and the columns of each view. The default views are asked for here, which ends
        // their waiting.
        QStringList out;
        for (int i = 0; i < l->Props()->Count(); ++i) {
            TPropDesc *p = l->Props()->PropAt(i);
            TCoItemComponent *component = p->ItemComponent();
            TDefaultFieldView *standard = p->GetField();
            out << u"%1(%2) %3 tag %4 found %5: %6 %7 %8/%9 w%10 views %11"_s.arg(p->GetName(),
                p->GetDisplayName(), component->Name(), QString::number(component->Tag()),
                QString::number(l->ItemComponent()->FindComponent(p->GetName()) == component),
                QString::number(standard->GetIndex()), QString::number(standard->Indexed()),
                QString::number(standard->Visible()), QString::number(standard->PropertyVisible()),
                QString::number(standard->DisplayWidth()),
                QString::number(p->FieldViews()->Count()));
        }
        for (int k = 0; k < l->Views()->Count(); ++k) {
            QStringList names;
            TViewFields *fields = l->Views()->ViewAt(k)->ViewFields();
            for (int i = 0; i < fields->Count(); ++i)
                names << fields->ViewAt(i)->Prop()->GetName() + u'@'
                        + QString::number(fields->ViewAt(i)->GetIndex());
            out << QString::number(k) + u": "_s + names.join(u',');
        }
        return out.join(u'\n');
    };
    // Out of name order and of index order; "b" is read twice, the second time with its own
    // index (that of "c": a rename changes their order), width and visibility.
    struct Row
    {
        const char16_t *field;
        int index;
        int width;
        bool visible;
        Variant propertyVisible;
        int tag;
    };
    // The five rows give four properties, C, A, B and D. The second row for b replaces index 1 by
    // 2, width 15 by 20 and tag 7 by 9, and its visibility becomes false, which the Null property
    // visibility then follows.
    const Row rows[] = {{u"c", 2, 12, true, Variant(), 3}, {u"A", 3, 10, false, true, 0},
        {u"b", 1, 15, true, false, 7}, {u"D", 1, 0, true, Variant(), 0},
        {u"B", 2, 20, false, Variant(), 9}};
    std::vector<Column> columns {{u"FIELDINDEX"_s, ftInteger}, {u"TAG"_s, ftInteger}};
    std::vector<Variant> base;
    for (const auto &[column, value] : propBase) {
        // The base columns are inserted in front of the last two, so that their positions match
        // the values collected in base. FIELDINDEX and TAG stay at the end.
        columns.insert(columns.end() - 2, column);
        base.push_back(value);
    }
    // Answers the column's position. The name has to exist: for an unknown one the result would be
    // the number of columns, past the end of a row.
    const auto at = [&columns](const QString &name) {
        return std::size_t(std::find_if(columns.begin(), columns.end(), [&](const Column &c) {
            return c.name == name;
        }) - columns.begin());
    };
    const auto rowsOf = [&](const QString &list) {
        std::vector<std::vector<Variant>> values;
        for (const Row &row : rows) {
            values.push_back(base);
            // base lacks the two additional columns. The row is lengthened here before they are
            // written by position.
            values.back().resize(columns.size());
            values.back()[at(u"ROOTID"_s)] = list;
            values.back()[at(u"FIELDNAME"_s)] = QString::fromUtf16(row.field);
            values.back()[at(u"FIELDINDEX"_s)] = row.index;
            values.back()[at(u"DISPLAYWIDTH"_s)] = row.width;
            values.back()[at(u"VISIBLE"_s)] = row.visible;
            values.back()[at(u"PROPERTYVISIBLE"_s)] = row.propertyVisible;
            values.back()[at(u"TAG"_s)] = row.tag;
        }
        return table(u"Fields%1"_s.arg(++m_sets), columns, values);
    };
    TKIVDescList *registry = DescLists();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TListDesc *early = registry->AddListDesc(u"EARLY%1"_s.arg(++n));
        TListDesc *late = registry->AddListDesc(u"LATE%1"_s.arg(n));
        // Row by row through the components, each view made as the property joins.
        TProbeDataSet *earlyRows = rowsOf(early->GetName());
        // The component's PropByName makes the property when the list does not have it yet, so
        // this loop builds the list as well as reading it. The repeated b finds the existing
        // property and reads its second row into it.
        for (earlyRows->First(); !earlyRows->Eof(); earlyRows->Next()) {
            TPropDesc *prop = static_cast<TKIVDataListDesc *>(early->ItemComponent())
                                  ->PropByName(earlyRows->FieldByName(u"FIELDNAME"_s)->AsString());
            static_cast<TKIVPropDesc *>(prop->ItemComponent())->ReadPropRow(earlyRows);
        }
        registry->LoadPropsFrom(rowsOf(late->GetName()));
        ASSERT_EQ(late->Props()->Count(), 4);
        // Checked before any step, since a loader that made the views at once would pass every
        // later comparison without testing anything.
        EXPECT_EQ(late->WaitingViews(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(late->Props()->PropAt(i)->DefaultViewWaits()) << i;
            EXPECT_FALSE(early->Props()->PropAt(i)->DefaultViewWaits()) << i;
        }
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            // The early twin goes first, but the result may not depend on it: the two lists share
            // no property, only the registry.
            c.steps[i](early);
            c.steps[i](late);
            // Compared after each step and asserted, so a difference is reported at the step that
            // caused it and not hidden by later ones.
            ASSERT_EQ(reading(late), reading(early));
        }
        // The readings have made every view that was left, and a property freed while its view
        // waited must have been taken off the count too.
        EXPECT_EQ(late->WaitingViews(), 0);
        // A property freed alone leaves its component, which would take a property in the
        // next lists made: the twins go with their components.
        early->ItemComponent()->Free();
        late->ItemComponent()->Free();
    }
}

// Each loader announces a new initial (compared in upper case, Unicode included) with one more
// " ." and its end with its own caption; a blank stands for an empty list name.
TEST_F(KivListFields, ProgressCaptionsCountTheInitialsInOrderWithTheDebugTexts)
{
    // While this lives, progress captions are recorded among the debug texts with the prefix
    // progress:, so their order relative to the loader's own texts can be checked.
    const listtest::RecordingProgressScope recording;
    TKIVDescList *registry = DescLists();
    debugTexts().clear();
    // GOODS and grid share one initial, and дерево and Дом share another. GOODS then returns after
    // the Cyrillic names and brings no new caption, so an initial counts once for the whole load
    // and not at each change.
    registry->LoadListsFrom(table(u"Lists"_s, listColumns,
        {{u"GOODS"_s}, {u"grid"_s}, {u"дерево"_s}, {u"Дом"_s}, {u"GOODS"_s}, {u"SHAPES"_s}}));
    // Gives the trace that adding one list leaves: a first text each time and a second one if the
    // list was made.
    auto added = [](const QString &name, bool made) {
        QStringList texts {u"TKIVDescList.AddListDesc('"_s + name + u"').1"_s};
        if (made)
            texts << u"TKIVDescList.AddListDesc('"_s + name + u"').2"_s;
        return texts;
    };
    const QString loading = u"progress: Загружаются списки"_s;
    // Three initials give captions with one, two and three dots. The caption comes before the
    // first list of its group, and the closing one follows the last list.
    EXPECT_EQ(debugTexts(),
        QStringList {loading + u" ."_s} + added(u"GOODS"_s, true) + added(u"grid"_s, true)
            + QStringList {loading + u" . ."_s} + added(u"дерево"_s, true) + added(u"Дом"_s, true)
            + added(u"GOODS"_s, false) + QStringList {loading + u" . . ."_s}
            + added(u"SHAPES"_s, true) + QStringList {u"progress: Списки загружены"_s});

    debugTexts().clear();
    // The unknown list and the empty list name bring a caption each, though their rows are
    // skipped. The four captions stand for G, N, the blank and Д; Grid adds none, as G was met at
    // the start.
    registry->LoadPropsFrom(fieldRows({{u"GOODS"_s, u"NAME"_s}, {u"NOWHERE"_s, u"X"_s},
        {QString(), u"Y"_s}, {u"дерево"_s, u"CODE"_s}, {u"Grid"_s, u"Z"_s}}));
    const QString fields = u"progress: Загружаются поля"_s;
    EXPECT_EQ(debugTexts(),
        (QStringList {u"TKIVDescList.LoadPropsFrom.1"_s, fields + u" ."_s,
            u"TKIVDescList.LoadPropsFrom.2 ... 'GOODS', 'NAME'"_s, fields + u" . ."_s,
            fields + u" . . ."_s, fields + u" . . . ."_s,
            u"TKIVDescList.LoadPropsFrom.2 ... 'дерево', 'CODE'"_s,
            u"TKIVDescList.LoadPropsFrom.2 ... 'Grid', 'Z'"_s,
            u"TKIVDescList.LoadPropsFrom.3 ... complete"_s, u"progress: Поля загружены"_s}));
    EXPECT_EQ(registry->FindList(u"grid"_s)->Props()->Count(), 1);
    EXPECT_EQ(ProgressStack()->Count(), 0) << "every caption is flashed, no level stays";
}

// A list whose properties carry link settings, for the resolving tests.
struct LinkedProp
{
    // Describes one property by its name, the list it links to, its link ID and the field that
    // continues its chain. With an empty linkList nothing is bound, whatever the other two say.
    QString name;
    QString linkList;
    QString linkID;
    QString next;
};

TListDesc *linkedList(const QString &name, const std::vector<LinkedProp> &props)
{
    // Builds the list through the descriptors without a data set, so the resolving tests do not
    // depend on the loaders. Link() makes the link object for each property, also for one without
    // a target.
    TListDesc *list = DescLists()->AddListDesc(name);
    for (const LinkedProp &p : props) {
        TPropDesc *prop = list->Props()->AddProp(p.name);
        prop->Link()->SetLinkListID(p.linkList);
        prop->Link()->SetLinkID(p.linkID);
        prop->Link()->SetNextFieldName(p.next);
    }
    return list;
}

// The records the diagnostic log received while the fixture lived.
class KivListLinks : public KivListRegistry
{
protected:
    QStringList logLines() const
    {
        QStringList lines;
        // All files in the directory are read, so the tests need not know how the log names them.
        // Empty lines are dropped, which makes the number of lines the number of records.
        for (const QFileInfo &file : QDir(m_dir.path()).entryInfoList(QDir::Files)) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                lines << QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        }
        return lines;
    }

    // The order of these three members matters. The log asks for the directory's path and the
    // scope refers to the log; they are destroyed in reverse, so the log is out of use before its
    // directory is removed.
    QTemporaryDir m_dir;
    DiagnosticLog m_log {[this] { return m_dir.path(); }};
    ScopedDiagnosticLog m_scope {m_log};
};

TEST_F(KivListLinks, ResolveLinksOrdersViewZeroAndBindsTheLinkChains)
{
    // STORE leads to CELL and CELL to BIN, which has no link ID. NOTE names STORE as its next
    // field but links to no list.
    TListDesc *docs = linkedList(u"DOCS"_s,
        {{u"STORE"_s, u"STORES"_s, u"S"_s, u"CELL"_s}, {u"CELL"_s, u"CELLS"_s, u"C"_s, u"BIN"_s},
            {u"BIN"_s, u"BINS"_s, {}, {}}, {u"NOTE"_s, {}, u"N"_s, u"STORE"_s}});
    // The indexes are set by position after the list is built: STORE 5, CELL 1, BIN 3 and NOTE 0.
    const std::vector<int> indexes {5, 1, 3, 0};
    for (size_t i = 0; i < indexes.size(); ++i)
        docs->Props()->PropAt(int(i))->GetField()->SetIndex(indexes[i]);
    DescLists()->ResolveLinks();

    // Each later neighbour with a smaller index takes its neighbour's position.
    std::vector<int> after;
    for (int i = 0; i < docs->Props()->Count(); ++i)
        after.push_back(docs->Props()->PropAt(i)->GetField()->GetIndex());
    // CELL with 1 follows STORE with 5 and takes position 0. NOTE with 0 follows BIN with 3 and
    // takes position 2. The other two keep their indexes, so the result is not a full sort.
    EXPECT_EQ(after, (std::vector<int> {5, 0, 3, 2}));

    TPropDesc *store = docs->Props()->PropByName(u"STORE"_s);
    TPropDesc *cell = docs->Props()->PropByName(u"CELL"_s);
    TPropDesc *bin = docs->Props()->PropByName(u"BIN"_s);
    // BIN ends the chain but adds nothing to the text, not even a separator, because its link ID
    // is empty. Next and prior still bind CELL and BIN as objects.
    EXPECT_EQ(store->Link()->LinkIDChain(), u"S;C"_s);
    EXPECT_EQ(cell->Link()->LinkIDChain(), u"C"_s);
    EXPECT_EQ(store->Link()->NextPropDesc(), cell);
    EXPECT_EQ(cell->Link()->NextPropDesc(), bin);
    EXPECT_EQ(cell->Link()->PriorPropDesc(), store);
    EXPECT_EQ(bin->Link()->NextPropDesc(), nullptr);
    // Without a linked list nothing is bound.
    EXPECT_EQ(docs->Props()->PropByName(u"NOTE"_s)->Link()->NextPropDesc(), nullptr);
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(KivListLinks, ANextFieldNameCycleEndsWithOneLogRecord)
{
    // There are two kinds of cycle here: P and Q point at each other, and SELF points at itself.
    // Resolving has to end for both.
    TListDesc *loop = linkedList(u"LOOP"_s,
        {{u"P"_s, u"X"_s, u"P"_s, u"Q"_s}, {u"Q"_s, u"X"_s, u"Q"_s, u"P"_s},
            {u"SELF"_s, u"X"_s, u"S"_s, u"SELF"_s}});
    DescLists()->ResolveLinks();
    // The chain stops before a property would be entered a second time, so P gives P;Q and SELF
    // gives just S.
    EXPECT_EQ(loop->Props()->PropByName(u"P"_s)->Link()->LinkIDChain(), u"P;Q"_s);
    EXPECT_EQ(loop->Props()->PropByName(u"SELF"_s)->Link()->LinkIDChain(), u"S"_s);
    const QStringList lines = logLines();
    // One record is written for the pair, naming the list and P. Neither Q, which lies on the same
    // cycle, nor SELF adds another.
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"'LOOP'"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"'P'"_s)) << lines[0].toStdString();
}

TEST_F(KivListLinks, UpdateLinksResolvesOnceUntilAComponentLoads)
{
    // ReadComponent finds classes by the names in the text, so they must be registered first. The
    // test takes both registrations back at its end.
    RegisterClasses({TKIVListDesc::classInfo(), TKIVPropDesc::classInfo()});
    TKIVDescList *registry = DescLists();
    TListDesc *docs = linkedList(u"DOCS"_s, {{u"STORE"_s, u"STORES"_s, u"S"_s, {}}});
    registry->UpdateLinks();
    EXPECT_TRUE(registry->LinksUpdated());
    EXPECT_EQ(docs->Props()->PropAt(0)->Link()->LinkIDChain(), u"S"_s);

    // Adding a property in code does not reset the flag. The second UpdateLinks therefore does
    // nothing and the new link's chain stays empty.
    TPropDesc *late = docs->Props()->AddProp(u"CELL"_s);
    late->Link()->SetLinkListID(u"CELLS"_s);
    late->Link()->SetLinkID(u"C"_s);
    registry->UpdateLinks();
    EXPECT_EQ(late->Link()->LinkIDChain(), QString());

    // A list component read from a form text: its own settings, its descriptor's by delegation,
    // and property components with their property's, link's and default view's settings.
    TStringStream text(u"object GoodsList: TKIVListDesc\r\n"
                       u"  CustomFields = 'PRICE;ID'\r\n"
                       u"  ParentID = 5\r\n"
                       u"  Key = 'GOODS.OPEN'\r\n"
                       u"  object Name: TKIVPropDesc\r\n"
                       u"    Tag = 1\r\n"
                       u"  end\r\n"
                       u"  object Price: TKIVPropDesc\r\n"
                       u"    CustomField = False\r\n"
                       u"    DisplayFormat = '0.00'\r\n"
                       u"    Required = True\r\n"
                       u"    ListIDFieldName = 'STORES.NAME'\r\n"
                       u"    DisplayWidth = 12\r\n"
                       u"    PropertyVisible = False\r\n"
                       u"  end\r\n"
                       u"end\r\n"_s);
    auto *component = static_cast<TKIVListDesc *>(ReadComponent(&text, nullptr));
    ASSERT_NE(component, nullptr);
    // The component was read without an owner, and the registry took it over and made a descriptor
    // for it.
    EXPECT_EQ(component->Owner(), registry);
    TListDesc *goods = component->GetListDesc();
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->ParentID(), 5);
    EXPECT_EQ(goods->EntryDesc()->Key(), u"GOODS.OPEN"_s);
    // Loading the component is what makes the links count as outdated again, so the UpdateLinks
    // call further down will do its work.
    EXPECT_FALSE(registry->LinksUpdated());
    ASSERT_EQ(goods->Props()->Count(), 2);
    TPropDesc *name = goods->Props()->PropAt(0);
    TPropDesc *price = goods->Props()->PropAt(1);
    // The name comes from the component text and keeps its case, while names read from field rows
    // are put in upper case.
    EXPECT_EQ(name->GetName(), u"Name"_s);
    EXPECT_EQ(name->Owner()->Owner(), component);
    EXPECT_EQ(price->GetName(), u"Price"_s);
    // Listed in CustomFields: a custom field whatever the text says.
    EXPECT_TRUE(price->CustomField());
    EXPECT_EQ(price->DisplayFormat(), u"0.00"_s);
    EXPECT_TRUE(price->Required());
    // One text holds the list and the field. The part after the dot becomes the display field.
    EXPECT_EQ(price->Link()->ListIDFieldName(), u"STORES.NAME"_s);
    EXPECT_EQ(price->Link()->DisplayFieldNames(), u"NAME"_s);
    EXPECT_EQ(price->GetField()->DisplayWidth(), 12);
    EXPECT_FALSE(price->GetField()->PropertyVisible());
    // A property joining without an index takes the last place.
    EXPECT_EQ(price->GetField()->GetIndex(), 1);

    registry->UpdateLinks();
    EXPECT_TRUE(registry->LinksUpdated());
    // This chain was empty before. The update covers all lists, so it also fills a link that had
    // nothing to do with the component just loaded.
    EXPECT_EQ(late->Link()->LinkIDChain(), u"C"_s);
    UnRegisterClass(TKIVPropDesc::classInfo());
    UnRegisterClass(TKIVListDesc::classInfo());
}

// List and property components made by code stand for their descriptors: the registry owns
// every list component, a renamed property component renames its property, assigning either
// assigns its descriptor, and one without a property ignores its settings.
TEST_F(KivListRegistry, ListAndPropertyComponentsStandForTheirDescriptors)
{
    TKIVDescList *registry = DescLists();
    const int before = registry->Lists()->Count();
    auto *made = TKIVListDesc::Create(owner());
    // The component was made for another owner, yet the registry owns it, and its descriptor is
    // appended to the registry's lists.
    EXPECT_EQ(made->Owner(), registry);
    ASSERT_NE(made->GetListDesc(), nullptr);
    EXPECT_EQ(registry->Lists()->Count(), before + 1);
    EXPECT_EQ(registry->Lists()->ListAt(before), made->GetListDesc());

    TListDesc *goods = registry->AddListDesc(u"GOODS"_s);
    auto *listComponent = static_cast<TKIVDataListDesc *>(goods->ItemComponent());
    // Asking the component for an unknown property makes it. Asking again in another case answers
    // the same one, so the count stays at 1.
    TPropDesc *price = listComponent->PropByName(u"PRICE"_s);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(listComponent->PropByName(u"price"_s), price);
    ASSERT_EQ(goods->Props()->Count(), 1);
    auto *priceComponent = dynamic_cast<TKIVPropDesc *>(price->ItemComponent());
    ASSERT_NE(priceComponent, nullptr);
    EXPECT_EQ(priceComponent->ObjectDesc(), price);
    EXPECT_EQ(priceComponent->GetLink(), price->Link());
    TPropDesc *store = goods->Props()->AddProp(u"STORE"_s);
    store->Link()->SetLinkListID(u"STORES"_s);
    store->Link()->SetLinkID(u"S"_s);
    // Setting the link copies the list and the ID into the property's own link. The two properties
    // must not end up sharing one object, which the last of these checks covers.
    priceComponent->SetLink(store->Link());
    EXPECT_EQ(price->Link()->LinkListID(), u"STORES"_s) << "the link takes over the settings";
    EXPECT_EQ(price->Link()->LinkID(), u"S"_s);
    EXPECT_NE(price->Link(), store->Link());
    priceComponent->SetName(u"COST"_s);
    EXPECT_EQ(price->GetName(), u"COST"_s);
    EXPECT_EQ(goods->Props()->PropByName(u"COST"_s), price);

    price->SetDefaultValue(u"12.5"_s);
    OwnedPtr<TParams> params(TParams::Create());
    TParam *listName = params->CreateParam(ftString, u"LIST"_s, ptInput);
    TParam *cost = params->CreateParam(ftString, u"COST"_s, ptInput);
    // A parameter assigned from a list component takes the list's name, and one assigned from a
    // property component takes the property's default value. The default value must be set before
    // the second assignment.
    listName->Assign(listComponent);
    cost->Assign(priceComponent);
    EXPECT_EQ(listName->AsString(), u"GOODS"_s);
    EXPECT_EQ(cost->AsString(), u"12.5"_s);

    // A component made without an owner has no property behind it. Writing a setting has nowhere
    // to go and reading answers 0 or an empty text instead of failing.
    OwnedPtr<TKIVPropDesc> alone(TKIVPropDesc::Create(nullptr));
    EXPECT_EQ(alone->ObjectDesc(), nullptr);
    for (const char16_t *name : {u"DisplayWidth", u"Visible", u"CustomField"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        SetOrdProp(alone.get(), QString::fromUtf16(name), 1);
        EXPECT_EQ(GetOrdProp(alone.get(), QString::fromUtf16(name)), 0);
    }
    SetStrProp(alone.get(), u"DisplayFormat"_s, u"0.00"_s);
    EXPECT_EQ(GetStrProp(alone.get(), u"DisplayFormat"_s), QString());
    EXPECT_EQ(alone->GetLink(), nullptr);
}

// A list component's text sets its commands through the entry descriptor; a shortcut text that
// names no key clears the shortcut read before it.
TEST_F(KivListRegistry, AListTextReadsItsEntriesWithTheirShortcutTexts)
{
    RegisterClasses({TKIVListDesc::classInfo()});
    // The second entry has both forms of the shortcut, the number before the text. They are read
    // in that order, so the text has the last word.
    TStringStream text(u"object GoodsList: TKIVListDesc\r\n"
                       u"  Entries = <\r\n"
                       u"    item\r\n"
                       u"      Caption = 'Open'\r\n"
                       u"      ScriptID = 'GOODS.OPEN'\r\n"
                       u"      ShortCutText = 'Ctrl+F5'\r\n"
                       u"    end\r\n"
                       u"    item\r\n"
                       u"      Caption = 'Print'\r\n"
                       u"      ScriptID = 'GOODS.PRINT'\r\n"
                       u"      ShortCut = 116\r\n"
                       u"      ShortCutText = 'Ctrl+Nothing'\r\n"
                       u"    end>\r\n"
                       u"end\r\n"_s);
    auto *component = static_cast<TKIVListDesc *>(ReadComponent(&text, nullptr));
    // The class is unregistered before the first ASSERT, since a failed ASSERT leaves the test and
    // would keep the registration for the tests that follow.
    UnRegisterClass(TKIVListDesc::classInfo());
    ASSERT_NE(component, nullptr);
    TKIVEntryDesc *entries = component->GetListDesc()->EntryDesc();
    ASSERT_EQ(entries->Entries()->Count(), 2);
    // The key of the descriptor is the script ID of its first entry.
    EXPECT_EQ(entries->Key(), u"GOODS.OPEN"_s);
    EXPECT_EQ(entries->Entries()->EntryAt(0)->GetDisplayName(), u"Open"_s);
    EXPECT_EQ(entries->Entries()->EntryAt(0)->ShortCut(), TextToShortCut(u"Ctrl+F5"_s));
    // Without this line the comparison above would also pass if the text were not understood at
    // all and both sides were 0.
    EXPECT_NE(entries->Entries()->EntryAt(0)->ShortCut(), 0);
    EXPECT_EQ(entries->Entries()->EntryAt(1)->ScriptID(), u"GOODS.PRINT"_s);
    // The number 116 was read first; Ctrl+Nothing names no key and so sets the shortcut to 0.
    EXPECT_EQ(entries->Entries()->EntryAt(1)->ShortCut(), 0);
    EXPECT_TRUE(entries->IsEntriesStored());
}

// A property component settling in its list (loaded, or joining) is a custom field when the
// list's CustomFields name it, or when it has no name; otherwise its own setting stays.
TEST_F(KivListRegistry, ASettlingPropertyTakesCustomFieldFromItsList)
{
    struct Case
    {
        const char *name;
        QString customFields;
        QString propName;
        bool custom;
    };
    const std::vector<Case> cases {
        {"no custom fields, named", {}, u"PRICE"_s, false},
        {"no custom fields, nameless", {}, {}, true},
        {"named in any case", u"ID;PRICE"_s, u"price"_s, true},
        {"not named", u"ID;NAME"_s, u"PRICE"_s, false},
    };
    TKIVDescList *registry = DescLists();
    TListDesc *goods = registry->AddListDesc(u"GOODS"_s);
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list's setting is changed before the property settles, because settling is when it
        // is looked at.
        goods->SetCustomFields(c.customFields);
        TPropDesc *loaded = goods->Props()->AddProp(u"P"_s + QString::number(++made));
        loaded->SetName(c.propName);
        // The flag starts out false, so a true found later can only come from the settling and not
        // from the property's own setting.
        loaded->SetCustomField(false);
        loaded->ItemComponent()->Loaded();
        EXPECT_EQ(loaded->CustomField(), c.custom) << "loaded";
        // Gives the first property another name, so the case's name is free in the list before the
        // second property brings it along.
        loaded->SetName(u"L"_s + QString::number(made));
        // The same property moving in from another list.
        TListDesc *before = registry->AddListDesc(u"BEFORE"_s + QString::number(made));
        TPropDesc *joining = before->Props()->AddProp(u"J"_s + QString::number(made));
        joining->SetName(c.propName);
        joining->SetCustomField(false);
        // Changing the parent component is what moves the property, descriptor and component
        // together, from its old list into GOODS.
        joining->ItemComponent()->SetParentComponent(goods->ItemComponent());
        ASSERT_EQ(ListDescOfProp(joining), goods);
        EXPECT_EQ(joining->CustomField(), c.custom) << "joining";
    }
}

TEST_F(KivListRegistry, APropertyStaysInItsListWhenAnotherListComponentIsAdded)
{
    TKIVDescList *registry = DescLists();
    TPropDesc *price = registry->AddListDesc(u"GOODS"_s)->Props()->AddProp(u"PRICE"_s);
    TListDesc *other = registry->AddListDesc(u"OTHER"_s);
    // Adding a list notifies components that already exist. PRICE must not take that news for its
    // own and move to the list that has just joined.
    EXPECT_EQ(ListDescOfProp(price), registry->FindList(u"GOODS"_s));
    EXPECT_EQ(other->Props()->Count(), 0);
}

// Records the removals it hears of, and the insertions when asked.
class TRemovalProbe : public TComponent
{
    KIV_CLASS(TRemovalProbe, TComponent)

public:
    void Notification(TComponent *component, TOperation operation) override
    {
        // The base class handles the notification first, so the probe records in addition to the
        // normal behaviour and not in its place.
        TComponent::Notification(component, operation);
        if (operation == opRemove && heard)
            heard->push_back(component);
        if (operation == opInsert && inserted)
            inserted->push_back(component);
    }
    // Both pointers may be null, and then that kind of news is not recorded. The probe does not
    // own the vectors; they belong to the test.
    std::vector<const TComponent *> *heard = nullptr;
    std::vector<const TComponent *> *inserted = nullptr;

protected:
    using TComponent::TComponent;
};

// A list joining the registry is still told to every component that may care: one owned by the
// registry and one owned by a list component, also where that list has no properties.
TEST_F(KivListRegistry, AJoiningListIsToldWhereverItMayMatter)
{
    TKIVDescList *registry = DescLists();
    TListDesc *goods = registry->AddListDesc(u"GOODS"_s);
    goods->Props()->AddProp(u"NAME"_s);
    TListDesc *bare = registry->AddListDesc(u"BARE"_s);
    // One log for each place a probe sits: directly under the registry, under a list with a
    // property, and under a list without any.
    std::vector<const TComponent *> inRegistry, inGoods, inBare;
    const std::vector<std::pair<TComponent *, std::vector<const TComponent *> *>> probes {
        {registry, &inRegistry}, {goods->ItemComponent(), &inGoods},
        {bare->ItemComponent(), &inBare}};
    // The log is attached after the probe has been created, so its own insertion is not in it and
    // the logs can be compared with exactly one entry.
    for (const auto &[owner, log] : probes)
        TRemovalProbe::Create(owner)->inserted = log;
    registry->AddListDesc(u"LATE"_s);
    TComponent *late = registry->FindList(u"LATE"_s)->ItemComponent();
    for (const auto *log : {&inRegistry, &inGoods, &inBare})
        EXPECT_EQ(*log, std::vector<const TComponent *> {late});
    // The news must not change the lists themselves: the property stays where it was and the bare
    // list stays bare.
    EXPECT_EQ(goods->Props()->Count(), 1);
    EXPECT_EQ(bare->Props()->Count(), 0);
}

// While every list is one that news of a joining list cannot change, the registry tells none of
// them; each way a list comes to own a component makes it hear: a component made under a list
// already joined, a list joining with a component of its own, a property added to a list.
TEST_F(KivListRegistry, AListThatComesToOwnAComponentHearsTheListsJoiningAfter)
{
    // The lists begin without any component of their own, so at first there is none that the
    // registry would have to tell.
    TKIVDescList *registry = DescLists();
    std::vector<TListDesc *> bare;
    for (int i = 0; i < 5; ++i)
        bare.push_back(registry->AddListDesc(u"BARE%1"_s.arg(i)));

    std::vector<const TComponent *> underJoined;
    // First way: the probe is created under a list that is already in the registry.
    auto *probe = TRemovalProbe::Create(bare[2]->ItemComponent());
    probe->inserted = &underJoined;
    registry->AddListDesc(u"SECOND"_s);
    const TComponent *second = registry->FindList(u"SECOND"_s)->ItemComponent();
    EXPECT_EQ(underJoined, std::vector<const TComponent *> {second});

    // Its component freed, the list is passed over again (and no longer keeps the walk going).
    probe->Free();
    registry->AddListDesc(u"FILLER"_s);

    // Taken out of the registry, given a component of its own, then joining again.
    std::vector<const TComponent *> underNewcomer;
    TComponent *newcomer = bare[3]->ItemComponent();
    // Second way: the list owns nothing when it leaves and has the probe when it returns, so the
    // registry has to look at what a joining list brings with it.
    registry->RemoveComponent(newcomer);
    TRemovalProbe::Create(newcomer)->inserted = &underNewcomer;
    registry->InsertComponent(newcomer);
    registry->AddListDesc(u"THIRD"_s);
    const TComponent *third = registry->FindList(u"THIRD"_s)->ItemComponent();
    // Only the last entry is compared, because the probe may have heard of other insertions before
    // THIRD, such as its own list's return.
    EXPECT_EQ(underNewcomer.back(), third);

    // A property loaded into a bare list makes its component: that list hears again, and a
    // component made under that property hears too.
    TPropDesc *prop = bare[4]->Props()->AddProp(u"NAME"_s);
    std::vector<const TComponent *> underProp;
    TRemovalProbe::Create(prop->ItemComponent())->inserted = &underProp;
    // The newcomer goes together with its probe, so the list with the new property is the only one
    // left that has to be told.
    newcomer->Free();
    registry->AddListDesc(u"FOURTH"_s);
    const TComponent *fourth = registry->FindList(u"FOURTH"_s)->ItemComponent();
    EXPECT_EQ(underProp, std::vector<const TComponent *> {fourth});
    EXPECT_EQ(bare[4]->Props()->Count(), 1);
    EXPECT_EQ(registry->FindList(u"FOURTH"_s)->Props()->Count(), 0);
}

// A list the registry heard of last, taken out, emptied and put back, is one that news cannot
// change again; coming to own a component makes it hear once more, in each way it can: a probe
// made under it, a property added to it.
TEST_F(KivListRegistry, AListHeardLastThenTakenOutHearsAgainWhenItOwnsAComponent)
{
    using Step = std::function<void(TListDesc *)>;
    const Step probeUnder = [](TListDesc *l) { TRemovalProbe::Create(l->ItemComponent()); };
    const Step addProp = [](TListDesc *l) { l->Props()->AddProp(u"CODE"_s); };
    // Clearing the properties can leave their components behind, so those are freed as well. The
    // first one is taken each time, since the list of components shrinks with every Free.
    const Step freeComponents = [](TListDesc *l) {
        l->Props()->Clear();
        while (l->ItemComponent()->ComponentCount() > 0)
            l->ItemComponent()->Components(0)->Free();
    };
    const std::vector<std::pair<const char *, Step>> cases {
        {"a probe made under it", probeUnder}, {"a property added to it", addProp}};
    int n = 0;
    for (const auto &[what, ownsOne] : cases) {
        SCOPED_TRACE(what);
        TKIVDescList *registry = DescLists();
        TListDesc *goods = registry->AddListDesc(u"GOODS%1"_s.arg(++n));
        goods->Props()->AddProp(u"NAME"_s);
        goods->Props()->AddProp(u"PRICE"_s);
        TComponent *list = goods->ItemComponent();
        // The order is what the test is about: the list leaves while it owns components, is
        // emptied outside and returns bare. What the registry remembered of it before must no
        // longer count.
        registry->RemoveComponent(list);
        freeComponents(goods);
        registry->InsertComponent(list);
        ownsOne(goods);
        std::vector<const TComponent *> heard;
        // The newest component is the probe from the first step or the property component from the
        // second. The listening probe goes below it, so the news has to travel through what the
        // list has just come to own.
        TComponent *last = list->Components(list->ComponentCount() - 1);
        auto *probe = TRemovalProbe::Create(last);
        probe->inserted = &heard;
        registry->AddListDesc(u"LATE%1"_s.arg(n));
        const TComponent *late = registry->FindList(u"LATE%1"_s.arg(n))->ItemComponent();
        EXPECT_NE(std::find(heard.begin(), heard.end(), late), heard.end());
        // Frees the probes of this round before the vector they write to goes out of scope, and
        // leaves a bare list that does not affect the next round.
        freeComponents(goods);
    }
}

// A property joining a list is told to the list component's components that may act on it:
// any component that is not a plain property component, and a property component from the
// moment it owns one. Plain property components alone are passed over.
TEST_F(KivListRegistry, APropertyJoiningIsToldWhereverItMayMatter)
{
    TListDesc *goods = DescLists()->AddListDesc(u"GOODS"_s);
    TPropDesc *name = goods->Props()->AddProp(u"NAME"_s);
    goods->Props()->AddProp(u"PRICE"_s);
    TComponent *list = goods->ItemComponent();
    // Adds a property and answers its component, which is what the probes are expected to hear of.
    const auto joined = [goods](const QString &propName) -> const TComponent * {
        return goods->Props()->AddProp(propName)->ItemComponent();
    };

    std::vector<const TComponent *> underProp;
    auto *propProbe = TRemovalProbe::Create(name->ItemComponent());
    propProbe->inserted = &underProp;
    // The list's own components are both property components. NAME is told because it owns the
    // probe, and the exact comparison shows that it is told once.
    const TComponent *code = joined(u"CODE"_s);
    EXPECT_EQ(underProp, std::vector<const TComponent *> {code});

    // Its component freed, the property is passed over again; a probe of the list's own hears.
    propProbe->Free();
    std::vector<const TComponent *> underList;
    auto *listProbe = TRemovalProbe::Create(list);
    listProbe->inserted = &underList;
    const TComponent *unit = joined(u"UNIT"_s);
    EXPECT_EQ(underList.back(), unit);
    // The first log still has its single entry, since its probe was freed before UNIT joined.
    EXPECT_EQ(underProp, std::vector<const TComponent *> {code});

    // With neither left, properties still join in order with their components under the list.
    listProbe->Free();
    joined(u"WEIGHT"_s);
    // NAME, PRICE, CODE, UNIT and WEIGHT. The count of components below is five as well, which
    // shows that both probes are gone.
    ASSERT_EQ(goods->Props()->Count(), 5);
    EXPECT_EQ(goods->Props()->PropAt(4)->GetName(), u"WEIGHT"_s);
    EXPECT_EQ(goods->Props()->PropAt(4)->ItemComponent()->Owner(), list);
    EXPECT_EQ(list->ComponentCount(), 5);
}

// Freeing the registry tells a list's leaving to whoever asked to hear of it, and no longer to
// every other list and property (that made freeing n lists cost n² calls).
TEST_F(KivListRegistry, FreeingTheRegistryTellsEachListsLeavingOnlyWhereItIsHeard)
{
    // Thirty lists are enough to tell the two behaviours apart: a probe that heard of every
    // leaving list would count far more than one.
    TKIVDescList *registry = DescLists();
    std::vector<TComponent *> made;
    for (int i = 0; i < 30; ++i) {
        TListDesc *list = registry->AddListDesc(u"LIST%1"_s.arg(i));
        list->Props()->AddProp(u"NAME"_s);
        made.push_back(list->ItemComponent());
    }
    std::vector<const TComponent *> insideFirst;
    std::vector<const TComponent *> watcherHeard;
    // Under the first list made, which the registry frees last.
    auto *inside = TRemovalProbe::Create(made.front());
    inside->heard = &insideFirst;
    // The watcher has no owner, so it outlives the registry. It hears of the one list it asked
    // about through FreeNotification.
    OwnedPtr<TRemovalProbe> watcher(TRemovalProbe::Create(nullptr));
    watcher->heard = &watcherHeard;
    watcher->FreeNotification(made[10]);

    registry->Free();
    EXPECT_EQ(DescListsIfAny(), nullptr);
    EXPECT_EQ(watcherHeard, (std::vector<const TComponent *> {made[10]}));
    // Besides its own list's property, the probe inside hears of the one list with a partner.
    const auto isList
        = [&](const TComponent *c) { return std::find(made.begin(), made.end(), c) != made.end(); };
    EXPECT_EQ(std::count_if(insideFirst.begin(), insideFirst.end(), isList), 1)
        << "removals heard: " << insideFirst.size();
    EXPECT_NE(std::find(insideFirst.begin(), insideFirst.end(), made[10]), insideFirst.end());
}

// Receives the list component's events.
class TListEventLog : public TObject
{
    KIV_CLASS(TListEventLog, TObject)

public:
    // The three handlers have the signatures of the list component's events. Each adds one line to
    // the same list, so the order between different events can be checked too.
    TListEventLog() = default;
    void CalcFields(TDataSet *dataSet) { entries << u"calc "_s + dataSet->Name(); }
    void FieldChange(TField *field) { entries << u"change "_s + field->AsString(); }
    void MasterKeys(TDataSet *dataSet, TList *keys)
    {
        entries << u"keys "_s + dataSet->Name() + u" "_s + QString::number(keys->Count());
    }
    QStringList entries;
};

// A data set that reports copying a row, as the location controls' data sets do.
class TCopyingDataSet : public TProbeDataSet
{
    KIV_CLASS(TCopyingDataSet, TProbeDataSet)

public:
    static void describe(ClassBuilder<TCopyingDataSet> &c)
    {
        // The flag is published under this name, so it can be read by property name without
        // knowing the class.
        c.prop(u"CopyDataInProgress"_s, &TCopyingDataSet::copying);
    }
    bool copying = false;

protected:
    using TProbeDataSet::TProbeDataSet;
};

TEST_F(KivListRegistry, TheListComponentPassesDataSetEventsOnAndCountsUpWhileCopying)
{
    TListDesc *goods = DescLists()->AddListDesc(u"GOODS"_s);
    auto *component = static_cast<TKIVDataListDesc *>(goods->ItemComponent());
    OwnedPtr<TListEventLog> log {TListEventLog::Create()};
    TCopyingDataSet *rows = TCopyingDataSet::Create(owner());
    // The name is part of the texts that the event log writes, as in calc Rows.
    rows->SetName(u"Rows"_s);
    rows->FieldDefs()->Add(u"CODE"_s, ftString, 10);
    rows->FieldDefs()->Add(u"NUM"_s, ftInteger, 0);
    rows->Open();
    rows->Append();
    // The starting values are chosen for counting up: 009 has leading zeros to keep, and 41 sits
    // in an integer field.
    rows->FieldByName(u"CODE"_s)->SetAsString(u"009"_s);
    rows->FieldByName(u"NUM"_s)->SetAsInteger(41);

    // Unassigned events do nothing.
    component->DoCalcFields(rows);
    component->DoFieldChange(rows->FieldByName(u"CODE"_s));
    TList keys;
    component->DoLoadMasterKeys(rows, &keys);

    component->OnCalcFields = MakeMethod<&TListEventLog::CalcFields>(log.get());
    component->OnFieldChange = MakeMethod<&TListEventLog::FieldChange>(log.get());
    component->OnLoadMasterKeys = MakeMethod<&TListEventLog::MasterKeys>(log.get());
    TPropDesc *code = goods->Props()->AddProp(u"CODE"_s);
    TPropDesc *num = goods->Props()->AddProp(u"NUM"_s);
    std::vector<OwnedPtr<TProbePropControl>> controls;
    // Each field is tied to a probe control that knows its property. From the field the list
    // component can thus reach the property and its parameter name INC.
    for (TPropDesc *prop : {code, num}) {
        prop->SetParamName(u"INC"_s);
        controls.emplace_back(TProbePropControl::Create());
        controls.back()->prop = prop;
        rows->FieldByName(prop->GetName())->SetVCLComObject(controls.back().get());
    }

    // Not copying yet, so the event passes the value on unchanged as 009.
    component->DoFieldChange(rows->FieldByName(u"CODE"_s));
    rows->copying = true;
    // While copying, the value is raised before the event goes out: 009 becomes 010 with its width
    // kept, and 41 becomes 42.
    component->DoFieldChange(rows->FieldByName(u"CODE"_s));
    component->DoFieldChange(rows->FieldByName(u"NUM"_s));
    num->SetParamName(u"inc"_s); // exactly "INC" only
    component->DoFieldChange(rows->FieldByName(u"NUM"_s));
    rows->FieldByName(u"CODE"_s)->SetAsString(u"A-1"_s); // not a number: it stays
    component->DoFieldChange(rows->FieldByName(u"CODE"_s));
    // One entry makes the event report keys Rows 1. It may be null, as the handler only counts.
    keys.Add(nullptr);
    component->DoLoadMasterKeys(rows, &keys);
    component->DoCalcFields(rows);
    // The two lines with 42 are the point: the first follows the count from 41, the second comes
    // after the parameter was renamed to inc and shows that nothing was added.
    EXPECT_EQ(log->entries,
        (QStringList {u"change 009"_s, u"change 010"_s, u"change 42"_s, u"change 42"_s,
            u"change A-1"_s, u"keys Rows 1"_s, u"calc Rows"_s}));
    // Ends the insertion begun by Append without posting the row.
    rows->Cancel();
}

// An application object: a component that answers IrApp.
class TProbeApp : public TComponent, public IrApp
{
    KIV_CLASS(TProbeApp, TComponent)

public:
    // Declares the interface to the class description, so that the object can be asked for IrApp
    // like the real application object.
    static void describe(ClassBuilder<TProbeApp> &c) { c.implements<IrApp>(); }
    // The methods do nothing and answer null. The test needs the object as an owner and as a
    // service, not for what it does.
    void RunObjScript(Variant &, TObject *, const QString &, const QString &, TField *) override { }
    IrAppRoot *GetCurrentRoot() override { return nullptr; }
    IrAppRoot *GetComponentRoot(TComponent *) override { return nullptr; }

protected:
    using TComponent::TComponent;
};

TEST_F(KivListRegistry, TheApplicationObjectOwnsTheRegistryOnceBothExist)
{
    TKIVDescList *registry = DescLists();
    // No application object is known yet, so the registry has to live without an owner.
    EXPECT_EQ(registry->Owner(), nullptr);
    TProbeApp *app = TProbeApp::Create(owner());
    RootEnv()->setService<IrApp>(app);
    // DescLists is called again after the service is set, and the registry must then belong to the
    // application object while remaining the same one.
    EXPECT_EQ(DescLists(), registry);
    EXPECT_EQ(registry->Owner(), app);
    // Made after the application object, it is owned from the start.
    registry->Free();
    EXPECT_EQ(DescLists()->Owner(), app);
    // The owner frees it; the slot and the global forget it.
    app->Free();
    EXPECT_EQ(DescListsIfAny(), nullptr);
    EXPECT_EQ(RootEnv()->service<IrLists>(), nullptr);
}

} // namespace
} // namespace kiv
