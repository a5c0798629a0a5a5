// The list grid over an in-memory list that sorts itself, shown offscreen.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/text/ttexttitle.h"
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tdbdesclist.h"
#include "listgrid_testing.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tstringfield.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/grids/tcustomgrid.h"
#include "platform/ui/keyboard.h"
#include "simplegrid_probe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace kiv::listgrid_test {
using namespace Qt::StringLiterals;
using listgrid_testing::TicksScope;
using listgrid_testing::TSortedMemDataSet;

// The list grid with a fixed measurer (a font's "Fj" is twice its size high) and a switch for
// data sets without record numbers.
class TProbeListGrid : public TKIVDBGrid
{
    // The two switches below are plain public members, so a test can change them at any time.
    // ScrollBarAction is made public so that a test can send bar codes without a real bar.
    KIV_CLASS(TProbeListGrid, TKIVDBGrid)

public:
    using TKIVFlatDBGrid::ScrollBarAction;
    // Returned by HasRecordNumbers. False selects the five-position behaviour of the thumb that
    // theVerticalBarCodesMoveRecords checks.
    bool recordNumbers = true;
    // SetUp turns it on, so expected heights can be worked out by hand: size 10 measures 20. The
    // picture test turns it off to draw with real text heights.
    bool fixedMeasure = false;
    // The record lines whose data cells were painted, and the distances the set scrolled.
    std::set<int> paintedRecords;
    // Runs once per cell, but the set keeps one entry per record line, so a line of five columns
    // counts once. The inherited call still has to paint, because the tests also compare pixels.
    // Entries pile up until a test clears the set.
    void DrawDataCell(TGridVector *vector, int col, int row, int recIndex, int position,
        const TRect &rect, TTextFormat *stateFormat, TGridDrawState state) override
    {
        paintedRecords.insert(recIndex);
        TKIVDBGrid::DrawDataCell(vector, col, row, recIndex, position, rect, stateFormat, state);
    }

    // One entry per call, in order. Comparing with the list {1} therefore proves both the distance
    // and that there was exactly one call.
    QList<int> scrolls;

protected:
    using TKIVDBGrid::TKIVDBGrid;
    // Notes the distance first and then lets the grid do its real scrolling, so the probe does not
    // change what is painted.
    void DataSetScrolled(int distance) override
    {
        scrolls << distance;
        TKIVDBGrid::DataSetScrolled(distance);
    }
    // Looks only at the font's size when fixedMeasure is set, which keeps the results independent
    // of the fonts installed on the machine.
    int TextHeightOf(TFont *font) override
    {
        return fixedMeasure ? font->Size() * 2 : TKIVDBGrid::TextHeightOf(font);
    }
    bool HasRecordNumbers() override { return recordNumbers; }
};

// Forty goods: ID, CODE (descending with the ID), NAME (mixed case), PRICE, QTY (ID mod 7).
class ListGridGui : public ::testing::Test
{
protected:
    // Builds everything but leaves the data set closed and the grid without a source. Tests use
    // that gap to add rows, clear the key, add the order parameter or attach a list before they
    // call open().
    void SetUp() override
    {
        RegisterControlsClasses();
        // The form comes first because the data set, the source and the grid are all created with
        // it as their owner. The fixture keeps only raw pointers to them.
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        dataSet = TSortedMemDataSet::Create(form.get());
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<const char16_t *, TFieldType, int>> {
                {u"ID", ftInteger, 0}, {u"CODE", ftString, 10}, {u"NAME", ftString, 20},
                {u"PRICE", ftFloat, 0}, {u"QTY", ftInteger, 0}})
            dataSet->FieldDefs()->Add(QString::fromUtf16(name), type, size);
        // The values are chosen so that each order is easy to predict. ID 1 gets C99 and ID 40
        // gets C60, all of two digits, so text order is the reverse of ID order. Odd IDs are named
        // "товар 01", even ones "Изделие 02".
        for (int id = 1; id <= 40; ++id) {
            const QString number = QString::number(id).rightJustified(2, u'0');
            const QString name = (id % 2 ? u"товар "_s : u"Изделие "_s) + number;
            // 41 is prime, so the forty remainders of id * 37 all differ and no price repeats: ID
            // 1 gives 37 and so 55.5. QTY runs from 0 to 6 and does repeat, which gives the sort
            // checks equal neighbours.
            dataSet->rows.push_back({Variant(id), Variant(u"C%1"_s.arg(100 - id)), Variant(name),
                Variant((id * 37 % 41) * 1.5), Variant(id % 7)});
        }
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = TProbeListGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetScrollBars(ssNone);
        grid->Font()->SetSize(9);
        // Set before the grid gets its parent and is shown, so the first layout is measured this
        // way too.
        grid->fixedMeasure = true;
        grid->SetParent(form.get());
        form->Show();
    }
    // The form goes while the control classes are still registered. The list descriptors are
    // members and live on until the fixture itself is destroyed, so the data set's raw list
    // pointer does not outlive its target.
    void TearDown() override
    {
        form.reset();
        UnregisterControlsClasses();
    }
    // Opens the set first and connects the grid afterwards, then lets pending events run so the
    // layout is finished. The clock is moved on by 1000 at the end, past the 100 milliseconds
    // after a build in which title clicks are ignored.
    void open()
    {
        dataSet->Open();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
        ticks.ticks.now += 1000;
    }
    // Mouse and key events have to go to the scroll area's viewport, which is also the widget that
    // CellRect's coordinates are used with here.
    QWidget *viewport() const
    {
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    // Gives an index among the vectors, not a grid column: VecToLine makes that step. An unknown
    // name gives -1, and most callers pass the result straight on, so the name must exist.
    int position(const QString &name) const
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->Vectors()->Items(i)->GetName() == name)
                return i;
        return -1;
    }
    // Well after the last build, as a person clicks.
    void clickTitle(const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Counted from the last build and assigned, so the gap is 1000 whatever the clock held
        // before. A test of the 100 millisecond limit must call DoTitleClick itself.
        ticks.ticks.now = grid->BuildTime() + 1000;
        // Record -1 stands for the title row here. Going through RecToLine keeps the click on the
        // titles even when extended title levels lie above them.
        const TRect cell = grid->CellRect(grid->VecToLine(position(name)), grid->RecToLine(-1));
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, cell.toQRect().center());
    }
    // The titles showing a glyph, as "NAME 8".
    QStringList glyphs() const
    {
        // The result follows the column order, not the order of the sort terms. Glyph 8 is
        // ascending and 9 descending; a negative index means no glyph and is left out.
        QStringList shown;
        for (int i = 0; i < grid->Vectors()->Count(); ++i) {
            TTextTitle *title = grid->Vectors()->Items(i)->Title();
            if (title->IndIndex() >= 0)
                shown
                    << u"%1 %2"_s.arg(grid->Vectors()->Items(i)->GetName()).arg(title->IndIndex());
        }
        return shown;
    }
    // The column's values in the data set's order.
    QList<Variant> column(const QString &name) const
    {
        QList<Variant> values;
        // Reading the column moves the data set's cursor, so the place is remembered here and
        // restored below. Without this the checks of the current record after a call would fail.
        const TBookmark here = dataSet->GetBookmark();
        dataSet->DisableControls();
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            values << dataSet->FieldByName(name)->Value();
        // The bookmark is restored before the controls are enabled again, so the grid finds the
        // old record and not the end of the list.
        dataSet->GotoBookmark(here);
        dataSet->EnableControls();
        return values;
    }
    // Reads the data set's current record. As IDs are unique, this tells whether a sort or a
    // reopen kept the record.
    int currentId() const { return dataSet->FieldByName(u"ID"_s)->AsInteger(); }
    // Focused and pressed Down to the last whole line; the number of record lines.
    int toTheLastLine()
    {
        grid->SetFocus();
        QCoreApplication::processEvents();
        const int visible = grid->DataLink()->RecordCount();
        for (int i = 1; i < visible; ++i)
            QTest::keyClick(viewport(), Qt::Key_Down);
        QCoreApplication::processEvents();
        return visible;
    }
    // Describes the five fields in a fresh descriptor list and attaches it to the data set. The
    // list belongs to descs, so a second call would destroy the one returned before. Call it
    // before open(), since the tests rely on the grid reading the list at opening.
    TListDesc *makeList()
    {
        aliasList.reset(AliasListOf(nullptr));
        descs.reset(TDBDescList::Create(TListDesc::classInfo()));
        auto *list = static_cast<TListDesc *>(descs->ForceItem(u"GOODS"_s));
        for (const char16_t *name : {u"ID", u"CODE", u"NAME", u"PRICE", u"QTY"})
            list->Props()->AddProp(QString::fromUtf16(name))->GetField();
        dataSet->list = list;
        return list;
    }

    // Declared first and so destroyed last: the test's clock stays in place while the other
    // members go.
    TicksScope ticks;
    OwnedPtr<TForm> form;
    // These three are owned by the form and must not be used after form.reset().
    TSortedMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    TProbeListGrid *grid = nullptr;
    OwnedPtr<TKIVAliasList> aliasList;
    // Owns the lists that makeList and titledList return. Being declared after aliasList, it is
    // destroyed before it.
    OwnedPtr<TDBDescList> descs;
};

// Counts what reaches the application's exception handler.
class TExceptionCounter : public TComponent
{
    // A component, so that it can be created with the form as its owner and needs no cleanup in
    // the test.
    KIV_CLASS(TExceptionCounter, TComponent)

public:
    QStringList messages;
    // Keeps the text as well as the count, so a test can check that the message names the refused
    // column.
    void Handle(TObject *, Exception *e) { messages << e->message(); }

protected:
    using TComponent::TComponent;
};

// Compares neighbours only and fails on a pair in the wrong direction. Equal values pass in both
// directions, so 6, 6, 5 is descending while 5, 6 is not. An empty list or a single value counts
// as ordered.
bool ordered(const QList<Variant> &values, bool descending)
{
    for (qsizetype i = 1; i < values.size(); ++i) {
        const TVariantRelationship relation = VarCompareValue(values[i - 1], values[i]);
        if (relation == (descending ? vrLessThan : vrGreaterThan))
            return false;
    }
    return true;
}

// The steps form one chain: each click starts from the sort text the one before it left, so their
// order matters.
TEST_F(ListGridGui, titleClicksSortByTheDataSetsOwnSortAndKeepTheRecord)
{
    open();
    // A record in the middle, so that keeping it cannot be confused with a jump to the first or
    // last row.
    dataSet->Locate(u"ID"_s, Variant(17), {});
    struct Step
    {
        const char16_t *title;
        bool ctrl;
        const char16_t *text;
        QStringList glyphs;
    };
    // Ctrl on a column already in the text only flips it: PRICE goes ascending, descending,
    // ascending. A plain click drops the other columns, and the third one on QTY clears the text.
    const Step steps[] = {
        {u"CODE", false, u" CODE ", {u"CODE 8"_s}},
        {u"PRICE", true, u" CODE , PRICE ", {u"CODE 8"_s, u"PRICE 8"_s}},
        {u"PRICE", true, u" CODE , PRICE DESC", {u"CODE 8"_s, u"PRICE 9"_s}},
        {u"PRICE", true, u" CODE , PRICE ", {u"CODE 8"_s, u"PRICE 8"_s}},
        {u"QTY", false, u" QTY ", {u"QTY 8"_s}},
        {u"QTY", false, u" QTY DESC", {u"QTY 9"_s}},
        {u"QTY", false, u"", {}},
    };
    for (const Step &step : steps) {
        const QString title = QString::fromUtf16(step.title);
        ticks.ticks.now += 1000;
        clickTitle(title, step.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        const QString text = QString::fromUtf16(step.text);
        EXPECT_EQ(dataSet->sortText, text) << title.toStdString();
        EXPECT_EQ(glyphs(), step.glyphs) << text.toStdString();
        EXPECT_EQ(currentId(), 17) << text.toStdString();
        // Sorting may disable the controls on the way. This proves that each such call was paired,
        // as otherwise the grid would stop following the data.
        EXPECT_FALSE(dataSet->ControlsDisabled());
    }
    // The rows follow: by QTY descending, then unsorted again in ID order.
    dataSet->sortText = u" QTY DESC"_s;
    // Sets the text directly, without a click, to check the data set's own ordering apart from the
    // grid.
    dataSet->SetSortFieldNames(dataSet->sortText);
    EXPECT_TRUE(ordered(column(u"QTY"_s), true));
    dataSet->SetSortFieldNames(QString());
    EXPECT_TRUE(ordered(column(u"ID"_s), false));
}

// Checks the rows themselves and not only the sort text. CODE runs against ID, so a sort that did
// nothing would show at once.
TEST_F(ListGridGui, theRowsFollowEachSortText)
{
    open();
    clickTitle(u"CODE"_s);
    EXPECT_TRUE(ordered(column(u"CODE"_s), false));
    // The lowest code is C60, which belongs to ID 40.
    EXPECT_EQ(column(u"ID"_s).first().toInt(), 40);
    ticks.ticks.now += 1000;
    clickTitle(u"CODE"_s);
    EXPECT_TRUE(ordered(column(u"CODE"_s), true));
    // Descending begins with C99, which belongs to ID 1.
    EXPECT_EQ(column(u"ID"_s).first().toInt(), 1);
    // What the grid shows is the data set's first row.
    EXPECT_EQ(grid->Vectors()->Items(position(u"ID"_s)) ? dataSet->RecNo() : 0, 1);
}

TEST_F(ListGridGui, theOrderParameterReopensOncePerClickAndLeavesTheSortEmpty)
{
    dataSet->withOrder(u" CODE "_s);
    open();
    dataSet->Locate(u"ID"_s, Variant(5), {});
    // Taken after the first opening, so that only the openings caused by clicks are counted.
    const int opened = dataSet->opens;
    // With Ctrl the parameter's text is the prefix: " CODE " and PRICE give " CODE , PRICE ". A
    // plain click would replace CODE.
    clickTitle(u"PRICE"_s, Qt::ControlModifier);
    EXPECT_EQ(dataSet->opens, opened + 1);
    EXPECT_EQ(dataSet->order->value.toString(), u" CODE , PRICE "_s);
    // The order lives in the parameter alone. If the data set's own sort were filled too, the list
    // would have two competing orders.
    EXPECT_EQ(dataSet->sortText, QString());
    EXPECT_EQ(glyphs(), (QStringList {u"CODE 8"_s, u"PRICE 8"_s}));
    EXPECT_EQ(currentId(), 5);
    ticks.ticks.now += 1000;
    clickTitle(u"PRICE"_s, Qt::ControlModifier);
    EXPECT_EQ(dataSet->opens, opened + 2);
    EXPECT_EQ(dataSet->order->value.toString(), u" CODE , PRICE DESC"_s);
    EXPECT_EQ(glyphs(), (QStringList {u"CODE 8"_s, u"PRICE 9"_s}));
    // A reopen starts from a new result, so the record has to be found again. ID 5 shows that this
    // happens on the second reopen as well.
    EXPECT_EQ(currentId(), 5);
    EXPECT_TRUE(grid->IsDataActive());
}

TEST_F(ListGridGui, aClickWithin100MillisecondsOfABuildIsIgnored)
{
    open();
    // Forces a new build, so BuildTime is the moment from which both tries below are measured.
    grid->LayoutChanged();
    TGridVector *code = grid->GridVectors()->Items(position(u"CODE"_s));
    // Both sides of the limit: 99 milliseconds after the build the click is dropped, at 100 it
    // counts. DoTitleClick is called directly because clickTitle would set the clock to 1000 after
    // the build.
    ticks.ticks.now = grid->BuildTime() + 99;
    grid->DoTitleClick(code);
    EXPECT_EQ(dataSet->sortText, QString());
    ticks.ticks.now = grid->BuildTime() + 100;
    grid->DoTitleClick(code);
    EXPECT_EQ(dataSet->sortText, u" CODE "_s);
}

// Without a key, a sort or parameters the click only reaches OnTitleClick.
TEST_F(ListGridGui, aDataSetLackingAnInterfaceIsNotSorted)
{
    auto *handlers = TSimpleGridHandlers::Create(form.get());
    handlers->connect(grid);
    // Takes away the key before opening, and with it one of the conditions for sorting. The
    // handlers are connected earlier so that the title event is logged.
    dataSet->keyFields.clear();
    open();
    clickTitle(u"CODE"_s);
    EXPECT_EQ(
        handlers->log.filter(u"title"_s), QStringList {u"title %1"_s.arg(position(u"CODE"_s))});
    EXPECT_EQ(dataSet->sortText, QString());
    // An empty name is how the grid says that a column cannot be sorted.
    EXPECT_EQ(grid->SortFieldName(position(u"CODE"_s)), QString());
    EXPECT_EQ(glyphs(), QStringList {});
}

TEST_F(ListGridGui, aFailedReopenPassesOnOnceAndKeepsTheGlyphs)
{
    dataSet->withOrder(u" CODE "_s);
    open();
    clickTitle(u"QTY"_s, Qt::ControlModifier);
    // An assertion, not an expectation: the rest only makes sense if there are two glyphs to keep.
    ASSERT_EQ(glyphs(), (QStringList {u"CODE 8"_s, u"QTY 8"_s}));
    // The function refuses a column: the list stays open in its old order.
    dataSet->refusedOrder = QStringList {u"NAME"_s};
    // The click arrives as an event, so the error ends up at the application's handler and not in
    // the test. Counting it there shows that it is reported once.
    auto *handler = TExceptionCounter::Create(form.get());
    Application()->SetOnException(MakeMethod<&TExceptionCounter::Handle>(handler));
    clickTitle(u"NAME"_s, Qt::ControlModifier);
    // The application outlives this test while the counter goes with the form, so the handler is
    // taken off before anything else can raise an error.
    Application()->SetOnException({});
    EXPECT_EQ(handler->messages.size(), 1);
    EXPECT_TRUE(handler->messages.value(0).contains(u"NAME"_s));
    EXPECT_TRUE(dataSet->Active());
    // The parameter holds the last order that worked, without NAME. The text, the glyphs and the
    // rows therefore still agree after the failure.
    EXPECT_EQ(dataSet->order->value.toString(), u" CODE , QTY "_s);
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_EQ(glyphs(), (QStringList {u"CODE 8"_s, u"QTY 8"_s}));
}

// A list read again (the refresh, a new search) keeps its order: its titles still show it, and
// the next click goes on from there.
TEST_F(ListGridGui, aListReadAgainStillShowsItsSort)
{
    // The order parameter's value at the start (none: no parameter); the titles clicked (with
    // Ctrl where there is a parameter); the glyphs at the start and after the clicks; the order
    // after one click more on the last title, and its glyphs.
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failing check names its case.
        const char *what;
        std::optional<QString> order;
        QStringList clicks;
        QStringList opened;
        QStringList shown;
        QString next;
        QStringList nextShown;
    };
    // The second case ends empty because its two clicks already made the sort descending, and a
    // third plain click removes it. With the parameter and Ctrl the last column only flips, so QTY
    // becomes descending behind CODE.
    const Case cases[] = {
        {"own sort ascending", std::nullopt, {u"PRICE"_s}, {}, {u"PRICE 8"_s}, u" PRICE DESC"_s,
            {u"PRICE 9"_s}},
        {"own sort descending", std::nullopt, {u"CODE"_s, u"CODE"_s}, {}, {u"CODE 9"_s}, u""_s, {}},
        {"order parameter", u" CODE "_s, {u"QTY"_s}, {u"CODE 8"_s}, {u"CODE 8"_s, u"QTY 8"_s},
            u" CODE , QTY DESC"_s, {u"CODE 8"_s, u"QTY 9"_s}},
    };
    // The set is opened once for all cases. Each case then clears the own sort and the parameter
    // and reads the list again, so nothing is carried over from the one before.
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dataSet->sortText.clear();
        dataSet->order.reset();
        if (c.order)
            dataSet->withOrder(*c.order);
        // Reads the order from wherever this case keeps it. The parameter exists only in cases
        // with a starting value, so it is touched only there.
        const auto orderNow
            = [&] { return c.order ? dataSet->order->value.toString() : dataSet->sortText; };
        const Qt::KeyboardModifiers modifiers = c.order ? Qt::ControlModifier : Qt::NoModifier;
        dataSet->Requery();
        QCoreApplication::processEvents();
        EXPECT_EQ(glyphs(), c.opened);
        for (const QString &title : c.clicks) {
            ticks.ticks.now += 1000;
            clickTitle(title, modifiers);
        }
        // Stops here if the clicks did not give the expected sort, because the second reading and
        // the next click both start from it.
        ASSERT_EQ(glyphs(), c.shown);
        const QString sorted = orderNow();
        // The reading under test: the text must stay as it was, and the titles must show it
        // without a new click.
        dataSet->Requery();
        QCoreApplication::processEvents();
        EXPECT_EQ(orderNow(), sorted);
        EXPECT_EQ(glyphs(), c.shown);
        ticks.ticks.now += 1000;
        clickTitle(c.clicks.last(), modifiers);
        EXPECT_EQ(orderNow(), c.next);
        EXPECT_EQ(glyphs(), c.nextShown);
    }
}

TEST_F(ListGridGui, theListsAttributeFreezesColumnsWhileTheSetIsOpen)
{
    // Three frozen data columns. With the indicator in front, FixedCols becomes 4, and the frozen
    // columns are grid columns 1 to 3.
    makeList()->SetListAttribute(3);
    open();
    // The widths add up to 3 * 150 + 2 * 300 = 1050, more than the 800 of the grid, so there is
    // something to scroll sideways.
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        grid->Vectors()->Items(i)->SetWidth(i < 3 ? 150 : 300);
    EXPECT_EQ(grid->FixedDataVecs(), 3);
    EXPECT_TRUE(grid->FixedApplied());
    EXPECT_EQ(grid->FrozenVectors(), 3);
    EXPECT_EQ(grid->FixedCols(), 4);
    // Sideways the frozen columns stay where they are.
    const int left = grid->CellRect(3, 1).Left;
    // Column 5 is the last one, QTY, so PRICE in column 4 is scrolled away between it and the
    // frozen columns.
    grid->SetLeftCol(5);
    EXPECT_EQ(grid->LeftCol(), 5);
    EXPECT_EQ(grid->CellRect(3, 1).Left, left);
    // The first scrolled column follows the frozen ones directly.
    EXPECT_GT(grid->CellRect(5, 1).Left, grid->CellRect(3, 1).Right);
    // Up to two grid lines may lie between the columns. A larger gap would mean that the hidden
    // column still takes up room.
    EXPECT_LE(grid->CellRect(5, 1).Left, grid->CellRect(3, 1).Right + 2 * grid->GridLineWidth());
    // The user's change stands through a rebuild while the set stays open.
    grid->SetFixedDataVectors(1);
    grid->SetFrozenVectors(1);
    grid->SetFixedCols(2);
    grid->LayoutChanged();
    EXPECT_EQ(grid->FixedCols(), 2);
    // Closing drops the user's freeze along with the list's and leaves just the indicator fixed.
    // Opening then applies the attribute afresh, so FixedCols returns to 4 and not to the user's
    // 2.
    dataSet->Close();
    EXPECT_FALSE(grid->FixedApplied());
    EXPECT_EQ(grid->FrozenVectors(), 0);
    EXPECT_EQ(grid->FixedCols(), 1);
    dataSet->Open();
    EXPECT_TRUE(grid->FixedApplied());
    EXPECT_EQ(grid->FixedCols(), 4);
}

// Uses the fixed measurer, so each height is twice the font size, plus 5, plus the grid line for
// data rows.
TEST_F(ListGridGui, heightsComeFromTheFonts)
{
    open();
    grid->Font()->SetSize(10);
    const int lines = grid->GridLineWidth();
    grid->LayoutChanged();
    EXPECT_EQ(grid->DefaultRowHeight(), 20 + 5 + lines);
    grid->SetRowLines(2);
    // The factor covers the padding and the line too, not just the text: two lines are exactly two
    // single rows high.
    EXPECT_EQ(grid->DefaultRowHeight(), 2 * (20 + 5 + lines));
    // One title with a larger font sets the height of the whole title row: 2 * 16 + 5 = 37, with
    // no grid line added.
    grid->Vectors()->Items(position(u"NAME"_s))->Title()->Font()->SetSize(16);
    grid->LayoutChanged();
    EXPECT_EQ(grid->RowHeights(0), 32 + 5);
    grid->SetTitleLines(2);
    EXPECT_EQ(grid->RowHeights(0), 2 * (32 + 5));
}

TEST_F(ListGridGui, theIncrementalSearchLocatesByAPrefixInAnyCase)
{
    open();
    grid->SetReadOnly(true);
    grid->GotoVector(position(u"NAME"_s));
    // Sends one character at a time, as typing does. The clock stands still meanwhile, so all of
    // them join one search text.
    const auto type = [this](const QString &text) {
        for (QChar c : text)
            grid->KeyLocate(c.unicode());
    };
    type(u"изд"_s);
    EXPECT_EQ(grid->SearchText(), u"изд"_s);
    // ID 2, "Изделие 02", is the first name that begins so. Lower case input finds it although the
    // name has a capital.
    EXPECT_EQ(currentId(), 2);
    type(u"елие 1"_s);
    // The text is now "изделие 1". The even IDs up to 8 have a 0 at that place, so ID 10 is the
    // first match.
    EXPECT_EQ(currentId(), 10);
    // A character that finds nothing is not added and moves nothing.
    type(u"x"_s);
    EXPECT_EQ(grid->SearchText(), u"изделие 1"_s);
    EXPECT_EQ(currentId(), 10);
    // After a pause of more than two seconds the next character begins a new text and is not added
    // to the old one.
    ticks.ticks.now += 2001;
    type(u"ТОВ"_s);
    EXPECT_EQ(grid->SearchText(), u"ТОВ"_s);
    // ID 1 lies before the current ID 10, so the search starts from the top of the list and not
    // from the current record.
    EXPECT_EQ(currentId(), 1);
    grid->KeyLocate(VK_ESCAPE);
    EXPECT_EQ(grid->SearchText(), QString());
    type(u"товар 03"_s);
    EXPECT_EQ(currentId(), 3);
    // Backspace clears the whole text, not just its last character, and Escape does the same.
    grid->KeyLocate(VK_BACK);
    EXPECT_EQ(grid->SearchText(), QString());
    // Control characters are ignored; a number column does not search.
    grid->KeyLocate(5);
    EXPECT_EQ(grid->SearchText(), QString());
    grid->GotoVector(position(u"QTY"_s));
    type(u"3"_s);
    EXPECT_EQ(grid->SearchText(), QString());
}

TEST_F(ListGridGui, theSearchTextHoldsAtMost32Characters)
{
    // The name has 40 equal letters, so the 33rd typed letter would still match. Only the length
    // limit can be what refuses it.
    dataSet->rows.push_back(
        {Variant(41), Variant(u"C0"_s), Variant(QString(40, u'я')), Variant(1.0), Variant(0)});
    open();
    grid->SetReadOnly(true);
    grid->GotoVector(position(u"NAME"_s));
    for (int i = 0; i < 33; ++i)
        grid->KeyLocate(u'я');
    EXPECT_EQ(grid->SearchText(), QString(32, u'я'));
    EXPECT_EQ(currentId(), 41);
}

TEST_F(ListGridGui, typedCharactersReachTheSearchThroughTheKeyHandler)
{
    open();
    grid->SetReadOnly(true);
    grid->GotoVector(position(u"NAME"_s));
    grid->SetFocus();
    // The characters travel as the event's text and the key code stays unknown, so this does not
    // depend on a keyboard layout.
    for (const QChar c : u"Изд"_s)
        QTest::sendKeyEvent(QTest::Click, viewport(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(grid->SearchText(), u"Изд"_s);
    EXPECT_EQ(currentId(), 2);
}

TEST_F(ListGridGui, aColumnResizeWritesTheWidthsAndOneSetUp)
{
    TListDesc *list = makeList();
    open();
    // Counted before the resize, so that the checks below show how many setups the resize itself
    // added.
    const int views = list->Views()->Count();
    ASSERT_EQ(grid->GridSetup(), nullptr);
    const int line = grid->VecToLine(position(u"CODE"_s));
    const TRect cell = grid->CellRect(line, 0);
    // The right edge of the title cell is where a column border is taken hold of. The 5 pixels
    // down keep the point inside the title row.
    const QPoint edge(cell.Right, cell.Top + 5);
    const int before = grid->ColWidths(line);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(viewport(), edge + QPoint(15, 0));
    QTest::mouseMove(viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    EXPECT_GT(grid->ColWidths(line), before);
    // The dragged width must also reach the vector. If it stayed in the grid column alone, the two
    // would disagree.
    EXPECT_EQ(grid->Vectors()->Items(position(u"CODE"_s))->Width(), grid->ColWidths(line));
    EXPECT_EQ(list->Views()->Count(), views + 1);
    ASSERT_NE(grid->GridSetup(), nullptr);
    // The new setup was appended at the old count, and the grid uses that very object and not a
    // copy.
    EXPECT_EQ(static_cast<TListDescView *>(grid->GridSetup()), list->Views()->ViewAt(views));
    // The first drag moved the border, so its place is read again before the second one.
    const TRect again = grid->CellRect(line, 0);
    const QPoint edge2(again.Right, again.Top + 5);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, edge2);
    QTest::mouseMove(viewport(), edge2 - QPoint(10, 0));
    QTest::mouseMove(viewport(), edge2 - QPoint(20, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, edge2 - QPoint(20, 0));
    EXPECT_EQ(grid->Vectors()->Items(position(u"CODE"_s))->Width(), grid->ColWidths(line));
    // The second resize writes into the setup that the first one made; the count stays at one more
    // than before.
    EXPECT_EQ(list->Views()->Count(), views + 1);
}

TEST_F(ListGridGui, theIndicatorIsElevenPixelsAndColumnsTakeTheVectorsWidths)
{
    open();
    EXPECT_EQ(grid->ColWidths(0), TKIVFlatDBGrid::kIndicatorWidth);
    // Sets the width on the vector and reads it from the grid column, the opposite direction to
    // the resize test.
    grid->Vectors()->Items(position(u"NAME"_s))->SetWidth(177);
    EXPECT_EQ(grid->ColWidths(grid->VecToLine(position(u"NAME"_s))), 177);
}

// The vertical bar moves records: line and page steps through the link's window, the thumb by
// record number, or in five positions for a set without record numbers.
TEST_F(ListGridGui, theVerticalBarCodesMoveRecords)
{
    open();
    const int visible = grid->VisibleRecCount();
    ASSERT_GT(visible, 3);
    // The limits keep the expected IDs inside the list: 30 - visible stays above 1 and 1 + visible
    // below 40, so no case is cut off at an end.
    ASSERT_LT(visible, 20);
    struct Case
    {
        bool recordNumbers;
        int startId;
        int code;
        int position;
        int expectedId;
    };
    // Without record numbers the thumb's positions mean first, page up, stay, page down and last.
    // With 12 visible records, position 1 leads from ID 30 to ID 18. With record numbers the
    // position is the record number itself.
    const Case cases[] = {
        {true, 1, SB_LINEDOWN, 0, 1 + grid->DataLink()->RecordCount()},
        {true, 1, SB_PAGEDOWN, 0, 1 + visible},
        {true, 1, SB_BOTTOM, 0, 40},
        {true, 40, SB_TOP, 0, 1},
        {true, 1, SB_THUMBPOSITION, 1, 1},
        {true, 1, SB_THUMBPOSITION, 25, 25},
        {true, 1, SB_THUMBPOSITION, 40, 40},
        {false, 20, SB_THUMBPOSITION, 0, 1},
        {false, 30, SB_THUMBPOSITION, 1, 30 - visible},
        {false, 30, SB_THUMBPOSITION, 2, 30},
        {false, 1, SB_THUMBPOSITION, 3, 1 + visible},
        {false, 20, SB_THUMBPOSITION, 4, 40},
    };
    for (const Case &c : cases) {
        grid->recordNumbers = c.recordNumbers;
        dataSet->Locate(u"ID"_s, Variant(c.startId), {});
        // Puts record 1 on the window's top line, since the expected IDs of the steps down are
        // counted from there.
        if (c.startId == 1)
            dataSet->First();
        grid->ScrollBarAction(sbVertical, c.code, c.position);
        EXPECT_EQ(currentId(), c.expectedId)
            << c.recordNumbers << " code " << c.code << " at " << c.position;
    }
}

// Where the bar draws its thumb for a value.
QRect thumbAt(const QScrollBar *bar, int value)
{
    // Asks the style for the thumb's rectangle as if the bar had this value, without touching the
    // bar. The result is in whole pixels, so neighbouring values often give the same rectangle.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.sliderPosition = value;
    option.sliderValue = value;
    return bar->style()->subControlRect(
        QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// Watches a widget from outside by an event filter, so the bar under test needs no subclass. It
// does not own the widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

// Down through a long list: the record bar always shows its thumb where the current record
// number puts it, and it is painted again only when the thumb moves.
TEST_F(ListGridGui, theRecordBarIsPaintedOnlyWhenItsThumbMoves)
{
    // With 4000 records on a bar at most 400 pixels high, a pixel stands for ten records or more,
    // so most key presses leave the thumb where it is.
    for (int id = 41; id <= 4000; ++id)
        dataSet->rows.push_back({Variant(id), Variant(u"C%1"_s.arg(id)), Variant(u"товар"_s),
            Variant(1.5), Variant(id % 7)});
    grid->SetScrollBars(ssVertical);
    open();
    grid->SetFocus();
    QCoreApplication::processEvents();
    QScrollBar *bar = grid->ScrollBarOf(sbVertical);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    // The bar's range ends at the record count, so its value can be compared with RecNo directly.
    ASSERT_EQ(bar->maximum(), 4000);
    // The first key press may repaint the bar for its own state (its value stays).
    QTest::keyClick(viewport(), Qt::Key_Down);
    QCoreApplication::processEvents();
    PaintCounter counter(bar);
    int moves = 0;
    QRect shown = thumbAt(bar, bar->value());
    for (int press = 0; press < 200; ++press) {
        QTest::keyClick(viewport(), Qt::Key_Down);
        QCoreApplication::processEvents();
        const QRect expected = thumbAt(bar, dataSet->RecNo());
        ASSERT_EQ(thumbAt(bar, bar->value()), expected) << "press " << press;
        // Counts the presses that should move the thumb by a pixel or more. This is the upper
        // limit for the paints checked below.
        moves += expected != shown ? 1 : 0;
        shown = expected;
    }
    EXPECT_GT(moves, 0);
    // Makes sure the test says something: if nearly every press moved the thumb, the limit on
    // paints would prove little.
    EXPECT_LT(moves, 100);
    EXPECT_LE(counter.paints, moves);
    // A jump shows the thumb at its place at once.
    dataSet->Last();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 4000);
}

TEST_F(ListGridGui, aLookupWithoutParentOrSearchFlagCannotBeSorted)
{
    auto *kinds = dbgrid_testing::TCanceledMemDataSet::Create(form.get());
    kinds->FieldDefs()->Add(u"KID"_s, ftInteger, 0);
    kinds->FieldDefs()->Add(u"KNAME"_s, ftString, 20);
    kinds->Open();
    // The IDs 0 to 6 cover all values of QTY, so the lookup finds a name for each row.
    for (int id = 0; id < 7; ++id)
        kinds->AppendRecord({Variant(id), Variant(u"вид %1"_s.arg(id))});
    auto *lookup = TStringField::Create(dataSet);
    lookup->SetFieldName(u"KIND"_s);
    lookup->SetSize(20);
    lookup->SetFieldKind(fkLookup);
    lookup->SetLookupDataSet(kinds);
    lookup->SetKeyFields(u"QTY"_s);
    lookup->SetLookupKeyFields(u"KID"_s);
    lookup->SetLookupResultField(u"KNAME"_s);
    // Joined to the data set last, when the lookup is fully described and the set is still closed.
    lookup->SetDataSet(dataSet);
    open();
    const int kind = position(u"KIND"_s);
    // Stops if the column is missing, because the index is used directly below.
    ASSERT_GE(kind, 0);
    EXPECT_EQ(grid->SortFieldName(kind), QString());
    // Moves past the 100 millisecond limit, so an empty sort text can only come from the column
    // itself.
    ticks.ticks.now = grid->BuildTime() + 1000;
    grid->DoTitleClick(grid->GridVectors()->Items(kind));
    EXPECT_EQ(dataSet->sortText, QString());
    EXPECT_EQ(glyphs(), QStringList {});
}

// Properties in list order: a name beginning with "-" is a title marker with its label.
TListDesc *titledList(TDBDescList *descs, std::initializer_list<std::pair<QString, QString>> props)
{
    // Needs an existing descs, so a test calls makeList() first.
    auto *list = static_cast<TListDesc *>(descs->ForceItem(u"TITLED"_s));
    for (const auto &[name, label] : props) {
        TPropDesc *prop = list->Props()->AddProp(name);
        prop->GetField();
        prop->SetDisplayLabel(label);
    }
    return list;
}

TEST_F(ListGridGui, theListsMarkersBecomeTitlesInThreeLevels)
{
    // Called for the descriptor list it creates. The list it attaches is replaced in the next
    // statement.
    makeList();
    dataSet->list = titledList(descs.get(),
        {{u"ID"_s, u"Код"_s}, {u"CODE"_s, u"Артикул"_s}, {u"NAME"_s, u"Наименование"_s},
            {u"-AC"_s, u"Товар"_s}, {u"PRICE"_s, u"Цена"_s}, {u"QTY"_s, u"Остаток"_s},
            {u"-BC"_s, u"Склад"_s}, {u"-CC"_s, u"Карточка"_s}, {u"-DC"_s, u"Все сведения"_s}});
    open();
    TExtendedTitles *titles = grid->ExtendedTitles();
    ASSERT_EQ(titles->MaxLevel(), 2);
    // Three title levels and the row of column titles itself.
    EXPECT_EQ(grid->FixedRecCount(), 4);
    struct Expected
    {
        int level;
        int index;
        const char16_t *caption;
        int count;
    };
    // A marker covers what stands before it. "Товар" closes three columns and "Склад" the next
    // two. A marker right after another goes a level up and counts the titles below it, so
    // "Карточка" has 2 and "Все сведения" has 1.
    for (const Expected &e : std::initializer_list<Expected> {{0, 0, u"Товар", 3},
             {0, 1, u"Склад", 2}, {1, 0, u"Карточка", 2}, {2, 0, u"Все сведения", 1}}) {
        TExtendedTitle *title = titles->GetTitle(e.level, e.index);
        ASSERT_NE(title, nullptr) << e.level << " " << e.index;
        EXPECT_EQ(title->Caption, QString::fromUtf16(e.caption));
        EXPECT_EQ(title->Count, e.count) << title->Caption.toStdString();
        EXPECT_EQ(title->Alignment, int(taCenter));
    }
    // The highest index and not a count: 1 means two titles on level 0.
    EXPECT_EQ(titles->MaxIndex(0), 1);
    // Titles a vector move rearranged stay through a rebuild.
    titles->GetTitle(0, 0)->Caption = u"Переставлено"_s;
    // While the flag is set, a rebuild leaves the titles alone. Once it is cleared, the next
    // rebuild takes the captions from the list again, which the last check shows.
    titles->SetMoved(true);
    grid->LayoutChanged();
    EXPECT_EQ(titles->GetTitle(0, 0)->Caption, u"Переставлено"_s);
    titles->SetMoved(false);
    grid->LayoutChanged();
    EXPECT_EQ(titles->GetTitle(0, 0)->Caption, u"Товар"_s);
}

// By eye: three title levels with a frozen pair of columns after a sideways scroll and both
// sort glyphs; below it the same list with a sum row.
TEST_F(ListGridGui, thePictureOfASortedListWithLevelsAndFrozenColumns)
{
    dataSet->FieldDefs()->Add(u"PRICE_"_s, ftFloat, 0);
    dataSet->FieldDefs()->Add(u"QTY_"_s, ftInteger, 0);
    // Each row gets its values in the same order as the two fields defined above, so both have to
    // be extended together.
    for (auto &row : dataSet->rows) {
        row.push_back(Variant(12345.5));
        row.push_back(Variant(120));
    }
    makeList();
    TListDesc *list = titledList(descs.get(),
        {{u"ID"_s, u"Код"_s}, {u"CODE"_s, u"Артикул"_s}, {u"NAME"_s, u"Наименование"_s},
            {u"-AC"_s, u"Товар"_s}, {u"PRICE"_s, u"Цена"_s}, {u"QTY"_s, u"Остаток"_s},
            {u"-BC"_s, u"Склад"_s}, {u"-CC"_s, u"Карточка"_s}, {u"-DC"_s, u"Все сведения"_s}});
    list->SetListAttribute(2);
    dataSet->list = list;
    grid->fixedMeasure = false;
    grid->SetBounds(0, 0, 800, 300);
    // The two extra fields end in an underscore like their columns' names and carry the totals for
    // the sum row, so they must not show up as columns.
    grid->SetHiddenFields(u"PRICE_;QTY_"_s);
    open();
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        grid->Vectors()->Items(i)->SetWidth(i == 2 ? 300 : 150);
    EXPECT_EQ(grid->ExtendedTitles()->MaxLevel(), 2);
    // The second Ctrl click on PRICE turns it descending, so the picture holds both glyphs.
    clickTitle(u"CODE"_s);
    clickTitle(u"PRICE"_s, Qt::ControlModifier);
    clickTitle(u"PRICE"_s, Qt::ControlModifier);
    EXPECT_EQ(glyphs(), (QStringList {u"CODE 8"_s, u"PRICE 9"_s}));
    dataSet->First();
    // Column 0 is the indicator and columns 1 and 2 are frozen, so a left column of 4 hides NAME
    // and shows PRICE right after them.
    grid->SetLeftCol(4);
    EXPECT_EQ(grid->LeftCol(), 4);
    QCoreApplication::processEvents();
    const QImage levels = dbgrid_testing::renderGrid(grid);

    // The sum row: each column's caption as a level-0 title, its total in the title row.
    TListDesc *sums = static_cast<TListDesc *>(descs->ForceItem(u"SUMS"_s));
    for (const auto &[name, label] :
        std::initializer_list<std::pair<QString, QString>> {{u"ID"_s, u"Код"_s},
            {u"-1C"_s, u"Код"_s}, {u"CODE"_s, u"Артикул"_s}, {u"-2C"_s, u"Артикул"_s},
            {u"NAME"_s, u"Наименование"_s}, {u"-3C"_s, u"Наименование"_s}, {u"-AC"_s, u"Товар"_s},
            {u"PRICE"_s, u"Цена"_s}, {u"-4C"_s, u"Цена"_s}, {u"QTY"_s, u"Остаток"_s},
            {u"-5C"_s, u"Остаток"_s}, {u"-BC"_s, u"Склад"_s}, {u"-CC"_s, u"Все сведения"_s}}) {
        TPropDesc *prop = sums->Props()->AddProp(name);
        prop->GetField();
        prop->SetDisplayLabel(label);
    }
    // This parent ID marks the list as one whose title row shows sums. The captions therefore come
    // from the extra marker after each column.
    sums->SetParentID(TListDesc::SumTitleParentID);
    // The list is exchanged while the set is closed, because the grid builds its titles from it at
    // opening.
    dataSet->Close();
    dataSet->list = sums;
    dataSet->Open();
    EXPECT_TRUE(grid->UsesExtendedTitles());
    EXPECT_EQ(grid->ExtendedTitles()->MaxLevel(), 2);
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        grid->Vectors()->Items(i)->SetWidth(i == 2 ? 220 : 130);
    QCoreApplication::processEvents();
    const QImage sumRow = dbgrid_testing::renderGrid(grid);

    // Both pictures go one above the other with a gap of 10 pixels, so one file is enough to look
    // at.
    QImage image(levels.width(), levels.height() + sumRow.height() + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, levels);
    painter.drawImage(0, levels.height() + 10, sumRow);
    // Ends the painting before the image is saved.
    painter.end();
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/list-grid.png"_s));
    // Nothing of the data area is left unpainted.
    EXPECT_NE(levels.pixelColor(levels.width() / 3, levels.height() / 2), QColor(Qt::magenta));
}

// Down at the last line moves the window by one record: the grid is told the distance 1 and
// scrolls the data area by a row's pixels (what it paints: ListGridDown); a jump repaints every
// line.
TEST_F(ListGridGui, downAtTheLastLineScrollsTheWindowByOneRecord)
{
    // Starts at the window's last line, since only from there does Down have to move the window.
    open();
    const int visible = toTheLastLine();
    ASSERT_GT(visible, 5);
    ASSERT_EQ(grid->GetCurrentRecord(), visible - 1);
    for (int step = 0; step < 5; ++step) {
        grid->scrolls.clear();
        const int before = currentId();
        QTest::keyClick(viewport(), Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(currentId(), before + 1);
        // The current line stays the last one while the ID grows by one, so it is the window that
        // moved.
        EXPECT_EQ(grid->GetCurrentRecord(), visible - 1);
        EXPECT_EQ(grid->scrolls, QList<int> {1}) << "step " << step;
    }
    grid->paintedRecords.clear();
    // From here the jump is longer than one record, so scrolling pixels would not help and each
    // visible line has to be painted.
    dataSet->First();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(grid->paintedRecords.size()), visible);
    EXPECT_EQ(grid->GetCurrentRecord(), 0);
}

// Down through the list from its last line on: the window moves by a record and only the record
// lines whose pixels changed are painted again (the one that came into view, the one that was
// current), and what the window shows is what a whole repaint shows.
struct DownCase
{
    // Becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    bool indicator;
    // Passed to SetListAttribute; 0 freezes nothing.
    int frozen;
    bool rowSelect;
};

// Adds the parameter to the fixture and keeps all of its helpers.
class ListGridDown : public ListGridGui, public ::testing::WithParamInterface<DownCase>
{ };

TEST_P(ListGridDown, atTheLastLinePaintsOnlyTheLinesThatChanged)
{
    const DownCase &c = GetParam();
    makeList()->SetListAttribute(c.frozen);
    // A copy of the grid's own options, so each case changes only what it names. It is set back
    // before open(), and the first layout already uses it.
    TKIVDBGridOptions options = grid->Options();
    if (!c.indicator)
        options.exclude(dgIndicator);
    if (c.rowSelect)
        options.include(dgRowSelect);
    grid->SetOptions(options);
    open();
    const int visible = toTheLastLine();
    ASSERT_GT(visible, 5);
    ASSERT_EQ(grid->GetCurrentRecord(), visible - 1);
    for (int step = 0; step < 3; ++step) {
        // Cleared in each step, so only what this one key press painted is counted.
        grid->paintedRecords.clear();
        grid->scrolls.clear();
        QTest::keyClick(viewport(), Qt::Key_Down);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->scrolls, QList<int> {1});
        EXPECT_EQ(grid->GetCurrentRecord(), visible - 1);
        // After the window has moved by one, the record that was current is on the line before the
        // last and the new one on the last. With 12 lines these are 10 and 11.
        EXPECT_EQ(grid->paintedRecords, (std::set<int> {visible - 2, visible - 1}))
            << "step " << step;
        // Completes the check above: the set shows that no line too many was painted, and the
        // pixels show that none was missed.
        EXPECT_TRUE(dbgrid_testing::showsWhatAWholeRepaintShows(grid))
            << "stale pixels after step " << step;
    }
}

// The cases differ in what a scroll has to leave in place or paint again: the indicator, the
// frozen columns, or a selection across the whole row.
INSTANTIATE_TEST_SUITE_P(Settings, ListGridDown,
    ::testing::Values(DownCase {"indicator", true, 0, false},
        DownCase {"no_indicator", false, 0, false}, DownCase {"frozen_columns", true, 2, false},
        DownCase {"row_select", true, 0, true}),
    [](const ::testing::TestParamInfo<DownCase> &entry) { return std::string(entry.param.name); });

} // namespace kiv::listgrid_test
