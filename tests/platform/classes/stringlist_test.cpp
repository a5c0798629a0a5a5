/*
 * Pins down the behaviour of TStringList: ordering and duplicates, name=value lines, text and
 * stream loading, delimited text, events, object ownership and assignment. The larger tests walk a
 * table of rows, build a fresh list per row, set its rules, fill it and compare the whole outcome
 * through contents(). SCOPED_TRACE puts the row into a failure message. TChangeCounter stands at
 * the receiving end of the two events, and TTracked counts live objects to show when the list
 * frees them.
 */
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/streammemory.h"
#include "platform/core/varianttesting.h"
#include "tracked.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Takes the base class, and turns the list into a value that one EXPECT_EQ can compare by count,
// order and exact spelling together.
QStringList contents(const TStrings &list)
{
    return list.toStringList();
}

// Receives OnChanging and OnChange.
class TChangeCounter : public TObject
{
    KIV_CLASS(TChangeCounter, TObject)

public:
    TChangeCounter() = default;
    void Changing(TObject *) { ++changing; }
    // Counts only calls that carry a sender, so an OnChange fired with null would leave the count
    // short and fail the test.
    void Changed(TObject *sender) { changed += sender != nullptr; }
    int changing = 0;
    int changed = 0;
};

TEST(StringListOrder, sortedDuplicatesAndCaseTable)
{
    struct Row
    {
        const char *name;
        bool sorted;
        TDuplicates duplicates;
        bool caseSensitive;
        QStringList expected; // empty: adding raises
        // Where a search for "БЕТА" lands, a spelling that is in none of the lists. The unsorted
        // row gives 0, the first of the two matches at 0 and 4; a case-sensitive list gives -1.
        int indexOfUpperBeta;
    };
    // Two pairs differ only in case, so these five texts are three distinct ones when case is
    // ignored and five when it counts.
    const QStringList input {u"Бета"_s, u"альфа"_s, u"АЛЬФА"_s, u"гамма"_s, u"бета"_s};
    const Row rows[] = {
        {"unsorted", false, dupError, false, input, 0},
        {"unsorted case-sensitive", false, dupIgnore, true, input, -1},
        {"sorted ignore", true, dupIgnore, false, {u"альфа"_s, u"Бета"_s, u"гамма"_s}, 1},
        {"sorted accept", true, dupAccept, false,
            {u"АЛЬФА"_s, u"альфа"_s, u"Бета"_s, u"бета"_s, u"гамма"_s}, 2},
        {"sorted error", true, dupError, false, {}, 0},
        {"sorted case-sensitive", true, dupError, true,
            {u"АЛЬФА"_s, u"Бета"_s, u"альфа"_s, u"бета"_s, u"гамма"_s}, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TStringList list;
        // The rules are set while the list is empty, so they act on each addition and not on
        // entries already there.
        list.SetCaseSensitive(r.caseSensitive);
        list.SetDuplicates(r.duplicates);
        list.SetSorted(r.sorted);
        // The third text, "АЛЬФА", equals the second but for case. The refused addition must leave
        // the two earlier entries in place.
        if (r.expected.isEmpty()) {
            list.Add(input[0]);
            list.Add(input[1]);
            EXPECT_THROW(list.Add(input[2]), EStringListError);
            EXPECT_EQ(list.Count(), 2);
            continue;
        }
        for (const QString &text : input)
            list.Add(text);
        // With dupIgnore the spelling that came first stays, hence "альфа" and "Бета". With
        // dupAccept capitals come first within a pair, so "БЕТА" is found at 2, the first of the
        // matches at 2 and 3.
        EXPECT_EQ(contents(list), r.expected);
        EXPECT_EQ(list.IndexOf(u"БЕТА"_s), r.indexOfUpperBeta);
        EXPECT_EQ(list.IndexOf(u"дельта"_s), -1);
        // A sorted list chooses the place of a text itself, so calls that name an index for a new
        // text are refused.
        if (r.sorted) {
            EXPECT_THROW(list.Insert(0, u"x"_s), EStringListError);
            EXPECT_THROW(list.Put(0, u"x"_s), EStringListError);
        }
    }
}

// Texts that differ only in case take the order of their code points, however they came in.
TEST(StringListOrder, caseInsensitiveTiesBreakByCodePoints)
{
    const QStringList shuffled[] = {
        {u"ёж"_s, u"Ёж"_s, u"ЁЖ"_s, u"b"_s, u"B"_s, u"a"_s},
        {u"B"_s, u"ЁЖ"_s, u"a"_s, u"ёж"_s, u"b"_s, u"Ёж"_s},
        {u"a"_s, u"b"_s, u"Ёж"_s, u"B"_s, u"ёж"_s, u"ЁЖ"_s},
    };
    // Letters decide first, without case; code points only break ties. "B" (0x42) precedes "b"
    // (0x62), and "ЁЖ", "Ёж", "ёж" follow from Ё U+0401 < ё U+0451 and Ж U+0416 < ж U+0436.
    const QStringList expected {u"a"_s, u"B"_s, u"b"_s, u"ЁЖ"_s, u"Ёж"_s, u"ёж"_s};
    for (const QStringList &input : shuffled) {
        SCOPED_TRACE(input.join(u' ').toStdString());
        TStringList added;
        added.SetDuplicates(dupAccept);
        added.SetSorted(true);
        for (const QString &text : input)
            added.Add(text);
        EXPECT_EQ(contents(added), expected);
        // The second way to the same order: fill first, sort afterwards. No duplicates rule is set
        // here, and sorting must still keep all six entries, including those equal but for case.
        TStringList sorted;
        sorted.AddStrings(input);
        sorted.SetSorted(true);
        EXPECT_EQ(contents(sorted), expected);
        int index = -1;
        // This spelling is not in the list, yet it matches the entries at 3, 4 and 5 when case is
        // ignored. Find answers the first of them.
        EXPECT_TRUE(sorted.Find(u"ёЖ"_s, index));
        EXPECT_EQ(index, 3);
    }
}

TEST(StringListOrder, findAnswersTheMatchOrTheInsertionPoint)
{
    TStringList list;
    list.SetSorted(true);
    for (const QString &text : {u"ёлка"_s, u"Дуб"_s, u"Берёза"_s, u"Ясень"_s})
        list.Add(text);
    int index = -1;
    EXPECT_TRUE(list.Find(u"ЁЛКА"_s, index));
    EXPECT_EQ(list.Get(index), u"ёлка"_s);
    EXPECT_TRUE(list.Find(u"берЁза"_s, index));
    EXPECT_EQ(index, 0);
    // On a miss the index is still written: "Вяз" belongs between "Берёза" at 0 and "Дуб", so it
    // is 1. The return value alone tells a match from an insertion point.
    EXPECT_FALSE(list.Find(u"Вяз"_s, index));
    EXPECT_EQ(index, 1);
    // The switch reaches a list that is already filled and sorted: the same search that matched
    // "ёлка" above now fails.
    list.SetCaseSensitive(true);
    EXPECT_FALSE(list.Find(u"ЁЛКА"_s, index));
}

// A sorted addition may take the place a vain search just gave; whatever happened in between,
// the list ends as if no search had been made.
TEST(StringListOrder, aVainSearchBeforeAChangeLeavesTheOrderOfAdditions)
{
    struct Row
    {
        const char *name;
        QStringList start;
        QString sought;
        // Runs on both lists between the search and the addition; null means nothing happens
        // there.
        std::function<void(TStringList &)> between;
        QString added;
        QStringList expected;
    };
    const QStringList abg {u"а"_s, u"б"_s, u"г"_s};
    // Most rows make the found place stale. In а, б, г the search for "в" gives 2; after Delete(0)
    // the right place is 1, and 2 would put it behind "г". In а, Б, г the search for "аа" gives 1,
    // but the case-sensitive order Б, а, г needs it at 2.
    const Row rows[] = {
        {"added where sought", abg, u"в"_s, nullptr, u"в"_s, {u"а"_s, u"б"_s, u"в"_s, u"г"_s}},
        {"an entry before the place deleted", abg, u"в"_s, [](TStringList &l) { l.Delete(0); },
            u"в"_s, {u"б"_s, u"в"_s, u"г"_s}},
        {"another text added first", abg, u"в"_s, [](TStringList &l) { l.Add(u"д"_s); }, u"в"_s,
            {u"а"_s, u"б"_s, u"в"_s, u"г"_s, u"д"_s}},
        {"a text of another place added", abg, u"в"_s, nullptr, u"аа"_s,
            {u"а"_s, u"аа"_s, u"б"_s, u"г"_s}},
        {"the list cleared", abg, u"в"_s, [](TStringList &l) { l.Clear(); }, u"в"_s, {u"в"_s}},
        {"a case-differing duplicate after a match", abg, u"Б"_s, nullptr, u"Б"_s,
            {u"а"_s, u"Б"_s, u"б"_s, u"г"_s}},
        {"an entry equal but for case put in between", abg, u"в"_s,
            [](TStringList &l) { l.Add(u"В"_s); }, u"в"_s,
            {u"а"_s, u"б"_s, u"В"_s, u"в"_s, u"г"_s}},
        {"the case rule changed", {u"а"_s, u"Б"_s, u"г"_s}, u"аа"_s,
            [](TStringList &l) { l.SetCaseSensitive(true); }, u"аа"_s,
            {u"Б"_s, u"а"_s, u"аа"_s, u"г"_s}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TStringList searched;
        // The control list: it gets the same steps except the search, so any difference at the end
        // comes from Find.
        TStringList plain;
        for (TStringList *list : {&searched, &plain}) {
            list->SetDuplicates(dupAccept);
            list->SetSorted(true);
            list->AddStrings(r.start);
        }
        int index = -1;
        // The answer is not checked, since one row does find a match. What matters is whether the
        // search affects the later Add.
        searched.Find(r.sought, index);
        for (TStringList *list : {&searched, &plain}) {
            if (r.between)
                r.between(*list);
            list->Add(r.added);
        }
        EXPECT_EQ(contents(searched), r.expected);
        EXPECT_EQ(contents(searched), contents(plain));
    }
}

TEST(StringListOrder, sortingAndCustomSort)
{
    TStringList list;
    list.AddStrings(QStringList {u"ccc"_s, u"a"_s, u"BB"_s});
    // The comparison gets the list and two indexes, not texts, so it has to read the entries
    // through Get. The lengths 3, 1, 2 become 1, 2, 3.
    list.CustomSort(
        [](TStringList *l, int a, int b) { return int(l->Get(a).size() - l->Get(b).size()); });
    EXPECT_EQ(contents(list), (QStringList {u"a"_s, u"BB"_s, u"ccc"_s}));
    list.Add(u"b"_s);
    list.SetSorted(true);
    // "b" goes before "BB" because, case aside, it is a prefix of it. By code points alone "BB"
    // would come first.
    EXPECT_EQ(contents(list), (QStringList {u"a"_s, u"b"_s, u"BB"_s, u"ccc"_s}));
    // Exchange does not raise on a sorted list, unlike Insert and Put, so a caller can leave the
    // entries out of order with it.
    list.Exchange(0, 3);
    EXPECT_EQ(list.Get(0), u"ccc"_s);
}

TEST(StringListValues, namesIgnoreCaseAndAnEmptyValueDeletes)
{
    TStringList list;
    list.SetText(u"Server=db1\nПользователь=Иван\nplain line\n=nameless\nPath=a=b"_s);
    EXPECT_EQ(list.Values(u"SERVER"_s), u"db1"_s);
    EXPECT_EQ(list.Values(u"пользователь"_s), u"Иван"_s);
    // Only the first separator splits a line, so the rest of "Path=a=b" after it, with its own
    // "=", is the value.
    EXPECT_EQ(list.Values(u"path"_s), u"a=b"_s);
    EXPECT_EQ(list.Values(u"plain line"_s), QString());
    EXPECT_EQ(list.IndexOfName(u"ПОЛЬЗОВАТЕЛЬ"_s), 1);
    // A line without a separator and a line that starts with one both have an empty name;
    // ValueFromIndex still reads the value of the latter.
    EXPECT_EQ(list.Names(2), QString());
    EXPECT_EQ(list.Names(3), QString());
    EXPECT_EQ(list.ValueFromIndex(3), u"nameless"_s);
    EXPECT_EQ(list.Names(4), u"Path"_s);

    list.SetValues(u"server"_s, u"db2"_s);
    EXPECT_EQ(list.Get(0), u"server=db2"_s);
    list.SetValues(u"New"_s, u" spaced value "_s);
    EXPECT_EQ(list.Get(5), u"New= spaced value "_s);
    // An empty value removes the line instead of leaving "name=" behind: six lines become five.
    list.SetValues(u"ПОЛЬЗОВАТЕЛЬ"_s, QString());
    EXPECT_EQ(list.IndexOfName(u"Пользователь"_s), -1);
    EXPECT_EQ(list.Count(), 5);
    // Setting by index keeps the name stored in the line and replaces only what follows the
    // separator.
    list.SetValueFromIndex(0, u"db3"_s);
    EXPECT_EQ(list.Get(0), u"server=db3"_s);
}

TEST(StringListValues, sortedListKeepsItsOrderAndObjects)
{
    int alive = 0;
    // The list owns its objects, so the test never frees the one it adds.
    TStringList list(true);
    list.SetSorted(true);
    TTracked *object = TTracked::Create(&alive);
    list.AddObject(u"b=1"_s, object);
    list.Add(u"c=1"_s);
    // Put would raise on a sorted list, but SetValues works. The line changes from "b=1" to "B=2"
    // and its object must stay with it, neither lost nor freed. Adding "a=0" then shifts both from
    // 0 to 1.
    list.SetValues(u"B"_s, u"2"_s);
    list.SetValues(u"a"_s, u"0"_s);
    EXPECT_EQ(contents(list), (QStringList {u"a=0"_s, u"B=2"_s, u"c=1"_s}));
    EXPECT_EQ(list.Objects(1), object);
    EXPECT_EQ(alive, 1);
}

TEST(StringListText, splitsAtEveryKindOfLineBreak)
{
    struct Row
    {
        const char *name;
        QString text;
        QStringList lines;
    };
    // "\r\n" is one break but "\n\r" is two, with an empty line between them. A break ends a line
    // and does not open another, so a final one adds nothing, while "\n" alone gives one empty
    // line and empty text gives none.
    const Row rows[] = {
        {"crlf", u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {"cr", u"a\rb"_s, {u"a"_s, u"b"_s}},
        {"lf", u"a\nb"_s, {u"a"_s, u"b"_s}},
        {"final break", u"a\nb\n"_s, {u"a"_s, u"b"_s}},
        {"empty line between", u"a\r\n\r\nb"_s, {u"a"_s, u""_s, u"b"_s}},
        {"lf then cr", u"a\n\rb"_s, {u"a"_s, u""_s, u"b"_s}},
        {"only a break", u"\n"_s, {u""_s}},
        {"nothing", u""_s, {}},
        {"cyrillic", u"Строка 1\r\nСтрока 2"_s, {u"Строка 1"_s, u"Строка 2"_s}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TStringList list;
        list.SetText(r.text);
        EXPECT_EQ(contents(list), r.lines);
        TStringList fromStream;
        TMemoryStream stream;
        stream.WriteBuffer(QByteArray("skip"));
        stream.WriteBuffer(r.text.toUtf8());
        // Loading starts at the current position, not at the beginning: the four bytes of "skip"
        // must not show up in the first line.
        stream.SetPosition(4);
        fromStream.LoadFromStream(&stream);
        EXPECT_EQ(contents(fromStream), r.lines);
    }
}

TEST(StringListText, textEndsEveryLineWithLf)
{
    TStringList list;
    EXPECT_EQ(list.Text(), QString());
    list.AddStrings(QStringList {u"a"_s, u""_s, u"б"_s});
    // The last line gets its break too, which lets SetText read the same lines back, even an empty
    // last one.
    EXPECT_EQ(list.Text(), u"a\n\nб\n"_s);
    TMemoryStream stream;
    list.SaveToStream(&stream);
    // The saved bytes are plain UTF-8 with no byte order mark in front.
    EXPECT_EQ(stream.bytes(), u"a\n\nб\n"_s.toUtf8());
}

TEST(StringListText, byteOrderMarksAreHonoured)
{
    const QString text = u"Имя=Значение\nx"_s;
    // The same text in UTF-8 and in UTF-16, each behind its mark. size() counts UTF-16 units,
    // hence the factor 2 for bytes. The mark must not remain in the first line.
    for (const QByteArray &bytes : {QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
             QByteArray("\xFF\xFE")
                 + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)}) {
        TMemoryStream stream(bytes);
        TStringList list;
        list.LoadFromStream(&stream);
        EXPECT_EQ(contents(list), (QStringList {u"Имя=Значение"_s, u"x"_s}));
    }
}

TEST(StringListText, bytesThatAreNotUtf8AreReadAsCodePage1251)
{
    // 0xCF opens a two-byte UTF-8 sequence, but 0xF0 cannot continue one, so the data is not valid
    // UTF-8, and it has no mark either.
    TMemoryStream stream(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2=1\r\n\xA8\xEB\xEA\xE0"));
    TStringList list;
    list.LoadFromStream(&stream);
    EXPECT_EQ(contents(list), (QStringList {u"Привет=1"_s, u"Ёлка"_s}));
}

TEST(StringListText, filesRoundTripInUtf8)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"список.txt"_s);
    TStringList out;
    out.AddStrings(QStringList {u"Первая"_s, u"second"_s});
    out.SaveToFile(file);
    TStringList in;
    in.LoadFromFile(file);
    EXPECT_TRUE(in.Equals(&out));
    EXPECT_THROW(in.LoadFromFile(dir.filePath(u"нет.txt"_s)), EFOpenError);
}

TEST(StringListDelimited, commaTextRoundTripsQuotesBlanksAndEmptyItems)
{
    struct Row
    {
        const char *name;
        QStringList items;
        QString commaText;
    };
    // A blank, tab, comma or quote makes an item quoted, and inner quotes are doubled. Empty items
    // are written as nothing between commas, except a single one: it needs "" because an empty
    // text reads back as no items.
    const Row rows[] = {
        {"plain", {u"a"_s, u"b"_s}, u"a,b"_s},
        {"blank", {u"with blank"_s, u"x"_s}, u"\"with blank\",x"_s},
        {"comma", {u"a,b"_s}, u"\"a,b\""_s},
        {"quotes", {u"say \"hi\""_s}, u"\"say \"\"hi\"\"\""_s},
        {"empty in the middle", {u"a"_s, u""_s, u"b"_s}, u"a,,b"_s},
        {"empty first", {u""_s, u"a"_s}, u",a"_s},
        {"empty last", {u"a"_s, u""_s}, u"a,"_s},
        {"single empty", {u""_s}, u"\"\""_s},
        {"cyrillic blank", {u"Привет мир"_s, u"Ёж"_s}, u"\"Привет мир\",Ёж"_s},
        {"tab", {u"a\tb"_s}, u"\"a\tb\""_s},
        {"nothing", {}, u""_s},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TStringList list;
        list.AddStrings(r.items);
        EXPECT_EQ(list.CommaText(), r.commaText);
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(contents(back), r.items);
    }
}

TEST(StringListDelimited, readingSplitsAtUnquotedBlanksUnlessStrict)
{
    TStringList list;
    // Blanks separate as commas do, and " , " counts as one separator, so no empty item arises.
    // Text right after a closing quote starts a new item, and an unclosed quote runs to the end.
    list.SetCommaText(u"  a b , \"c d\"e,\"unclosed"_s);
    EXPECT_EQ(contents(list), (QStringList {u"a"_s, u"b"_s, u"c d"_s, u"e"_s, u"unclosed"_s}));

    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    // In strict mode only the delimiter separates: " a b" keeps its blanks and is written without
    // quotes, and the final ";" stands for an empty last item.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(u" a b;'c;d';"_s);
    EXPECT_EQ(contents(list), (QStringList {u" a b"_s, u"c;d"_s, u""_s}));
    EXPECT_EQ(list.DelimitedText(), u" a b;'c;d';"_s);
    // CommaText keeps to the comma, the double quote and the quoting of blanks, whatever has been
    // set on the list. "c;d" therefore needs no quotes here.
    EXPECT_EQ(list.CommaText(), u"\" a b\",c;d,"_s);
}

TEST(StringListEvents, changesFireAroundEachChangeOrOnceAroundAnUpdate)
{
    // Declared before the list, so it is destroyed after it and the handlers never point to a dead
    // counter.
    OwnedPtr<TChangeCounter> counter(TChangeCounter::Create());
    TStringList list;
    list.OnChanging = MakeMethod<&TChangeCounter::Changing>(counter.get());
    list.OnChange = MakeMethod<&TChangeCounter::Changed>(counter.get());
    list.Add(u"a"_s);
    EXPECT_EQ(counter->changing, 1);
    EXPECT_EQ(counter->changed, 1);
    // The three changes up to EndUpdate together add one call of each event, taking both counts
    // from 1 to 2.
    list.BeginUpdate();
    list.Add(u"b"_s);
    list.SetText(u"x\ny"_s);
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(counter->changing, 2);
    EXPECT_EQ(counter->changed, 2);
    list.Clear();
    // Clearing an empty list changes nothing and fires nothing, so two calls add only one.
    list.Clear();
    EXPECT_EQ(counter->changed, 3);
}

TEST(StringListObjects, owningListFreesItsObjects)
{
    int alive = 0;
    {
        TStringList list(true);
        for (int i = 0; i < 4; ++i)
            list.AddObject(QString::number(i), TTracked::Create(&alive));
        list.Delete(0);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(list.IndexOfObject(list.Objects(1)), 1);
        // The texts 1, 2, 3 become 2, 3, 1. The object travels with its text and must not be freed
        // on the way.
        list.Move(0, 2);
        EXPECT_EQ(list.Get(2), u"1"_s);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
    // Without the constructor argument the list only borrows: Clear drops the entry and leaves the
    // object to the test, which frees it below.
    TStringList borrowing;
    TTracked *object = TTracked::Create(&alive);
    borrowing.AddObject(u"x"_s, object);
    borrowing.Clear();
    EXPECT_EQ(alive, 1);
    object->Free();
}

TEST(StringListAssign, copiesLinesObjectsAndDelimiters)
{
    TStringList source;
    source.SetDelimiter(u';');
    source.SetNameValueSeparator(u':');
    // The list itself serves as the object, since only the pointer is compared and a list that
    // does not own never frees it.
    source.AddObject(u"k:v"_s, &source);
    TStringList copy;
    copy.Add(u"old"_s);
    copy.Assign(&source);
    EXPECT_TRUE(copy.Equals(&source));
    EXPECT_EQ(copy.Objects(0), &source);
    // Works only if Assign also copied the ":" separator; with "=" the line "k:v" would have no
    // name.
    EXPECT_EQ(copy.Values(u"K"_s), u"v"_s);
    EXPECT_EQ(copy.Delimiter(), u';');
    copy.Put(0, u"K:v"_s);
    // Equals minds case, although the lookup of "K" above did not.
    EXPECT_FALSE(copy.Equals(&source));
    EXPECT_THROW(copy.Get(1), EStringListError);
}

} // namespace
} // namespace kiv
