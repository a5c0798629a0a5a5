// The search dialog over a list grid on offscreen forms, opened as the search action opens it.
#include "controls/controlsstartup.h"
#include "controls/dbgrid_testing.h"
#include "controls/grids/kivsearchgrid.h"
#include "controls/kivpanel.h"
#include "controls/pickerforms.h"
#include "data/descriptors/ilistdesc.h"
#include "data/descriptors/tlistdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "data/procfixture.h"
#include "data/registry/tkivsearchobject.h"
#include "data/registry/tkivsearchobjects.h"
#include "platform/core/datetime.h"
#include "platform/core/datetimetext.h"
#include "platform/core/exceptions.h"
#include "platform/db/recordstore.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tparams.h"
#include "platform/db/tstringfield.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/controls/tcustomcheckbox.h"
#include "platform/forms/controls/tcustomcombobox.h"
#include "platform/forms/controls/tcustomlabel.h"
#include "platform/forms/kernel/tapplication.h"
#include "platform/grids/tdrawgrid.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "shell/dialogs/kivsearchf.h"
#include "shell/dialogs/kivsearchself.h"
#include "shelltesting.h"

#include <QDir>
#include <QTimer>

namespace kiv::searchform_test {
using namespace Qt::StringLiterals;
using namespace shelltest;

// A list's data set as the dialog sees it: rows in memory, the list (its properties), its stored
// searches, a "FILTER" parameter and a key field, so that a walk comes back to its record.
class TKeyedSearchQuery : public TMemDataSet,
                          public IrParamDataSet,
                          public ISearchObjects,
                          public ISearchDataSet,
                          public IPrimaryKeyControl
{
    KIV_CLASS(TKeyedSearchQuery, TMemDataSet)

public:
    // Names the interfaces the class registers with the class builder. IrDataSet is listed too,
    // although it is not one of the direct bases written above.
    static void describe(ClassBuilder<TKeyedSearchQuery> &c)
    {
        c.implements<IrParamDataSet>();
        c.implements<ISearchObjects>();
        c.implements<ISearchDataSet>();
        c.implements<IrDataSet>();
        c.implements<IPrimaryKeyControl>();
    }

    // The query owns both the list description and the stored searches. Init hands out a plain
    // pointer to the list, so the list has to live as long as the data set does.
    OwnedPtr<TListDesc> list {TListDesc::Create(nullptr)};
    OwnedPtr<TKIVSearchObjects> searches {
        TKIVSearchObjects::Create(nullptr, TKIVSearchObject::classInfo())};
    QString searchText;
    // One inner vector per record, holding field name and value pairs. InternalOpen copies them
    // into the record store, so a change here shows after the query is closed and opened again.
    std::vector<std::vector<std::pair<QString, Variant>>> rows;

    TParams *Params() const { return m_params.get(); }
    // Null until Init has made the control, and null again once runDestruction has freed it.
    IrDataParams *GetParams() override { return m_control; }
    void RefreshParams() override { }
    void ParamsHook() override { }
    // The parameters are created without a type or a value. That is why a query which has had no
    // filter applied reads "<null>" from filterParam.
    void addParams(const QStringList &names)
    {
        for (const QString &name : names)
            m_params->CreateParam(ftUnknown, name, ptInput);
    }
    void addProp(const QString &name, const QString &caption)
    {
        TPropDesc *prop = list->Props()->AddProp(name);
        prop->SetDisplayName(caption);
        prop->SetSearch(true);
    }
    // Keeps three outcomes apart for the tests: no such parameter, a parameter that is null (no
    // filter applied), and the filter text itself.
    QString filterParam() const
    {
        const TParam *param = Params()->FindParam(u"FILTER"_s);
        if (!param)
            return u"<none>"_s;
        return param->IsNull() ? u"<null>"_s : param->AsString();
    }

    TKIVSearchObjects *GetSearchObjects() override { return searches.get(); }
    QString GetSearchText() override { return searchText; }
    void SetSearchText(const QString &text) override { searchText = text; }
    TDataSet *GetDataSet() override { return this; }
    void Apply() override { }
    // Closing and opening again runs InternalOpen, which reloads the records from rows.
    void Requery() override
    {
        Close();
        Open();
    }
    void RememberKey() override { }
    void ClearCaches() override { }
    QString GetKeyFieldNames() override { return u"ID"_s; }
    // The value belongs to the current record, so it changes as the cursor moves.
    Variant GetKeyValue() override { return FieldByName(u"ID"_s)->AsVariant(); }
    void RefreshPosition() override { }
    void RelinkMaster() override { }
    void KeyControlHook() override { }

protected:
    using TMemDataSet::TMemDataSet;
    // The list answers what the data set itself does not, as through a list control.
    void Init() override
    {
        // The base class is set up first, because the calls below use this object as an owner and
        // register an object on it.
        TMemDataSet::Init();
        m_control = proctest::TParamsLocation::Create(this);
        // The control borrows the parameters and m_params keeps owning them, so both sides see the
        // same FILTER value.
        m_control->params = m_params.get();
        SetVCLComObject(static_cast<IListDesc *>(list.get()));
    }
    // Frees the control while the data set is still whole, then clears the pointer so that
    // GetParams cannot hand out a freed object during the base class's own destruction.
    void runDestruction() override
    {
        if (m_control)
            m_control->Free();
        m_control = nullptr;
        TMemDataSet::runDestruction();
    }
    void InternalOpen() override
    {
        // The base class has to open first: the record store and the fields looked up below are
        // those of the open data set.
        TMemDataSet::InternalOpen();
        TRecordStore &store = recordStore();
        for (const auto &row : rows) {
            TRowWriter writer = store.writer(store.appendRow());
            // A name without a matching field is skipped, and a field a row does not mention is
            // not written. The fixture's rows use this to leave DOCDATE without a value.
            for (const auto &[name, value] : row)
                if (TField *field = FindField(name))
                    writer.setValue(field->storeColumn(), value);
        }
        // Called once after the last row is in the store, not after each row.
        rowsLoaded();
    }

private:
    OwnedPtr<TParams> m_params {TParams::Create(this)};
    proctest::TParamsLocation *m_control = nullptr;
};

// Collects the text of message boxes instead of showing them, so that a rejected value cannot stop
// a test at a box waiting for a click. Tests read boxes to see what was reported.
class RecordingPresenter : public UnattendedMessagePresenter
{
public:
    int messageBox(const QString &text, const QString &, int) override
    {
        boxes << text;
        return 1;
    }
    QStringList boxes;
};

// A calculator or calendar stand-in: the test answers for it while it is shown.
class TTestPicker : public TForm
{
    KIV_CLASS(TTestPicker, TForm)

protected:
    using TForm::TForm;
};

// Turns dialog arguments into texts a test can compare: an object gives its class name or "nil", a
// float gives six decimals (42.5 becomes "42.500000"), and another holder gives its own class
// name. Null arguments give an empty list.
QStringList holderTexts(TYA *args)
{
    QStringList out;
    for (int i = 0; args && i < args->Count(); ++i) {
        TYR *holder = args->ValueAt(i);
        if (auto *object = dynamic_cast<tyrObject *>(holder))
            out << (object->Value() ? object->Value()->ClassName() : u"nil"_s);
        else if (auto *number = dynamic_cast<tyrFloat *>(holder))
            out << QString::number(number->Value(), 'f', 6);
        else
            out << holder->ClassName();
    }
    return out;
}

// Fixture with a list grid over an in-memory query on a host form. Tests drive the dialog either
// modally through openDialog or without a modal loop through shownDialog, and answer its
// calculator and calendar through pick. The query's stored searches and its FILTER parameter
// outlive a single dialog, so a test can open several in a row and check what one left for the
// next.
class SearchForm : public ShellTest
{
protected:
    SearchForm()
    {
        // Paired with UnregisterControlsClasses in the destructor, which runs after the forms are
        // gone.
        RegisterControlsClasses();
        host.reset(TForm::Create(nullptr));
        host->SetBounds(0, 0, 600, 200);
        // The host form is the owner of the query, the data source and the grid, so the fixture
        // holds them as plain pointers and frees them by resetting the host.
        query = TKeyedSearchQuery::Create(static_cast<TComponent *>(host.get()));
        // The definitions have to be in place before the query is first opened. The string field
        // gets a size of 40 and the other types get 0.
        for (const auto &[name, type] : std::initializer_list<std::pair<const char *, TFieldType>> {
                 {"ID", ftInteger}, {"CITY", ftString}, {"PRICE", ftFloat}, {"DOCDATE", ftDate}})
            query->FieldDefs()->Add(QString::fromLatin1(name), type, type == ftString ? 40 : 0);
        setCities({u"Москва"_s, u"Тула"_s});
        query->addProp(u"CITY"_s, u"Город"_s);
        query->addProp(u"PRICE"_s, u"Цена"_s);
        query->addProp(u"DOCDATE"_s, u"Дата"_s);
        query->addParams({u"FILTER"_s, u"KEY"_s});
        query->Open();
        source = TDataSource::Create(static_cast<TComponent *>(host.get()));
        source->SetDataSet(query);
        dbGrid = dbgrid_testing::TListLikeDBGrid::Create(static_cast<TComponent *>(host.get()));
        dbGrid->SetParent(host.get());
        dbGrid->SetBounds(0, 0, 560, 160);
        dbGrid->SetDataSource(source);
        host->Show();
        // Lets the pending show and layout events run before the grid's columns are looked up.
        QCoreApplication::processEvents();
        // The grid stands on Тула under "Город".
        query->First();
        // The second record is the one with ID 2 and price 100.
        query->Next();
        // Finds the column by field name, so the fixture does not depend on where the grid places
        // CITY.
        for (int i = 0; i < dbGrid->Vectors()->Count(); ++i)
            if (dbgrid_testing::dbVector(dbGrid, i)->FieldName() == u"CITY"_s)
                dbGrid->SetCurrentVecPos(i);
        // Both pickers are replaced by the plain test form, so pick can answer for them without
        // the real calculator or calendar.
        SetPickerFormClass(PickerForm::Calculator, TTestPicker::classInfo());
        SetPickerFormClass(PickerForm::Calendar, TTestPicker::classInfo());
    }
    ~SearchForm() override
    {
        // A picker form can still exist after its modal run, and the class it was made from
        // belongs to this test, so what is left is freed here.
        for (PickerForm picker : {PickerForm::Calculator, PickerForm::Calendar, PickerForm::Search})
            if (TCustomForm *form = PickerFormInstance(picker))
                form->Free();
        // A test that stops early can leave arguments waiting; they would otherwise reach the next
        // dialog opened.
        DiscardPendingDialogArgs();
        // Takes the grid, the data source and the query with it. Deferred deletions are flushed
        // next, so that no control is left when the classes are unregistered.
        host.reset();
        flushDeletes();
        UnregisterControlsClasses();
    }

    // Replaces the records and reopens the query. IDs count from 1 and the price is 50 times the
    // ID, so two cities give (1, 50.0) and (2, 100.0).
    void setCities(const QStringList &cities)
    {
        query->Close();
        query->rows.clear();
        int id = 0;
        // The parts of a braced list are evaluated from left to right, so the price already sees
        // the incremented id.
        for (const QString &city : cities)
            query->rows.push_back({{u"ID"_s, Variant(++id)}, {u"CITY"_s, Variant(city)},
                {u"PRICE"_s, Variant(id * 50.0)}});
        query->Open();
    }

    // Opens the dialog as the search action does and runs `act` while it is shown; a dialog
    // still open afterwards is cancelled. Answers the modal result.
    int openDialog(const std::function<void(TSearchForm *)> &act)
    {
        // The dialog takes its grid from the pending arguments, so they have to be set before it
        // is executed.
        SetPendingDialogArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(dbGrid)}));
        bool ran = false;
        // ExecutePickerForm does not return until the dialog closes, so the test's actions are
        // queued beforehand and run inside its modal loop. The captured locals are still alive
        // then, because this function is waiting.
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<TSearchForm *>(PickerFormInstance(PickerForm::Search));
            // A failed ASSERT leaves only this lambda. The ran flag then stays false and is
            // checked after the dialog has closed.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            act(dialog);
            // If act has already closed the dialog, for instance through OK, its result must
            // stand. Otherwise cancelling here ends the modal loop, which would wait for ever.
            if (PickerFormInstance(PickerForm::Search) == dialog && dialog->ModalResult() == mrNone)
                dialog->SetModalResult(mrCancel);
        });
        const int result = ExecutePickerForm(PickerForm::Search);
        EXPECT_TRUE(ran);
        EXPECT_EQ(PickerFormInstance(PickerForm::Search), nullptr) << "freed after it closes";
        return result;
    }

    // A dialog shown without a modal loop, bound to the list grid.
    OwnedPtr<TSearchForm> shownDialog()
    {
        // The dialog reads the same pending arguments as in openDialog, but it is created directly
        // and so belongs to the caller, who frees it through the OwnedPtr.
        SetPendingDialogArgs(TYA::CreateArgs(nullptr, {static_cast<TObject *>(dbGrid)}));
        OwnedPtr<TSearchForm> dialog(TSearchForm::Create(nullptr));
        dialog->Show();
        QCoreApplication::processEvents();
        return dialog;
    }

    // Runs the picker of a cell; the picker shown answers `answer` (nil: cancelled). Answers
    // the arguments the picker received.
    QStringList pick(TSearchForm *dialog, int vector, TYA *answer, PickerForm picker)
    {
        QStringList received;
        // Queued first, because SearchGridSelectCellValue below runs the picker modally and
        // returns once this callback has set its result.
        QTimer::singleShot(0, [&] {
            TCustomForm *form = PickerFormInstance(picker);
            ASSERT_NE(form, nullptr);
            // Incoming arguments and the answer use the same pending slot, so the incoming ones
            // are taken out before the answer is put in.
            OwnedPtr<TYA> args(TakePendingDialogArgs());
            received = holderTexts(args.get());
            if (answer)
                SetPendingDialogArgs(answer);
            form->SetModalResult(answer ? mrOk : mrCancel);
        });
        // The vector number is a line of the search grid; its DescName leads to the field whose
        // type decides which picker opens.
        TField *field = query->FindField(dialog->SearchGrid->SearchVector(vector)->DescName());
        dialog->SearchGridSelectCellValue(dialog->SearchGrid, 0, vector, field);
        return received;
    }

    QStringList comboItems(TSearchForm *dialog) const
    {
        return dialog->ConditionComboBox->Items()->toStringList();
    }
    // Texts in the order of the store, with the latest search last. The combo box shows them the
    // other way round, below a blank line.
    QStringList storedTexts() const
    {
        QStringList out;
        for (int i = 0; i < query->searches->Count(); ++i)
            out << query->searches->Search(i)->DisplayText();
        return out;
    }

    OwnedPtr<TForm> host;
    TKeyedSearchQuery *query = nullptr;
    TDataSource *source = nullptr;
    TKIVCustomDBGrid *dbGrid = nullptr;
    // Declared before the scope object that refers to it. Members are destroyed in reverse order,
    // so the scope ends while the presenter still exists, and both outlast the destructor's body.
    RecordingPresenter presenter;
    ScopedMessagePresenter scoped {presenter};
};

TEST_F(SearchForm, LayoutOfTheStoredDescription)
{
    // Created without arguments and never shown, so the values checked are those the form has
    // straight after creation.
    OwnedPtr<TSearchForm> dialog(TSearchForm::Create(nullptr));
    EXPECT_EQ(dialog->Caption(), u"Поиск"_s);
    EXPECT_EQ(dialog->ClientHeight(), 268);
    EXPECT_TRUE(dialog->OnShortCut);
    EXPECT_EQ(dialog->ClientPanel->Height(), 194);
    TKIVSearchGrid *grid = dialog->SearchGrid;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, dialog->FindComponent(u"SearchGrid"_s));
    EXPECT_EQ(grid->Parent(), dialog->ClientPanel);
    EXPECT_EQ(grid->Align(), alClient);
    EXPECT_EQ(grid->Color(), TColor(0xFFFFE6));
    EXPECT_FALSE(grid->ParentFont());
    EXPECT_EQ(grid->ComboBox(), dialog->ConditionComboBox);
    EXPECT_EQ(grid->DataColumnWidth(), 114);
    EXPECT_EQ(grid->TitleColumnWidth(), 114);
    EXPECT_EQ(grid->InSeparator(), u";"_s);
    EXPECT_TRUE(grid->OnEllipsisClick);
    EXPECT_TRUE(grid->OnEnterKeyDown);
    EXPECT_TRUE(grid->OnSelectCellValue);
    EXPECT_EQ(grid->TabOrder(), 0);

    struct Child
    {
        const char16_t *name;
        TWinControl *parent;
        int tabOrder;
    };
    // Looks the controls up by name, which also checks that the components carry these names and
    // sit on the right panel, not just that the form's members are set.
    for (const Child &c : {Child {u"ClearBtn", dialog->ButtomPanel, 0},
             Child {u"SaveFilterCheckBox", dialog->ButtomPanel, 1},
             Child {u"CancelBtn", dialog->ButtomPanel, 2}, Child {u"OkBtn", dialog->ButtomPanel, 3},
             Child {u"ConditionComboBox", dialog->TopPanel, 0}}) {
        // Tab order belongs to windowed controls, hence the cast. A component of another kind
        // gives null and fails the next check.
        auto *control
            = dynamic_cast<TWinControl *>(dialog->FindComponent(QString::fromUtf16(c.name)));
        ASSERT_NE(control, nullptr) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(control->Parent(), c.parent) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(control->TabOrder(), c.tabOrder) << QString::fromUtf16(c.name).toStdString();
    }
    EXPECT_EQ(dialog->ClearBtn->Caption(), u"Очистить"_s);
    EXPECT_EQ(dialog->ClearBtn->Align(), alLeft);
    EXPECT_EQ(dialog->SaveFilterCheckBox->Caption(), u"за&фиксировать фильтр"_s);
    EXPECT_EQ(dialog->SaveFilterCheckBox->Font()->Color(), clCream);
    // OK has no modal result of its own, so the dialog does not close before OkBtnClick has
    // checked the conditions. Cancel has one, because it has nothing to check.
    EXPECT_EQ(dialog->OkBtn->ModalResult(), mrNone);
    EXPECT_EQ(dialog->CancelBtn->ModalResult(), mrCancel);
    TLabel *label = dialog->ComboBoxLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), dialog->TopPanel);
    // The same 114 as the grid's title column, so the label is as wide as the captions below it.
    EXPECT_EQ(label->Width(), 114);
    EXPECT_EQ(label->Alignment(), taRightJustify);
    EXPECT_FALSE(label->AutoSize());
    EXPECT_EQ(label->Caption(), u"Условие поиска:  "_s);
    EXPECT_EQ(label->Font()->Color(), clCream);
    EXPECT_EQ(dialog->ConditionComboBox->Left(), 116);
    EXPECT_EQ(dialog->ConditionComboBox->Width(), 356);
    EXPECT_EQ(dialog->ConditionComboBox->Style(), csDropDownList);
}

TEST_F(SearchForm, F2OpensAndClosesTheList)
{
    OwnedPtr<TSearchForm> dialog = shownDialog();
    TComboBox *combo = dialog->ConditionComboBox;
    // The key after F1 is F2. It is a variable because the handler takes the key by reference and
    // could change it.
    Word key = VK_F1 + 1;
    dialog->ConditionComboBoxKeyDown(combo, key, {});
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(key, Word(VK_F1 + 1)) << "the key goes on";
    dialog->ConditionComboBoxKeyDown(combo, key, {});
    EXPECT_FALSE(combo->DroppedDown());
    // F3, as a key the handler has to ignore.
    Word other = VK_F1 + 2;
    dialog->ConditionComboBoxKeyDown(combo, other, {});
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(SearchForm, ActivationScrollsALowCurrentLineIntoView)
{
    // The field definitions are extended while the query is closed; the reopening below picks them
    // up.
    query->Close();
    for (int i = 1; i <= 12; ++i) {
        const QString name = u"EXTRA%1"_s.arg(i);
        query->FieldDefs()->Add(name, ftString, 20);
        query->addProp(name, u"Поле %1"_s.arg(i));
    }
    query->Open();
    OwnedPtr<TSearchForm> dialog = shownDialog();
    TKIVSearchGrid *grid = dialog->SearchGrid;
    // The fixture's three properties and the twelve extra ones give 15 lines.
    ASSERT_EQ(grid->RowCount(), 15);
    ASSERT_LT(grid->VisibleRowCount(), 10);
    struct Case
    {
        int line;
        bool scrolls;
    };
    for (const Case &c : {Case {8, false}, Case {10, true}}) {
        grid->SetCurVecLine(c.line);
        // The top row is set back after the line is chosen, so that scrolling seen afterwards
        // comes from FormActivate and not from selecting the line.
        grid->SetTopRow(0);
        dialog->FormActivate(dialog.get());
        EXPECT_EQ(grid->CurVecLine(), c.line);
        EXPECT_EQ(grid->TopRow() > 0, c.scrolls) << c.line;
        if (c.scrolls) {
            // The line must be inside the visible rows; a top row that has merely moved is not
            // enough.
            EXPECT_LT(c.line, grid->TopRow() + grid->VisibleRowCount());
        }
    }
}

TEST_F(SearchForm, OpensOnTheCurrentValueAndFollowsSaveFilter)
{
    // Set before the dialog opens, since the check box takes its state from the stored searches.
    query->searches->SetSaveFilter(true);
    openDialog([&](TSearchForm *dialog) {
        EXPECT_EQ(dialog->SearchGrid->DataSet(), query);
        EXPECT_EQ(dialog->SearchGrid->SearchVector(0)->Title()->Caption(), u"Город"_s);
        // With no remembered search, the condition starts as the value of the list's current
        // record.
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 0), u"Тула"_s);
        EXPECT_EQ(comboItems(dialog), QStringList {QString()});
        EXPECT_TRUE(dialog->SaveFilterCheckBox->Checked());
        dialog->SaveFilterCheckBox->SetChecked(false);
        // The handler writes the setting at once. The dialog is cancelled afterwards by
        // openDialog, and the setting is still expected to have changed.
        dialog->SaveFilterCheckBoxClick(dialog->SaveFilterCheckBox);
    });
    EXPECT_FALSE(query->searches->SaveFilter());
}

TEST_F(SearchForm, RemembersSearchesAcrossOpenings)
{
    // X: the city.
    openDialog([&](TSearchForm *dialog) {
        dialog->SearchGrid->SetCell(0, 0, u"Тул*"_s);
        dialog->OkBtnClick(dialog->OkBtn);
    });
    ASSERT_EQ(query->searches->Count(), 1);
    // Kept as text, because later openings reorder the stored searches and the index would no
    // longer lead to X.
    const QString x = query->searches->Search(0)->DisplayText();
    const QString xFilter = query->searches->Search(0)->FilterText();
    // Y: the price, after clearing X's cells.
    openDialog([&](TSearchForm *dialog) {
        // The last search applied is shown, and not the current record's value as on the first
        // opening.
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 0), u"Тул*"_s);
        // Clearing empties the cells and leaves the stored search alone, so the count below grows
        // to 2.
        dialog->ClearBtnClick(dialog->ClearBtn);
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 0), QString());
        dialog->SearchGrid->SetCell(0, 1, u">100"_s);
        dialog->OkBtnClick(dialog->OkBtn);
    });
    ASSERT_EQ(query->searches->Count(), 2);
    const QString y = query->searches->CurrentSearch()->DisplayText();
    ASSERT_NE(x, y);
    openDialog([&](TSearchForm *dialog) {
        // The blank line comes first, then the searches from the latest to the oldest.
        EXPECT_EQ(comboItems(dialog), (QStringList {QString(), y, x}));
        EXPECT_EQ(dialog->ConditionComboBox->Text(), y);
        // Index 2 is X, after the blank line and Y. The change handler is then called by hand, as
        // the click handlers are elsewhere.
        dialog->ConditionComboBox->SetItemIndex(2);
        dialog->ConditionComboBoxChange(dialog->ConditionComboBox);
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 0), u"Тул*"_s);
        // Choosing X replaces the whole set of conditions, so the price condition of Y must be
        // gone.
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 1), QString());
        dialog->OkBtnClick(dialog->OkBtn);
    });
    openDialog([&](TSearchForm *dialog) {
        EXPECT_EQ(comboItems(dialog), (QStringList {QString(), x, y}));
        EXPECT_EQ(dialog->ConditionComboBox->Text(), x);
    });
    // X was applied by the opening before last. The one after it was cancelled and must have left
    // the filter as it was.
    EXPECT_EQ(query->filterParam(), xFilter);
    // Using X again moves it to the end of the store without adding a second entry: (X, Y) becomes
    // (Y, X).
    EXPECT_EQ(storedTexts(), (QStringList {y, x}));

    // A rejected value keeps the dialog open on that cell and remembers nothing.
    openDialog([&](TSearchForm *dialog) {
        dialog->ClearBtnClick(dialog->ClearBtn);
        // The comma is the decimal separator here, so a text with two of them is no number.
        dialog->SearchGrid->SetCell(0, 1, u"1,2,3"_s);
        dialog->OkBtnClick(dialog->OkBtn);
        EXPECT_TRUE(dialog->SearchGrid->InvalidCondition());
        // Checked inside the callback, before openDialog cancels the dialog that was left open.
        EXPECT_EQ(dialog->ModalResult(), mrNone) << "still open";
        EXPECT_TRUE(dialog->SearchGrid->InplaceEditorVisible());
        EXPECT_EQ(dialog->SearchGrid->CurVecLine(), 1);
    });
    EXPECT_EQ(storedTexts(), (QStringList {y, x}));
    EXPECT_FALSE(presenter.boxes.isEmpty()) << "the rejection was shown";
}

// The blank line of the remembered searches is the search without conditions: chosen, it
// cleared nothing, and OK applied the conditions still in the grid.
TEST_F(SearchForm, ChoosingTheBlankLineClearsTheConditions)
{
    openDialog([&](TSearchForm *dialog) {
        dialog->SearchGrid->SetCell(0, 0, u"Тул*"_s);
        dialog->SearchGrid->SetCell(0, 1, u">100"_s);
        dialog->OkBtnClick(dialog->OkBtn);
    });
    // Shows that the first search did set a filter, without which the null expected at the end
    // would prove nothing.
    ASSERT_NE(query->filterParam(), u"<null>"_s);
    openDialog([&](TSearchForm *dialog) {
        ASSERT_EQ(comboItems(dialog).value(0), QString());
        dialog->ConditionComboBox->SetItemIndex(0);
        dialog->ConditionComboBoxChange(dialog->ConditionComboBox);
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 0), QString());
        EXPECT_EQ(dialog->SearchGrid->ConditionText(0, 1), QString());
        dialog->OkBtnClick(dialog->OkBtn);
    });
    // Null, not an empty text: a search without conditions takes the filter away.
    EXPECT_EQ(query->filterParam(), u"<null>"_s);
    EXPECT_EQ(query->searches->CurrentSearch()->FilterText(), QString());
}

TEST_F(SearchForm, WithoutAGridOkAppliesNothingAndCloses)
{
    // A string where the grid is expected, so the dialog finds no list to bind to.
    SetPendingDialogArgs(TYA::CreateArgs(nullptr, {u"no grid"_s}));
    OwnedPtr<TSearchForm> dialog(TSearchForm::Create(nullptr));
    dialog->Show();
    EXPECT_EQ(dialog->SearchGrid->DataSet(), nullptr);
    EXPECT_FALSE(dialog->SaveFilterCheckBox->Checked());
    dialog->SaveFilterCheckBox->SetChecked(true);
    dialog->SaveFilterCheckBoxClick(dialog->SaveFilterCheckBox);
    // Without a list the check box has nowhere to store its state, and the query's setting must
    // not change.
    EXPECT_FALSE(query->searches->SaveFilter());
    dialog->OkBtnClick(dialog->OkBtn);
    // The dialog was shown without a modal loop, so closing is seen in its visibility.
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(query->searches->Count(), 0);
    EXPECT_EQ(query->filterParam(), u"<null>"_s);
}

TEST_F(SearchForm, CalculatorPicker)
{
    OwnedPtr<TSearchForm> dialog = shownDialog();
    TKIVSearchGrid *grid = dialog->SearchGrid;
    EXPECT_EQ(grid->ConditionText(0, 1), QString());
    // An empty cell passes 0; an answer of 42.5 comes back as float text.
    EXPECT_EQ(pick(dialog.get(), 1, TYA::CreateArgs(nullptr, {42.5}), PickerForm::Calculator),
        (QStringList {u"TSearchForm"_s, u"TKIVSearchGrid"_s, u"0.000000"_s}));
    EXPECT_EQ(grid->ConditionText(0, 1), u"42,5"_s);
    // A cancelled calculator changes nothing; the cell's number is passed.
    EXPECT_EQ(pick(dialog.get(), 1, nullptr, PickerForm::Calculator).value(2), u"42.500000"_s);
    EXPECT_EQ(grid->ConditionText(0, 1), u"42,5"_s);
    // An integer and a Variant answer, and one of another kind.
    pick(dialog.get(), 1, TYA::CreateArgs(nullptr, {7}), PickerForm::Calculator);
    // An integer is written without decimals, while 2.25 below is written with a decimal comma.
    EXPECT_EQ(grid->ConditionText(0, 1), u"7"_s);
    pick(dialog.get(), 1, TYA::CreateArgs(nullptr, {Variant(2.25)}), PickerForm::Calculator);
    EXPECT_EQ(grid->ConditionText(0, 1), u"2,25"_s);
    pick(dialog.get(), 1, TYA::CreateArgs(nullptr, {u"text"_s}), PickerForm::Calculator);
    // An answer that is not a number is ignored and the cell keeps its last value.
    EXPECT_EQ(grid->ConditionText(0, 1), u"2,25"_s);
    // A cell that is no number: the check's box, no picker.
    grid->SetCell(0, 1, u"abc"_s);
    // Called directly and not through pick, whose queued callback expects a picker to appear.
    dialog->SearchGridSelectCellValue(grid, 0, 1, query->FindField(u"PRICE"_s));
    EXPECT_EQ(presenter.boxes.value(0), u"Неверное числовое значение \"abc\""_s);
    // The instance left by the earlier picks. It is freed further down, so that a null instance
    // after the string field shows that none was created.
    EXPECT_EQ(PickerFormInstance(PickerForm::Calculator) != nullptr, true);
    EXPECT_EQ(grid->ConditionText(0, 1), u"abc"_s);
    // A string field opens nothing.
    PickerFormInstance(PickerForm::Calculator)->Free();
    dialog->SearchGridSelectCellValue(grid, 0, 0, query->FindField(u"CITY"_s));
    EXPECT_EQ(PickerFormInstance(PickerForm::Calculator), nullptr);
    EXPECT_EQ(PickerFormInstance(PickerForm::Calendar), nullptr);
}

TEST_F(SearchForm, CalendarAnswerOfOneDateIsNotARangeWithTheSender)
{
    OwnedPtr<TSearchForm> dialog = shownDialog();
    TKIVSearchGrid *grid = dialog->SearchGrid;
    const double before = Now();
    // A typed null, so that the argument is stored as an object, in the place of the form.
    TObject *const none = nullptr;
    const double chosen = StrToDate(u"05.03.2026"_s);
    // As the calendar answers: (form, sender, date).
    const QStringList passed = pick(dialog.get(), 2,
        TYA::CreateArgs(nullptr, {none, static_cast<TObject *>(grid), chosen}),
        PickerForm::Calendar);
    const double after = Now();
    // The form, the sender and two dates: an empty date cell passes the present moment as both
    // ends of a range.
    ASSERT_EQ(passed.size(), 4);
    EXPECT_EQ(passed[2], passed[3]) << "now twice";
    // The passed value went through a text with six decimals, so the tolerance covers the
    // rounding.
    EXPECT_GE(passed[2].toDouble(), before - 1e-6);
    EXPECT_LE(passed[2].toDouble(), after + 1e-6);
    // The argument before the date is the grid and no date, so the cell gets the single date and
    // no range.
    EXPECT_EQ(grid->ConditionText(0, 2), u"05.03.2026"_s);
}

TEST_F(SearchForm, CalendarPickerReadsAndWritesRanges)
{
    OwnedPtr<TSearchForm> dialog = shownDialog();
    TKIVSearchGrid *grid = dialog->SearchGrid;
    const auto day = [](const char16_t *text) { return StrToDate(QString::fromUtf16(text)); };
    // The same six decimals as holderTexts writes, so that the dates can be compared as texts.
    const auto fixed = [](double value) { return QString::number(value, 'f', 6); };
    grid->SetCell(0, 2, u"01.02.2026..10.02.2026"_s);
    QStringList passed = pick(dialog.get(), 2, nullptr, PickerForm::Calendar);
    // Skips the form and the sender; what remains is the start and the end of the range.
    EXPECT_EQ(passed.mid(2), (QStringList {fixed(day(u"01.02.2026")), fixed(day(u"10.02.2026"))}));
    EXPECT_EQ(grid->ConditionText(0, 2), u"01.02.2026..10.02.2026"_s) << "cancelled";

    struct Case
    {
        double last;
        double beforeLast;
        const char16_t *cell;
    };
    // The calendar's last argument is the start of the range and the one before it is the end. The
    // first case therefore answers with the 20th and then the 3rd, and the cell reads from the 3rd
    // to the 20th. Equal ends give a single date.
    for (const Case &c : {Case {day(u"03.02.2026"), day(u"20.02.2026"), u"03.02.2026..20.02.2026"},
             Case {day(u"07.02.2026"), day(u"07.02.2026"), u"07.02.2026"}}) {
        pick(dialog.get(), 2, TYA::CreateArgs(nullptr, {c.beforeLast, c.last}),
            PickerForm::Calendar);
        EXPECT_EQ(grid->ConditionText(0, 2), QString::fromUtf16(c.cell));
    }
    // A single date cell passes it twice.
    passed = pick(dialog.get(), 2, nullptr, PickerForm::Calendar);
    EXPECT_EQ(passed.mid(2), (QStringList {fixed(day(u"07.02.2026")), fixed(day(u"07.02.2026"))}));
    // A part that is no date: the check's box and no picker.
    grid->SetCell(0, 2, u"01.02.2026..xx"_s);
    // Removes the instance left by the picks above, so that the null check below shows no calendar
    // was opened.
    PickerFormInstance(PickerForm::Calendar)->Free();
    dialog->SearchGridSelectCellValue(grid, 0, 2, query->FindField(u"DOCDATE"_s));
    EXPECT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(PickerFormInstance(PickerForm::Calendar), nullptr);
    EXPECT_EQ(grid->ConditionText(0, 2), u"01.02.2026..xx"_s);
}

TEST_F(SearchForm, ColumnValuesAreSortedOnceEachAndTheRecordStays)
{
    // Six records with IDs 1 to 6. The two moves below leave the query on ID 3, "Орёл", a spelling
    // that the value list drops.
    setCities({u"Тула"_s, u"орёл"_s, u"Орёл"_s, u"Тула"_s, u"Белгород"_s, u"Abakan"_s});
    query->First();
    query->Next();
    query->Next();
    OwnedPtr<TSearchForm> dialog = shownDialog();
    TKIVSearchGrid *grid = dialog->SearchGrid;
    grid->SetCurVecLine(0);
    // The selection form is expected to open on this value, which is not the city of the current
    // record.
    grid->SetCell(0, 0, u"Тула"_s);
    EXPECT_EQ(query->FieldByName(u"ID"_s)->AsInteger(), 3);

    QStringList shown;
    QString found;
    QTimer::singleShot(0, [&] {
        // The selection form is not one of the pickers, so it is searched for among the
        // application's components.
        TSearchSelectForm *select = nullptr;
        for (int i = 0; !select && i < Application()->ComponentCount(); ++i)
            select = dynamic_cast<TSearchSelectForm *>(Application()->Components(i));
        ASSERT_NE(select, nullptr);
        // Row 0 is the title row and the values are in column 1. The search for "Белгород" below
        // therefore starts at row 1.
        for (int row = 0; row < select->SearchGrid->RowCount(); ++row)
            shown << select->SearchGrid->Cells(1, row);
        found = select->SelectedText();
        for (int row = 1; row < select->SearchGrid->RowCount(); ++row)
            if (select->SearchGrid->Cells(1, row) == u"Белгород"_s)
                select->SearchGrid->SetRow(row);
        select->SetModalResult(mrOk);
    });
    dialog->WizSelectedFieldMIClick(nullptr);
    // ASCII first (CompareText goes by code point beyond ASCII letters); the first "орёл" seen.
    EXPECT_EQ(shown, (QStringList {u"Город"_s, u"Abakan"_s, u"Белгород"_s, u"Тула"_s, u"орёл"_s}));
    EXPECT_EQ(found, u"Тула"_s) << "FindRow on the current cell";
    EXPECT_EQ(grid->ConditionText(0, 0), u"Белгород"_s);
    EXPECT_EQ(query->FieldByName(u"ID"_s)->AsInteger(), 3) << "the same record";
    // Collecting the values walks the whole data set with its controls disabled; they have to be
    // enabled again afterwards.
    EXPECT_FALSE(query->ControlsDisabled());
    // The selection form must be gone once the choice has been taken over.
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TSearchSelectForm *>(Application()->Components(i)), nullptr);
}

// The same text in another case is one value (the first seen kept), by simple case folding of
// each character, letters beyond the basic plane included; texts that only begin alike or differ
// by more than case stay apart.
TEST(SearchFormValues, DuplicatesIgnoreCaseCharacterByCharacter)
{
    struct Case
    {
        const char *what;
        QStringList texts;
        QStringList values;
    };
    // Letters that take two UTF-16 units each. Folding unit by unit would leave the pair unequal,
    // and the "x" and "X" after them check that folding goes on behind the pair.
    const QString deseretUpper = QString::fromUcs4(U"\U00010400x");
    const QString deseretLower = QString::fromUcs4(U"\U00010428X");
    // Texts are in record order and values in the expected sorted order. In the Cyrillic case
    // "ОРЁЛ" absorbs "орёл", while "Орел" stays because "е" and "ё" are different letters; the
    // first spelling seen is kept, so "тула" wins over "ТУЛА".
    const Case cases[] = {
        {"ASCII", {u"abc"_s, u"ABC"_s, u"Abc"_s, u"ab"_s, u"abcd"_s},
            {u"ab"_s, u"abc"_s, u"abcd"_s}},
        {"Cyrillic", {u"ОРЁЛ"_s, u"орёл"_s, u"Орел"_s, u"тула"_s, u"ТУЛА"_s},
            {u"ОРЁЛ"_s, u"Орел"_s, u"тула"_s}},
        {"final sigma folds as sigma", {u"ΟΔΟΣ"_s, u"οδος"_s, u"οδοσ"_s}, {u"ΟΔΟΣ"_s}},
        {"sharp s is no ss", {u"straße"_s, u"STRASSE"_s, u"Straße"_s}, {u"STRASSE"_s, u"straße"_s}},
        {"beyond the basic plane", {deseretUpper, deseretLower, u"x"_s}, {u"x"_s, deseretUpper}},
        {"empty and blank", {QString(), u" "_s, QString(), u" "_s}, {QString(), u" "_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OwnedPtr<TMemDataSet> dataSet {TMemDataSet::Create(nullptr)};
        dataSet->FieldDefs()->Add(u"CITY"_s, ftString, 40);
        dataSet->Open();
        // The append order matters, because it decides which spelling is the first one seen.
        for (const QString &text : c.texts) {
            dataSet->Append();
            dataSet->Fields(0)->SetAsString(text);
            dataSet->Post();
        }
        EXPECT_EQ(CollectFieldValues(dataSet.get(), dataSet->Fields(0)), c.values);
    }
}

// A field whose text raises on one record.
class TFailingField : public TStringField
{
    KIV_CLASS(TFailingField, TStringField)

public:
    // Records count from 1, so the default of 0 matches none and the field reads normally until a
    // test sets a number.
    int failOnRecord = 0;

protected:
    using TStringField::TStringField;
    QString GetAsString() const override
    {
        // Depends on the data set's current record, so the failure comes in the middle of a walk
        // and not at its start.
        if (DataSet()->RecNo() == failOnRecord)
            throw Exception(u"сбой чтения"_s);
        return TStringField::GetAsString();
    }
};

TEST_F(SearchForm, AWalkThatFailsLeavesTheControlsEnabled)
{
    OwnedPtr<TKeyedSearchQuery> failing(TKeyedSearchQuery::Create(nullptr));
    failing->FieldDefs()->Add(u"ID"_s, ftInteger);
    failing->FieldDefs()->Add(u"CITY"_s, ftString, 40);
    // The fields are made by hand before opening, so that the data set uses the failing field for
    // CITY instead of creating one from the definition.
    auto *id = TIntegerField::Create(static_cast<TComponent *>(failing.get()));
    id->SetFieldName(u"ID"_s);
    id->SetDataSet(failing.get());
    auto *city = TFailingField::Create(static_cast<TComponent *>(failing.get()));
    city->SetFieldName(u"CITY"_s);
    city->SetSize(40);
    city->SetDataSet(failing.get());
    for (int i = 1; i <= 3; ++i)
        failing->rows.push_back({{u"ID"_s, Variant(i)}, {u"CITY"_s, Variant(u"Тула"_s)}});
    failing->Open();
    // The walk starts from record 3, so that the position checked at the end differs from the
    // starting one.
    failing->Last();
    // The field's text raises on the second record.
    city->failOnRecord = 2;
    int failures = 0;
    try {
        CollectFieldValues(failing.get(), city);
    } catch (const Exception &e) {
        // Counted, because a call that raised nothing would skip the catch block and the checks in
        // it.
        ++failures;
        EXPECT_EQ(e.message(), u"сбой чтения"_s);
    }
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(failing->ControlsDisabled());
    EXPECT_TRUE(failing->Active());
    // The cursor stays on the record that failed; the return to record 3 is not expected after an
    // exception.
    EXPECT_EQ(failing->RecNo(), 2) << "a valid record";
}

// Saves a picture of the dialog for looking at. The test checks that the file could be written and
// does not compare the image.
TEST_F(SearchForm, PictureOfTheDialog)
{
    OwnedPtr<TSearchForm> dialog = shownDialog();
    dialog->SearchGrid->SetCell(0, 1, u">100"_s);
    // Lets the dialog repaint with the new condition before it is grabbed.
    QCoreApplication::processEvents();
    const QImage picture = dialog->Handle()->grab().toImage();
    const QString dir = QDir::temp().filePath(u"kiv-shell-output"_s);
    // Succeeds as well when the directory is already there, so the test can be run again and
    // overwrites its picture.
    QDir().mkpath(dir);
    ASSERT_TRUE(picture.save(dir + u"/search-dialog.png"_s));
}

} // namespace kiv::searchform_test
