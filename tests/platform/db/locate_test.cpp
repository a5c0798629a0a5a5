// Locate, Lookup, bookmarks and the local sort.
#include "dbtestfixture.h"

#include <QMap>

namespace kiv::dbtest {
using namespace Qt::StringLiterals;
namespace {

// The rows are built for ties and gaps: rows 3 and 4 share a PRICE, rows 1 and 5 share a beginning
// of NAME up to case, and row 2 lacks a PRICE as row 4 lacks a NAME. The opened order is by ID,
// which the tests use as the unsorted order.
class Positioning : public DataSetTest
{
protected:
    void SetUp() override
    {
        m_dataSet = makeDataSet<TFixtureDataSet>(
            {{"ID", ftInteger}, {"NAME", ftString, 20}, {"KIND", ftString, 5}, {"PRICE", ftFloat}});
        m_dataSet->sourceRows = {
            {1, QStringLiteral("Alpha"), QStringLiteral("a"), 1.5},
            {2, QStringLiteral("beta"), QStringLiteral("b"), Null()},
            {3, QStringLiteral("Бета"), QStringLiteral("a"), 2.0},
            {4, Null(), QStringLiteral("b"), 2.0},
            {5, QStringLiteral("alphabet"), QStringLiteral("a"), 3.0},
        };
        m_dataSet->Open();
    }
    int currentId() { return m_dataSet->FieldByName(QStringLiteral("ID"))->AsInteger(); }

    TFixtureDataSet *m_dataSet = nullptr;
};

TEST_F(Positioning, LocateMatchesByEveryOption)
{
    struct Case
    {
        const char *name;
        const char *fields;
        // One value for a single field, or an array with one value for each field in the semicolon
        // list, in the same order.
        Variant values;
        TLocateOptions options;
        int id; // 0: no match
    };
    // The prefix cases separate rows 1 and 5: "Alph" with case respected fits only "Alpha", while
    // "alphab" is longer than "Alpha" and so reaches "alphabet". For KIND "b" with PRICE 3 each
    // value occurs, but in different rows, so nothing matches.
    const Case cases[] = {
        {"exact text", "NAME", QStringLiteral("beta"), {}, 2},
        {"case matters by default", "NAME", QStringLiteral("BETA"), {}, 0},
        {"case ignored", "NAME", QStringLiteral("BETA"), {loCaseInsensitive}, 2},
        {"cyrillic case ignored", "NAME", QStringLiteral("бЕТА"), {loCaseInsensitive}, 3},
        {"prefix needs the option", "NAME", QStringLiteral("Alph"), {}, 0},
        {"prefix", "NAME", QStringLiteral("Alph"), {loPartialKey}, 1},
        {"prefix ignoring case", "NAME", QStringLiteral("alphab"),
            {loPartialKey, loCaseInsensitive}, 5},
        {"number", "ID", 4, {}, 4},
        {"number as text", "ID", QStringLiteral("5"), {}, 5},
        {"float", "PRICE", 2, {}, 3},
        {"null matches only null", "NAME", Null(), {}, 4},
        {"null float", "PRICE", Null(), {}, 2},
        {"several fields", "KIND;PRICE", VarArrayOf({QStringLiteral("b"), 2.0}), {}, 4},
        {"several fields, no row has both", "KIND;PRICE", VarArrayOf({QStringLiteral("b"), 3}), {},
            0},
        {"field names ignore case", "kind;name",
            VarArrayOf({QStringLiteral("A"), QStringLiteral("бета")}), {loCaseInsensitive}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting on the last row shows that Locate searches from the beginning and not onward
        // from the cursor. It also gives a failed search a known row to stay on, ID 5.
        m_dataSet->Last();
        const bool found = m_dataSet->Locate(QString::fromUtf8(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.id != 0);
        EXPECT_EQ(currentId(), c.id != 0 ? c.id : 5);
        // Lookup has no options parameter, so it can be held to the same answer only in the cases
        // that use none.
        if (!c.options.isEmpty())
            continue;
        EXPECT_TRUE(VarSameValue(
            m_dataSet->Lookup(QString::fromUtf8(c.fields), c.values, QStringLiteral("ID")),
            c.id != 0 ? Variant(c.id) : Null()));
    }
}

TEST_F(Positioning, LookupAnswersWithoutMovingOrScrolling)
{
    TEventLog *log = TEventLog::Create(owner());
    log->attach(m_dataSet);
    m_dataSet->Next();
    // Next has scrolled and logged its own events; they are dropped so that the log shows only
    // what the searches do.
    log->log.clear();
    // Several result fields come back as an array in the order asked for; when no row matches, the
    // answer is Null.
    const Variant result = m_dataSet->Lookup(QStringLiteral("ID"), 3, QStringLiteral("NAME;PRICE"));
    EXPECT_TRUE(VarSameValue(result, VarArrayOf({QStringLiteral("Бета"), 2.0})));
    EXPECT_TRUE(m_dataSet->Lookup(QStringLiteral("ID"), 99, QStringLiteral("NAME")).isNull());
    EXPECT_EQ(currentId(), 2);
    EXPECT_TRUE(log->log.isEmpty());
    EXPECT_TRUE(m_dataSet->Locate(QStringLiteral("ID"), 5, {}));
    // A successful Locate fires one pair of scroll events, and a failed one below fires none.
    EXPECT_EQ(log->log, (QStringList {"BeforeScroll", "AfterScroll"}));
    log->log.clear();
    EXPECT_FALSE(m_dataSet->Locate(QStringLiteral("ID"), 99, {}));
    EXPECT_TRUE(log->log.isEmpty());
}

// Bookmarks compare by the place of their rows, with results of exactly -1, 0 or 1. Two bookmarks
// taken separately on the same row are equal, and an empty one comes before a real one and equals
// another empty one.
TEST_F(Positioning, CompareBookmarksAnswersExactSigns)
{
    const TBookmark first = m_dataSet->GetBookmark();
    m_dataSet->MoveBy(3);
    const TBookmark fourth = m_dataSet->GetBookmark();
    EXPECT_EQ(m_dataSet->CompareBookmarks(first, fourth), -1);
    EXPECT_EQ(m_dataSet->CompareBookmarks(fourth, first), 1);
    EXPECT_EQ(m_dataSet->CompareBookmarks(fourth, m_dataSet->GetBookmark()), 0);
    EXPECT_EQ(m_dataSet->CompareBookmarks(TBookmark(), first), -1);
    EXPECT_EQ(m_dataSet->CompareBookmarks(first, TBookmark()), 1);
    EXPECT_EQ(m_dataSet->CompareBookmarks(TBookmark(), TBookmark()), 0);
}

// A bookmark stands for a row and not for a position, so it must keep finding its row while rows
// are added, removed, reordered and hidden around it.
TEST_F(Positioning, BookmarksSurviveInsertsDeletesSortAndFilter)
{
    m_dataSet->MoveBy(2);
    const TBookmark third = m_dataSet->GetBookmark();
    m_dataSet->Next();
    const TBookmark fourth = m_dataSet->GetBookmark();
    m_dataSet->First();
    m_dataSet->InsertRecord({6, QStringLiteral("new")});
    m_dataSet->Last();
    m_dataSet->Delete();
    EXPECT_TRUE(m_dataSet->BookmarkValid(third));
    m_dataSet->GotoBookmark(third);
    EXPECT_EQ(currentId(), 3);

    m_dataSet->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(currentId(), 3) << "sorting keeps the current row";
    m_dataSet->GotoBookmark(fourth);
    EXPECT_EQ(currentId(), 4);
    // Comparison follows the current order: row 4 came after row 3 when loaded, but its Null NAME
    // now puts it in front.
    EXPECT_EQ(m_dataSet->CompareBookmarks(fourth, third), -1) << "Null sorts first";

    m_dataSet->SetFilter(QStringLiteral("ID <> 4"));
    m_dataSet->SetFiltered(true);
    // A row hidden by the filter makes its bookmark invalid only for as long as it is hidden;
    // switching the filter off makes the same bookmark valid again. Deleting the row, as done to
    // row 3 further down, ends it.
    EXPECT_FALSE(m_dataSet->BookmarkValid(fourth));
    EXPECT_THROW(m_dataSet->GotoBookmark(fourth), EDatabaseError);
    m_dataSet->GotoBookmark(third);
    EXPECT_EQ(currentId(), 3);
    m_dataSet->SetFiltered(false);
    EXPECT_TRUE(m_dataSet->BookmarkValid(fourth));

    m_dataSet->GotoBookmark(third);
    m_dataSet->Delete();
    EXPECT_FALSE(m_dataSet->BookmarkValid(third));
    EXPECT_TRUE(m_dataSet->BookmarkValid(fourth));
    const int before = currentId();
    // Going to an empty bookmark does nothing, unlike going to a hidden row's bookmark, which
    // raises.
    m_dataSet->GotoBookmark(TBookmark());
    EXPECT_EQ(currentId(), before);
    m_dataSet->Close();
    m_dataSet->Open();
    EXPECT_FALSE(m_dataSet->BookmarkValid(fourth)) << "a reopened set has new rows";
}

// Rows deleted one by one through their bookmarks, the positions known before each delete (as
// the deletion of chosen rows finds them): every row left is found at its place and in order.
TEST_F(Positioning, BookmarksFindTheirRowsAfterEachDelete)
{
    const struct
    {
        const char *name;
        // IDs in the order of deletion, each at most once: a repeated ID would take an empty
        // bookmark from the map and stop at the check of the current row.
        QList<int> deleted;
    } cases[] = {
        {"from the last to the first", {5, 4, 3, 2, 1}},
        {"from the first", {1, 2, 3}},
        {"inside, then the ends", {3, 2, 5, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening brings back the five rows deleted by the case before. Bookmarks do not outlive
        // it, so they are collected anew.
        m_dataSet->Close();
        m_dataSet->Open();
        // The map is sorted by ID, which is also the row order here, so its keys double as the
        // expected order of the remaining rows.
        QMap<int, TBookmark> marks;
        for (m_dataSet->First(); !m_dataSet->Eof(); m_dataSet->Next())
            marks[currentId()] = m_dataSet->GetBookmark();
        for (int id : c.deleted) {
            // Known positions before the delete, as a comparison leaves them.
            EXPECT_EQ(m_dataSet->CompareBookmarks(marks.first(), marks.last()),
                marks.size() > 1 ? -1 : 0);
            // take() removes the mark along with its row, so the loop below checks survivors only.
            // After row 3 goes, 1, 2, 4 and 5 are left, and row 4 must report RecNo 3.
            m_dataSet->GotoBookmark(marks.take(id));
            ASSERT_EQ(currentId(), id);
            m_dataSet->Delete();
            QList<int> left = marks.keys();
            for (int i = 0; i < left.size(); ++i) {
                const TBookmark mark = marks.value(left[i]);
                ASSERT_TRUE(m_dataSet->BookmarkValid(mark)) << left[i];
                if (i > 0) {
                    EXPECT_EQ(m_dataSet->CompareBookmarks(marks.value(left[i - 1]), mark), -1)
                        << left[i];
                }
                m_dataSet->GotoBookmark(mark);
                EXPECT_EQ(currentId(), left[i]);
                EXPECT_EQ(m_dataSet->RecNo(), i + 1) << left[i];
            }
        }
    }
}

// Every way of building the row order again leaves out a deleted row and a cancelled insert, and
// shows the rest in their order.
TEST_F(Positioning, RebuiltOrdersLeaveOutDeletedRows)
{
    struct Case
    {
        const char *name;
        // A plain function pointer, so the lambdas in the table cannot capture; the dataset is
        // passed in.
        void (*rebuild)(TDataSet *);
    };
    const Case cases[] = {
        {"sort", [](TDataSet *d) { d->SetIndexFieldNames(QStringLiteral("ID")); }},
        {"filter",
            [](TDataSet *d) {
                d->SetFilter(QStringLiteral("ID > 0"));
                d->SetFiltered(true);
            }},
        {"refresh", [](TDataSet *d) { d->Refresh(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dataSet->Close();
        // Sort and filter are dropped while closed, so that each case opens in the loaded order
        // and MoveBy(1) lands on row 2, the one to delete.
        m_dataSet->SetIndexFieldNames(QString());
        m_dataSet->SetFiltered(false);
        m_dataSet->Open();
        m_dataSet->MoveBy(1);
        m_dataSet->Delete();
        m_dataSet->First();
        m_dataSet->Insert();
        m_dataSet->Cancel();
        c.rebuild(m_dataSet);
        EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"1", "3", "4", "5"}));
    }
}

TEST_F(Positioning, SortIsStableNullFirstAndIgnoresCase)
{
    m_dataSet->SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(names(m_dataSet), (QStringList {"", "Alpha", "alphabet", "beta", "Бета"}));
    m_dataSet->SetIndexFieldNames(QStringLiteral("KIND;PRICE"));
    // KIND decides first and PRICE within it: rows 1, 3, 5 of kind "a" at 1.5, 2.0, 3.0, then row
    // 2 with Null before row 4 with 2.0.
    EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"1", "3", "5", "2", "4"}));
    m_dataSet->SetIndexFieldNames(QStringLiteral("PRICE"));
    // Rows 3 and 4 both cost 2.0 and keep their loaded order.
    EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"2", "1", "3", "4", "5"}));

    m_dataSet->Last();
    m_dataSet->Edit();
    m_dataSet->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(0);
    m_dataSet->Post();
    EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"2", "1", "3", "4", "5"}))
        << "a posted row stays until Refresh";
    // Refresh sorts again with the posted price: 0 places row 5 after the Null of row 2 and before
    // the 1.5 of row 1.
    m_dataSet->Refresh();
    EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"2", "5", "1", "3", "4"}));
    // Row 5 now stands second, so this checks that Refresh followed the row and did not keep the
    // old position at the end.
    EXPECT_EQ(currentId(), 5);
    m_dataSet->SetIndexFieldNames(QString());
    EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"1", "2", "3", "4", "5"}));
}

// A title click sorts the list here: "Ё" stands with "Е", as in a Russian dictionary, and goes
// after it only where the texts are otherwise the same; it sorted after "Я" ("ИП Ёлкина" after
// "ИП Юрьев"). Texts that differ only by case stay equal.
TEST_F(DataSetTest, SortPutsYoWithYeAsARussianReaderLooksForIt)
{
    // The source order is set against the expected one. "ёлка" is loaded before "Елка" but must
    // sort after it, while "ёлка" and "ЁЛКА" differ by case only and keep their loaded order.
    // "Ежевика" goes before "ЁЖИК" because the third letter decides before the dots on the first
    // count.
    TFixtureDataSet *dataSet = namesDataSet({"Яблоко", "ИП Юрьев", "ЁЖИК", "Ежевика", "ёлка",
        "Елка", "Жук", "ИП Ёлкина", "ИП Елкина", "ИП Ким", "Ёж", "еж", "Ежа", "ЁЛКА"});
    dataSet->Open();
    dataSet->SetIndexFieldNames(u"NAME"_s);
    EXPECT_EQ(names(dataSet),
        (QStringList {u"еж"_s, u"Ёж"_s, u"Ежа"_s, u"Ежевика"_s, u"ЁЖИК"_s, u"Елка"_s, u"ёлка"_s,
            u"ЁЛКА"_s, u"Жук"_s, u"ИП Елкина"_s, u"ИП Ёлкина"_s, u"ИП Ким"_s, u"ИП Юрьев"_s,
            u"Яблоко"_s}));
    // Sorting puts "Елка" ahead of both "ёлка" and "ЁЛКА", yet Locate must pass over it: ignoring
    // case does not make the two letters equal.
    EXPECT_TRUE(dataSet->Locate(u"NAME"_s, u"Ёлка"_s, {loCaseInsensitive}));
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"ёлка"_s) << "the first equal one";
    EXPECT_TRUE(dataSet->Locate(u"NAME"_s, u"елка"_s, {loCaseInsensitive}));
    EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Елка"_s) << "е and ё stay apart";
}

// A sort that leaves the current row inside the order leaves it at neither end: the row next to
// it either way is reached, though the row stood at an end before (just opened, or after Last).
TEST_F(Positioning, ASortTakesTheEndsOffARowItMovesInside)
{
    struct Case
    {
        const char *name;
        bool last;
        // The distance given to MoveBy; the row it should reach is worked out in the sorted order.
        int step;
        int reached;
    };
    // By NAME: 4 (Null), 1 Alpha, 5 alphabet, 2 beta, 3 Бета.
    const Case cases[] = {{"opened on the first row, back", false, -1, 4},
        {"opened on the first row, on", false, 1, 5}, {"from the last row, back", true, -1, 1},
        {"from the last row, on", true, 1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_dataSet->Close();
        m_dataSet->SetIndexFieldNames(QString());
        m_dataSet->Open();
        if (c.last)
            m_dataSet->Last();
        // Row 1 goes from first to second place and row 5 from last to third, so neither is at an
        // end any more.
        m_dataSet->SetIndexFieldNames(QStringLiteral("NAME"));
        EXPECT_FALSE(m_dataSet->Bof());
        EXPECT_FALSE(m_dataSet->Eof());
        // MoveBy returns the distance really moved, so a stale end flag that blocked the step
        // would show as 0.
        EXPECT_EQ(m_dataSet->MoveBy(c.step), c.step);
        EXPECT_EQ(currentId(), c.reached);
    }
}

TEST_F(Positioning, SortByAMissingFieldRaisesAndKeepsTheOrder)
{
    m_dataSet->SetName(QStringLiteral("Goods"));
    EXPECT_EQ(
        messageOf<EDatabaseError>([&] { m_dataSet->SetIndexFieldNames(QStringLiteral("NOPE")); }),
        QStringLiteral("Goods: ") + dbMessage(DbMessage::FieldNotFound, {QStringLiteral("NOPE")}));
    // A refused field list is not stored, and the rows stay in the order they had.
    EXPECT_EQ(m_dataSet->IndexFieldNames(), QString());
    EXPECT_EQ(names(m_dataSet, "ID"), (QStringList {"1", "2", "3", "4", "5"}));
}

} // namespace
} // namespace kiv::dbtest
