// The select form on the logged-in program: a document's counterparty chosen from its list.
#include "controls/grids/kivdbgrids.h"
#include "controls/kivActnCtrls.h"
#include "controls/kivpanel.h"
#include "data/bindings/tpropcontrol.h"
#include "data/datasets/kivdshelpers.h"
#include "data/descriptors/tlinkdesc.h"
#include "data/descriptors/tpropdesc.h"
#include "demologinrun.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/getkivapp.h"
#include "script/app/pendingrootargs.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "script/args/tyrholders.h"
#include "shell/dialogs/kivselectf.h"
#include "shell/dialogs/kivutilf.h"
#include "shell/frames/kivgridfr.h"
#include "shell/modules/kivmdm.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace kiv::selectform_db_test {
using namespace Qt::StringLiterals;

// Drives the lookup select form inside a logged-in program, from the field it is opened on to the
// key it hands back. The direct tests build a form with formFor, call its handlers by hand and
// read the choice from the pending dialog arguments. The tests that go through the select action
// set up a grid with pickOnTheCounterpartyColumn, and must arm chooseAnotherWhenShown before
// executing it, because the timer has to answer the form while the action is still running. Forms
// made by formFor belong to a root, which the test frees itself.
class DbSelectForm : public shelltest::DemoLoginRun
{
protected:
    // The documents list on document 1; its counterparty's key as the server has it.
    struct Documents
    {
        // The list is created on this host and the other two members are plain pointers into it,
        // so none of them may be used once the Documents value is gone.
        OwnedPtr<TForm> host {TForm::CreateNew<TForm>(nullptr)};
        TDataSet *list = nullptr;
        TPropControl *counterparty = nullptr;
    };
    static void openDocuments(Documents &documents)
    {
        documents.list = NewProcListDataSet(documents.host.get());
        SetDataSetListID(documents.list, u"документы"_s);
        SetProcParamsOf(documents.list, u":FILTER, :ORDER"_s);
        documents.list->Open();
        // An ASSERT_ leaves only this function, not the test that called it, and needs a void
        // return; that is why the result goes out through a reference. A caller that must stop too
        // has to ask HasFatalFailure, as pickOnTheCounterpartyColumn does.
        ASSERT_TRUE(documents.list->Locate(u"ID"_s, 1, {}));
        documents.counterparty = PropControlOf(documents.list->FieldByName(u"CONTRID"_s));
        ASSERT_NE(documents.counterparty, nullptr);
    }
    // A root around the counterparty field, as a lookup opens it, and the form in it.
    static TSelectForm *formFor(TComponent *sender, TPropControl *field)
    {
        // The arguments go into a pending slot instead of being passed to Create, so they must be
        // set before the root is made. Their order is sender, master field, list name; the field
        // may be null, as one test below has it.
        SetPendingRootArgs(TYA::CreateArgs(nullptr, {sender, field, u"контрагенты"_s}));
        TKIVRoot *root = TKIVRoot::Create(KIVAppIfAny());
        // The root becomes the form's owner. Tests reach it again through Owner() and free the
        // root, which takes the form with it.
        return TSelectForm::Create(root);
    }
    // The documents' grid on the counterparty column, with the selection of its form.
    struct Picking
    {
        Documents documents;
        std::shared_ptr<TXKIVFormRefs> refs;
        TKIVDBGrid *grid = nullptr;
    };
    static void pickOnTheCounterpartyColumn(Picking &picking)
    {
        Documents &documents = picking.documents;
        openDocuments(documents);
        if (::testing::Test::HasFatalFailure())
            return;
        TForm *host = documents.host.get();
        // The actions are created and named before the host is handed to Attach, so they are
        // already there when the selection is bound to it.
        for (const char16_t *name : {u"SearchAction", u"CopyRecAction", u"SelectAction"})
            TAction::Create(host)->SetName(QString::fromUtf16(name));
        picking.refs = MakeShared<TXKIVFormRefs>();
        picking.refs->Attach(host);
        TDataSource *source = TDataSource::Create(host);
        source->SetDataSet(documents.list);
        TKIVDBGrid *grid = TKIVDBGrid::Create(host);
        picking.grid = grid;
        grid->SetParent(host);
        grid->SetDataSource(source);
        // The grid stands on the name column, CONTRNAME, while the key that gets written is
        // CONTRID. If no column has that name, -1 stays and the assertion below stops the setup
        // before GotoVector gets a bad index.
        int column = -1;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            if (grid->Vectors()->Items(i)->GetName() == u"CONTRNAME"_s)
                column = i;
        ASSERT_GE(column, 0);
        grid->GotoVector(column);
        // The column is chosen before the grid becomes the current control, and the two checks
        // that follow confirm that the selection now offers a lookup with its action enabled.
        picking.refs->SetCurrent(grid);
        ASSERT_EQ(picking.refs->Handler(), TSelectHandler::Lookup);
        ASSERT_TRUE(picking.refs->SelectAction()->Enabled());
    }
    // What the shown form saw; kept alive past the run when no form ever shows.
    struct Seen
    {
        // Set by the test once the action has returned. A timer that fires only after that finds
        // it true and leaves everything alone.
        bool done = false;
        bool shown = false;
        int standsOn = 0;
        // Zero means that no usable form was seen; the tests check for it before they rely on the
        // key.
        int chosen = 0;
        QString caption;
    };
    // The next select form shown notes its state and double-clicks another counterparty.
    static std::shared_ptr<Seen> chooseAnotherWhenShown()
    {
        // Shared between the test and the timer's lambda, which captures it by value: if the timer
        // outlives the test body, it still has a valid object to look at.
        auto seen = std::make_shared<Seen>();
        // A zero timer fires when events are next processed. Armed before the action executes, it
        // runs inside the event loop of the modal form, at a point where the test's own code is
        // waiting for Execute to return.
        QTimer::singleShot(0, [seen] {
            if (seen->done)
                return;
            TSelectForm *form = nullptr;
            TComponent *app = KIVAppIfAny();
            // The search goes two levels down, through the application's components and then
            // through theirs, since formFor's kind of form sits under a root and not directly
            // under the application. Both loops stop at the first match.
            for (int r = 0; app && !form && r < app->ComponentCount(); ++r)
                for (int i = 0; !form && i < app->Components(r)->ComponentCount(); ++i)
                    form = dynamic_cast<TSelectForm *>(app->Components(r)->Components(i));
            // Without a form whose list is open there is nothing to choose, so the record keeps
            // its defaults and the test reports the failure through shown and chosen.
            if (!form || !form->ObjTable() || !form->ObjTable()->Active())
                return;
            seen->shown = form->Visible();
            seen->caption = form->Caption();
            TDataSet *table = form->ObjTable();
            seen->standsOn = table->FieldByName(u"ID"_s)->AsInteger();
            // Leaves the cursor on the first row whose key differs from the current one. With the
            // form standing on 7 and rows 7, 9, 12, for example, the loop stops at 9; the
            // double-click below then takes that row.
            for (table->First(); !table->Eof(); table->Next())
                if (table->FieldByName(u"ID"_s)->AsInteger() != seen->standsOn)
                    break;
            seen->chosen = table->FieldByName(u"ID"_s)->AsInteger();
            const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
                + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
            QDir().mkpath(folder);
            // The picture is taken before the double-click, while the form still stands open.
            form->Handle()->grab().toImage().save(folder + u"/selectform-lookup.png"_s);
            form->DBGridDblClick(form->DBGrid->DBGrid);
        });
        return seen;
    }
    // Asks the database through the watcher and not through the program's dataset, so the
    // expectation doesn't depend on the code under test. std::stoi throws if the text is empty,
    // for instance when the key is null.
    int counterpartyOf(int document)
    {
        return std::stoi(
            watcher.query("SELECT contrid FROM documents WHERE id = " + std::to_string(document))
                .text(0, "contrid"));
    }
};

TEST_F(DbSelectForm, theFormStandsOnTheFieldsCounterpartyAndHandsItsKeyBack)
{
    const int expected = counterpartyOf(1);
    runLoggedIn([expected](TBrowForm *) {
        Documents documents;
        openDocuments(documents);
        TSelectForm *form = formFor(documents.host.get(), documents.counterparty);
        TKIVRoot *root = static_cast<TKIVRoot *>(form->Owner());
        ASSERT_NE(form->ObjTable(), nullptr);
        EXPECT_EQ(form->ObjTable()->Name(), u"ObjTable"_s);
        EXPECT_EQ(form->ObjTable()->Tag(), -1);
        EXPECT_EQ(GetDataSetListID(form->ObjTable()), u"контрагенты"_s);
        EXPECT_TRUE(form->DBGrid->ReadOnly());
        EXPECT_FALSE(form->DBGrid->Options().contains(dgEditing));
        EXPECT_EQ(form->ButtomPanel->Color(), TColor(11045945));
        EXPECT_FALSE(form->TopPanel->Visible());
        for (TComponent *button :
            {form->FindComponent(u"OkBtn"_s), form->FindComponent(u"CancelBtn"_s)}) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->ClassName(), u"TAlignedBitBtn"_s);
        }
        EXPECT_EQ(form->OkBtn->Parent(), form->ButtomPanel);
        // The buttons touch: OK's right edge is Cancel's left edge, so an OK at 100 with a width
        // of 75 puts Cancel at 175.
        EXPECT_EQ(form->OkBtn->Left() + form->OkBtn->Width(), form->CancelBtn->Left());
        EXPECT_TRUE(form->WizNextAction->Enabled());
        EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
        // Called directly because nothing shows the form modally here. This handler opens the list
        // and moves it to the field's key, so the row checks have to come after it.
        form->FormShow(form);
        TDataSet *table = form->ObjTable();
        ASSERT_TRUE(table->Active());
        // The whole list is loaded, not only the row that matches the field's key.
        EXPECT_EQ(table->RecordCount(), 30);
        EXPECT_EQ(table->FieldByName(u"ID"_s)->AsInteger(), expected);
        EXPECT_EQ(form->Caption(), u"Документы"_s);
        // By eye: the dialog on its row.
        form->Show();
        QCoreApplication::processEvents();
        const QString folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        QDir().mkpath(folder);
        EXPECT_TRUE(form->Handle()->grab().toImage().save(folder + u"/selectform.png"_s));
        form->Hide();

        // Another row first: the double click chooses the current one.
        table->First();
        const int first = table->FieldByName(u"ID"_s)->AsInteger();
        form->DBGridDblClick(form->DBGrid->DBGrid);
        EXPECT_EQ(form->ModalResult(), mrOk);
        // Taking the arguments passes their ownership to this pointer. They hold the form, the
        // grid and, on top as the third entry, the chosen key.
        OwnedPtr<TYA> chosen(TakePendingDialogArgs());
        ASSERT_NE(chosen, nullptr);
        ASSERT_EQ(chosen->Count(), 3);
        EXPECT_EQ(dynamic_cast<tyrObject *>(chosen->EntryAt(0))->Value(), form);
        EXPECT_EQ(dynamic_cast<tyrObject *>(chosen->EntryAt(1))->Value(), form->DBGrid->DBGrid);
        EXPECT_EQ(chosen->Top()->AsVariant().toInt(), first);
        root->Free();
    });
}

// A save that fails shows one box, keeps the form open once and chooses nothing: a row the server
// refuses under "Ошибка обновления данных !"; a row posted whose saving period is then refused
// (the commit statement fails) under the save's own "Ошибка сохранения", with no second box.
TEST_F(DbSelectForm, aFailedSaveShowsTheErrorKeepsTheFormAndChoosesNothing)
{
    // Replaces the function in the demo database with one that raises an exception, so any
    // statement that calls it fails.
    kivtest::PgSession owner(demo.pgConnectionText());
    owner.query("create or replace function после_сохранения() returns integer language plpgsql "
                "as $$ begin raise exception 'журнал сохранений закрыт'; end $$");
    struct Case
    {
        const char *name;
        void (*change)(TDataSet *);
        QString shown; // the box's first line
    };
    const Case cases[] {
        // A counterparty without a name: the server refuses the row.
        {"the row refused", [](TDataSet *table) { table->FieldByName(u"NAME"_s)->Clear(); },
            u"Ошибка обновления данных !"_s},
        {"the save after the post refused",
            [](TDataSet *table) { table->FieldByName(u"TOWN"_s)->SetAsString(u"Кимры"_s); },
            u"Ошибка сохранения"_s},
    };
    runLoggedIn([&](TBrowForm *) {
        ASSERT_NE(MainDM()->CommitQ(), nullptr);
        // From here on the program's commit statement calls the failing function. It can be set
        // only after login, when the main module's query is there, and it stays in force for both
        // cases.
        SetQuerySQL(MainDM()->CommitQ(), u"EXEC после_сохранения"_s);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            Documents documents;
            openDocuments(documents);
            TSelectForm *form = formFor(documents.host.get(), documents.counterparty);
            TKIVRoot *root = static_cast<TKIVRoot *>(form->Owner());
            form->FormShow(form);
            TDataSet *table = form->ObjTable();
            ASSERT_TRUE(table->Active());
            table->Edit();
            c.change(table);
            // Counted just before the click, so the check covers the boxes of this save alone and
            // catches a second one as well as a missing one.
            const int shownBefore = int(presenter.requests.size());
            form->OkBtn->Click();
            ASSERT_EQ(int(presenter.requests.size()), shownBefore + 1);
            EXPECT_TRUE(presenter.requests.back().text.startsWith(c.shown))
                << qPrintable(presenter.requests.back().text);
            EXPECT_EQ(PendingDialogArgs(), nullptr);
            EXPECT_TRUE(form->KeepOpen());
            // FormClose reports its decision by changing this argument. The first call turns
            // caHide into caNone and uses up the refusal; the value is reset so that the second
            // call shows the close going through.
            TCloseAction action = caHide;
            form->FormClose(form, action);
            EXPECT_EQ(action, caNone) << "the close is refused once";
            action = caHide;
            form->FormClose(form, action);
            EXPECT_EQ(action, caHide);
            // A refused row can still be in edit, while a posted one is already back in browse, so
            // the change is cancelled only where one is pending.
            if (table->State() != dsBrowse)
                table->Cancel();
            root->Free();
        }
    });
}

TEST_F(DbSelectForm, aMasterFieldThatIsNoListPropertyGivesAnEmptyListAndNoChoice)
{
    runLoggedIn([](TBrowForm *) {
        OwnedPtr<TForm> host(TForm::CreateNew<TForm>(nullptr));
        // The null field stands in for a master field that is no list property: the form is still
        // built, but showing it leaves the list closed and OK has no row to hand back.
        TSelectForm *form = formFor(host.get(), nullptr);
        TKIVRoot *root = static_cast<TKIVRoot *>(form->Owner());
        form->FormShow(form);
        EXPECT_FALSE(form->ObjTable()->Active());
        form->OkBtn->Click();
        EXPECT_EQ(PendingDialogArgs(), nullptr);
        root->Free();
    });
}

// A counterparty named by a text in other letter case and cut short: the link reads the name.
TEST_F(DbSelectForm, aKeyInOtherCaseAndCutShortStillFindsItsRow)
{
    runLoggedIn([](TBrowForm *) {
        Documents documents;
        openDocuments(documents);
        TPropDesc *prop = documents.counterparty->PropDesc();
        ASSERT_NE(prop, nullptr);
        TLinkDesc *link = prop->Link();
        // The link is altered in place and belongs to the description the documents' field uses,
        // so its old key fields are kept here and put back at the end.
        const QString lookup = link->LookupKeyFields();
        link->SetLookupKeyFields(u"NAME"_s);
        // A one-row memory table supplies the key as text, which the documents' own CONTRID, read
        // as a number elsewhere, would not allow.
        OwnedPtr<TMemDataSet> typed(TMemDataSet::Create(nullptr));
        typed->FieldDefs()->Add(u"CONTRID"_s, ftString, 40);
        typed->CreateDataSet();
        typed->Append();
        // Ten characters in lower case, a beginning of «ПАО «Сибирская энергия»»; the form is
        // expected to land on that full name.
        typed->FieldByName(u"CONTRID"_s)->SetAsString(u"пао «сибир"_s);
        typed->Post();
        // The new control wraps the text field but takes the description of the real one, so the
        // form follows the same link with a different value.
        TPropControl *control = TPropControl::Create(typed->FieldByName(u"CONTRID"_s));
        control->SetDesc(prop);
        TSelectForm *form = formFor(documents.host.get(), control);
        TKIVRoot *root = static_cast<TKIVRoot *>(form->Owner());
        form->FormShow(form);
        TDataSet *table = form->ObjTable();
        ASSERT_TRUE(table->Active());
        EXPECT_EQ(table->FieldByName(u"NAME"_s)->AsString(), u"ПАО «Сибирская энергия»"_s);
        form->DBGridDblClick(form);
        OwnedPtr<TYA> chosen(TakePendingDialogArgs());
        ASSERT_NE(chosen, nullptr);
        // The key handed back comes from the link's lookup field, now NAME, so it is the row's
        // full name and neither its ID nor the short text typed.
        EXPECT_EQ(chosen->Top()->AsVariant().toString(), u"ПАО «Сибирская энергия»"_s);
        link->SetLookupKeyFields(lookup);
        root->Free();
        // Released after the root, because the form was opened on a control made on this table's
        // field.
        typed.reset();
    });
}

// "Выбрать" on a document's counterparty, as the user runs it from the list: the database's
// selection script shows the select form modally on the current counterparty, and the row
// double-clicked there becomes the document's new key, left in edit for the user to save.
TEST_F(DbSelectForm, selectOnTheCounterpartyColumnShowsTheFormAndWritesTheChosenKey)
{
    const int before = counterpartyOf(1);
    runLoggedIn([this, before](TBrowForm *) {
        Picking picking;
        pickOnTheCounterpartyColumn(picking);
        if (HasFatalFailure())
            return;
        Documents &documents = picking.documents;
        std::shared_ptr<TXKIVFormRefs> refs = picking.refs;
        const std::shared_ptr<Seen> seen = chooseAnotherWhenShown();
        // The form's list opens once, with the list's own parameters: no box before it shows.
        const qsizetype messagesBefore = shown().size();
        // Returns only after the form has closed, so everything the timer recorded is complete on
        // the next line.
        refs->SelectAction()->Execute();
        seen->done = true;
        EXPECT_EQ(shown().mid(messagesBefore), QStringList());
        EXPECT_TRUE(seen->shown) << "no select form was shown";
        EXPECT_EQ(seen->standsOn, before);
        EXPECT_EQ(seen->caption, u"Документы"_s);
        ASSERT_NE(seen->chosen, 0);
        ASSERT_NE(seen->chosen, before);
        EXPECT_EQ(documents.list->State(), dsEdit);
        EXPECT_EQ(documents.list->FieldByName(u"CONTRID"_s)->AsInteger(), seen->chosen);
        // The choice was written to the record but not posted; cancelling brings back the old key
        // and leaves the database as it was.
        documents.list->Cancel();
        EXPECT_EQ(documents.list->FieldByName(u"CONTRID"_s)->AsInteger(), before);
    });
}

// The counterparty's cell editor open while another is chosen: the editor shows the new name, as
// the record does, and no old name is left to be written back.
TEST_F(DbSelectForm, theOpenCellEditorShowsTheChosenCounterparty)
{
    runLoggedIn([this](TBrowForm *) {
        Picking picking;
        pickOnTheCounterpartyColumn(picking);
        if (HasFatalFailure())
            return;
        Documents &documents = picking.documents;
        documents.host->SetBounds(0, 0, 900, 300);
        documents.host->Show();
        // Editing is added to the options the grid already has, and the host is shown first, so
        // that ShowEditor can open a visible cell editor.
        picking.grid->SetOptions(picking.grid->Options() + TKIVDBGridOptions {dgEditing});
        picking.grid->ShowEditor();
        ASSERT_TRUE(picking.grid->InplaceEditorVisible());
        const std::shared_ptr<Seen> seen = chooseAnotherWhenShown();
        picking.refs->SelectAction()->Execute();
        seen->done = true;
        ASSERT_NE(seen->chosen, 0);
        // The expected name is read from the database by the chosen key, independently of both the
        // record and the editor compared with it.
        const QString name = QString::fromStdString(
            watcher
                .query("SELECT name FROM counterparties WHERE id = " + std::to_string(seen->chosen))
                .text(0, "name"));
        EXPECT_EQ(documents.list->FieldByName(u"CONTRNAME"_s)->AsString(), name);
        EXPECT_TRUE(picking.grid->InplaceEditorVisible());
        EXPECT_EQ(picking.grid->InplaceEditor()->text(), name);
        documents.list->Cancel();
    });
}

} // namespace kiv::selectform_db_test
