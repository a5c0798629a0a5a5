// The data-aware grid over a real list of the demo database, shown offscreen.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/text/ttexttitle.h"
#include "data/demodbfixture.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/forms/tkivdatasource.h"
#include "data/trnfakes.h"
#include "dbgrid_demo_testing.h"
#include "dbgrid_testing.h"
#include "platform/core/exceptions.h"
#include "platform/core/tickcount.h"
#include "platform/db/dbmessages.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"
#include "platform/db/tparam.h"
#include "platform/db/tparams.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

namespace kiv::dbgrid_demo_db_test {
using namespace Qt::StringLiterals;

// "контрагенты" of a private copy of the demo database in a grid of 800 × 400.
class DbDBGridDemo : public dbgrid_testing::DbGridDemoTest
{
protected:
    QStringList captions() const
    {
        QStringList names;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            names << grid->Vectors()->Items(i)->Title()->Caption();
        return names;
    }
    TKIVDBVector *vector(int i) const { return dbgrid_testing::dbVector(grid, i); }
    QImage render() const { return dbgrid_testing::renderGrid(grid); }
    // The list's ID values in its order, joined by ",".
    QString ids() const
    {
        QStringList seen;
        for (list->First(); !list->Eof(); list->Next())
            seen << list->FieldByName(u"ID"_s)->AsString();
        return seen.join(u',');
    }
    int glyphOf(const QString &fieldName) const
    {
        return vector(vectorOf(fieldName))->Title()->IndIndex();
    }
};

TEST_F(DbDBGridDemo, TheCounterpartiesShowTheirVisibleFieldsWithTheirCaptions)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    ASSERT_EQ(list->RecordCount(), 30);
    const QStringList shown = captions();
    const int name = vectorOf(u"NAME"_s);
    ASSERT_GE(name, 0) << shown.join(u'|').toStdString();
    EXPECT_EQ(vector(name)->Title()->Caption(), u"Наименование"_s);
    // Each vector in the order of the data set's visible fields, none for an invisible one.
    QStringList expected;
    for (TField *field : *list->Fields())
        if (field->Visible())
            expected << field->DisplayLabel();
    EXPECT_EQ(shown, expected);
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        EXPECT_TRUE(vector(i)->GetField()->Visible()) << i;
    // The vector's width is its painted column's.
    EXPECT_GT(grid->Vectors()->Items(name)->Width(), 0);
    EXPECT_EQ(grid->ColWidths(grid->VecToLine(name)), grid->Vectors()->Items(name)->Width());

    // Buffered records fill every whole visible line under the title rows (the list has a title
    // level, so two of them); the last line's own grid line may fall outside.
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    const int lineHeight = grid->DefaultRowHeight() + grid->GridLineWidth();
    int titles = 0;
    for (int row = 0; row < grid->FixedRecCount(); ++row)
        titles += grid->RowHeights(row) + grid->GridLineWidth();
    ASSERT_EQ(grid->FixedRecCount(), 2);
    const int visible = grid->DataLink()->BufferCount();
    EXPECT_EQ(visible, (viewport->height() - titles + grid->GridLineWidth()) / lineHeight)
        << viewport->height();
    EXPECT_EQ(grid->GetCurrentRecord(), 0);
    EXPECT_EQ(grid->GetIndicatorKind(), 2);
    EXPECT_EQ(vector(name)->GetDisplayText(), list->FieldByName(u"NAME"_s)->AsString());

    // The thirtieth record on the last line after Last.
    list->Last();
    EXPECT_EQ(grid->GetCurrentRecord(), visible - 1);
    grid->DataLink()->SetActiveRecord(grid->GetCurrentRecord());
    EXPECT_EQ(list->RecNo(), 30);

    list->First();
    list->MoveBy(2);
    QCoreApplication::processEvents();
    const QImage image = render();
    const QString folder = QStringLiteral(KIV_CONTROLS_TEST_OUTPUT);
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u"/dbgrid-demo.png"_s));
    EXPECT_NE(image.pixelColor(200, 50), QColor(Qt::magenta));
}

TEST_F(DbDBGridDemo, ATitleClickSortsTheCounterpartiesAndShowsItsGlyph)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    list->MoveBy(4);
    const int id = list->FieldByName(u"ID"_s)->AsInteger();
    clickTitle(u"NAME"_s);
    EXPECT_EQ(glyphOf(u"NAME"_s), TTextGrid::kGlyphSortedAZ);
    EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), id);
    QStringList names;
    for (list->First(); !list->Eof(); list->Next())
        names << list->FieldByName(u"NAME"_s)->AsString();
    // A Russian reader's order: case ignored, "ё" as "е" ("ИП Ёлкина" before "ИП Ким").
    const auto primary
        = [](const QString &text) { return text.toCaseFolded().replace(u'ё', u'е'); };
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        const int order = primary(a).compare(primary(b));
        return order != 0 ? order < 0 : a.toCaseFolded() < b.toCaseFolded();
    });
    EXPECT_EQ(names, sorted);
}

// The grid's sort text goes to the procedure list's own sort: a second click sorts descending, a
// third removes the sort; Ctrl adds columns with their directions. The rows are those of the
// function ordered by the server (case folded, code point order, as the list compares).
TEST_F(DbDBGridDemo, TitleClicksSortTheCounterpartiesBothWaysAsTheServerDoes)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    ASSERT_GE(vectorOf(u"ACTIVE"_s), 0);
    const QString natural = ids();
    const auto byServer = [this](const QString &order) {
        return seenByOthers(
            u"select string_agg(id::text, ',' order by %1) from контрагенты('', '')"_s.arg(order));
    };
    // The sort a Russian collation makes of these names: "ё" as "е", then after it.
    const QString nameAsc
        = u"lower(translate(name, 'Ёё', 'Ее')) collate \"C\", lower(name) collate \"C\""_s;
    const QString nameDesc = u"lower(translate(name, 'Ёё', 'Ее')) collate \"C\" desc, "
                             u"lower(name) collate \"C\" desc"_s;
    const struct
    {
        QString column;
        bool ctrl;
        QString text;
        QString order;
        int nameGlyph;
    } steps[] = {
        {u"NAME"_s, false, u" NAME "_s, nameAsc, TTextGrid::kGlyphSortedAZ},
        {u"NAME"_s, false, u" NAME DESC"_s, nameDesc, TTextGrid::kGlyphSortedZA},
        {u"NAME"_s, false, QString(), QString(), -1},
        {u"ACTIVE"_s, false, u" ACTIVE "_s, u"active, id"_s, -1},
        {u"NAME"_s, true, u" ACTIVE , NAME "_s, u"active, "_s + nameAsc, TTextGrid::kGlyphSortedAZ},
        {u"NAME"_s, true, u" ACTIVE , NAME DESC"_s, u"active, "_s + nameDesc,
            TTextGrid::kGlyphSortedZA},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.text.toStdString());
        list->First();
        list->MoveBy(4);
        const int current = list->FieldByName(u"ID"_s)->AsInteger();
        ASSERT_NO_THROW(clickTitle(step.column, step.ctrl));
        EXPECT_EQ(list->IndexFieldNames(), step.text);
        EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), current) << "the record is kept";
        EXPECT_EQ(glyphOf(u"NAME"_s), step.nameGlyph);
        EXPECT_EQ(ids(), step.order.isEmpty() ? natural : byServer(step.order));
    }
}

// A click on a line above the record a title click's sort kept makes that line's record current,
// also while the list still stands where it was opened: the cell cursor and the record typing
// writes into stay on one line.
TEST_F(DbDBGridDemo, AClickAfterASortMakesTheClickedLineCurrent)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    grid->SetFocus();
    QCoreApplication::processEvents();
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    for (const int line : {1, 3}) {
        SCOPED_TRACE(line);
        clickTitle(u"TOWN"_s);
        const TRect cell
            = grid->CellRect(grid->VecToLine(vectorOf(u"NAME"_s)), grid->RecToLine(line));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cell.toQRect().center());
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->GetCurrentRecord(), line);
        EXPECT_EQ(grid->Row(), grid->RecToLine(line));
    }
}

// Opened with an ORDER, a Ctrl+click adds the column to the function's own order: the list is
// opened again sorted by the server and keeps its record.
TEST_F(DbDBGridDemo, ACtrlClickReopensTheSelectProcedureWithTheNewOrder)
{
    list = static_cast<TKIVZeosSPList *>(CreateProcList(
        owner.get(), u"Parties"_s, u"контрагенты"_s, u":FILTER, :ORDER"_s, {}, nullptr));
    list->Params()->ParamByName(u"ORDER"_s)->SetAsString(u" TOWN "_s);
    list->Open();
    source = TKIVDataSource::Create(owner.get());
    source->SetDataSet(list);
    grid->SetDataSource(source);
    QCoreApplication::processEvents();
    list->MoveBy(7);
    const int id = list->FieldByName(u"ID"_s)->AsInteger();
    clickTitle(u"NAME"_s, true);
    EXPECT_EQ(list->Params()->ParamByName(u"ORDER"_s)->AsString(), u" TOWN , NAME "_s);
    EXPECT_EQ(list->IndexFieldNames(), QString());
    EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), id);
    EXPECT_EQ(glyphOf(u"TOWN"_s), TTextGrid::kGlyphSortedAZ);
    EXPECT_EQ(glyphOf(u"NAME"_s), TTextGrid::kGlyphSortedAZ);
    const QString byServer
        = seenByOthers(u"select string_agg(id::text, ',') from контрагенты('', 'town, name')"_s);
    QStringList ids;
    for (list->First(); !list->Eof(); list->Next())
        ids << list->FieldByName(u"ID"_s)->AsString();
    EXPECT_EQ(ids.join(u','), byServer);

    // A term naming no column of the function fails with the function's own error.
    list->Params()->ParamByName(u"ORDER"_s)->SetAsString(u" NOSUCH "_s);
    list->Close();
    try {
        list->Open();
        ADD_FAILURE() << "opened with an order naming no column";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.message().contains(u"Недопустимый порядок строк"_s))
            << error.message().toStdString();
    }
}

TEST_F(DbDBGridDemo, ANameTypedIntoARowIsPostedByAMoveThroughTheListsStatement)
{
    bind(u"Parties"_s, u"контрагенты"_s);
    const int name = vectorOf(u"NAME"_s);
    ASSERT_GE(name, 0);
    list->MoveBy(3);
    const int id = list->FieldByName(u"ID"_s)->AsInteger();
    grid->SetCurrentVecPos(name);
    ASSERT_TRUE(grid->CanEditCurrent());
    grid->StoreEditText(u"ООО «Из таблицы»"_s);
    list->Next();
    EXPECT_EQ(list->State(), dsBrowse);
    EXPECT_EQ(seenByOthers(u"select name from counterparties where id = %1"_s.arg(id)),
        u"ООО «Из таблицы»"_s);
}

TEST_F(DbDBGridDemo, TheDocumentsShowTheLookedUpCounterpartyByName)
{
    bind(u"Docs"_s, u"документы"_s);
    ASSERT_GT(list->RecordCount(), 0);
    int looked = -1;
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        if (TField *field = vector(i)->GetField(); field && field->Lookup()
            && field->KeyFields().compare(u"CONTRID"_s, Qt::CaseInsensitive) == 0)
            looked = i;
    ASSERT_GE(looked, 0) << captions().join(u'|').toStdString();
    const QString shown = vector(looked)->GetDisplayText();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, list->FieldByName(u"CONTRID"_s)->AsString());
    EXPECT_EQ(shown,
        seenByOthers(u"select name from counterparties where id = %1"_s.arg(
            list->FieldByName(u"CONTRID"_s)->AsInteger())));
}

// A counterparty chosen for the document changes its key: the open editor of the looked-up name
// shows the new name, not the old one.
TEST_F(DbDBGridDemo, TheOpenEditorOfTheLookedUpNameFollowsANewKey)
{
    bind(u"Docs"_s, u"документы"_s);
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
    int looked = -1;
    for (int i = 0; i < grid->Vectors()->Count(); ++i)
        if (TField *field = vector(i)->GetField(); field && field->Lookup())
            if (field->KeyFields().compare(u"CONTRID"_s, Qt::CaseInsensitive) == 0)
                looked = i;
    ASSERT_GE(looked, 0);
    grid->SetCurrentVecPos(looked);
    grid->ShowEditor();
    ASSERT_TRUE(grid->InplaceEditorVisible());
    TField *key = list->FieldByName(u"CONTRID"_s);
    const int other
        = seenByOthers(u"select min(id) from counterparties where id <> %1"_s.arg(key->AsInteger()))
              .toInt();
    list->Edit();
    key->SetAsInteger(other);
    const QString name
        = seenByOthers(u"select name from counterparties where id = %1"_s.arg(other));
    EXPECT_EQ(vector(looked)->GetDisplayText(), name);
    EXPECT_TRUE(grid->InplaceEditorVisible());
    EXPECT_EQ(grid->InplaceEditor()->text(), name);
    list->Cancel();
}

// A cell's button drops a list only where there is one to drop, the looked-up columns; the
// others are ellipses whose click the form answers. Every property of the list has a link
// object, so a drop-down on every column did nothing on all but the looked-up ones.
TEST_F(DbDBGridDemo, OnlyTheLookedUpColumnsOfTheDocumentsDropAList)
{
    bind(u"Docs"_s, u"документы"_s);
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
    // The linked keys shown as well: a key's link alone drops nothing in the grid.
    grid->Columns()->SetVisible(u"CONTRID;UNITID"_s);
    grid->SetDataSource(nullptr);
    grid->SetDataSource(source);
    const struct
    {
        const char *field;
        const char *kind;
        bool button;
        bool combo;
    } cases[] = {
        {"DOCNO", "text", true, false},
        // Read-only by the list's edit format: no button at all.
        {"STATENAME", "read-only text", false, false},
        {"DOCDATE", "date", true, false},
        {"CREATED", "read-only date and time", false, false},
        {"QTY", "number", true, false},
        {"AMOUNT", "money", true, false},
        {"CONTRID", "linked key", true, false},
        {"UNITID", "linked key", true, false},
        {"CONTRNAME", "looked-up name", true, true},
        {"UNITCODE", "looked-up code", true, true},
    };
    for (const auto &c : cases) {
        const int at = vectorOf(QString::fromUtf8(c.field));
        ASSERT_GE(at, 0) << c.field << ": " << captions().join(u'|').toStdString();
        EXPECT_EQ(grid->VectorHasButton(at), c.button) << c.field << " (" << c.kind << ")";
        if (c.button) {
            EXPECT_EQ(grid->VectorHasComboButton(at), c.combo) << c.field << " (" << c.kind << ")";
        }
    }
}

// The documents' state and entry time are the server's (edit format ";;"; the save statements
// take neither): a key typed there looks for a row instead of editing, and F2 says the field
// cannot be changed. The looked-up counterparty, ";;" as well, still drops its list, and the
// choice sets the document's counterparty key.
TEST_F(DbDBGridDemo, TheDocumentsReadOnlyColumnsTakeNoTypingTheLookedUpOnesStillChoose)
{
    bind(u"Docs"_s, u"документы"_s);
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
    for (const QString &name : {u"STATENAME"_s, u"CREATED"_s}) {
        SCOPED_TRACE(name.toStdString());
        list->First();
        const int at = vectorOf(name);
        ASSERT_GE(at, 0) << captions().join(u'|').toStdString();
        grid->GotoVector(at);
        TField *field = list->FieldByName(name);
        const QString before = field->AsString();
        QChar typed = u'1';
        grid->KeyPress(typed);
        EXPECT_EQ(list->State(), dsBrowse);
        EXPECT_FALSE(grid->EditorMode());
        QString said;
        try {
            grid->PressKey(Word(VK_F1 + 1), {});
        } catch (const Exception &e) {
            said = e.message();
        }
        EXPECT_EQ(said, dbMessage(DbMessage::FieldReadOnly, {FieldTitle(field)}));
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_EQ(list->State(), dsBrowse);
        EXPECT_EQ(field->AsString(), before);
    }

    list->First();
    const int contractor = vectorOf(u"CONTRNAME"_s);
    ASSERT_GE(contractor, 0);
    grid->GotoVector(contractor);
    const int before = list->FieldByName(u"CONTRID"_s)->AsInteger();
    ASSERT_TRUE(grid->EditorDropDown());
    QListWidget *pick = grid->PickList();
    ASSERT_NE(pick, nullptr);
    int other = -1;
    for (int i = 0; i < pick->count() && other < 0; ++i)
        if (pick->item(i)->text() != list->FieldByName(u"CONTRNAME"_s)->AsString())
            other = i;
    ASSERT_GE(other, 0);
    const QString chosen = pick->item(other)->text();
    QTest::mouseClick(
        pick->viewport(), Qt::LeftButton, {}, pick->visualItemRect(pick->item(other)).center());
    EXPECT_EQ(list->State(), dsEdit);
    EXPECT_EQ(list->FieldByName(u"CONTRNAME"_s)->AsString(), chosen);
    EXPECT_NE(list->FieldByName(u"CONTRID"_s)->AsInteger(), before);
    list->Cancel();

    // A key read-only by its format locks its looked-up column as well: the pick list writes it.
    TListDesc *documents = ListDescOf(list);
    ASSERT_NE(documents, nullptr);
    TPropDesc *key = documents->Props()->PropByName(u"CONTRID"_s);
    ASSERT_NE(key, nullptr);
    key->SetEditFormat(u";;"_s);
    EXPECT_TRUE(vector(contractor)->GetReadOnly());
    EXPECT_FALSE(grid->EditorDropDown());
    EXPECT_EQ(grid->PickList(), nullptr);
    key->SetEditFormat(QString());
    EXPECT_FALSE(vector(contractor)->GetReadOnly());
}

} // namespace kiv::dbgrid_demo_db_test
