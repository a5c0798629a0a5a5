// The query-by-example grid on an offscreen form over an in-memory list data set.
#include "controls/controlsmessages.h"
#include "data/registry/tkivsearchobjectcell.h"
#include "dbgrid_testing.h"
#include "platform/forms/kernel/tclipboard.h"
#include "searchgrid_testing.h"
#include "support/testenv.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kiv::searchgridtest {
namespace {

using dbtreetest::RecordingPresenter;

// Sets up a search grid and an in-memory query on one form but leaves them unconnected until
// bind(), so that a test can first add state boxes, a combo box or stored searches. Keys and
// clicks go in through key() and the viewport. The results are read from the grid's cells, from
// the query's parameter, filter and log, from the form's log of grid events, and from the message
// boxes caught by presenter.
class SearchGridGui : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        form.reset(TSearchTestForm::Create(nullptr));
        form->SetBounds(0, 0, 520, 240);
        query = TSearchQuery::Create(static_cast<TComponent *>(form.get()));
        query->kind = dbtreetest::QueryKind::Rows;
        // Only the string fields get a size, 40; the others are defined with 0.
        for (const auto &[name, type] : std::initializer_list<std::pair<const char *, TFieldType>> {
                 {"CITY", ftString}, {"NOTE", ftString}, {"PRICE", ftFloat}, {"DOCDATE", ftDate}})
            query->FieldDefs()->Add(QString::fromLatin1(name), type, type == ftString ? 40 : 0);
        query->rows = {{{u"CITY"_s, Variant(u"Москва"_s)}, {u"PRICE"_s, Variant(150.0)}},
            {{u"CITY"_s, Variant(u"Тула"_s)}, {u"PRICE"_s, Variant(50.0)}}};
        query->addProp(u"CITY"_s, u"Город"_s);
        // NOTE is added as not searchable and GHOST has no field, so neither gets a row. The bound
        // grid has row 0 for CITY, 1 for PRICE and 2 for DOCDATE, and the tests use these numbers
        // directly.
        query->addProp(u"NOTE"_s, u"Примечание"_s, false);
        query->addProp(u"GHOST"_s, u"Призрак"_s);
        query->addProp(u"PRICE"_s, u"Цена"_s);
        query->addProp(u"DOCDATE"_s, u"Дата"_s);
        grid = TKIVSearchGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 500, 200);
        grid->SetDefaultRowHeight(20);
        grid->OnEnterKeyDown = MakeMethod<&TSearchTestForm::EnterKeyDown>(form.get());
        grid->OnFilterUpdate = MakeMethod<&TSearchTestForm::FilterUpdate>(form.get());
        grid->OnSelectCellValue = MakeMethod<&TSearchTestForm::SelectCellValue>(form.get());
        grid->OnEditButtonClick = MakeMethod<&TSearchTestForm::EditButtonClick>(form.get());
    }
    void TearDown() override
    {
        // The query and the grid were created with the form as owner, so they go here, before the
        // base class takes down its own part.
        form.reset();
        ControlsTest::TearDown();
    }
    // Opens the data set, binds it and shows the form with the grid focused.
    void bind(bool filterParam = true)
    {
        // A test passes false when it wants a query without FILTER, or when it has already added
        // the parameter to give it a value before opening.
        if (filterParam)
            addFilterParam();
        query->Open();
        grid->SetDataSet(query);
        form->Show();
        grid->SetFocus();
        QCoreApplication::processEvents();
    }
    // A data-aware grid over the query below the search grid, as the search dialog's source.
    dbgrid_testing::TListLikeDBGrid *sourceGrid()
    {
        auto *source = TDataSource::Create(static_cast<TComponent *>(form.get()));
        source->SetDataSet(query);
        auto *dbGrid
            = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(form.get()));
        dbGrid->SetParent(form.get());
        dbGrid->SetBounds(0, 200, 500, 40);
        dbGrid->SetDataSource(source);
        QCoreApplication::processEvents();
        return dbGrid;
    }
    // The query's own key parameter comes last.
    void addFilterParam() { query->addParams({u"FILTER"_s, u"KEY"_s}); }
    QWidget *viewport() const
    {
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // An open editor gets the key, otherwise the grid's viewport does, as with real keyboard
        // focus. After F2 or Enter the same key may therefore act on the editor's text and not on
        // the grid.
        QWidget *target = grid->InplaceEditorVisible()
            ? static_cast<QWidget *>(grid->InplaceEditor())
            : viewport();
        QTest::keyClick(target, k, modifiers);
    }
    void focusCell(int conditionColumn, int vector)
    {
        grid->SetRow(vector);
        // Grid column 0 holds the property titles, so condition column 0 is grid column 1.
        // SetCell() and ConditionText() count condition columns, while SetCol(), ColCount() and
        // CurRecLine() include the title.
        grid->SetCol(conditionColumn + 1);
    }
    QStringList row(int vector) const { return grid->SearchVector(vector)->Values(); }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            out << grid->Vectors()->Items(i)->Title()->Caption();
        return out;
    }

    OwnedPtr<TSearchTestForm> form;
    TSearchQuery *query = nullptr;
    TKIVSearchGrid *grid = nullptr;
    RecordingPresenter presenter;
    // Declared after presenter, so it is destroyed first and does not outlive the object it refers
    // to.
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(SearchGridGui, StartsFlippedWithOneConditionColumn)
{
    // Flipped means that properties run down as rows and conditions across as columns.
    EXPECT_TRUE(grid->Flipped());
    EXPECT_EQ(grid->ActiveRecord(), -2);
    EXPECT_EQ(grid->DefaultColWidth(), 100);
    EXPECT_EQ(grid->ColWidths(0), 100);
    // The title column and one empty condition column.
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->ScrollBars(), ssBoth);
    EXPECT_EQ(grid->InSeparator(), u";"_s);
    EXPECT_FALSE(grid->IsDataActive());
}

TEST_F(SearchGridGui, DefaultVectorsAreSearchablePropertiesWithFields)
{
    bind();
    EXPECT_EQ(captions(), (QStringList {u"Город"_s, u"Цена"_s, u"Дата"_s}));
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_TRUE(grid->IsDataActive());

    grid->SetTitleColumnWidth(140);
    EXPECT_EQ(grid->ColWidths(0), 140);
    // Changing the title width must not rebuild or lose the rows.
    EXPECT_EQ(captions().size(), 3);

    grid->SetDataSet(nullptr);
    // Unbinding drops the rows, since they were made from the data set's properties.
    EXPECT_EQ(grid->Vectors()->Count(), 0);
}

TEST_F(SearchGridGui, TypingReachesTheVectorOnEveryKeystroke)
{
    bind();
    focusCell(0, 0);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->InplaceEditorVisible());
    EXPECT_TRUE(grid->EditorRequested());
    QStringList seen;
    for (const QChar c : u"Мос"_s) {
        // The letters are Cyrillic and have no key code to click, so the event carries the letter
        // as text with a key of 0.
        QTest::sendKeyEvent(
            QTest::Click, grid->InplaceEditor(), Qt::Key(0), QString(c), Qt::NoModifier);
        // Read while the editor is still open: the condition must follow each letter and not wait
        // for the editor to close.
        seen << grid->ConditionText(0, 0);
    }
    EXPECT_EQ(seen, (QStringList {u"М"_s, u"Мо"_s, u"Мос"_s}));
    // F2 only opens: the editor stays.
    key(Qt::Key_F2);
    EXPECT_TRUE(grid->InplaceEditorVisible());
}

TEST_F(SearchGridGui, RightAddsOneColumnAfterANonEmptyLastOne)
{
    bind();
    focusCell(0, 0);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->ColCount(), 2) << "an empty last column gets no neighbour";
    EXPECT_EQ(grid->CurRecLine(), 1);

    // With a value in the last column, the same key now adds a column and moves into it.
    grid->SetCurrentCell(u"Тула"_s);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->CurRecLine(), 2);
}

TEST_F(SearchGridGui, DeleteKeysClearAndEmptyColumnsGoOnTheNextSelection)
{
    bind();
    grid->SetCell(0, 0, u"a"_s);
    grid->SetCell(1, 0, u"b"_s);
    grid->SetCell(2, 1, u"c"_s);
    grid->SetCell(3, 2, u"d"_s);
    // Setting a cell beyond the last column adds the columns up to it: condition columns 0 to 3
    // and the title make 5.
    ASSERT_EQ(grid->ColCount(), 5);

    // Ctrl+Delete on column 1 empties it; the empty middle column goes, the others shift left.
    focusCell(1, 0);
    key(Qt::Key_Delete, Qt::ControlModifier);
    // Only b was in condition column 1, so the column disappears and c moves from 2 to 1, d from 3
    // to 2.
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(row(0), (QStringList {u"a"_s}));
    EXPECT_EQ(grid->ConditionText(1, 1), u"c"_s);
    EXPECT_EQ(grid->ConditionText(2, 2), u"d"_s);

    // Shift+Delete empties the vector only; its trailing column goes at the next selection.
    focusCell(2, 2);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    // The values are joined because a cleared row may hold no entries or only empty ones; both
    // count as empty.
    EXPECT_TRUE(row(2).join(QString()).isEmpty());
    EXPECT_EQ(grid->ColCount(), 4);
    // Moving the selection is what drops the empty last column here.
    focusCell(0, 0);
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->ConditionText(1, 1), u"c"_s);

    // With both modifiers all rows are emptied at once, and the grid is back to the title and one
    // condition column.
    key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid->ColCount(), 2);
    for (int v = 0; v < 3; ++v)
        EXPECT_TRUE(row(v).join(QString()).isEmpty()) << v;
}

TEST_F(SearchGridGui, CopyF7AndTheCellButton)
{
    bind();
    grid->SetCell(0, 1, u">100"_s);
    focusCell(0, 1);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), u">100"_s);
    key(Qt::Key_F7);
    // The rectangle is asked for by grid column, where 1 is the first condition column, and by
    // row; the click goes to its centre.
    const TRect button = grid->EditButtonRect(1, 1);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier,
        QPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
    // F7 asks for a value directly and logs one entry, while the click reports the button first
    // and then asks in the same way. Both name condition column 0, row 1 and the field of that
    // row.
    EXPECT_EQ(form->log, (QStringList {u"select 0 1 PRICE"_s, u"button"_s, u"select 0 1 PRICE"_s}));
}

// Every row of the current condition column shows its button; a press on another row's button
// picked a value for the row the cursor stood on (a number picked into a date's place).
TEST_F(SearchGridGui, AnotherRowsButtonPicksForThatRow)
{
    bind();
    for (const int target : {2, 0, 1}) {
        SCOPED_TRACE(target);
        // The cursor is put on a row other than the target: row 2 when the target is 1, otherwise
        // row 1.
        focusCell(0, target == 1 ? 2 : 1);
        // Entries logged before the click are dropped, so the comparison sees only what the click
        // caused.
        form->log.clear();
        const TRect button = grid->EditButtonRect(1, target);
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
        const QString field = grid->SearchVector(target)->DescName();
        EXPECT_EQ(
            form->log, (QStringList {u"button"_s, u"select 0 %1 %2"_s.arg(target).arg(field)}));
        // The click also moves the cursor, so the picked value goes to the row whose button was
        // pressed.
        EXPECT_EQ(grid->CurVecLine(), target);
    }
}

TEST_F(SearchGridGui, EnterAppliesThroughFilterOncePerChange)
{
    bind();
    grid->SetCell(0, 1, u">100"_s);
    focusCell(0, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(query->filterParam(), u"( PRICE  > 100)"_s);
    // The order counts: the old state is cleared, the query runs with the new condition, and only
    // then is the search remembered.
    EXPECT_EQ(query->log, (QStringList {u"clear"_s, u"requery ( PRICE  > 100)"_s, u"remember"_s}));
    // The form hears of the new filter before it hears of the Enter key.
    EXPECT_EQ(form->log, (QStringList {u"update ( PRICE  > 100)"_s, u"enter"_s}));
    // The readable text uses the property's caption where the filter uses the field name.
    EXPECT_EQ(query->searchText, u"(Цена > 100)"_s);

    query->log.clear();
    grid->ApplyFilter();
    EXPECT_TRUE(query->log.isEmpty()) << "the same condition runs nothing";

    // Enter also opened the editor, which keeps Delete for its text.
    key(Qt::Key_Escape);
    key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    grid->ApplyFilter();
    // Clearing is itself a change, so it runs the query once more, now with a null parameter.
    EXPECT_EQ(query->filterParam(), u"<null>"_s);
    EXPECT_EQ(query->log, (QStringList {u"clear"_s, u"requery <null>"_s, u"remember"_s}));
}

// A condition of one state has no blank: it was once sent as no condition at all.
TEST_F(SearchGridGui, SingleStateConditionIsNotSentAsNull)
{
    auto *states = TPanel::Create(static_cast<TComponent *>(form.get()));
    states->SetParent(form.get());
    auto *closed = TCheckBox::Create(static_cast<TComponent *>(form.get()));
    closed->SetParent(states);
    closed->SetCaption(u"Закрыт"_s);
    // The tag is the box's position in the state mask, counted from 0. The checked box with tag 1
    // gives "01"; position 0, which has no box, stays 0.
    closed->SetTag(1);
    closed->SetChecked(true);
    grid->SetStates(states);
    bind();
    grid->ApplyFilter();
    EXPECT_EQ(query->filterParam(), u"STATENAME='Закрыт'"_s);
    EXPECT_EQ(grid->StateMask(), u"01"_s);
}

TEST_F(SearchGridGui, InvalidValueMovesToItsCellAndAppliesNothing)
{
    bind();
    grid->SetCell(0, 0, u"Тула"_s);
    // February has no 31st day, so this value is refused although the city in the first column is
    // fine.
    grid->SetCell(1, 2, u"31.02.2026"_s);
    focusCell(0, 0);
    key(Qt::Key_Return);
    EXPECT_TRUE(grid->InvalidCondition());
    EXPECT_EQ(presenter.boxes, QStringList {u"Неверное значение даты \"31.02.2026\""_s});
    // Condition column 1 is grid column 2, because the title comes first.
    EXPECT_EQ(grid->CurRecLine(), 2);
    EXPECT_EQ(grid->CurVecLine(), 2);
    // One bad cell holds back the whole condition: the valid city is not applied by itself,
    // nothing is remembered, no event reaches the form, and no search object is made.
    EXPECT_EQ(query->filterParam(), u"<null>"_s);
    EXPECT_TRUE(query->log.isEmpty());
    EXPECT_EQ(query->searches->Count(), 0);
    EXPECT_TRUE(form->log.isEmpty());
    EXPECT_EQ(grid->MakeSearchObject(), nullptr);
}

TEST_F(SearchGridGui, ClientFilterWithoutFilterParameter)
{
    bind(false);
    grid->SetCell(0, 0, u"Мос*"_s);
    grid->ApplyFilter();
    // Without a FILTER parameter the condition becomes the data set's own filter. The star stays a
    // star there, while the text for the parameter uses %.
    EXPECT_EQ(query->Filter(), u"( CITY  like 'Мос*')"_s);
    EXPECT_TRUE(query->Filtered());
    EXPECT_EQ(query->RecordCount(), 1);

    // LIKE signs typed mean themselves here too: no city has them.
    struct Case
    {
        QString typed;
        QString filter;
    };
    // Both cases would find rows if the signs were wildcards: Мос_ва would match Москва, and *%*
    // any city. The typed sign gets a backslash and the filter an escape clause, which is absent
    // when there is nothing to escape.
    const Case cases[] = {
        {u"Мос_ва"_s, u"( CITY  like 'Мос\\_ва' escape '\\')"_s},
        {u"*%*"_s, u"( CITY  like '*\\%*' escape '\\')"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        grid->SetCell(0, 0, c.typed);
        grid->ApplyFilter();
        EXPECT_EQ(query->Filter(), c.filter);
        EXPECT_TRUE(query->Filtered());
        EXPECT_EQ(query->RecordCount(), 0);
    }

    grid->ClearConditions();
    grid->ApplyFilter();
    // Clearing must both empty the text and switch filtering off.
    EXPECT_EQ(query->Filter(), u""_s);
    EXPECT_FALSE(query->Filtered());
}

TEST_F(SearchGridGui, FilterUpdateChangesWhatIsApplied)
{
    bind();
    // The form's handler may replace the text before it is sent: the cells ask for Мос*, yet the
    // parameter receives the condition for Тула.
    form->replaceFilter = u"CITY = 'Тула'"_s;
    grid->SetCell(0, 0, u"Мос*"_s);
    grid->ApplyFilter();
    EXPECT_EQ(query->filterParam(), u"CITY = 'Тула'"_s);
    // The stored search keeps what the grid built.
    EXPECT_EQ(query->searches->CurrentSearch()->FilterText(), u"( CITY  like 'Мос%')"_s);
}

TEST_F(SearchGridGui, StoredSearchesAndTheComboOrder)
{
    auto *combo = TComboBox::Create(static_cast<TComponent *>(form.get()));
    combo->SetParent(form.get());
    grid->SetComboBox(combo);
    bind();
    // Before any search is stored, the combo already has one item, the blank entry for no search.
    ASSERT_EQ(combo->Items()->Count(), 1);
    for (const QString &city : {u"Тула"_s, u"Орёл"_s}) {
        grid->ClearConditions();
        grid->SetCell(0, 0, city);
        grid->ApplyFilter();
    }
    // After the blank first line the newest search comes first, so Орёл stands above Тула although
    // it was applied later.
    EXPECT_EQ(combo->Items()->Text(), u"\n(Город = 'Орёл')\n(Город = 'Тула')\n"_s);
    EXPECT_EQ(combo->ItemIndex(), 1);
    ASSERT_EQ(query->searches->Count(), 2);
    // The stored list keeps the order in which searches were added, the reverse of the combo:
    // index 1 is the later Орёл.
    EXPECT_EQ(query->searches->Search(1)->DisplayText(), u"(Город = 'Орёл')"_s);
    TKIVSearchObjectCell *cell = query->searches->Search(1)->Cells()->Cell(0);
    EXPECT_EQ(cell->FieldName(), u"CITY"_s);
    EXPECT_EQ(cell->Text(), u"Орёл"_s);

    // Choosing a readable text loads its search.
    grid->SetDisplayText(u"(Город = 'Тула')"_s);
    EXPECT_EQ(grid->ConditionText(0, 0), u"Тула"_s);
}

// Another window of the same list made its search the current one; this list shows every row,
// so its dialog must not offer that search as the one in force while its cells are empty.
TEST_F(SearchGridGui, ComboShowsTheSearchOfThisDataSetNotAnotherWindows)
{
    auto *combo = TComboBox::Create(static_cast<TComponent *>(form.get()));
    combo->SetParent(form.get());
    grid->SetComboBox(combo);
    TKIVSearchObject *elsewhere = query->searches->Add();
    elsewhere->SetFilterText(u"( CITY  like 'Т%')"_s);
    elsewhere->SetDisplayText(u"(Город = 'Т*')"_s);
    TKIVSearchObjectCell *cell = elsewhere->Cells()->Add();
    cell->SetText(u"Т*"_s);
    cell->SetFieldName(u"CITY"_s);
    struct Case
    {
        const char *name;
        QString filter; // this data set's FILTER
        QString shown;
    };
    // The stored search is marked current in both cases. What differs is the FILTER value of this
    // data set, and that alone must decide what the combo and the cells show.
    const Case cases[] = {
        {"no search here", QString(), QString()},
        {"the same search here", u"( CITY  like 'Т%')"_s, u"(Город = 'Т*')"_s},
    };
    addFilterParam();
    query->Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, so that a case does not depend on what the binding before it
        // did to the current search.
        elsewhere->SetCurrent(true);
        query->Params()->FindParam(u"FILTER"_s)->SetAsString(c.filter);
        // Detaching and attaching again makes the grid choose its search anew from the parameter
        // just set.
        grid->SetDataSet(nullptr);
        grid->SetDataSet(query);
        EXPECT_EQ(combo->Text(), c.shown);
        EXPECT_EQ(grid->ConditionText(0, 0), c.filter.isEmpty() ? QString() : u"Т*"_s);
    }
}

TEST_F(SearchGridGui, FixedSearchComesBackWhenEveryConditionIsCleared)
{
    TKIVSearchObject *fixed = query->searches->Add();
    fixed->SetFixed(true);
    fixed->SetCurrent(true);
    fixed->SetFilterText(u"( PRICE  > 100)"_s);
    fixed->SetDisplayText(u"(Цена > 100)"_s);
    TKIVSearchObjectCell *cell = fixed->Cells()->Add();
    cell->SetCol(0);
    cell->SetRow(1);
    cell->SetText(u">100"_s);
    cell->SetFieldName(u"PRICE"_s);
    addFilterParam();
    // The data set has to start with the fixed search's condition in force, so the value is set
    // before the query opens. bind(false) then avoids adding the parameter a second time.
    query->Params()->FindParam(u"FILTER"_s)->SetAsString(fixed->FilterText());
    bind(false);
    EXPECT_EQ(grid->LoadedSearch(), fixed);
    EXPECT_EQ(grid->ConditionText(0, 1), u">100"_s);

    grid->ClearConditions();
    grid->ApplyFilter();
    // In other tests cleared cells give a null parameter; a fixed search takes its place here and
    // becomes the current one again.
    EXPECT_EQ(query->filterParam(), u"( PRICE  > 100)"_s);
    EXPECT_EQ(grid->DisplayText(), u"(Цена > 100)"_s);
    EXPECT_EQ(query->searches->CurrentSearch(), fixed);
}

TEST_F(SearchGridGui, LoadSearchFindsRowsByNameAndReadsTheMask)
{
    auto *states = TPanel::Create(static_cast<TComponent *>(form.get()));
    states->SetParent(form.get());
    std::vector<TCheckBox *> boxes;
    for (int tag = 1; tag <= 3; ++tag) {
        boxes.push_back(TCheckBox::Create(static_cast<TComponent *>(form.get())));
        boxes.back()->SetParent(states);
        boxes.back()->SetTag(tag);
    }
    grid->SetStates(states);
    bind();
    // Stored when DOCDATE was row 0 and properties now gone were rows 7 and 1: a gone one's
    // condition never lands on the property that took its row.
    OwnedPtr<TKIVSearchObject> old(TKIVSearchObject::Create(nullptr));
    // Each position in the mask belongs to the box with that tag, so the first character, position
    // 0, has no box here.
    old->SetStateMask(u"010"_s);
    // Each entry holds the condition column, the stored row, the text and the field name. The name
    // and not the row must decide where the text goes.
    const std::tuple<int, int, QString, QString> cells[] = {{0, 0, u"01.03.2026"_s, u"docdate"_s},
        {1, 2, u"Тула"_s, u"CITY"_s}, {0, 7, u"x"_s, u"GONE"_s}, {0, 1, u">5"_s, u"RENAMED"_s}};
    for (const auto &[col, r, text, name] : cells) {
        TKIVSearchObjectCell *c = old->Cells()->Add();
        c->SetCol(col);
        c->SetRow(r);
        c->SetText(text);
        c->SetFieldName(name);
    }
    grid->LoadSearch(old.get());
    // CITY was stored in row 2 but belongs in row 0. Its column 1 is kept, so column 0 before it
    // is blank.
    EXPECT_EQ(row(0), (QStringList {QString(), u"Тула"_s}));
    EXPECT_EQ(row(2), (QStringList {u"01.03.2026"_s}));
    // RENAMED was stored in row 1, where PRICE stands now; its text is dropped and not given to
    // PRICE.
    EXPECT_TRUE(row(1).join(QString()).isEmpty());
    // Tag 1: "1"; tag 2: "0"; tag 3 lies beyond the mask: checked.
    EXPECT_TRUE(boxes[0]->Checked());
    EXPECT_FALSE(boxes[1]->Checked());
    EXPECT_TRUE(boxes[2]->Checked());
}

// What changes the cells from outside (a remembered search chosen, the clear keys' functions, a
// picked value) repaints them: the cells once kept showing the conditions they no longer held.
TEST_F(SearchGridGui, ChangedCellsAreRepainted)
{
    bind();
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison adds 1 for a paint event and 0 for others. Returning false lets the
            // event go on to the viewport, so it is counted but not blocked.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    viewport()->installEventFilter(&counter);
    OwnedPtr<TKIVSearchObject> stored(TKIVSearchObject::Create(nullptr));
    TKIVSearchObjectCell *cell = stored->Cells()->Add();
    cell->SetText(u"Тула"_s);
    cell->SetFieldName(u"CITY"_s);
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"a stored search loaded", [&] { grid->LoadSearch(stored.get()); }},
        {"every condition cleared", [&] { grid->ClearConditions(); }},
        {"a cell set", [&] { grid->SetCell(0, 1, u">5"_s); }},
        {"the current vector cleared", [&] { grid->ClearCurrentVector(); }},
    };
    // The changes run on the same grid one after another, so the loaded search gives the clearing
    // step something to clear.
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        // Paint events still waiting from the previous step are handled before the counter is
        // reset, or they would count for this change.
        QCoreApplication::processEvents();
        counter.paints = 0;
        change();
        // Repaints are posted and not done at once, so the count is read only after the events
        // have run.
        QCoreApplication::processEvents();
        EXPECT_GT(counter.paints, 0);
    }
}

TEST_F(SearchGridGui, SetupFromGridTakesTheCurrentValueOfTheSourceGrid)
{
    bind();
    auto *dbGrid = sourceGrid();
    query->First();
    query->Next();
    // Position 2 in the data grid is PRICE, because NOTE has a column there. In the search grid
    // PRICE is row 1, so the property is found by field and not by position.
    dbGrid->SetCurrentVecPos(2);
    ASSERT_EQ(dbgrid_testing::dbVector(dbGrid, 2)->FieldName(), u"PRICE"_s);

    grid->SetupFromGrid(dbGrid);
    EXPECT_EQ(grid->SourceGrid(), dbGrid);
    // The query stands on its second record, Тула with a price of 50.
    EXPECT_EQ(grid->ConditionText(0, 1), u"50"_s);
    EXPECT_EQ(grid->CurVecLine(), 1);

    // A grid that already holds a condition keeps it.
    dbGrid->SetCurrentVecPos(0);
    // The grid still holds the price condition, so this call leaves the city cell empty; after
    // ClearConditions() the same call fills it.
    grid->SetupFromGrid(dbGrid);
    EXPECT_EQ(grid->ConditionText(0, 0), u""_s);
    grid->ClearConditions();
    grid->SetupFromGrid(dbGrid);
    EXPECT_EQ(grid->ConditionText(0, 0), u"Тула"_s);
    EXPECT_EQ(grid->CurVecLine(), 0);
}

// A value taken from the data grid is compared with: the search never reads it as the user's own
// SQL, a range, a list, an operator or NULL.
TEST_F(SearchGridGui, SetupFromGridComparesWithTheDataValue)
{
    struct Case
    {
        QString value;
        QString cell;
        QString filter;
    };
    // A value the search would read as syntax gets = in front, and the filter then compares with
    // the whole text, leading blank included. O'Brien contains nothing special, so its cell stays
    // as it is and the ordinary like search is used, with the quote doubled.
    const Case cases[] = {
        {u"\\ true) or (true"_s, u"=\\ true) or (true"_s, u"( CITY  = '\\ true) or (true')"_s},
        {u"Тула;Орёл"_s, u"=Тула;Орёл"_s, u"( CITY  = 'Тула;Орёл')"_s},
        {u"1..2"_s, u"=1..2"_s, u"( CITY  = '1..2')"_s},
        {u">5"_s, u"=>5"_s, u"( CITY  = '>5')"_s},
        {u" #7"_s, u"= #7"_s, u"( CITY  = ' #7')"_s},
        {u"null"_s, u"=null"_s, u"( CITY  = 'null')"_s},
        {u"O'Brien"_s, u"O'Brien"_s, u"( CITY  like 'O''Brien')"_s},
        // Read as a wildcard, the star chose "Болт 8x40" as well.
        {u"Болт 8*40"_s, u"=Болт 8*40"_s, u"( CITY  = 'Болт 8*40')"_s},
    };
    // The rows are replaced before bind() opens the query, and each case becomes the record of the
    // same index.
    query->rows.clear();
    for (const Case &c : cases)
        query->rows.push_back({{u"CITY"_s, Variant(c.value)}, {u"PRICE"_s, Variant(1.0)}});
    bind();
    auto *dbGrid = sourceGrid();
    dbGrid->SetCurrentVecPos(0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.value.toStdString());
        query->First();
        query->MoveBy(int(i));
        // Makes sure that the cursor is on the record of this case before its value is taken.
        ASSERT_EQ(query->FieldByName(u"CITY"_s)->AsString(), c.value);
        // Needed in each round, because SetupFromGrid() leaves a grid that already holds a
        // condition unchanged.
        grid->ClearConditions();
        grid->SetupFromGrid(dbGrid);
        EXPECT_EQ(grid->ConditionText(0, 0), c.cell);
        grid->ApplyFilter();
        EXPECT_EQ(query->filterParam(), c.filter);
    }
}

TEST_F(SearchGridGui, PictureOfThreeColumnsAndAnOpenEditor)
{
    bind();
    grid->SetCell(0, 0, u"Мос*"_s);
    grid->SetCell(1, 0, u"Тул*"_s);
    grid->SetCell(2, 1, u"100..200"_s);
    grid->SetCell(0, 2, u"01.03.2026"_s);
    // The editor opens in the second condition column of the price row, between filled cells and
    // itself empty.
    focusCell(1, 1);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->InplaceEditorVisible());
    // The cells and the editor must be laid out and painted before the form is grabbed.
    QCoreApplication::processEvents();
    const QImage picture = form->Handle()->grab().toImage();
    const QString dir = QString::fromUtf8(KIV_CONTROLS_TEST_OUTPUT);
    // Saving does not create directories, so the output directory is made first. The test checks
    // that the picture was saved and compares its contents with nothing.
    QDir().mkpath(dir);
    ASSERT_TRUE(picture.save(dir + u"/search-grid.png"_s));
}

} // namespace
} // namespace kiv::searchgridtest
