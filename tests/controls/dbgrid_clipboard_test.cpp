// The data-aware grid's copy to and paste from the offscreen platform's clipboard.
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "dbgrid_testing.h"
#include "env/databasekind.h"
#include "env/setupmode.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/classbuilder.h"
#include "platform/core/exceptions.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/db/tnumericfield.h"
#include "platform/forms/kernel/tclipboard.h"
#include "platform/forms/kernel/tcustomform.h"
#include "platform/ui/keyboard.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kiv::dbgrid_clipboard_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::TCanceledMemDataSet;

// Keyed by ID, with the batch flag of the program's data sets; records the flag at each post
// and counts the apply step.
class TBatchMemDataSet : public TCanceledMemDataSet,
                         public IPrimaryKeyControl,
                         public IBatchUpdateControl
{
    KIV_CLASS(TBatchMemDataSet, TCanceledMemDataSet)

public:
    static void describe(ClassBuilder<TBatchMemDataSet> &c)
    {
        c.implements<IPrimaryKeyControl>();
        c.implements<IBatchUpdateControl>();
    }
    TDataSet *GetDataSet() override { return this; }
    // Only counts, so the Oracle test can expect one call for each pasted line.
    void Apply() override { ++applied; }
    void Requery() override { }
    void RememberKey() override { }
    void ClearCaches() override { }
    // The key relies on a field named ID. buildFour() creates one; the tests that call build()
    // with their own fields do not.
    QString GetKeyFieldNames() override { return u"ID"_s; }
    Variant GetKeyValue() override { return FieldByName(u"ID"_s)->Value(); }
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }
    bool GetBatchUpdate() override { return batch; }
    // Each call is logged, even one that repeats the current value, so a history of {true, false}
    // proves that the flag was switched on once and off once for a whole paste.
    void SetBatchUpdate(bool on) override
    {
        batch = on;
        batchHistory << on;
    }
    void SetAfterBatchUpdate(const TDataSetNotifyEvent &) override { }
    bool HasPendingChanges() override { return false; }

    bool batch = false;
    QList<bool> batchHistory;
    // This list and the next get one entry per post, written by DoBeforePost().
    QList<bool> batchAtPost;
    QList<bool> controlsDisabledAtPost;
    int applied = 0;

protected:
    using TCanceledMemDataSet::TCanceledMemDataSet;
    // Samples both states before the base class runs, so a post that the base refuses is recorded
    // too.
    void DoBeforePost() override
    {
        batchAtPost << batch;
        controlsDisabledAtPost << ControlsDisabled();
        TCanceledMemDataSet::DoBeforePost();
    }
};

// One column for build(). An empty label leaves the field's own, and the format is ignored unless
// the field is numeric.
struct FieldSpec
{
    QString name;
    TFieldType type;
    int size;
    QString label;
    QString format; // a numeric field's display format
};

// Each test builds its own data set, source and grid on a fresh form. The raw pointers are set by
// build(), so a test must call it or buildFour() before it touches them, and they must not be used
// once TearDown() has released the form, their owner.
class DBGridClipboard : public ::testing::Test
{
protected:
    // The classes are registered and the root environment is up before the form is created. The
    // clipboard outlives a test, so it is emptied here.
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        Clipboard()->Clear();
    }
    // Undoes SetUp() in reverse: the form goes while the environment and the registered classes
    // still exist. Resetting the database kind keeps the Oracle test's setting out of later tests.
    void TearDown() override
    {
        SetSetupModeActive(false);
        ResetDatabaseKind();
        form.reset();
        DoneRootEnv();
        UnregisterControlsClasses();
    }
    // The order matters: definitions go in before Open(), fields are looked up after it, and the
    // grid is bound last, so it first sees the fields with their labels and formats already set.
    void build(const QList<FieldSpec> &fields)
    {
        dataSet = TBatchMemDataSet::Create(form.get());
        for (const FieldSpec &spec : fields)
            dataSet->FieldDefs()->Add(spec.name, spec.type, spec.size);
        dataSet->Open();
        for (const FieldSpec &spec : fields) {
            TField *field = dataSet->FieldByName(spec.name);
            if (!spec.label.isEmpty())
                field->SetDisplayLabel(spec.label);
            if (auto *numeric = dynamic_cast<TNumericField *>(field);
                numeric && !spec.format.isEmpty())
                numeric->SetDisplayFormat(spec.format);
        }
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        form->Show();
        grid->SetDataSource(source);
        // Lets the events queued by showing and binding run before a test looks at the grid.
        QCoreApplication::processEvents();
    }
    // ID and three texts A, B, C over `count` records.
    void buildFour(int count)
    {
        build({{u"ID"_s, ftInteger, 0, u"Номер"_s, {}}, {u"A"_s, ftString, 20, u"Имя"_s, {}},
            {u"B"_s, ftString, 20, u"Вид"_s, {}}, {u"C"_s, ftString, 20, u"Место"_s, {}}});
        // Record 1 holds "a1" in A, with B and C null, so a test can tell pasted or filled values
        // from what was there.
        for (int id = 1; id <= count; ++id)
            dataSet->AppendRecord({Variant(id), Variant(u"a%1"_s.arg(id)), Variant(), Variant()});
        dataSet->First();
        // Each AppendRecord() above posted and left an entry in both lists; they are emptied so
        // that a test sees only the posts of its own paste.
        dataSet->batchAtPost.clear();
        dataSet->controlsDisabledAtPost.clear();
    }
    // Reads the current record; the names are separated by semicolons, and a null value comes back
    // as an empty string.
    QStringList row(const QString &names)
    {
        QStringList values;
        for (const QString &name : names.split(u';'))
            values << dataSet->FieldByName(name)->AsString();
        return values;
    }
    // Ctrl+C: the current cell.
    QString pressCopy()
    {
        // The grid sets the key to 0 once it has handled it, which is what the check below relies
        // on.
        Word key = 'C';
        grid->KeyDown(key, {ssCtrl});
        EXPECT_EQ(key, 0);
        return Clipboard()->AsText();
    }
    // A failed ASSERT leaves only this helper; the test that called it goes on, on whatever record
    // is current.
    void gotoId(int id) { ASSERT_TRUE(dataSet->Locate(u"ID"_s, Variant(id), {})); }
    // The records after the first `skip`, by the names.
    QList<QStringList> rowsAfter(int skip, const QString &names)
    {
        // Walks the data set to its end, so the caller's current record is lost; a test that cares
        // about the position must check it first.
        QList<QStringList> rows;
        int index = 0;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            if (index++ >= skip)
                rows << row(names);
        return rows;
    }

    OwnedPtr<TForm> form;
    TBatchMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    dbgrid_testing::TListLikeDBGrid *grid = nullptr;
};

TEST_F(DBGridClipboard, CopiesTheWholeGridWithTitles)
{
    build({{u"CODE"_s, ftString, 20, u"Код"_s, {}},
        {u"QTY"_s, ftInteger, 0, u"Количество"_s, u"#,##0"_s}});
    dataSet->AppendRecord({Variant(u"000123456789"_s), Variant(1500)});
    dataSet->AppendRecord({Variant(u"3000000000AB"_s), Variant(7)});
    dataSet->First();
    // The painted text holds the group separator, so the plain 1500 expected below shows that the
    // copy removed it.
    ASSERT_EQ(dbgrid_testing::dbVector(grid, 1)->GetEditText(), u"1\u00A0500"_s);
    // The second argument adds the title line and the fourth limits the copy to selected rows.
    // Every cell, the last one included, is followed by a tab. The code of twelve digits gets the
    // no-break space; "3000000000AB" has letters and does not.
    grid->CopyToClipboard(true, true, u'.', false);
    EXPECT_EQ(Clipboard()->AsText(),
        u"Код\tКоличество\t\r\n000123456789\u00A0\t1500\t\r\n3000000000AB\t7\t\r\n"_s);
    // The copy must close the clipboard as often as it opened it, and enable the data set's
    // controls again.
    EXPECT_EQ(Clipboard()->OpenCount(), 0);
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_EQ(dataSet->FieldByName(u"CODE"_s)->AsString(), u"3000000000AB"_s)
        << "left on the last record";
    grid->CopyToClipboard(true, false, u'.', false);
    EXPECT_EQ(Clipboard()->AsText(), u"000123456789\u00A0\t1500\t\r\n3000000000AB\t7\t\r\n"_s);
}

TEST_F(DBGridClipboard, CopiesOnlySelectedRowsAndTheTitlesOfAnEmptySet)
{
    buildFour(4);
    // With no row selected, a copy of the selected rows still writes the titles.
    grid->CopyToClipboard(true, true, u'.', true);
    EXPECT_EQ(Clipboard()->AsText(), u"Номер\tИмя\tВид\tМесто\t\r\n"_s) << "nothing selected";
    TKIVDBGridOptions options = grid->Options();
    // Multiple selection is switched on before the row is marked.
    options.set(dgMultiSelect, true);
    grid->SetOptions(options);
    gotoId(3);
    grid->SelectedRows()->SetCurrentRowSelected(true);
    grid->CopyToClipboard(true, false, u'.', true);
    // The null B and C still take their places as empty cells, so three tabs follow "a3".
    EXPECT_EQ(Clipboard()->AsText(), u"3\ta3\t\t\t\r\n"_s);
    while (!dataSet->IsEmpty())
        dataSet->Delete();
    grid->CopyToClipboard(true, true, u'.', false);
    EXPECT_EQ(Clipboard()->AsText(), u"Номер\tИмя\tВид\tМесто\t\r\n"_s);
    // With neither titles nor records the copy still writes, leaving an empty text instead of the
    // title line copied just before.
    grid->CopyToClipboard(true, false, u'.', false);
    EXPECT_EQ(Clipboard()->AsText(), u""_s);
}

// Regression: the digit-group separator is the character U+00A0; removing or adding a byte A0
// left invalid text.
TEST_F(DBGridClipboard, NoBreakSpaceIsACharacterNotAByteInCopiedCells)
{
    build({{u"PRICE"_s, ftFloat, 0, u"Цена"_s, u"#,##0.00"_s},
        {u"ACCOUNT"_s, ftString, 24, u"Счёт"_s, {}}});
    dataSet->AppendRecord({Variant(-12345.6), Variant(u"40702810900000001234"_s)});
    dataSet->First();
    // The format pads -12345.6 to two decimals and groups the thousands, so the cell holds a
    // separator for the copy to remove.
    ASSERT_EQ(dbgrid_testing::dbVector(grid, 0)->GetEditText(), u"-12\u00A0345,60"_s);
    grid->GotoVector(0);
    // A single cell follows the same number rule as the whole grid, but gets no tab or line break.
    EXPECT_EQ(pressCopy(), u"-12345,60"_s);
    grid->CopyToClipboard(true, false, u'.', false);
    EXPECT_EQ(Clipboard()->AsText(), u"-12345,60\t40702810900000001234\u00A0\t\r\n"_s);
    // Compares bytes as well: the one no-break space left is the account's mark, written as C2 A0.
    EXPECT_EQ(Clipboard()->AsText().toUtf8(),
        QByteArray("-12345,60\t40702810900000001234\xC2\xA0\t\r\n"));
}

TEST_F(DBGridClipboard, PasteAppendsLinesFromTheCurrentVector)
{
    buildFour(2);
    grid->GotoVector(1);
    struct Case
    {
        const char *name;
        QString text;
    };
    // Pasting from vector 1 leaves three vectors, A, B and C. So "w" has no place and is dropped,
    // and the short line "p, q" leaves C empty. A first line equal to the grid's titles must not
    // become a record.
    const Case cases[] = {
        {"plain", u"x\ty\tz\tw\r\np\tq\r\n"_s},
        {"with our title line", u"Номер\tИмя\tВид\tМесто\t\r\nx\ty\tz\tw\r\np\tq\r\n"_s},
        {"with the title line without its tab", u"Номер\tИмя\tВид\tМесто\r\nx\ty\tz\r\np\tq"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The records of the case before go.
        dataSet->First();
        while (!dataSet->Eof()) {
            // Pasted records have no ID, as the paste starts to the right of that column. Delete()
            // already moves on to the following record, so calling Next() as well would skip one.
            if (dataSet->FieldByName(u"ID"_s)->IsNull())
                dataSet->Delete();
            else
                dataSet->Next();
        }
        grid->GotoVector(1);
        Clipboard()->SetAsText(c.text);
        Word key = 'V';
        grid->KeyDown(key, {ssCtrl});
        EXPECT_EQ(key, 0);
        // Two records from buildFour() and two pasted lines; a title line taken for data would
        // make it five.
        EXPECT_EQ(dataSet->RecordCount(), 4);
        QList<QStringList> added;
        for (const QStringList &values : rowsAfter(0, u"ID;A;B;C"_s))
            if (values.first().isEmpty())
                added << values;
        // Sorted because the test does not fix where the new records land among the old ones.
        std::sort(added.begin(), added.end());
        EXPECT_EQ(added,
            (QList<QStringList> {{u""_s, u"p"_s, u"q"_s, u""_s}, {u""_s, u"x"_s, u"y"_s, u"z"_s}}));
        EXPECT_FALSE(dataSet->ControlsDisabled());
    }
}

TEST_F(DBGridClipboard, PasteSkipsReadOnlyVectorsAndStripsBlanksFromNumbers)
{
    buildFour(1);
    dbgrid_testing::dbVector(grid, 1)->SetReadOnly(true);
    grid->GotoVector(0);
    // Three cells for ID, A and B. The one for the read-only A is used up and thrown away, not
    // shifted to the next vector, so "можно" lands in B.
    Clipboard()->SetAsText(u"1 200\tнельзя\tможно\r\n"_s);
    grid->PasteFromClipboard({});
    EXPECT_EQ(dataSet->RecordCount(), 2);
    // "1 200" has lost its blank and was stored as the integer 1200.
    ASSERT_TRUE(dataSet->Locate(u"ID"_s, Variant(1200), {}));
    EXPECT_EQ(row(u"A;B"_s), (QStringList {u""_s, u"можно"_s}));
    // The batch flag goes on before the first post and off after the last, and the controls are
    // disabled while the one record is posted.
    EXPECT_EQ(dataSet->batchHistory, (QList<bool> {true, false}));
    EXPECT_EQ(dataSet->batchAtPost, (QList<bool> {true}));
    EXPECT_EQ(dataSet->controlsDisabledAtPost, (QList<bool> {true}));
    EXPECT_EQ(dataSet->applied, 0) << "no apply step outside an Oracle-type server";
}

TEST_F(DBGridClipboard, PasteWithoutALineBreakOpensTheEditor)
{
    buildFour(3);
    grid->GotoVector(1);
    Clipboard()->SetAsText(u"abc"_s);
    // With Ctrl and no line break the text counts as a single value: it goes into the current
    // cell's editor and no record is added.
    grid->PasteFromClipboard(TShiftState {ssCtrl});
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(dataSet->RecordCount(), 3);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_EQ(grid->InplaceEditor()->text(), u"abc"_s) << "the value goes into the editor";
    // Again in the open editor: at its cursor, not lost to the grid's key.
    Clipboard()->SetAsText(u"Да "_s);
    // With the cursor at the start, "Да " goes in front of "abc"; its closing blank is kept.
    grid->InplaceEditor()->setCursorPosition(0);
    Word key = 'V';
    grid->KeyDown(key, {ssCtrl});
    EXPECT_EQ(grid->InplaceEditor()->text(), u"Да abc"_s);
    grid->HideEditor();
    dbgrid_testing::dbVector(grid, 1)->SetReadOnly(true);
    grid->PasteFromClipboard(TShiftState {ssCtrl});
    EXPECT_FALSE(grid->EditorMode()) << "not over a read-only vector";
}

// A value pasted into a cell longer than its field takes is refused whole: the editor kept the
// first characters that fitted and the rest was lost with nothing said.
TEST_F(DBGridClipboard, AValueTooLongForTheFieldIsRefusedNotCut)
{
    buildFour(3);
    struct Case
    {
        const char *name;
        QString pasted;
        bool editorOpen; // pasted at the end of the open editor's "a1", not over it
        QString shown; // the editor's text afterwards
        bool refused;
    };
    // Field A takes 20 characters, and what counts is the length the editor would end up with.
    // Over the cell's text 20 fit and 21 do not; beside the "a1" kept in an open editor, 2 + 18
    // fit and 2 + 19 do not.
    const Case cases[] = {
        {"fits the field over the cell's text", QString(20, u'Я'), false, QString(20, u'Я'), false},
        {"one too many", QString(21, u'Я'), false, u"a1"_s, true},
        {"too many beside the text kept", QString(19, u'x'), true, u"a1"_s, true},
        {"fits beside it", QString(18, u'x'), true, u"a1"_s + QString(18, u'x'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gotoId(1);
        grid->GotoVector(1);
        if (c.editorOpen) {
            grid->ShowEditor();
            ASSERT_NE(grid->InplaceEditor(), nullptr);
            // Moves the cursor to the end without selecting, so the paste adds to "a1" instead of
            // replacing it.
            grid->InplaceEditor()->end(false);
        }
        Clipboard()->SetAsText(c.pasted);
        if (c.refused) {
            try {
                grid->PasteFromClipboard(TShiftState {ssCtrl});
                ADD_FAILURE() << "not refused";
            } catch (const EDatabaseError &e) {
                // The message gives the resulting length, not the pasted one: both refused cases
                // report 21, the second as 19 plus the 2 characters of "a1".
                EXPECT_EQ(e.message(),
                    u"Текст длиннее, чем допускает поле 'Имя' (длина %1, допустимо не больше 20), "
                    u"и не вставлен"_s.arg(c.pasted.size() + (c.editorOpen ? 2 : 0)));
            }
        } else {
            grid->PasteFromClipboard(TShiftState {ssCtrl});
        }
        ASSERT_NE(grid->InplaceEditor(), nullptr);
        EXPECT_EQ(grid->InplaceEditor()->text(), c.shown);
        grid->HideEditor();
        // Drops the pasted text before it is posted, so the next case starts from "a1" again.
        dataSet->Cancel();
        EXPECT_EQ(dataSet->FieldByName(u"A"_s)->AsString(), u"a1"_s);
    }
}

TEST_F(DBGridClipboard, CtrlDFillsFromTheCurrentRecordAndReturnsToIt)
{
    buildFour(10);
    gotoId(4);
    // Vector 2 is column B, which buildFour() leaves null in every record.
    grid->GotoVector(2);
    Clipboard()->SetAsText(u"5"_s);
    Word key = 'D';
    grid->KeyDown(key, {ssCtrl});
    EXPECT_EQ(key, 0);
    // Checked before the loop below moves the data set: the fill runs on to the last record and
    // then comes back to where it began.
    EXPECT_EQ(dataSet->FieldByName(u"ID"_s)->AsInteger(), 4);
    QStringList column;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        column << dataSet->FieldByName(u"B"_s)->AsString();
    // Records 1 to 3 lie above the start and stay empty; 4 to 10 get the value.
    EXPECT_EQ(column,
        (QStringList {
            u""_s, u""_s, u""_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s, u"5"_s}));
    // One batch spans all seven records, not one for each.
    EXPECT_EQ(dataSet->batchHistory, (QList<bool> {true, false}));
}

TEST_F(DBGridClipboard, FillRefusesReadOnlyVectorsAndReadOnlyGrids)
{
    buildFour(3);
    gotoId(2);
    grid->GotoVector(2);
    Clipboard()->SetAsText(u"5"_s);
    // Only the vector is locked here: the grid still takes the key, but the fill stops before it
    // switches the batch flag on.
    dbgrid_testing::dbVector(grid, 2)->SetReadOnly(true);
    Word key = 'D';
    grid->KeyDown(key, {ssCtrl});
    EXPECT_EQ(key, 0) << "handled, but the fill refuses the vector";
    EXPECT_TRUE(dataSet->batchHistory.isEmpty());
    EXPECT_EQ(rowsAfter(0, u"B"_s), (QList<QStringList> {{u""_s}, {u""_s}, {u""_s}}));
    dbgrid_testing::dbVector(grid, 2)->SetReadOnly(false);
    // Now the vector is writable and the whole grid is locked, so the key must come back
    // unchanged.
    grid->DataLink()->SetReadOnly(true);
    // The first press left the key at 0, so it is set again.
    key = 'D';
    grid->KeyDown(key, {ssCtrl});
    EXPECT_EQ(key, 'D') << "a read-only grid passes Ctrl+D on";
    EXPECT_EQ(rowsAfter(0, u"B"_s), (QList<QStringList> {{u""_s}, {u""_s}, {u""_s}}));
}

TEST_F(DBGridClipboard, AFailingLineStopsThePasteAndRestoresTheFrame)
{
    buildFour(1);
    // Makes a line without an ID fail when it is posted.
    dataSet->FieldByName(u"ID"_s)->SetRequired(true);
    grid->GotoVector(0);
    // The third line has an empty ID. The first two are posted before it, and the fourth is never
    // reached.
    Clipboard()->SetAsText(u"7\tx\r\n8\ty\r\n\tz\r\n9\tw\r\n"_s);
    EXPECT_THROW(grid->PasteFromClipboard({}), Exception);
    // The failing record stays open for the user to correct, with "z" already in A, while the
    // controls and the batch flag are restored in spite of the exception.
    EXPECT_EQ(dataSet->State(), dsInsert);
    EXPECT_EQ(dataSet->FieldByName(u"A"_s)->AsString(), u"z"_s);
    EXPECT_FALSE(dataSet->ControlsDisabled());
    EXPECT_FALSE(dataSet->batch);
    dataSet->Cancel();
    // The first record plus IDs 7 and 8; Cancel() drops only the line that failed.
    EXPECT_EQ(dataSet->RecordCount(), 3) << "the lines before it stay posted";
}

TEST_F(DBGridClipboard, OracleServerAppliesAfterEachPost)
{
    buildFour(1);
    struct NoAliases : IrAliases
    {
        HRESULT QueryInterface(const InterfaceId &, void **obj) override
        {
            *obj = nullptr;
            return E_NOINTERFACE;
        }
        void RollbackAll() override { }
    };
    grid->GotoVector(0);
    Clipboard()->SetAsText(u"7\tx\r\n8\ty\r\n"_s);
    SetServerKind(TDatabaseKind::Oracle);
    // The server kind alone is not enough: both lines are pasted, but without an aliases service
    // no apply step follows.
    grid->PasteFromClipboard({});
    EXPECT_EQ(dataSet->applied, 0) << "the aliases slot is empty";
    RootEnv()->setService<IrAliases>(std::make_shared<NoAliases>());
    // Pastes the same clipboard text again, now with the service in place: two lines, two posts,
    // two apply steps.
    grid->PasteFromClipboard({});
    EXPECT_EQ(dataSet->applied, 2);
}

} // namespace kiv::dbgrid_clipboard_test
