/*
 * Checks the caption, title-header, menu and field-list rules behind a grid frame by calling plain
 * functions with literal data and comparing the results. The header tests mostly share
 * groupedList(), where headers follow the columns they cover, so the expected numbers are indexes
 * into that list. The same index and title-row count then decide a column's header chain, its
 * "Скрыть" caption and its place in the show menu. The field-list test works differently: it feeds
 * the lists returned by one rule into the next and asks which fields end up shown.
 */
#include "controls/grids/kivdbgridfields.h"
#include "shell/frames/kivgridfrrules.h"

#include <gtest/gtest.h>

namespace kiv::gridframerules_test {
using namespace Qt::StringLiterals;

TEST(GridFrameRules, roundingFormatsForEveryItemAndNothingForOtherTags)
{
    // A tag that is a power of ten from 1 to 1000000 gives one decimal per zero: 100 has two
    // zeros, so ",0.00". Other values, even near ones such as 101 or 20, must give an empty
    // format.
    const struct
    {
        int tag;
        QString format;
    } cases[] = {{1, u",0"_s}, {10, u",0.0"_s}, {100, u",0.00"_s}, {1000, u",0.000"_s},
        {10000, u",0.0000"_s}, {100000, u",0.00000"_s}, {1000000, u",0.000000"_s}, {0, {}},
        {-10, {}}, {20, {}}, {101, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundingDisplayFormat(c.tag), c.format) << c.tag;
}

TEST(GridFrameRules, goToCaptionsDifferBetweenTheGridAndTheRecordFrame)
{
    // When both names are equal the name appears once. Otherwise the second argument leads and the
    // first follows in brackets.
    EXPECT_EQ(GridGoSetupCaption(u"контрагенты"_s, u"контрагенты"_s), u"Перейти на контрагенты"_s);
    EXPECT_EQ(
        GridGoSetupCaption(u"контрагенты"_s, u"Фирмы"_s), u"Перейти на Фирмы (контрагенты)"_s);
    // The record frame puts no blank before the bracket, while the grid does. The two functions
    // can't be merged without changing one of the texts.
    EXPECT_EQ(
        RecordGoSetupCaption(u"контрагенты"_s, u"контрагенты"_s), u"Перейти на контрагенты"_s);
    EXPECT_EQ(
        RecordGoSetupCaption(u"контрагенты"_s, u"Фирмы"_s), u"Перейти на Фирмы(контрагенты)"_s);
    EXPECT_EQ(GoScriptCaption(u".Дерево"_s), u"Перейти на .Дерево"_s);
}

// NAME, CODE under "Фирма", SUM alone, then CITY under "Адрес"; both headers under "Всё".
std::vector<TMenuProperty> groupedList()
{
    // An entry whose name starts with "-" is a header over the columns before it. The third value
    // is the offered flag. Later tests rely on the positions: headers stand at 2, 4 and 5, columns
    // at 0, 1, 3 and 6.
    return {{u"NAME"_s, u"Имя"_s, true}, {u"CODE"_s, u"Код"_s, true}, {u"-Ф"_s, u"Фирма"_s, false},
        {u"SUM"_s, u"Сумма\r\nдолга"_s, true}, {u"-А"_s, u"Адрес"_s, false},
        {u"-В"_s, u"Всё"_s, false}, {u"TAIL"_s, u"Хвост"_s, true}};
}

TEST(GridFrameRules, titlesOnOneLine)
{
    // "\r\n" counts as one break and gives one blank; a lone "\r" or "\n" does the same. Blanks
    // left at the end are cut.
    const struct
    {
        QString text;
        QString line;
    } cases[] = {
        {u"Сумма\r\nдолга"_s, u"Сумма долга"_s},
        {u"Дейст-\rвует"_s, u"Дейст- вует"_s},
        {u"a\nb\rc"_s, u"a b c"_s},
        // A title padded to two lines.
        {u"Город\r"_s, u"Город"_s},
        {u"Город "_s, u"Город"_s},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TitleOnOneLine(c.text), c.line) << c.text.toStdString();
    // The header's title is padded as well, so both parts must be cleaned before " / " joins them.
    const std::vector<TMenuProperty> padded {
        {u"TOWN"_s, u"Город\r"_s, true}, {u"-A"_s, u"Адрес\r"_s, false}};
    EXPECT_EQ(HideColumnItem(padded, 0, 2).caption, u"Скрыть \"Адрес / Город\""_s);
}

TEST(GridFrameRules, headerLevelsRiseOnlyOverConsecutiveHeaders)
{
    // Columns have level -1. SUM at 3 breaks the run of headers, so "-А" at 4 starts again at 0,
    // and "-В" right behind it rises to 1.
    const std::vector<int> expected {-1, -1, 0, -1, 0, 1, -1};
    EXPECT_EQ(HeaderLevels(groupedList()), expected);
}

TEST(GridFrameRules, hideItemCaptionAndTagByTitleRows)
{
    const auto list = groupedList();
    const struct
    {
        int index;
        int titleRows;
        // The tag packs the nearest header's index times 1024 plus the column's own index: SUM
        // under "Адрес" gives 4 * 1024 + 3 = 4099. A quotient of 0 can mean "no header" because a
        // header at index 0 has nothing before it to cover.
        THideItem item;
    } cases[] = {
        // One title row: the caption alone, no header in the tag.
        {0, 1, {u"Скрыть \"Имя\""_s, 0}},
        // Two rows: the nearest header above the caption.
        {1, 2, {u"Скрыть \"Фирма / Код\""_s, 2 * 1024 + 1}},
        // Three rows: the upper level first; the line break becomes a blank.
        {3, 3, {u"Скрыть \"Всё / Адрес / Сумма долга\""_s, 4 * 1024 + 3}},
        {0, 3, {u"Скрыть \"Всё / Фирма / Имя\""_s, 2 * 1024 + 0}},
        // After the last header nothing is above the column.
        {6, 3, {u"Скрыть \"Хвост\""_s, 6}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HideColumnItem(list, c.index, c.titleRows), c.item) << c.index;
}

// Titles lined up to the list's title rows end in line breaks of their own ("Имя\r"): they add
// no blank to a caption on one line.
TEST(GridFrameRules, theLineBreaksThatLineTitlesUpAddNoBlanks)
{
    const struct
    {
        QString title;
        QString line;
    } cases[] = {{u"Имя\r"_s, u"Имя"_s}, {u"Имя\r\r"_s, u"Имя"_s},
        {u"Дейст-\rвует"_s, u"Дейст- вует"_s}, {u"Сумма\r\nдолга\r"_s, u"Сумма долга"_s},
        {u"\rИмя"_s, u"Имя"_s}, {u"Имя"_s, u"Имя"_s}};
    for (const auto &c : cases) {
        EXPECT_EQ(TitleOnOneLine(c.title), c.line) << c.title.toStdString();
        // The same title goes through the hide caption and the show menu too, so all three must
        // clean it alike.
        const std::vector<TMenuProperty> list {
            {u"A"_s, c.title, true}, {u"B"_s, u"Другое"_s, true}};
        EXPECT_EQ(HideColumnItem(list, 0, 2).caption, u"Скрыть \""_s + c.line + u'"');
        const auto entries = ShowMenuEntries(list, 2);
        // ASSERT rather than EXPECT, because entries[0] below would read past the end of an empty
        // vector.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].caption, c.line);
    }
}

TEST(GridFrameRules, aHeaderInFrontOfTheFirstPropertyCoversNothing)
{
    const std::vector<TMenuProperty> list {
        {u"-H"_s, u"Шапка"_s, false}, {u"A"_s, u"Первый"_s, true}, {u"B"_s, u"Второй"_s, true}};
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(HideColumnItem(list, 1, 2), (THideItem {u"Скрыть \"Первый\""_s, 1}));
    const auto entries = ShowMenuEntries(list, 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].group);
    EXPECT_EQ(entries[0].tag, 1);
    EXPECT_EQ(entries[1].tag, 2);
}

TEST(GridFrameRules, showEntriesNestHeadersByTitleRowAndKeepOnlyOfferedProperties)
{
    auto list = groupedList();
    // A column that is not offered gets no menu entry but still counts in the list, so the tags of
    // the others don't shift.
    list[1].offered = false; // CODE is shown already
    const auto entries = ShowMenuEntries(list, 3);
    // "Всё" holds "Фирма" (NAME) and "Адрес" (SUM); TAIL stays at the top.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].group);
    EXPECT_EQ(entries[0].caption, u"Всё"_s);
    ASSERT_EQ(entries[0].children.size(), 2u);
    EXPECT_EQ(entries[0].children[0].caption, u"Фирма"_s);
    ASSERT_EQ(entries[0].children[0].children.size(), 1u);
    // Show entries carry the plain list index, with no header packed in as in the hide tags.
    EXPECT_EQ(entries[0].children[0].children[0].tag, 0);
    EXPECT_EQ(entries[0].children[1].caption, u"Адрес"_s);
    ASSERT_EQ(entries[0].children[1].children.size(), 1u);
    EXPECT_EQ(entries[0].children[1].children[0].caption, u"Сумма долга"_s);
    EXPECT_FALSE(entries[1].group);
    EXPECT_EQ(entries[1].tag, 6);
    // Only columns count: NAME, SUM and TAIL make 3, and the three sub-menus add nothing.
    EXPECT_EQ(ShowItemCount(entries), 3);

    // With one title row the headers open nothing; a sub-menu left empty goes.
    const auto flat = ShowMenuEntries(list, 1);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0].tag, 0);
    EXPECT_EQ(flat[1].tag, 3);
    EXPECT_EQ(flat[2].tag, 6);
    // NAME and CODE are now both off, so "Фирма" has no entries left and disappears. With two
    // title rows "Всё" is not used either, which leaves "Адрес" and TAIL.
    list[0].offered = false;
    const auto pruned = ShowMenuEntries(list, 2);
    ASSERT_EQ(pruned.size(), 2u);
    EXPECT_EQ(pruned[0].caption, u"Адрес"_s);
}

TEST(GridFrameRules, headerChainsTitleRowsAndGroups)
{
    const auto list = groupedList();
    const struct
    {
        int index;
        int titleRows;
        // Nearest header first, at most titleRows - 1 of them. For NAME with three rows the search
        // takes level 0 at index 2, passes "-А" at 4, which is level 0 again, and takes level 1 at
        // index 5. Captions print the chain in reverse, outermost first.
        std::vector<int> chain;
    } chains[] = {
        {0, 3, {2, 5}},
        {3, 3, {4, 5}},
        {6, 3, {}},
        {0, 2, {2}},
        {0, 1, {}},
        // A header's own chain starts a level above it.
        {2, 3, {5}},
        {4, 3, {5}},
        {5, 3, {}},
        {2, 2, {}},
    };
    for (const auto &c : chains)
        EXPECT_EQ(HeaderChain(list, c.index, c.titleRows), c.chain)
            << c.index << " " << c.titleRows;

    const struct
    {
        int index;
        int titleRows;
        // Rows count from the top, levels from the bottom: the level is titleRows - 2 - titleRow.
        // With three rows, row 0 is level 1 ("Всё") and row 1 is level 0; with two rows, row 0 is
        // already level 0.
        int titleRow;
        // -1 stands for no header on that row.
        int header;
    } rows[] = {
        {1, 3, 0, 5},
        {1, 3, 1, 2},
        {3, 3, 1, 4},
        {3, 3, 0, 5},
        // The column's own title row, a row past the titles, none at all.
        {1, 3, 2, -1},
        {1, 3, 3, -1},
        {1, 3, -1, -1},
        // TAIL has no header above it.
        {6, 3, 0, -1},
        {6, 3, 1, -1},
        {0, 2, 0, 2},
        {0, 1, 0, -1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(HeaderOnTitleRow(list, r.index, r.titleRows, r.titleRow), r.header)
            << r.index << " " << r.titleRows << " " << r.titleRow;

    // A level 0 group reaches back only to the previous header, so "Адрес" holds SUM alone. "Всё"
    // at level 1 reaches past both lower headers, and its members are the columns 0, 1 and 3
    // without the headers 2 and 4.
    EXPECT_EQ(GroupMembers(list, 2, 3), (std::vector<int> {0, 1}));
    EXPECT_EQ(GroupMembers(list, 4, 3), (std::vector<int> {3}));
    EXPECT_EQ(GroupMembers(list, 5, 3), (std::vector<int> {0, 1, 3}));
    // With two title rows "Всё" is not shown: it covers nothing.
    EXPECT_EQ(GroupMembers(list, 5, 2), (std::vector<int> {}));
    // A header names its group for "Скрыть".
    EXPECT_EQ(HideColumnItem(list, 2, 3), (THideItem {u"Скрыть \"Всё / Фирма\""_s, 5 * 1024 + 2}));
    // "Всё" has no header above it, so its tag is just its own index.
    EXPECT_EQ(HideColumnItem(list, 5, 3), (THideItem {u"Скрыть \"Всё\""_s, 5}));
}

TEST(GridFrameRules, hidingAndShowingRewriteTheListsSoTheGridShowsWhatWasAsked)
{
    const QStringList fields {u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    // B is hidden by its set-up; the others are shown by theirs.
    const auto setupShows = [](const QString &name) { return name != u"B"_s; };
    // Gives the shown names in the order of fields, whatever order the lists name them in.
    const auto shownBy = [&](const TGridFieldLists &lists) {
        QStringList shown;
        for (const QString &name : fields)
            if (FieldShownByLists(lists.visible, lists.hidden, name, setupShows(name)))
                shown << name;
        return shown.join(u';');
    };
    const struct
    {
        const char *name;
        // "*" stands for all fields. An empty pair leaves each field to its set-up, and names
        // match without regard to case.
        TGridFieldLists lists;
        QStringList hide;
        QStringList show;
        // Expected.
        TGridFieldLists after;
        QString shown;
    } cases[] = {
        {"hideFromTheSetup", {}, {u"c"_s}, {}, {{}, u"c"_s}, u"A;D"_s},
        {"hideFromANamedList", {u"A;C;D"_s, u"*"_s}, {u"C"_s}, {}, {u"A;D"_s, u"*"_s}, u"A;D"_s},
        {"hideFromAll", {u"*"_s, {}}, {u"A"_s, u"D"_s}, {}, {u"B;C"_s, u"A;D"_s}, u"B;C"_s},
        {"hideFromAllOverAllHidden", {u"*"_s, u"*"_s}, {u"C"_s}, {}, {u"A;B;D"_s, u"*"_s},
            u"A;B;D"_s},
        {"hideAgainChangesNothing", {u"A;D"_s, u"C"_s}, {u"C"_s}, {}, {u"A;D"_s, u"C"_s}, u"A;D"_s},
        {"showAHiddenOne", {{}, u"C"_s}, {}, {u"C"_s}, {u"C"_s, {}}, u"A;C;D"_s},
        {"showOneTheSetupHides", {}, {}, {u"B"_s}, {u"B"_s, {}}, u"A;B;C;D"_s},
        {"showIntoANamedList", {u"A"_s, u"*"_s}, {}, {u"D"_s, u"b"_s}, {u"A;D;b"_s, u"*"_s},
            u"A;B;D"_s},
        {"showWithAllVisible", {u"*"_s, u"C"_s}, {}, {u"C"_s}, {u"*"_s, {}}, u"A;B;C;D"_s},
        {"hideThenShowBack", {u"A;C"_s, u"*"_s}, {u"C"_s}, {u"C"_s}, {u"A;C"_s, u"*"_s}, u"A;C"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TGridFieldLists lists = c.lists;
        // Hiding comes first and showing works on its result; hideThenShowBack depends on this
        // order to get its starting lists back.
        if (!c.hide.isEmpty()) {
            QStringList shown;
            for (const QString &name : fields)
                if (FieldShownByLists(lists.visible, lists.hidden, name, setupShows(name)))
                    shown << name;
            // The shown names must be gathered from the lists before they change, since a visible
            // "*" is replaced by these names less the hidden ones.
            lists = ListsHiding(lists, shown, c.hide);
        }
        if (!c.show.isEmpty())
            lists = ListsShowing(lists, c.show);
        EXPECT_EQ(lists, c.after) << lists.visible.toStdString() << "|"
                                  << lists.hidden.toStdString();
        EXPECT_EQ(shownBy(lists), c.shown);
    }
}

TEST(GridFrameRules, aFloatColumnsTextFollowsItsFormat)
{
    // Without a format there is no digit grouping; a comma in the format asks for it, with a
    // no-break space between thousands. "0.0" has none, so 1520.755 becomes "1520,8".
    const struct
    {
        double value;
        QString format;
        bool currency;
        // Significant digits for the text without a format: 0.1 + 0.2 is stored as slightly more
        // than 0.3, and 15 digits round that away.
        int precision;
        QString text;
    } cases[] = {
        {1520.75, {}, false, 15, u"1520,75"_s},
        {0.1 + 0.2, {}, false, 15, u"0,3"_s},
        {1520.75, u",0.00"_s, false, 15, u"1\u00A0520,75"_s},
        {1520.755, u"0.0"_s, false, 15, u"1520,8"_s},
        {-3, u"# ##0.00"_s, false, 15, u"-3,00"_s},
        {2.5, {}, true, 15, u"2,50 р."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatColumnText(c.value, c.format, c.currency, c.precision), c.text)
            << c.value << " " << c.format.toStdString();
}

TEST(GridFrameRules, lastKeyFieldAndReferenceOpenStates)
{
    EXPECT_EQ(LastKeyFieldName(u"FIRM;DEPT"_s), u"DEPT"_s);
    EXPECT_EQ(LastKeyFieldName(u"ID"_s), u"ID"_s);
    // Blanks around the last name are cut, so a key list written with spaces still gives a usable
    // field name.
    EXPECT_EQ(LastKeyFieldName(u"FIRM; DEPT "_s), u"DEPT"_s);
    // The two flags are independent: the first is set when the number is 1, the second is the
    // opposite of the bool argument. The four calls cover each combination.
    EXPECT_EQ(RefOpenState(0, false), (TRefOpenState {false, true}));
    EXPECT_EQ(RefOpenState(1, false), (TRefOpenState {true, true}));
    EXPECT_EQ(RefOpenState(1, true), (TRefOpenState {true, false}));
    EXPECT_EQ(RefOpenState(0, true), (TRefOpenState {false, false}));
}

} // namespace kiv::gridframerules_test
