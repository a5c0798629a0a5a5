// The data-aware grid's selection, data actions, access rights, columns from list views,
// buttons, hints, leaving the grid and its stored form, over an in-memory data set offscreen.
#include "controls/accesscontrols.h"
#include "controls/controlsstartup.h"
#include "controls/grids/kivdbgrid.h"
#include "data/bindings/ipropcontrol.h"
#include "data/connections/tkivaliaslist.h"
#include "data/descriptors/tfieldview.h"
#include "data/descriptors/tgridsetup.h"
#include "data/descriptors/tlinkdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/registry/tdbdesclist.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/tkivaccessobject.h"
#include "dbgrid_testing.h"
#include "env/trootenv.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivsys.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/treader.h"
#include "platform/core/exceptions.h"
#include "platform/core/streamstring.h"
#include "platform/db/fieldclasses.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tfields.h"
#include "platform/forms/formtextchecks.h"
#include "platform/forms/graphics/tfont.h"
#include "platform/forms/kernel/tcustomform.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <map>

namespace kiv::dbgrid_behaviour_test {
using namespace Qt::StringLiterals;
using dbgrid_testing::TCanceledMemDataSet;
using dbgrid_testing::TListedMemDataSet;

// The list-like grid with the protected steps the tests drive.
class TBehaviourGrid : public dbgrid_testing::TListLikeDBGrid
{
    KIV_CLASS(TBehaviourGrid, dbgrid_testing::TListLikeDBGrid)

public:
    using TKIVCustomDBGrid::DoExit;
    // The data cells painted, by vector name.
    QStringList painted;
    // Notes the vector before passing the cell on to the inherited painting. The list gets one
    // entry per painted cell, so a vector drawn on two lines appears twice; tests clear the list
    // before the step they watch.
    void DrawDataCell(TGridVector *vector, int col, int row, int recIndex, int position,
        const TRect &rect, TTextFormat *stateFormat, TGridDrawState state) override
    {
        painted << vector->GetName();
        TListLikeDBGrid::DrawDataCell(
            vector, col, row, recIndex, position, rect, stateFormat, state);
    }

protected:
    using TListLikeDBGrid::TListLikeDBGrid;
};

// With the plain vector class its vectors are stored ones.
class TStoredGrid : public TKIVCustomDBGrid
{
    KIV_CLASS(TStoredGrid, TKIVCustomDBGrid)

protected:
    using TKIVCustomDBGrid::TKIVCustomDBGrid;
    void DataSetScrolled(int) override { }
    void ApplyVectorWidths() override { }
};

// The list grid with a sum row: its titles are the columns' totals.
class TSumRowGrid : public dbgrid_testing::TListLikeDBGrid
{
    KIV_CLASS(TSumRowGrid, dbgrid_testing::TListLikeDBGrid)

public:
    bool UsesExtendedTitles() override { return true; }

protected:
    using TListLikeDBGrid::TListLikeDBGrid;
};

// A field's property in a list.
class TFakePropControl : public TComponent, public IPropControl
{
    KIV_CLASS(TFakePropControl, TComponent)

public:
    static void describe(ClassBuilder<TFakePropControl> &c) { c.implements<IPropControl>(); }
    TPropControl *GetPropControl() override { return nullptr; }
    TPropDesc *GetPropDesc() override { return prop; }
    // Borrowed from the list made by makeList, which outlives this component because TearDown
    // frees the form before the descriptors. A test sets it before the grid builds its vectors.
    TPropDesc *prop = nullptr;

protected:
    using TComponent::TComponent;
};

// What a property control and its field descriptor tell the grid about one field, counting the
// questions that the grid should ask once.
class TFakeFieldDesc : public TComponent,
                       public IrPropControl,
                       public IrDisplayedFieldDesc,
                       public IrCellDesc
{
    KIV_CLASS(TFakeFieldDesc, TComponent)

public:
    static void describe(ClassBuilder<TFakeFieldDesc> &c)
    {
        c.implements<IrPropControl>();
        c.implements<IrDisplayedFieldDesc>();
        c.implements<IrCellDesc>();
    }
    TDataSet *GetDataSet() override { return nullptr; }
    TField *GetField() override { return nullptr; }
    QString GetFieldName() override { return {}; }
    bool HasField() override { return false; }
    bool HasDataSet() override { return false; }
    QString GetCaption() override { return caption; }
    QString GetParentFieldName() override { return {}; }
    IrPropDesc *GetPropDesc() override { return propDesc; }
    bool GetSearch() override { return false; }
    IrFieldDesc *GetFieldDesc() override { return static_cast<IrDisplayedFieldDesc *>(this); }
    bool BelongsToList() override { return true; }
    int GetDisplayWidth(TCollectionItem *) override { return 0; }
    TObject *GetControl() override { return this; }
    TObject *GetPropDescObject() override { return nullptr; }
    bool GetPropertyVisible(TCollectionItem *) override { return visible; }
    bool GetVisible(TCollectionItem *) override { return visible; }
    QString GetName() override { return {}; }
    IrCellDesc *GetCellDesc(bool) override { return this; }
    // Counts the question before answering with the current value of hint, so a test can change
    // the text between calls and see from the count whether the grid asked again.
    QString GetHint() override
    {
        ++hintAsked;
        return hint;
    }
    bool GetImageDisplay() override { return false; }
    TStrings *GetParamValues() override { return nullptr; }
    QString GetDisplayLabel() override { return caption; }
    // The display type plays no part in the answer: both kinds the test asks for get the same
    // unknown name, and just the count tells how often the vector came here.
    QString GetStyleName(TCellDisplayType) override
    {
        ++styleAsked;
        return u"NoSuchStyle"_s;
    }

    // A hint handler of a form.
    void HintFor(int x, int y, QString &text) { text = u"%1:%2"_s.arg(x).arg(y); }

    IrPropDesc *propDesc = nullptr;
    QString caption = u"Цена"_s;
    QString hint = u"Цена за единицу"_s;
    bool visible = true;
    int hintAsked = 0;
    int styleAsked = 0;

protected:
    using TComponent::TComponent;
};

// The access registry as a table: one record for the grid's identifier, entries under it.
class TFakeAccess : public TComponent, public IAccessObjects
{
    KIV_CLASS(TFakeAccess, TComponent)

public:
    static void describe(ClassBuilder<TFakeAccess> &c) { c.implements<IAccessObjects>(); }
    // Logs the text first, so unsuccessful look-ups are in asked too. A record comes back when
    // hasRecord is set, the text equals recordText and the kind is the view code; otherwise the
    // answer is null.
    TKIVAccessObject *FindRecord(TComponent *, const QString &text, int kind) override
    {
        asked << text;
        return hasRecord && text == recordText && kind == TKIVCustomDBGrid::kViewCode ? &record
                                                                                      : nullptr;
    }
    // Rights asked without a record go by kind alone: a kind listed in denied is refused for
    // whatever object or text is asked.
    bool IsAllowed(TComponent *, const QString &, int kind) override
    {
        return !denied.contains(kind);
    }
    // Entries exist under the one record, recognised by its address. Text and kind together form
    // the key, so an entry for viewing says nothing about editing. The returned pointer stays good
    // while other entries are added, since std::map does not move its elements.
    TKIVAccessObject *FindChild(TKIVAccessObject *parent, const QString &text, int kind) override
    {
        if (parent != &record)
            return nullptr;
        auto found = entries.find({text, kind});
        return found == entries.end() ? nullptr : &found->second;
    }
    bool IsAllowedInContext(TComponent *, const QString &, int) override { return true; }
    bool IsAllowedByText(const QString &, const QString &, int, int) override { return true; }

    // Adds or replaces the right for one text and kind. For the grid's fields the key is the
    // display label, an @ and the field name, such as Цена@PRICE.
    void entry(const QString &key, int kind, bool allowed)
    {
        TKIVAccessObject object;
        object.Text = key;
        object.Kind = kind;
        object.Allowed = allowed;
        entries[{key, kind}] = object;
    }

    bool hasRecord = true;
    QString recordText = u"Склад"_s;
    TKIVAccessObject record;
    std::map<std::pair<QString, int>, TKIVAccessObject> entries;
    QList<int> denied;
    QStringList asked;

protected:
    using TComponent::TComponent;
};

// Ten goods: ID, NAME, PRICE, FILEPATH_DOC.
class DBGridBehaviour : public ::testing::Test
{
protected:
    // Builds the stage in dependency order: classes and the root environment first, then the form,
    // the filled data set and the grid. The data source is connected after the form is shown, and
    // pending events are handled once so that a test does not start in the middle of layout or
    // painting.
    void SetUp() override
    {
        RegisterControlsClasses();
        RegisterDbClasses();
        InitRootEnv();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 400);
        dataSet = TListedMemDataSet::Create(form.get());
        for (const auto &[name, type, size] :
            std::initializer_list<std::tuple<const char *, TFieldType, int>> {{"ID", ftInteger, 0},
                {"NAME", ftString, 20}, {"PRICE", ftCurrency, 0}, {"FILEPATH_DOC", ftString, 80}})
            dataSet->FieldDefs()->Add(QString::fromUtf8(name), type, size);
        dataSet->Open();
        // IDs run from 1 to 10 in record order, so a record's ID equals its RecNo and its grid
        // line counted from 0 is one less. PRICE is 1.5 times the ID, 3 for the second record, and
        // FILEPATH_DOC is left unset.
        for (int id = 1; id <= 10; ++id) {
            dataSet->Append();
            dataSet->FieldByName(u"ID"_s)->SetAsInteger(id);
            dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Товар %1"_s.arg(id));
            dataSet->FieldByName(u"PRICE"_s)->SetAsFloat(id * 1.5);
            dataSet->Post();
        }
        dataSet->First();
        source = TDataSource::Create(form.get());
        source->SetDataSet(dataSet);
        grid = TBehaviourGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetBounds(0, 0, 800, 400);
        grid->SetDefaultRowHeight(20);
        grid->SetScrollBars(ssNone);
        grid->SetParent(form.get());
        form->Show();
        grid->SetDataSource(source);
        QCoreApplication::processEvents();
    }
    // The form goes first, because it owns the grid, the data set and the fake controls that point
    // into the descriptors; the descriptors follow, and the class registrations go last.
    void TearDown() override
    {
        form.reset();
        descs.reset();
        ClearAliasLists();
        DoneRootEnv();
        UnregisterControlsClasses();
    }
    static QStringList namesOf(TKIVCustomDBGrid *of)
    {
        QStringList names;
        for (int i = 0; i < of->Vectors()->Count(); ++i)
            names << of->Vectors()->Items(i)->GetName();
        return names;
    }
    QStringList vectorNames() const { return namesOf(grid); }
    // Gives null when no vector has the name, for example after the field was hidden.
    TKIVDBVector *vector(const QString &name) const
    {
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->Vectors()->Items(i)->GetName() == name)
                return dbgrid_testing::dbVector(grid, i);
        return nullptr;
    }
    int position(const QString &name) const { return int(vectorNames().indexOf(name)); }
    // Position and line count data cells from 0; the added ones step over the indicator column and
    // the title row. cellCenter(1, 2) is therefore the middle of grid cell 2, 3, and the helper
    // holds while both fixed lines are shown.
    QPoint cellCenter(int position, int line) const
    {
        return grid->CellRect(position + 1, line + 1).toQRect().center();
    }
    // Clicks the second data column of the given line. The event goes to the viewport, the widget
    // of a scroll area that receives mouse input and in whose coordinates the cell rectangles are
    // taken.
    void click(int line, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, modifiers, cellCenter(1, line));
    }
    // The ID of each selected record, in list order.
    QList<int> selectedIds()
    {
        QList<int> ids;
        // Reading an ID means moving the data set to that record, so the current place is
        // bookmarked first and restored at the end; the tests can call this between steps that
        // depend on the current record.
        const TBookmark here = dataSet->GetBookmark();
        for (int i = 0; i < grid->SelectedRows()->BookmarkCount(); ++i) {
            dataSet->GotoBookmark(grid->SelectedRows()->BookmarkItem(i).toLatin1());
            ids << dataSet->FieldByName(u"ID"_s)->AsInteger();
        }
        dataSet->GotoBookmark(here);
        return ids;
    }
    // Puts the fake registry behind the IrApp service, where the grid finds it. Call it before
    // setting the access identifier, because that applies the rights at once. Both objects belong
    // to the form.
    TFakeAccess *installAccess()
    {
        auto *app = dbgrid_testing::TFakeRootApp::Create(form.get());
        auto *access = TFakeAccess::Create(form.get());
        app->access = access;
        RootEnv()->setService<IrApp>(app);
        return access;
    }
    // Gives the data set a list descriptor named GOODS. The list is made for the TListDesc class,
    // which is what the cast of the forced item rests on. Properties are added by the test,
    // followed by LayoutChanged or another step that rebuilds the vectors.
    TListDesc *makeList()
    {
        aliasList.reset(AliasListOf(nullptr));
        descs.reset(TDBDescList::Create(TListDesc::classInfo()));
        auto *list = static_cast<TListDesc *>(descs->ForceItem(u"GOODS"_s));
        dataSet->list = list;
        return list;
    }

    OwnedPtr<TForm> form;
    TListedMemDataSet *dataSet = nullptr;
    TDataSource *source = nullptr;
    TBehaviourGrid *grid = nullptr;
    OwnedPtr<TKIVAliasList> aliasList;
    OwnedPtr<TDBDescList> descs;
};

TEST_F(DBGridBehaviour, MultiSelectClicksSelectToggleAndClear)
{
    // Without dgMultiSelect a click selects nothing.
    click(1);
    EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), 0);
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgMultiSelect});
    struct Step
    {
        int line;
        Qt::KeyboardModifiers modifiers;
        QList<int> selected;
    };
    const Step steps[] = {
        {2, Qt::NoModifier, {3}},
        {4, Qt::ControlModifier, {3, 5}},
        {6, Qt::ControlModifier, {3, 5, 7}},
        {2, Qt::ControlModifier, {5, 7}},
        {5, Qt::NoModifier, {6}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.line);
        click(step.line, step.modifiers);
        EXPECT_EQ(dataSet->RecNo(), step.line + 1);
        EXPECT_EQ(selectedIds(), step.selected);
    }
    // The record being drawn is asked by the data set's current record.
    EXPECT_TRUE(grid->IsRecordSelected());
    dataSet->Next();
    EXPECT_FALSE(grid->IsRecordSelected());

    // Record 6 is still selected from the table above. ID 2 is clicked later but comes first, as
    // the list follows record order and not click order.
    click(1, Qt::ControlModifier);
    ASSERT_EQ(selectedIds(), (QList<int> {2, 6}));
    grid->SelectedRows()->DeleteSelected();
    EXPECT_EQ(dataSet->RecordCount(), 8);
    EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), 0);
    for (int id : {2, 6})
        EXPECT_FALSE(dataSet->Locate(u"ID"_s, Variant(id), {})) << id;

    // Switching multi-row selection off drops the selection.
    click(3, Qt::ControlModifier);
    ASSERT_EQ(grid->SelectedRows()->BookmarkCount(), 1);
    grid->SetOptions(grid->Options() - TKIVDBGridOptions {dgMultiSelect});
    EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), 0);
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgMultiSelect});

    // Closing clears the selection; asking the current bookmark then is an error.
    click(3);
    ASSERT_EQ(grid->SelectedRows()->BookmarkCount(), 1);
    dataSet->Close();
    EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), 0);
    EXPECT_THROW(grid->SelectedRows()->CurrentBookmark(), Exception);
}

// A click moves to the cell it hits; only a click on the cell already current opens its editor,
// and only a change typed into it puts the record into edit.
TEST_F(DBGridBehaviour, OnlyAClickOnTheCurrentCellOpensTheEditor)
{
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
    QWidget *viewport = static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    struct Step
    {
        int position;
        int line;
        bool editor;
        bool type; // a key typed into the open editor
        TDataSetState state;
    };
    const Step steps[] = {
        {1, 2, false, false, dsBrowse}, // another record and vector
        {1, 2, true, true, dsEdit}, // the same cell again; the key starts the edit
        {0, 2, false, false, dsEdit}, // another vector of the record in edit
        {0, 4, false, false, dsBrowse}, // another record: the edit is posted
        {0, 4, true, false, dsBrowse}, // an editor left untouched edits nothing
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.position << " " << step.line);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCenter(step.position, step.line));
        EXPECT_EQ(dataSet->RecNo(), step.line + 1);
        EXPECT_EQ(grid->GetCurrentVectorPos(), step.position);
        EXPECT_EQ(grid->InplaceEditorVisible(), step.editor);
        if (step.type && grid->InplaceEditorVisible()) {
            // End moves the cursor behind the existing text without changing it; the 1 is the
            // change that puts the record into edit.
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_End);
            QTest::keyClick(grid->InplaceEditor(), Qt::Key_1);
        }
        EXPECT_EQ(dataSet->State(), step.state);
    }
    // With dgAlwaysShowEditor the first click already edits.
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgAlwaysShowEditor});
    // Cell 1, 6 was not current, since the last row ended on 0, 4. Without the option this click
    // would just move there, so the open editor comes from the option.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCenter(1, 6));
    EXPECT_EQ(dataSet->RecNo(), 7);
    EXPECT_TRUE(grid->InplaceEditorVisible());
}

// The second source leads to the same data set, so the old bookmarks would still fit its records;
// the selection goes because the source changed.
TEST_F(DBGridBehaviour, ANewDataSourceClearsTheSelection)
{
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgMultiSelect});
    click(2);
    ASSERT_EQ(grid->SelectedRows()->BookmarkCount(), 1);
    auto *other = TDataSource::Create(form.get());
    other->SetDataSet(dataSet);
    grid->SetDataSource(other);
    EXPECT_EQ(grid->SelectedRows()->BookmarkCount(), 0);
}

TEST_F(DBGridBehaviour, TheGridAnswersItsInterfaces)
{
    IDataActions *actions = nullptr;
    IrMultiSelect *multi = nullptr;
    IAccessControl *control = nullptr;
    ASSERT_TRUE(QueryObjectInterface(grid, actions));
    ASSERT_TRUE(QueryObjectInterface(grid, multi));
    ASSERT_TRUE(QueryObjectInterface(grid, control));
    EXPECT_EQ(multi->GetSelectionText(), QString());
    EXPECT_EQ(control->GetAccessKind(), -300200);

    struct Row
    {
        const char *name;
        std::function<void()> arrange;
        bool edit;
        bool insert;
        bool remove;
    };
    // The flags are the expected answers for edit, insert and delete. A read-only link stops
    // inserting and deleting, the missing dgEditing stops inserting alone, and CanEdit stays true
    // in all four rows. The empty data set comes last because its deletions are not undone.
    const Row rows[] = {
        {"editable list", [] {}, true, true, true},
        {"read-only link", [this] { grid->DataLink()->SetReadOnly(true); }, true, false, false},
        {"no dgEditing",
            [this] { grid->SetOptions(grid->Options() - TKIVDBGridOptions {dgEditing}); }, true,
            false, true},
        {"empty data set",
            [this] {
                while (!dataSet->IsEmpty())
                    dataSet->Delete();
            },
            true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        grid->DataLink()->SetReadOnly(false);
        grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
        row.arrange();
        EXPECT_EQ(actions->CanEdit(), row.edit);
        EXPECT_EQ(actions->CanInsert(), row.insert);
        EXPECT_EQ(actions->CanDelete(), row.remove);
    }
    // The interface pointers belong to the grid itself and outlast its connection to the data
    // source, so they can still be asked; without a source even CanEdit turns false.
    grid->SetDataSource(nullptr);
    EXPECT_FALSE(actions->CanEdit());
    EXPECT_FALSE(actions->CanInsert());
    EXPECT_FALSE(actions->CanDelete());
}

TEST_F(DBGridBehaviour, RightsMakeVectorsReadOnlyAndHideFields)
{
    TFakeAccess *access = installAccess();
    dataSet->FieldByName(u"NAME"_s)->SetDisplayLabel(u"Имя"_s);
    dataSet->FieldByName(u"PRICE"_s)->SetDisplayLabel(u"Цена"_s);
    // NAME goes away; PRICE, moved to NAME's index, is still checked.
    access->entry(u"Имя@NAME"_s, TKIVCustomDBGrid::kViewCode, false);
    access->entry(u"Цена@PRICE"_s, TKIVCustomDBGrid::kEditCode, false);
    // ID has an entry that allows editing and FILEPATH_DOC has none; both stay editable, so a
    // missing entry counts as permission.
    access->entry(u"ID@ID"_s, TKIVCustomDBGrid::kEditCode, true);
    // Setting the identifier applies the rights at once: NAME is refused for viewing and loses its
    // vector, PRICE is refused for editing and keeps a read-only one.
    grid->SetAccessIdent(u"Склад"_s);
    EXPECT_EQ(vectorNames(), (QStringList {u"ID"_s, u"PRICE"_s, u"FILEPATH_DOC"_s}));
    EXPECT_TRUE(vector(u"PRICE"_s)->GetReadOnly());
    EXPECT_FALSE(vector(u"ID"_s)->GetReadOnly());
    EXPECT_FALSE(vector(u"FILEPATH_DOC"_s)->GetReadOnly());
    EXPECT_TRUE(grid->Visible());

    // A second identifier is ignored; the rights are applied once.
    grid->SetAccessIdent(u"Другое"_s);
    EXPECT_EQ(grid->AccessIdent(), u"Склад"_s);
    EXPECT_EQ(access->asked, (QStringList {u"Склад"_s}));

    // The record's own flag hides the grid; without a record it is shown.
    access->record.Allowed = false;
    grid->ApplyAccessRights();
    EXPECT_FALSE(grid->Visible());
    access->hasRecord = false;
    grid->ApplyAccessRights();
    EXPECT_TRUE(grid->Visible());
}

TEST_F(DBGridBehaviour, AnEmptyIdentifierIsIgnoredAndTheRightsTakeTheCaption)
{
    TFakeAccess *access = installAccess();
    grid->SetAccessIdent(QString());
    EXPECT_TRUE(access->asked.isEmpty());
    // With the hook in place ApplyAccessRights can find an identifier for a grid that has none:
    // the form's caption without the & that marks its access key. &Склад gives Склад.
    InstallAccessControlHook();
    form->SetCaption(u"&Склад"_s);
    grid->ApplyAccessRights();
    RemoveAccessControlHook();
    EXPECT_EQ(grid->AccessIdent(), u"Склад"_s);
    EXPECT_EQ(access->asked, (QStringList {u"Склад"_s}));
}

TEST_F(DBGridBehaviour, RightsRefuseEditingAndDeleting)
{
    TFakeAccess *access = installAccess();
    grid->SetCurrentVecPos(position(u"NAME"_s));
    access->denied = {TKIVCustomDBGrid::kEditCode, TKIVCustomDBGrid::kDeleteCode};
    // CanEditCurrent is more than a question: when editing is permitted it puts the data set into
    // edit. The state is therefore checked after the refusal as well, where it has to remain
    // dsBrowse.
    EXPECT_FALSE(grid->CanEditCurrent());
    EXPECT_EQ(dataSet->State(), dsBrowse);
    EXPECT_FALSE(grid->CanDelete());
    access->denied.clear();
    EXPECT_TRUE(grid->CanDelete());
    EXPECT_TRUE(grid->CanEditCurrent());
    EXPECT_EQ(dataSet->State(), dsEdit);
    dataSet->Cancel();
}

// Compares three sources of columns: the list's default view, a set-up chosen for the grid, and
// the stored vectors of a TStoredGrid. The live grid leaves out names that have no field, while
// stored vectors keep them.
TEST_F(DBGridBehaviour, ColumnsFollowTheDefaultViewThenTheSetUp)
{
    TListDesc *list = makeList();
    // View 0 keeps its columns in the order their settings were made.
    for (const QString &name : {u"PRICE"_s, u"MISSING"_s, u"NAME"_s, u"ID"_s})
        list->Props()->AddProp(name)->GetField();
    // MISSING has no field in the data set and FILEPATH_DOC is not in the list, so neither gets a
    // vector; the remaining three keep the order of the GetField calls.
    grid->LayoutChanged();
    EXPECT_EQ(vectorNames(), (QStringList {u"PRICE"_s, u"NAME"_s, u"ID"_s}));
    EXPECT_EQ(grid->TextColorFieldName(), QString());

    auto *setups = static_cast<TGridSetups *>(list->Views());
    TGridSetup *setup = setups->AddView();
    for (const QString &name : {u"ID"_s, u"TEXTCOLOR"_s, u"NAME"_s})
        list->Props()->AddProp(name)->ViewFor(setup);
    // Choosing the set-up rebuilds the vectors by itself. Its order replaces that of the default
    // view, so PRICE disappears and ID comes first.
    grid->SetGridSetup(setup);
    EXPECT_EQ(vectorNames(), (QStringList {u"ID"_s, u"NAME"_s}));
    // Named by the set-up but absent: a blank, trimmed away; rows keep the default colour.
    EXPECT_EQ(grid->TextColorFieldName(), QString());
    EXPECT_EQ(grid->DataLink()->TextColorField(), nullptr);
    EXPECT_EQ(grid->GetCellTextColor(vector(u"NAME"_s)), 0);

    // Restoring the defaults of a grid with stored vectors names one per column of the set-up,
    // or one per field of the data set without a set-up.
    auto *stored = TStoredGrid::Create(static_cast<TComponent *>(form.get()));
    stored->SetParent(form.get());
    stored->SetBounds(0, 0, 400, 200);
    stored->SetDataSource(source);
    stored->SetGridSetup(setup);
    // The new vectors are named after the columns of the set-up, including TEXTCOLOR, for which
    // the data set has no field; its mapped index at position 1 is therefore -1.
    stored->Columns()->CreateDefaultVectors();
    EXPECT_TRUE(stored->HasCustomVectors());
    EXPECT_EQ(namesOf(stored), (QStringList {u"ID"_s, u"TEXTCOLOR"_s, u"NAME"_s}));
    EXPECT_EQ(stored->DataLink()->MappedFieldIndex(1), -1);
    stored->SetGridSetup(nullptr);
    stored->Columns()->CreateDefaultVectors();
    // Here the order is that of the data set's fields, not the PRICE, NAME, ID order of the list's
    // default view.
    EXPECT_EQ(namesOf(stored), (QStringList {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"FILEPATH_DOC"_s}));
    // Without a data set the names go; one empty vector keeps the grid drawable.
    stored->SetDataSource(nullptr);
    stored->Columns()->CreateDefaultVectors();
    EXPECT_EQ(namesOf(stored), (QStringList {QString()}));
}

TEST_F(DBGridBehaviour, AFreedSetUpLeavesTheGridOnTheDefaultView)
{
    TListDesc *list = makeList();
    for (const QString &name : {u"NAME"_s, u"ID"_s})
        list->Props()->AddProp(name)->GetField();
    TGridSetup *setup = static_cast<TGridSetups *>(list->Views())->AddView();
    list->Props()->AddProp(u"PRICE"_s)->ViewFor(setup);
    grid->SetGridSetup(setup);
    ASSERT_EQ(vectorNames(), (QStringList {u"PRICE"_s}));
    // The grid refers to the set-up without owning it. It has to forget the pointer when the
    // set-up is freed, or the LayoutChanged below would work on a deleted object.
    setup->Free();
    EXPECT_EQ(grid->GridSetup(), nullptr);
    grid->LayoutChanged();
    // PRICE took its default settings when it joined the set-up: it is in view 0 too.
    EXPECT_EQ(vectorNames(), (QStringList {u"NAME"_s, u"ID"_s, u"PRICE"_s}));
}

TEST_F(DBGridBehaviour, ButtonsOfTheVectors)
{
    struct Row
    {
        const char *name;
        std::function<void()> arrange;
        QString vector;
        bool button;
        bool combo;
        bool editable;
    };
    // Each of three things takes away both the button and the right to edit: a read-only field, a
    // grid without dgEditing and a read-only link. The two editable vectors have the button,
    // whether they hold a plain string or a file path.
    const Row rows[] = {
        {"a plain string", [] {}, u"NAME"_s, true, false, true},
        {"a file path", [] {}, u"FILEPATH_DOC"_s, true, false, true},
        {"a read-only field", [this] { dataSet->FieldByName(u"NAME"_s)->SetReadOnly(true); },
            u"NAME"_s, false, false, false},
        {"no dgEditing",
            [this] { grid->SetOptions(grid->Options() - TKIVDBGridOptions {dgEditing}); },
            u"FILEPATH_DOC"_s, false, false, false},
        {"a read-only grid", [this] { grid->DataLink()->SetReadOnly(true); }, u"PRICE"_s, false,
            false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        dataSet->FieldByName(u"NAME"_s)->SetReadOnly(false);
        grid->DataLink()->SetReadOnly(false);
        grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgEditing});
        row.arrange();
        const int at = position(row.vector);
        ASSERT_GE(at, 0);
        EXPECT_EQ(grid->VectorHasButton(at), row.button);
        EXPECT_EQ(grid->VectorHasComboButton(at), row.combo);
        EXPECT_EQ(grid->CanEditVector(at), row.editable);
    }
    // A vector without a field draws a drop-down.
    EXPECT_TRUE(grid->VectorHasComboButton(99));
    // The data set has four fields, so position 99 has no vector. The two questions answer
    // differently there: the drop-down kind is reported, but no button.
    EXPECT_FALSE(grid->VectorHasButton(99));
}

// Ties one descriptor to PRICE and leaves NAME without, so NAME serves as the untouched comparison
// for formats and hints. The parts share the descriptor and its counters, and the expected counts
// depend on the order of the calls.
TEST_F(DBGridBehaviour, TheDescriptorGivesCaptionVisibilityHintsAndStyles)
{
    auto *desc = TFakeFieldDesc::Create(form.get());
    TField *price = dataSet->FieldByName(u"PRICE"_s);
    // The cast by way of TComponent settles which base supplies the IInterface pointer, as the
    // class has several interface bases. From it the grid can query the rest.
    price->SetVCLComObject(static_cast<IInterface *>(static_cast<TComponent *>(desc)));
    grid->LayoutChanged();
    EXPECT_EQ(grid->GetFieldCaption(price), u"Цена"_s);
    EXPECT_EQ(vector(u"PRICE"_s)->Title()->Caption(), u"Цена"_s);

    // The style name is asked once per kind; an unknown name keeps the inherited format.
    TKIVDBVector *priceVector = vector(u"PRICE"_s);
    TTextFormat *inherited = vector(u"NAME"_s)->GetStateFormat(1);
    EXPECT_EQ(priceVector->GetStateFormat(1), inherited);
    priceVector->GetStateFormat(3);
    // Painting may have asked already: two kinds, so at most two questions, and no more later.
    const int asked = desc->styleAsked;
    EXPECT_GE(asked, 1);
    EXPECT_LE(asked, 2);
    // Three more rounds over both kinds leave the count alone, so even the failed look-up of the
    // unknown name is remembered.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(priceVector->GetStateFormat(1), inherited);
        priceVector->GetStateFormat(3);
    }
    EXPECT_EQ(desc->styleAsked, asked);

    // The hint: the descriptor's when it differs from the caption, asked once per vector.
    const int at = position(u"PRICE"_s);
    const QPoint first = cellCenter(at, 0);
    const QPoint third = cellCenter(at, 2);
    EXPECT_EQ(grid->GetHintAt(first.x(), first.y()), u"Цена за единицу"_s);
    EXPECT_EQ(grid->GetHintAt(third.x(), third.y()), u"Цена за единицу"_s);
    EXPECT_EQ(desc->hintAsked, 1);
    // Passing over NAME makes the grid let go of the hint kept for PRICE. The next look at PRICE
    // asks again, which raises the count from 1 to 2, and the new text equals the caption, so no
    // hint is shown.
    const QPoint name = cellCenter(position(u"NAME"_s), 0);
    EXPECT_EQ(grid->GetHintAt(name.x(), name.y()), QString());
    desc->hint = u"Цена"_s;
    EXPECT_EQ(grid->GetHintAt(first.x(), first.y()), QString());
    EXPECT_EQ(desc->hintAsked, 2);
    // Titles have no hint; a hint handler answers instead of the grid.
    const QPoint title = grid->CellRect(at + 1, 0).toQRect().center();
    EXPECT_EQ(grid->GetHintAt(title.x(), title.y()), QString());
    grid->HintRequest = MakeMethod<&TFakeFieldDesc::HintFor>(desc);
    EXPECT_EQ(grid->GetHintAt(7, 9), u"7:9"_s);

    // Visibility in the set-up decides when no field list does.
    desc->visible = false;
    grid->LayoutChanged();
    EXPECT_EQ(position(u"PRICE"_s), -1);
    grid->Columns()->SetVisible(u"PRICE"_s);
    EXPECT_GE(position(u"PRICE"_s), 0);
}

TEST_F(DBGridBehaviour, LeavingTheGridCancelsAnUntouchedInsert)
{
    struct Row
    {
        const char *name;
        bool cancelOnExit;
        bool touch;
        TDataSetState after;
    };
    const Row rows[] = {
        {"untouched with dgCancelOnExit", true, false, dsBrowse},
        {"untouched without it", false, false, dsInsert},
        {"typed into with dgCancelOnExit", true, true, dsInsert},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Takes the option out first and adds it back for the rows that want it, since the grid
        // still carries the choice of the previous row.
        TKIVDBGridOptions options = grid->Options() - TKIVDBGridOptions {dgCancelOnExit};
        if (row.cancelOnExit)
            options = options + TKIVDBGridOptions {dgCancelOnExit};
        grid->SetOptions(options);
        dataSet->Append();
        if (row.touch) {
            // Typing is imitated by its steps: pick the vector, let CanEditCurrent prepare it, and
            // hand over the text. DoExit then has to bring the text into the field.
            grid->SetCurrentVecPos(position(u"NAME"_s));
            ASSERT_TRUE(grid->CanEditCurrent());
            grid->StoreEditText(u"Новый"_s);
        }
        grid->DoExit();
        EXPECT_EQ(dataSet->State(), row.after);
        if (row.touch) {
            EXPECT_EQ(dataSet->FieldByName(u"NAME"_s)->AsString(), u"Новый"_s);
        }
        dataSet->Cancel();
        EXPECT_EQ(dataSet->RecordCount(), 10);
    }
}

TEST_F(DBGridBehaviour, ARefusedTextOnLeavingKeepsTheEditAndPassesTheError)
{
    grid->SetCurrentVecPos(position(u"ID"_s));
    ASSERT_TRUE(grid->CanEditCurrent());
    // StoreEditText takes the text without complaint; the conversion for the integer field happens
    // in DoExit, which is where abc fails. The value 1 afterwards shows that the first record kept
    // its ID.
    grid->StoreEditText(u"abc"_s);
    EXPECT_THROW(grid->DoExit(), Exception);
    EXPECT_EQ(dataSet->State(), dsEdit);
    EXPECT_EQ(dataSet->FieldByName(u"ID"_s)->AsInteger(), 1);
    dataSet->Cancel();
}

TEST_F(DBGridBehaviour, PassThroughSettingsReachTheField)
{
    TKIVDBVector *name = vector(u"NAME"_s);
    TField *field = dataSet->FieldByName(u"NAME"_s);
    name->SetReadOnly(true);
    EXPECT_TRUE(field->ReadOnly());
    name->SetAlignment(taRightJustify);
    EXPECT_EQ(field->Alignment(), taRightJustify);
    name->Title()->SetCaption(u"Наименование"_s);
    EXPECT_EQ(field->DisplayLabel(), u"Наименование"_s);

    // Moving a vector without a descriptor moves its field.
    vector(u"PRICE"_s)->SetIndex(0);
    EXPECT_EQ(dataSet->FieldByName(u"PRICE"_s)->Index(), 0);
    EXPECT_EQ(vectorNames().first(), u"PRICE"_s);
}

TEST_F(DBGridBehaviour, VisibleFieldsForEveryGridOfAnOwner)
{
    auto *second = TBehaviourGrid::Create(static_cast<TComponent *>(form.get()));
    second->SetParent(form.get());
    second->SetBounds(0, 0, 400, 200);
    second->SetDataSource(source);
    // This grid has no owner, so the pointer here has to free it, and a walk over the form's grids
    // does not reach it.
    OwnedPtr<TBehaviourGrid> elsewhere {TBehaviourGrid::Create(nullptr)};
    for (TKIVCustomDBGrid *each :
        {static_cast<TKIVCustomDBGrid *>(grid), static_cast<TKIVCustomDBGrid *>(second),
            static_cast<TKIVCustomDBGrid *>(elsewhere.get())})
        each->SetHiddenFields(u"*"_s);
    // The star hides all fields and the visible list brings back the ones it names. They appear in
    // field order, ID before NAME, although the list names NAME first.
    SetDBGridsVisibleFields(form.get(), u"NAME;ID"_s);
    EXPECT_EQ(vectorNames(), (QStringList {u"ID"_s, u"NAME"_s}));
    EXPECT_EQ(second->VisibleFields(), u"NAME;ID"_s);
    EXPECT_EQ(elsewhere->VisibleFields(), QString());
}

TEST_F(DBGridBehaviour, TheStoredFormKeepsTheListsAndNoGridData)
{
    RegisterClass(TBehaviourGrid::classInfo());
    OwnedPtr<TForm> stored {TCustomForm::CreateNew<TForm>(nullptr)};
    stored->SetName(u"Stored"_s);
    auto *storedGrid = TBehaviourGrid::Create(static_cast<TComponent *>(stored.get()));
    storedGrid->SetName(u"Grid1"_s);
    storedGrid->SetParent(stored.get());
    storedGrid->SetHiddenFields(u"PRICE"_s);
    storedGrid->SetReadOnlyFields(u"ID"_s);
    storedGrid->SetHintFieldName(u"NOTE"_s);
    storedGrid->SetSummaRedColor(false);
    // Gives a column a width on purpose, so that the missing ColWidths in the text means it is
    // left out, not that there was nothing to write.
    storedGrid->SetColWidths(1, 150);
    const QString text = writeFormText(stored.get());
    // Frees the original before reading, so what is checked below can come from the text alone.
    stored.reset();
    for (const char *present : {"HiddenFields = 'PRICE'", "ReadOnlyFields = 'ID'",
             "HintFieldName = 'NOTE'", "SummaRedColor = False"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(present))) << present;
    for (const char *absent : {"ColWidths", "RowHeights", "Columns", "ScrollBars", "NotKeyLocate",
             "ScrollDisableInterval", "VisibleFields"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;

    TStringStream input(text);
    TReader reader(&input);
    OwnedPtr<TComponent> root(reader.ReadRootComponent(nullptr));
    auto *read = dynamic_cast<TBehaviourGrid *>(root->FindComponent(u"Grid1"_s));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->HiddenFields(), u"PRICE"_s);
    EXPECT_EQ(read->ReadOnlyFields(), u"ID"_s);
    EXPECT_FALSE(read->SummaRedColor());
    // Loading ends with the vectors the stream gave.
    EXPECT_EQ(read->VectorCount(), read->Columns()->Count());
    expectSameFormText(writeFormText(root.get()), text);
    UnRegisterClass(TBehaviourGrid::classInfo());
}

TEST_F(DBGridBehaviour, ASumRowShowsTheTotalsOverTheColumns)
{
    // The totals come as fields named after their columns with "_".
    dataSet->Close();
    // Field definitions are added while the data set is closed; opening it then creates the fields
    // for them, and the totals are ordinary values of the current record.
    dataSet->FieldDefs()->Add(u"PRICE_"_s, ftCurrency, 0);
    dataSet->FieldDefs()->Add(u"ID_"_s, ftInteger, 0);
    dataSet->Open();
    dataSet->Append();
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(1);
    dataSet->FieldByName(u"PRICE_"_s)->SetAsFloat(1234.5);
    dataSet->FieldByName(u"ID_"_s)->SetAsInteger(55);
    dataSet->Post();
    TListDesc *list = makeList();
    auto *sums = TSumRowGrid::Create(static_cast<TComponent *>(form.get()));
    sums->SetParent(form.get());
    sums->SetBounds(0, 0, 800, 200);
    sums->SetHiddenFields(u"PRICE_;ID_"_s);
    for (const QString &name : {u"ID"_s, u"NAME"_s, u"PRICE"_s}) {
        auto *control = TFakePropControl::Create(form.get());
        control->prop = dynamic_cast<TPropDesc *>(list->Props()->AddProp(name));
        ASSERT_NE(control->prop, nullptr);
        dataSet->FieldByName(name)->SetVCLComObject(
            static_cast<IInterface *>(static_cast<TComponent *>(control)));
    }
    // In the list, but its field has no property control.
    list->Props()->AddProp(u"FILEPATH_DOC"_s)->GetField();
    dataSet->FieldByName(u"FILEPATH_DOC"_s)->SetDisplayLabel(u"Файл"_s);
    sums->SetDataSource(source);
    const auto caption = [sums](const QString &name) {
        for (int i = 0; i < sums->Vectors()->Count(); ++i)
            if (sums->Vectors()->Items(i)->GetName() == name)
                return sums->Vectors()->Items(i)->GetDefaultCaption();
        // A text that no caption uses, to tell a missing vector from one whose caption is empty,
        // as NAME's is expected to be.
        return u"<no vector>"_s;
    };
    struct Row
    {
        const char *name;
        QString vector;
        QString expected;
    };
    // Values come from the one record: PRICE_ holds 1234.5 and is shown as its field formats it,
    // ID_ holds 55. NAME has no NAME_ field, so its title is empty, while FILEPATH_DOC has no
    // property control and falls back to its label.
    const Row rows[] = {
        {"a money total, formatted", u"PRICE"_s, dataSet->FieldByName(u"PRICE_"_s)->DisplayText()},
        {"an integer total, plain", u"ID"_s, u"55"_s},
        {"no total, shown in the set-up", u"NAME"_s, QString()},
        {"no property: the field's caption", u"FILEPATH_DOC"_s, u"Файл"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(caption(row.vector), row.expected);
    }
    // The first expected value is taken from the field itself, so these two lines make sure it is
    // neither empty nor the bare number.
    EXPECT_FALSE(rows[0].expected.isEmpty());
    EXPECT_NE(rows[0].expected, u"1234.5"_s);
    // Without a total and hidden in the set-up: the field's caption, when the lists show it.
    dataSet->FieldByName(u"NAME"_s)->SetVisible(false);
    sums->SetVisibleFields(u"NAME"_s);
    EXPECT_EQ(caption(u"NAME"_s), u"NAME"_s);
}

TEST_F(DBGridBehaviour, MovingAColumnWritesItsPlaceInTheSetUp)
{
    TListDesc *list = makeList();
    for (const QString &name : {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"FILEPATH_DOC"_s}) {
        auto *control = TFakePropControl::Create(form.get());
        control->prop = dynamic_cast<TPropDesc *>(list->Props()->AddProp(name));
        ASSERT_NE(control->prop, nullptr);
        control->prop->GetField();
        dataSet->FieldByName(name)->SetVCLComObject(
            static_cast<IInterface *>(static_cast<TComponent *>(control)));
    }
    grid->LayoutChanged();
    const QStringList standard {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"FILEPATH_DOC"_s};
    ASSERT_EQ(vectorNames(), standard);
    const auto columns = [](TListDescView *view) {
        QStringList names;
        for (int i = 0; i < view->ViewFields()->Count(); ++i)
            names << view->ViewFields()->ViewAt(i)->Prop()->GetName();
        return names;
    };

    // Without the set-up procedures the data set's own field order changes.
    vector(u"PRICE"_s)->SetIndex(0);
    EXPECT_EQ(dataSet->FieldByName(u"PRICE"_s)->Index(), 0);
    EXPECT_EQ(grid->GridSetup(), nullptr);

    // With them a set-up is made from the default view, and only the moved column changes place.
    DescLists()->AddListDesc(u"фп_гриднастройки"_s);
    // FILEPATH_DOC goes from the last place to the second. PRICE was moved to the front of the
    // data set just before, yet ends last here, because the set-up starts from the default view
    // and not from the field order.
    vector(u"FILEPATH_DOC"_s)->SetIndex(1);
    TGridSetup *setup = grid->GridSetup();
    ASSERT_NE(setup, nullptr);
    const QStringList moved {u"ID"_s, u"FILEPATH_DOC"_s, u"NAME"_s, u"PRICE"_s};
    EXPECT_EQ(columns(setup), moved);
    EXPECT_EQ(vectorNames(), moved);
    EXPECT_EQ(columns(list->Views()->ViewAt(0)), standard);
    // The descriptor lists made for this test are shared, so they are freed here and the added
    // entry is not seen by later tests.
    DescListsIfAny()->Free();
}

TEST_F(DBGridBehaviour, VectorDefaultsFollowTheField)
{
    TField *price = dataSet->FieldByName(u"PRICE"_s);
    price->SetAlignment(taCenter);
    EXPECT_EQ(vector(u"PRICE"_s)->Alignment(), taCenter);
    EXPECT_FALSE(vector(u"NAME"_s)->ImageDisplay());
    // Lower case on purpose: the list matches field names regardless of case.
    grid->SetImageListFields(u"name"_s);
    EXPECT_TRUE(vector(u"NAME"_s)->ImageDisplay());
    EXPECT_FALSE(vector(u"PRICE"_s)->ImageDisplay());

    // Widths in characters of the grid's font ("0" plus one pixel), the caption's when longer,
    // and with titles at least the caption in the title font plus 6.
    const QFontMetrics body(grid->Font()->toQFont());
    const QFontMetrics title(grid->GetFormatFont(TTextGrid::kFixedFormat)->toQFont());
    const int unit = body.horizontalAdvance(u'0') + 1;
    struct Row
    {
        const char *name;
        int chars;
        QString caption;
        bool titles;
        int expected;
    };
    const QString longCaption = u"Цена за единицу товара с налогом"_s;
    // Without a display width the answer is 64. Otherwise the larger of display width and caption
    // length counts: 12 against the 4 letters of the caption gives 12 units, while 3 against a
    // caption of 32 characters gives 32. If a 0 were 7 pixels wide, a unit would be 8 and those
    // widths 96 and 256.
    const Row rows[] = {
        {"no display width", 0, u"Цена"_s, true, 64},
        {"the field's characters", 12, u"Цена"_s, false, 12 * unit},
        {"a longer caption", 3, longCaption, false, int(longCaption.size()) * unit},
        {"titles wider than the characters", 1, u"Ц"_s, true,
            std::max(unit, title.horizontalAdvance(u"Ц"_s) + 6)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TKIVDBGridOptions options = grid->Options() - TKIVDBGridOptions {dgTitles};
        grid->SetOptions(row.titles ? options + TKIVDBGridOptions {dgTitles} : options);
        price->SetDisplayWidth(row.chars);
        price->SetDisplayLabel(row.caption);
        EXPECT_EQ(vector(u"PRICE"_s)->GetDefaultWidth(), row.expected);
    }
    EXPECT_GT(title.horizontalAdvance(u"Ц"_s) + 6, unit);

    // Another grid's vector hands over its layout and its field name.
    auto *from = TStoredGrid::Create(static_cast<TComponent *>(form.get()));
    auto *to = TStoredGrid::Create(static_cast<TComponent *>(form.get()));
    auto *original = static_cast<TKIVDBVector *>(from->Columns()->Add());
    original->SetName(u"NAME"_s);
    original->SetWidth(77);
    auto *copy = static_cast<TKIVDBVector *>(to->Columns()->Add());
    copy->Assign(original);
    EXPECT_EQ(copy->FieldName(), u"NAME"_s);
    EXPECT_EQ(copy->Width(), 77);
}

TEST_F(DBGridBehaviour, AStarredOwnFieldShowsTheFieldItsSelectorNames)
{
    // Each record's FILEPATH_DOC names the field the ID column shows.
    const QStringList selectors {u"NAME"_s, u"PRICE"_s, u"NOPE"_s};
    for (int i = 0; i < 3; ++i) {
        dataSet->SetRecNo(i + 1);
        dataSet->Edit();
        dataSet->FieldByName(u"FILEPATH_DOC"_s)->SetAsString(selectors[i]);
        dataSet->Post();
    }
    dataSet->First();
    TListDesc *list = makeList();
    auto *control = TFakePropControl::Create(form.get());
    control->prop = dynamic_cast<TPropDesc *>(list->Props()->AddProp(u"ID"_s));
    ASSERT_NE(control->prop, nullptr);
    // The star marks FILEPATH_DOC as a selector: the field to show is the one named by its value
    // in the current record, not FILEPATH_DOC itself.
    control->prop->SetSelfFieldName(u"*FILEPATH_DOC"_s);
    for (const QString &name : {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"FILEPATH_DOC"_s})
        list->Props()->AddProp(name)->GetField();
    TField *id = dataSet->FieldByName(u"ID"_s);
    id->SetVCLComObject(static_cast<IInterface *>(static_cast<TComponent *>(control)));
    grid->LayoutChanged();
    TKIVDBVector *idVector = vector(u"ID"_s);
    ASSERT_NE(idVector, nullptr);
    struct Row
    {
        int recNo;
        QString shown;
    };
    // Record 1 selects NAME and shows Товар 1. Record 2 selects PRICE, which is 2 times 1.5 and
    // appears in the field's currency format. Record 3 selects NOPE, so the ID 3 is shown.
    const Row rows[] = {
        {1, u"Товар 1"_s}, {2, u"3,00 р."_s}, {3, u"3"_s}, // no field of that name: its own
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.recNo);
        dataSet->SetRecNo(row.recNo);
        EXPECT_EQ(idVector->GetEditText(), row.shown);
    }
    // DisplayField gives the selector, not the field whose text was just shown.
    EXPECT_EQ(idVector->DisplayField(), dataSet->FieldByName(u"FILEPATH_DOC"_s));
}

TEST_F(DBGridBehaviour, AChangedFieldRepaintsOnlyItsVectors)
{
    // The repainted area is one rectangle from the indicator to the changed cells: NAME first.
    dataSet->FieldByName(u"NAME"_s)->SetIndex(0);
    grid->LayoutChanged();
    ASSERT_EQ(vectorNames().first(), u"NAME"_s);
    dataSet->Edit();
    // Lets the repaints caused by Edit happen first; they would otherwise mix with those of the
    // field change in the log.
    QCoreApplication::processEvents();
    grid->painted.clear();
    dataSet->FieldByName(u"NAME"_s)->SetAsString(u"Другое имя"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->painted, (QStringList {u"NAME"_s}));
    grid->painted.clear();
    // ID now stands second, so the rectangle from the indicator to it also crosses NAME. That is
    // why the checks below leave NAME out and look at the two columns to the right.
    dataSet->FieldByName(u"ID"_s)->SetAsInteger(77);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->painted.contains(u"ID"_s));
    EXPECT_FALSE(grid->painted.contains(u"PRICE"_s));
    EXPECT_FALSE(grid->painted.contains(u"FILEPATH_DOC"_s));
    // A change of the whole record repaints every vector of its line.
    grid->painted.clear();
    dataSet->Cancel();
    QCoreApplication::processEvents();
    for (const QString &name : {u"ID"_s, u"NAME"_s, u"PRICE"_s, u"FILEPATH_DOC"_s})
        EXPECT_TRUE(grid->painted.contains(name)) << name.toStdString();
}

TEST_F(DBGridBehaviour, MenuItemsPressTheGridsKeys)
{
    grid->SetCurrentVecPos(0);
    grid->PressKey(VK_RIGHT, {});
    EXPECT_EQ(grid->CurrentVecPos(), 1);
    grid->PressKey(VK_LEFT, {});
    EXPECT_EQ(grid->CurrentVecPos(), 0);
}

TEST_F(DBGridBehaviour, TheIndicatorAndTheTitlesTakeTheirFixedLines)
{
    ASSERT_EQ(grid->FixedVecCount(), 1);
    grid->SetOptions(grid->Options() - TKIVDBGridOptions {dgIndicator});
    EXPECT_EQ(grid->FixedVecCount(), 0);
    int position = -1;
    int record = -1;
    // Without the indicator the first grid column is already data, while the titles still take row
    // 0, so grid cell 0, 1 is position 0 of record 0. The -1 start values make an untouched result
    // fail.
    grid->CellToVecRec(0, 1, position, record);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(record, 0);
    grid->SetOptions(grid->Options() + TKIVDBGridOptions {dgIndicator});
    EXPECT_EQ(grid->FixedVecCount(), 1);
    // A fixed count set by hand does not last: the layout works it out again, and with titles
    // shown it is 1.
    grid->SetFixedRecCount(0);
    grid->LayoutChanged();
    EXPECT_EQ(grid->FixedRecCount(), 1);
}

// A link, with display fields or without, drops no list in the grid: only a looked-up field
// has a pick list (the demo's documents show those).
TEST_F(DBGridBehaviour, ALinkOfAFieldNotLookedUpDrawsAnEllipsis)
{
    TListDesc *list = makeList();
    struct Row
    {
        const char *name;
        QString field;
        QString displayFields;
        bool combo;
    };
    const Row rows[] = {
        {"a link of its own without display fields", u"NAME"_s, QString(), false},
        {"a link naming the fields it shows", u"PRICE"_s, u"NAME"_s, false},
        {"a file path, whatever its link", u"FILEPATH_DOC"_s, QString(), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *prop = dynamic_cast<TPropDesc *>(list->Props()->AddProp(row.field));
        ASSERT_NE(prop, nullptr);
        prop->Link()->SetDisplayFieldNames(row.displayFields);
        auto *desc = TFakeFieldDesc::Create(form.get());
        desc->propDesc = prop;
        dataSet->FieldByName(row.field)->SetVCLComObject(
            static_cast<IInterface *>(static_cast<TComponent *>(desc)));
    }
    list->Props()->AddProp(u"ID"_s)->GetField();
    // One rebuild after the descriptors are attached, so the loop below asks vectors that know
    // their properties.
    grid->LayoutChanged();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int at = position(row.field);
        ASSERT_GE(at, 0);
        EXPECT_EQ(grid->VectorHasComboButton(at), row.combo);
    }
    // A field without a descriptor draws the ellipsis.
    ASSERT_GE(position(u"ID"_s), 0);
    EXPECT_FALSE(grid->VectorHasComboButton(position(u"ID"_s)));
}

} // namespace kiv::dbgrid_behaviour_test
