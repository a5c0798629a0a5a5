/*
 * Holds the demo's list functions against the metadata that describes them and against fixed
 * expected answers. A test usually finds a list through readLists or readList, calls its function
 * with nulls or with a bound filter and order, and compares columns, types, keys or errors.
 * Constant tables drive the loops over column types, calls, refused orders and document bodies, so
 * a new case there is a new table row. The expected keys, counts and texts are tied to the demo's
 * stored rows and have to change together with them.
 */
#include "demotesting.h"

#include <gtest/gtest.h>

namespace {

using demotest::DemoTest;
using kivtest::PgResult;
using namespace demotest::pgtypes;
using kivtest::PgValue;

// Keeps the answer's order, so comparing the result with a list of keys checks the sorting as well
// as the selection.
std::vector<std::string> keysOf(const PgResult &rows)
{
    std::vector<std::string> keys;
    for (std::size_t row = 0; row < rows.rows.size(); ++row)
        keys.push_back(rows.text(row, "ID"));
    return keys;
}

using DbDemoListColumns = DemoTest;

// Every column a list's function answers is described by a property, and every property either
// is such a column or is looked up ("KEY.RESULT": the key column's link, the result column of
// the linked list).
TEST_F(DbDemoListColumns, everyListColumnHasAPropertyAndEveryPropertyAColumn)
{
    // A failed ASSERT inside the loop leaves the whole test, so the lists after the failing one
    // are not checked in that run.
    for (const demotest::ListRow &list : demotest::readLists(db)) {
        SCOPED_TRACE(list.rootId);
        const PgResult rows = demotest::callWithNulls(db, list.objectName);
        ASSERT_FALSE(rows.columns.empty());
        const PgResult props
            = db.query("select fieldname, selffieldname from SETUP_LISTFLD_V where rootid = $1",
                {list.rootId});
        for (const std::string &column : rows.columns) {
            // Counting the matches instead of stopping at the first makes a column described twice
            // fail just like one not described at all.
            int described = 0;
            for (std::size_t p = 0; p < props.rows.size(); ++p)
                described += kivtest::equalsIgnoringAsciiCase(props.text(p, "FIELDNAME"), column);
            EXPECT_EQ(described, 1) << column;
        }
        for (std::size_t p = 0; p < props.rows.size(); ++p) {
            const std::string field = props.text(p, "FIELDNAME");
            // A negative index means the answer has no such column; only those properties go on to
            // the lookup check.
            if (rows.column(field) >= 0)
                continue;
            const std::string self = props.text(p, "SELFFIELDNAME");
            // Splits at the first dot: for "KEY.RESULT" the dot is at 3, the key is "KEY", and the
            // text from position 4, "RESULT", is the column sought in the linked list.
            const std::size_t dot = self.find('.');
            ASSERT_NE(dot, std::string::npos) << field << " is neither a column nor looked up";
            const std::string key = self.substr(0, dot);
            EXPECT_GE(rows.column(key), 0) << self;
            // The key column needs exactly one property of its own, because that row's LINKLISTID
            // says which list to call for the result column.
            const PgResult link = db.query("select linklistid from SETUP_LISTFLD_V "
                                           "where rootid = $1 and fieldname = $2",
                {list.rootId, key});
            ASSERT_EQ(link.rows.size(), 1u) << self;
            const demotest::ListRow linked = demotest::readList(db, link.text(0, "LINKLISTID"));
            const PgResult target = demotest::callWithNulls(db, linked.objectName);
            EXPECT_GE(target.column(self.substr(dot + 1)), 0) << self;
        }
    }
}

// PostgreSQL keeps a varchar's length in the type modifier with 4 added, so varchar(10) is
// reported as 14.
constexpr int varchar(int n)
{
    return n + 4;
}

// PostgreSQL packs the precision into the upper 16 bits and the scale into the lower ones, then
// adds 4. For numeric(15, 2) that is 15 * 65536 = 983040, with the scale 983042, and finally
// 983046.
constexpr int numeric(int precision, int scale)
{
    return (precision << 16 | scale) + 4;
}

struct TypedColumn
{
    const char *function;
    const char *column;
    unsigned type;
    // -1 stands for a type that carries no modifier, such as an integer, a date or an unlimited
    // text.
    int modifier;
};

// The program chooses its field classes by these types and modifiers.
constexpr TypedColumn kTypedColumns[] = {
    {"единицы", "ID", kInteger, -1},
    {"единицы", "CODE", kVarchar, varchar(10)},
    {"контрагенты", "ID", kInteger, -1},
    {"контрагенты", "NAME", kVarchar, varchar(100)},
    {"контрагенты", "ACTIVE", kBoolean, -1},
    {"контрагенты", "CREDIT", kNumeric, numeric(15, 2)},
    {"контрагенты", "SINCE", kDate, -1},
    {"контрагенты", "примечание", kText, -1},
    {"документы", "ID", kInteger, -1},
    {"документы", "DOCDATE", kDate, -1},
    {"документы", "DOCNO", kVarchar, varchar(20)},
    {"документы", "QTY", kNumeric, numeric(12, 3)},
    {"документы", "AMOUNT", kNumeric, numeric(15, 2)},
    {"документы", "BODY", kBytea, -1},
    {"документы", "STATENAME", kVarchar, varchar(20)},
    {"документы", "CREATED", kTimestamp, -1},
    {"образцы", "ID", kInteger, -1},
    {"образцы", "BASEID", kInteger, -1},
    {"образцы", "TYPEID", kInteger, -1},
    {"образцы", "NAME", kVarchar, varchar(60)},
};

TEST_F(DbDemoListColumns, listColumnsKeepTheirDeclaredTypes)
{
    for (const TypedColumn &typed : kTypedColumns) {
        SCOPED_TRACE(std::string(typed.function) + "." + typed.column);
        const PgResult rows = demotest::callWithNulls(db, typed.function);
        const int column = rows.column(typed.column);
        // Stops before a negative index could be used on the type arrays below.
        ASSERT_GE(column, 0);
        EXPECT_EQ(rows.types[column], typed.type);
        // The type alone would still match if a function answered a varchar without its length or
        // a numeric without its scale; the modifier catches that.
        EXPECT_EQ(rows.typeModifiers[column], typed.modifier);
    }
}

TEST_F(DbDemoListColumns, keysFilledByCountersAreIntegersOrTexts)
{
    const PgResult counted
        = db.query("select rootid, fieldname from SETUP_LISTFLD_V where paramname like 'COUNTER%'");
    // Without a counted key the loop below would check nothing and the test would pass.
    ASSERT_FALSE(counted.rows.empty());
    for (std::size_t row = 0; row < counted.rows.size(); ++row) {
        const std::string list = counted.text(row, "ROOTID");
        SCOPED_TRACE(list);
        // The metadata names the list, not its function, so the function's name is looked up
        // first.
        const PgResult rows = demotest::callWithNulls(db, demotest::readList(db, list).objectName);
        const int column = rows.column(counted.text(row, "FIELDNAME"));
        ASSERT_GE(column, 0);
        EXPECT_TRUE(rows.types[column] == kInteger || rows.types[column] == kVarchar);
    }
}

using DbDemoListRows = DemoTest;

struct ListCall
{
    const char *name;
    const char *function;
    // {} binds a null and "" an empty text; the table has a case for each, and both must leave the
    // rows unfiltered and in key order.
    PgValue filter;
    PgValue order;
    std::vector<std::string> keys; // the keys in answer order; empty: only a count is checked
    // Compared for each call, also when the keys are given. An answer expected to be empty is
    // written as no keys and a count of 0.
    std::size_t count;
};

const ListCall kListCalls[] = {
    {"allUnitsByKey", "единицы", {}, {}, {"1", "2", "3", "4", "5", "6"}, 6},
    {"emptyTextsMeanNoFilterNoOrder", "единицы", "", "", {"1", "2", "3", "4", "5", "6"}, 6},
    {"unitsFilteredOrderedByCode", "единицы", "NAME like 'К%'", "CODE", {"2"}, 1},
    {"allCounterparties", "контрагенты", {}, {}, {}, 30},
    {"counterpartiesOfTownsWithС", "контрагенты", "TOWN like 'С%'", "NAME desc",
        {"19", "24", "2", "11"}, 4},
    {"cyrillicColumnInFilterAndOrder", "контрагенты", "примечание is not null",
        "ПРИМЕЧАНИЕ asc, id DESC", {"4", "22", "7", "16", "27", "3", "1", "13", "10"}, 9},
    {"allDocuments", "документы", {}, {}, {"1", "2", "3", "4", "5", "6", "7", "8"}, 8},
    {"documentsOverAHundredThousand", "документы", "AMOUNT > 100000", "AMOUNT desc", {"8", "2"}, 2},
    {"documentsOfThreeStates", "документы", "STATENAME='Закрыт'", {}, {"7", "8"}, 2},
    {"cancelledDocuments", "документы", "STATENAME='Отменён'", {}, {"3", "6"}, 2},
    {"documentsEnteredAfterNoonOfTheirDay", "документы", "CREATED > DOCDATE + interval '12 hours'",
        {}, {"4", "5", "6", "7", "8"}, 5},
    {"counterpartyWithAnApostrophe", "контрагенты", "NAME like '%Д''Арт%'", {}, {"29"}, 1},
    {"allSamplesByKey", "образцы", {}, {}, {"1", "2", "3"}, 3},
    {"samplesCopiedFromTheFirst", "образцы", "BASEID = 1 and TYPEID = 0", {}, {"2"}, 1},
};

TEST_F(DbDemoListRows, theDocumentsSearchableColumnsAndTheirConditionGroup)
{
    const PgResult fields = db.query("select fieldname, role, displayformat from SETUP_LISTFLD_V "
                                     "where rootid = 'документы' and search order by fieldindex");
    std::vector<std::string> searchable;
    for (std::size_t row = 0; row < fields.rows.size(); ++row)
        searchable.push_back(fields.text(row, "FIELDNAME") + ":" + fields.text(row, "ROLE"));
    EXPECT_EQ(searchable,
        (std::vector<std::string> {
            "DOCDATE:1", "DOCNO:0", "QTY:0", "AMOUNT:0", "STATENAME:0", "CREATED:0"}));
    // Row 5 is CREATED, the last of the six in fieldindex order.
    EXPECT_EQ(fields.text(5, "DISPLAYFORMAT"), "dd.mm.yyyy hh:nn");
}

TEST_F(DbDemoListRows, listFunctionsTakeUntypedFilterAndOrder)
{
    for (const ListCall &call : kListCalls) {
        SCOPED_TRACE(call.name);
        // Filter and order travel as bound parameters without a cast, so a quote inside a filter,
        // as in '%Д''Арт%', needs doubling only for the filter's own SQL.
        const PgResult rows = db.query(
            std::string("SELECT * FROM ") + call.function + "($1, $2)", {call.filter, call.order});
        EXPECT_EQ(rows.rows.size(), call.count);
        if (!call.keys.empty()) {
            EXPECT_EQ(keysOf(rows), call.keys);
        }
    }
}

// The date macro of a default search: "@" + days + one separator becomes the quoted date.
std::string expandedDefaultSearch(kivtest::PgSession &db, const std::string &parameters)
{
    // Expects two tildes and an "@" with digits between them. For "~DOCDATE>=@30 ;Последние 30
    // дней~" the part between the tildes is "DOCDATE>=@30 ;Последние 30 дней".
    const std::size_t open = parameters.find('~');
    const std::size_t close = parameters.find('~', open + 1);
    std::string filter = parameters.substr(open + 1, close - open - 1);
    // Drops the caption after the semicolon, leaving "DOCDATE>=@30 " with its trailing space; a
    // text without a semicolon stays whole.
    filter = filter.substr(0, filter.find(';'));
    const std::size_t at = filter.find('@');
    std::size_t end = at + 1;
    // The cast matters because isdigit is undefined for negative values, which the bytes of
    // Cyrillic letters can be where char is signed.
    while (end < filter.size() && std::isdigit(static_cast<unsigned char>(filter[end])))
        ++end;
    // The server does the subtraction, so the date is counted from the same clock that the
    // database's own current_date uses.
    const PgResult day = db.query(
        "select (current_date - $1::integer)::text as day", {filter.substr(at + 1, end - at - 1)});
    // In the example "@" is at 9 and end at 12, so 4 characters are replaced: "@", both digits and
    // the separator. The quotes make the date a literal in the filter.
    return filter.replace(
        at, end - at + 1, std::string("'").append(day.text(0, "day")).append("'"));
}

TEST_F(DbDemoListRows, theDocumentsDefaultSearchFindsTheRecentDocuments)
{
    const demotest::ListRow documents = demotest::readList(db, "документы");
    // Pins the exact text, since the helper depends on its tildes, semicolon and macro.
    EXPECT_EQ(documents.parameters, "~DOCDATE>=@30 ;Последние 30 дней~");
    const std::string filter = expandedDefaultSearch(db, documents.parameters);
    const PgResult rows = db.query("SELECT * FROM документы($1, $2)", {filter, {}});
    // The filter moves with the current date, so documents 1 to 4 must be dated within the last 30
    // days, or later, and the others before that.
    EXPECT_EQ(keysOf(rows), (std::vector<std::string> {"1", "2", "3", "4"})) << filter;
}

// None of these is a plain list of column names with an optional direction. Some would be valid
// after ORDER BY in ordinary SQL, such as 1, a quoted name or "nulls first", and are still
// expected to be refused.
constexpr const char *kHostileOrders[] = {
    "name; drop table units",
    "1",
    "(select 1)",
    "nosuchcolumn",
    "name,",
    "id, , name",
    "name desc desc",
    "name nulls first",
    "name -- comment",
    "pg_sleep(1)",
    "\"name\"",
};

TEST_F(DbDemoListRows, anOrderThatIsNotAColumnListRaises)
{
    for (const char *function : {"единицы", "контрагенты", "документы", "образцы"})
        for (const char *order : kHostileOrders) {
            SCOPED_TRACE(std::string(function) + " order " + order);
            const PgResult rows = db.exec(std::string("SELECT * FROM ") + function + "($1, $2)",
                {PgValue {}, PgValue {order}});
            EXPECT_FALSE(rows.ok);
            // 22023 is PostgreSQL's invalid parameter value. A syntax error or an unknown column
            // reported by the server would carry another code, so this shows that the function
            // itself turned the order down.
            EXPECT_EQ(rows.sqlState, "22023");
            // rfind with position 0 can match only at the start, so the message has to begin with
            // this text.
            EXPECT_EQ(rows.error.rfind("Недопустимый порядок строк", 0), 0u) << rows.error;
        }
    // The units still number six after all the attempts, among them the one with "drop table
    // units".
    EXPECT_EQ(db.query("select count(*) from units").text(0, "count"), "6");
}

using DbDemoDocuments = DemoTest;

struct DocumentBody
{
    const char *docNo;
    enum class Kind { Compressed, Plain, Null } kind;
    // The body as readable text, after inflating if it is compressed; not looked at for a null
    // body.
    std::string text;
};

const DocumentBody kBodies[] = {
    {"СЧ-2401", DocumentBody::Kind::Compressed, "Счёт на оплату № 2401. Бумага офисная, 10 пачек."},
    {"ДП-17", DocumentBody::Kind::Compressed,
        "Договор поставки № 17. Поставщик передаёт товар в течение года партиями."},
    {"АС-0103", DocumentBody::Kind::Compressed, "Акт сверки взаиморасчётов за первый квартал."},
    {"ТН-204", DocumentBody::Kind::Compressed, "Накладная № 204: гвозди, шурупы, дюбели."},
    {"ЖО-0005", DocumentBody::Kind::Compressed,
        [] {
            // Forty copies of one phrase give a long, repetitive text beside the short ones.
            std::string text;
            for (int n = 0; n < 40; ++n)
                text += "Строка журнала операций. ";
            return text;
        }()},
    {"П-88", DocumentBody::Kind::Compressed,
        "Письмо о переносе срока поставки на следующий месяц."},
    {"СЧ-1999", DocumentBody::Kind::Plain, "Документ без сжатия: обычный текст."},
    {"СЧ-1500", DocumentBody::Kind::Null, ""},
};

TEST_F(DbDemoDocuments, documentBodiesAreZlibStreamsPlainBytesOrNull)
{
    const PgResult rows = db.query("SELECT * FROM документы($1, $2)", {{}, {}});
    // Each document needs its entry in kBodies, so adding one to the demo means adding it there
    // too.
    ASSERT_EQ(rows.rows.size(), std::size(kBodies));
    for (const DocumentBody &body : kBodies) {
        SCOPED_TRACE(body.docNo);
        const std::size_t row = rows.find("DOCNO", body.docNo);
        ASSERT_LT(row, rows.rows.size());
        const PgValue &value = rows.at(row, "BODY");
        // A null body has no value to decode, so the case ends here, before the value is
        // dereferenced below.
        if (body.kind == DocumentBody::Kind::Null) {
            EXPECT_FALSE(value.has_value());
            continue;
        }
        ASSERT_TRUE(value.has_value());
        const std::string bytes = demotest::byteaBytes(*value);
        const std::optional<std::string> inflated = demotest::inflated(bytes);
        if (body.kind == DocumentBody::Kind::Compressed) {
            EXPECT_EQ(bytes.substr(0, 2), "\x78\x9c") << "a zlib stream at the default level";
            EXPECT_EQ(inflated, body.text);
        } else {
            // Plain bytes must fail to inflate, which is how a reader can tell the two kinds
            // apart.
            EXPECT_FALSE(inflated.has_value());
            EXPECT_EQ(bytes, body.text);
        }
    }
}

using DbDemoParamDescriptions = DemoTest;

TEST_F(DbDemoParamDescriptions, theTaggedKeyOfTheDocumentsDeleteIsDescribed)
{
    const demotest::ListRow documents = demotest::readList(db, "документы");
    EXPECT_EQ(documents.deleteSql, "EXEC документы_уд :-1, :OLD_ROWVER");
    // The statement's ":-1" carries a tag in place of a field name. Asked with the list, the tag
    // and the procedure, the function answers the property ID and the parameter p_old_id.
    const PgResult described = db.query(
        "SELECT * FROM поле_по_тэгу($1, $2, $3, $4)", {"документы", "-1", "документы_уд", {}});
    ASSERT_EQ(described.rows.size(), 1u);
    EXPECT_EQ(described.text(0, "FIELDNAME"), "ID");
    EXPECT_EQ(described.text(0, "PARMNAME"), "p_old_id");
    // A tag without a description answers no row; it does not raise an error.
    const PgResult unknown = db.query(
        "SELECT * FROM поле_по_тэгу($1, $2, $3, $4)", {"документы", "7", "документы_уд", {}});
    EXPECT_TRUE(unknown.rows.empty());
}

TEST_F(DbDemoParamDescriptions, everyDescriptionNamesARealParameterOfItsStatement)
{
    const PgResult descriptions = db.query("select * from statement_params");
    ASSERT_GE(descriptions.rows.size(), 1u);
    for (std::size_t row = 0; row < descriptions.rows.size(); ++row) {
        const std::string proc = descriptions.text(row, "PROC");
        SCOPED_TRACE(proc);
        // Exactly one row is wanted, so a misspelled parameter gives 0, and two overloads of the
        // procedure sharing that parameter name would give 2.
        const PgResult parameters
            = db.query("select 1 from pg_proc where proname = $1 and $2 = any (proargnames)",
                {proc, descriptions.text(row, "PARMNAME")});
        EXPECT_EQ(parameters.rows.size(), 1u);
        // The description must also agree with the list's metadata: the named property has to
        // exist and bear the same tag.
        const PgResult property = db.query(
            "select 1 from SETUP_LISTFLD_V where rootid = $1 and fieldname = $2 and tag = $3",
            {descriptions.text(row, "ROOTID"), descriptions.text(row, "FIELDNAME"),
                descriptions.text(row, "TAG")});
        EXPECT_EQ(property.rows.size(), 1u);
    }
}

} // namespace
