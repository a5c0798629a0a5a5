/*
 * Checks that list and field descriptions read from database tables build the same registry as
 * identical rows held in memory. Two constant tables feed both routes: one is created and filled
 * on the server and opened by a read-only query, the other becomes an in-memory data set. Each
 * route loads a fresh registry, resolves its links and turns it into text, and the two texts are
 * compared. The fixture owns the connection and remembers the tables it created, so that its
 * destructor can drop them.
 */
#include "data/descriptors/tfieldview.h"
#include "data/listregistryfixture.h"
#include "data/pgconnection.h"
#include "foundation/tcoitemcomponent.h"
#include "platform/sql/tzconnection.h"
#include "platform/sql/tzquery.h"
#include "platform/sql/tzreadonlyquery.h"
#include "support/testenv.h"

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

using listtest::Column;
using listtest::KivListRegistry;

// Metadata tables as the server keeps them: column names and types, and their rows (an invalid
// Variant is a Null).
struct MetaTable
{
    // The server type is used only by the create statement. The memory route drops it and keeps
    // the Column, so a change of type here has to be made in both halves of the pair.
    std::vector<std::pair<Column, QString>> columns; // with the server's type
    // Values are matched to columns by position. The insert statement names no columns, so a row
    // needs exactly one value per column, with Variant() where there is none.
    std::vector<std::vector<Variant>> rows;
};

// The three rows differ on purpose: a fully described list, a Cyrillic identifier without a
// component name, and a list with parent 777 whose component name starts with a blank. PARENTID is
// once Null and once 0, so both forms pass through the server.
const MetaTable listsTable {
    {{{u"ROOTID"_s, ftString}, u"varchar(40)"_s}, {{u"NAME"_s, ftString}, u"varchar(80)"_s},
        {{u"COMPONENTNAME"_s, ftString}, u"varchar(80)"_s},
        {{u"TABLENAME"_s, ftString}, u"varchar(80)"_s}, {{u"PARENTID"_s, ftInteger}, u"integer"_s},
        {{u"KEY"_s, ftString}, u"varchar(40)"_s}, {{u"CUSTOMFIELDS"_s, ftString}, u"varchar(80)"_s},
        {{u"ALIASID"_s, ftString}, u"varchar(40)"_s}},
    {{u"GOODS"_s, u"Товары"_s, u"GoodsList"_s, u"GOODS"_s, Variant(), u"GOODS.OPEN"_s, u"PRICE"_s,
         u"MAIN"_s},
        {u"дерево_корни"_s, u"Корни"_s, Variant(), u"TREE"_s, 0, Variant(), Variant(), u"MAIN"_s},
        {u"SUMS"_s, u"Итоги"_s, u" SumsTemplate"_s, u"SUMS"_s, 777, Variant(), Variant(),
            u"STORE"_s}}};

// STORE and CELL name each other as next field, in different letter case, so the link chain has to
// stop at a field it has already passed. The NOWHERE row names a list that listsTable lacks and
// must leave no line in the dump. Only AINDEX is present, so the index comes from the alternative
// column.
const MetaTable fieldsTable {
    {{{u"ROOTID"_s, ftString}, u"varchar(40)"_s}, {{u"FIELDNAME"_s, ftString}, u"varchar(40)"_s},
        {{u"LINKLISTID"_s, ftString}, u"varchar(40)"_s},
        {{u"LINKID"_s, ftString}, u"varchar(40)"_s},
        {{u"NEXTFIELDNAME"_s, ftString}, u"varchar(40)"_s},
        {{u"SEARCH"_s, ftBoolean}, u"boolean"_s},
        {{u"DISPLAYFORMAT"_s, ftString}, u"varchar(40)"_s},
        {{u"EDITFORMAT"_s, ftString}, u"varchar(40)"_s}, {{u"VISIBLE"_s, ftBoolean}, u"boolean"_s},
        {{u"PROPERTYVISIBLE"_s, ftBoolean}, u"boolean"_s}, {{u"AINDEX"_s, ftInteger}, u"integer"_s},
        {{u"DISPLAYWIDTH"_s, ftInteger}, u"integer"_s}, {{u"NAME"_s, ftString}, u"varchar(80)"_s},
        {{u"DISPLAYLABEL"_s, ftString}, u"varchar(80)"_s},
        {{u"HINT"_s, ftString}, u"varchar(80)"_s},
        {{u"SELFFIELDNAME"_s, ftString}, u"varchar(40)"_s},
        {{u"PARENTFIELDNAME"_s, ftString}, u"varchar(40)"_s},
        {{u"PARAMNAME"_s, ftString}, u"varchar(40)"_s},
        {{u"DEFAULTVALUE"_s, ftString}, u"varchar(40)"_s},
        {{u"CUSTOMFIELD"_s, ftBoolean}, u"boolean"_s}, {{u"ROLE"_s, ftInteger}, u"integer"_s}},
    {{u"GOODS"_s, u"id"_s, Variant(), Variant(), Variant(), false, Variant(), u";;"_s, false,
         Variant(), 0, 0, u"Код"_s, Variant(), Variant(), Variant(), Variant(), Variant(),
         Variant(), Variant(), Variant()},
        {u"GOODS"_s, u"store"_s, u"STORES"_s, u"S"_s, u"cell"_s, true, Variant(), Variant(), true,
            false, 1, 20, u"Склад~'товара"_s, Variant(), u"Склад"_s, u"store_id"_s, Variant(),
            Variant(), Variant(), false, 2},
        {u"GOODS"_s, u"cell"_s, u"CELLS"_s, u"C"_s, u"STORE"_s, false, Variant(), u"0"_s, true,
            Variant(), 2, 8, u"Ячейка"_s, u"Яч."_s, Variant(), Variant(), Variant(), u"INC"_s,
            u"1"_s, true, Variant()},
        {u"NOWHERE"_s, u"X"_s, Variant(), Variant(), Variant(), false, Variant(), Variant(), true,
            Variant(), 0, 0, u"X"_s, Variant(), Variant(), Variant(), Variant(), Variant(),
            Variant(), Variant(), Variant()},
        {u"SUMS"_s, u"qty"_s, Variant(), Variant(), Variant(), false, u"0.00"_s, Variant(), true,
            Variant(), 0, 10, u"Кол-во"_s, Variant(), Variant(), Variant(), Variant(), Variant(),
            Variant(), Variant(), Variant()}}};

// One line per list and per property, with what the loaders set.
QString registryDump(TKIVDescList *registry)
{
    QStringList lines;
    // The registry also holds its alias lists and built-in lists. They appear in both dumps alike
    // and so do not disturb the comparison.
    for (int i = 0; i < registry->Lists()->Count(); ++i) {
        TListDesc *list = registry->Lists()->ListAt(i);
        lines << QStringList {list->GetName(), list->GetDisplayName(),
            list->ItemComponent()->Name(), QString::number(list->IsTemplate()),
            QString::number(list->ParentID()), list->CustomFields(), list->EntryDesc()->Key(),
            list->AliasID(), list->TableName()}
                     .join(u'|');
        for (int j = 0; j < list->Props()->Count(); ++j) {
            TPropDesc *p = list->Props()->PropAt(j);
            // Asking for the field makes a default view that the loader left waiting, so the dump
            // shows settled values whichever route loaded them.
            TDefaultFieldView *v = p->GetField();
            lines << u"  "_s
                    + QStringList {p->GetName(), QString::number(v->GetIndex()),
                        QString::number(v->Visible()), QString::number(v->PropertyVisible()),
                        QString::number(v->DisplayWidth()), p->GetDisplayName(), p->DisplayLabel(),
                        p->FieldHint(), QString::number(p->CustomField()),
                        QString::number(p->ReadOnly()), p->EditFormat(), p->DisplayFormat(),
                        QString::number(p->Search()), QString::number(p->Role()),
                        p->SelfFieldName(), p->ParamName(), p->DefaultValue(),
                        p->Link()->LinkListID(), p->Link()->LinkID(), p->Link()->LinkIDChain(),
                        p->Link()->NextPropDesc() ? p->Link()->NextPropDesc()->GetName() : u"-"_s}
                          .join(u'|');
        }
    }
    return lines.join(u'\n');
}

QString sqlLiteral(const Variant &value)
{
    // An invalid Variant and a Null one both become SQL null, which is how the tables above write
    // a missing value.
    if (value.isEmpty() || value.isNull())
        return u"null"_s;
    if (value.type() == varBoolean)
        return value.toBool() ? u"true"_s : u"false"_s;
    if (value.type() == varInteger || value.type() == varSmallint)
        return value.toString();
    // Quotes inside the text are doubled, or the literal would end early: Склад~'товара is sent as
    // 'Склад~''товара' and stored with its single quote.
    return u"'"_s + value.toString().replace(u"'"_s, u"''"_s) + u"'"_s;
}

class DbListRegistry : public KivListRegistry
{
protected:
    // This body runs before the members and the base class are destroyed, so the connection and
    // owner() still serve the drop statements. Dropping here also covers a test that left early
    // through a failed ASSERT.
    ~DbListRegistry() override
    {
        for (const QString &name : m_created)
            exec(u"drop table if exists "_s + name);
    }

    void exec(const QString &sql)
    {
        // A new query is made for each statement and freed straight after it. Should ExecSQL
        // raise, Free is not reached and the query stays with its owner.
        TZQuery *q = TZQuery::Create(owner());
        q->SetConnection(m_conn);
        q->SQL()->SetText(sql);
        q->ExecSQL();
        q->Free();
    }

    // The table on the server, opened through a read-only query.
    TDataSet *serverTable(const std::string &prefix, const MetaTable &meta)
    {
        const QString name = QString::fromStdString(kivtest::uniqueName(prefix));
        QStringList defs;
        // The names are sent in lower case and without quotes, so the server's columns differ in
        // case from those of the memory table. Equal dumps therefore also show that the loaders
        // find fields in either case.
        for (const auto &[column, type] : meta.columns)
            defs << column.name.toLower() + u" "_s + type;
        exec(u"create table %1 (%2)"_s.arg(name, defs.join(u", "_s)));
        // The name is noted only once the table exists, and before any row goes in, so a failing
        // insert still leaves the table to be dropped.
        m_created << name;
        for (const std::vector<Variant> &row : meta.rows) {
            QStringList values;
            for (const Variant &value : row)
                values << sqlLiteral(value);
            // The two-argument arg() fills both places in one pass, so a percent sign and digit
            // inside a value would not be taken for a placeholder.
            exec(u"insert into %1 values (%2)"_s.arg(name, values.join(u", "_s)));
        }
        TZReadOnlyQuery *query = TZReadOnlyQuery::Create(owner());
        query->SetConnection(m_conn);
        query->SQL()->SetText(u"select * from %1"_s.arg(name));
        query->Open();
        return query;
    }

    TDataSet *memoryTable(const QString &name, const MetaTable &meta)
    {
        std::vector<Column> columns;
        for (const auto &column : meta.columns)
            columns.push_back(column.first);
        return table(name, columns, meta.rows);
    }

    // Loads both tables into a fresh registry the way the shell does, and dumps it.
    QString loadAndDump(TDataSet *listRows, TDataSet *fieldRows)
    {
        // The first load's registry has to go before the second load. Otherwise DescLists would
        // answer the same object and the server rows would fill lists that the memory rows had
        // already made.
        if (TKIVDescList *old = DescListsIfAny())
            old->Free();
        TKIVDescList *registry = DescLists();
        // Lists come first, because field rows whose list is not registered are skipped. Links are
        // resolved again after the fields, since the properties that carry them do not exist at
        // the first call.
        registry->LoadListsFrom(listRows);
        registry->ResolveLinks();
        registry->LoadPropsFrom(fieldRows);
        registry->ResolveLinks();
        for (int i = 0; i < registry->Lists()->Count(); ++i)
            registry->Lists()->ListAt(i)->BalanceTitleLines();
        return registryDump(registry);
    }

    // This initializer runs while the fixture is constructed, when the base class already provides
    // owner(). An ASSERT cannot be used in a lambda that returns a value, so the test itself
    // asserts that the connection is open.
    TZConnection *m_conn = [this] {
        TZConnection *conn = TZConnection::Create(owner());
        EXPECT_TRUE(datatest::connectToTestServer(conn));
        return conn;
    }();
    QStringList m_created;
};

TEST_F(DbListRegistry, ServerTablesGiveTheSameListsAsTheSameRowsInMemory)
{
    ASSERT_TRUE(m_conn->Connected());
    // The dump is kept as text, because the next loadAndDump frees the registry it was taken from.
    const QString fromMemory
        = loadAndDump(memoryTable(u"Lists"_s, listsTable), memoryTable(u"Fields"_s, fieldsTable));
    const QString fromServer
        = loadAndDump(serverTable("lists", listsTable), serverTable("listfld", fieldsTable));
    EXPECT_EQ(fromServer.toStdString(), fromMemory.toStdString());
    // The dump holds what the rows gave, not just the same nothing twice.
    EXPECT_TRUE(fromMemory.contains(u"GOODS|Товары|GoodsList|0|0|PRICE|GOODS.OPEN|MAIN|GOODS"_s))
        << fromMemory.toStdString();
    // The values after the name are index 1, visible 1, property visible 0 and width 20. In the
    // caption, ~' has become a carriage return.
    EXPECT_TRUE(fromMemory.contains(u"  STORE|1|1|0|20|Склад\rтовара|"_s))
        << fromMemory.toStdString();
    // The chain starts at STORE with S, goes on to CELL with C and stops there, as CELL points
    // back to STORE. CELL after the bar is the next property.
    EXPECT_TRUE(fromMemory.contains(u"|S;C|CELL"_s)) << fromMemory.toStdString();
    EXPECT_TRUE(fromMemory.contains(u"  0C|1|"_s)) << fromMemory.toStdString();
}

} // namespace
} // namespace kiv
