/*
 * Checks that card modules and frames connect themselves to the document or tree node already
 * loaded, and that their lists, actions and panels follow it. Each test body runs inside the
 * logged-in program through runCard: it loads the master object first, then creates the card
 * module, then, where needed, a form with the frame on it. The modules are created without an
 * owner and are not handed the master, yet their lists must end up on its data source, so this
 * order matters. Teardown runs the other way, because frames use the module's sources and the
 * module's lists use the master's.
 */
#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivctrls.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "docflowtesting.h"
#include "platform/core/variant.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/containers/tsplitter.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/forms/kernel/tcustomform.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivcardfr.h"
#include "shell/frames/kivregcardfr.h"
#include "shell/modules/kivmcarddm.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivregcarddm.h"

#include <QCoreApplication>

#include <functional>

namespace kiv::docflow_db_test {
using namespace Qt::StringLiterals;

// The document flow's card modules and frames on the logged-in program, over the demo's flow:
// document 1 ("ВХ-1") in "Регистрация" with its recipients, attachment and base document.
class DbDocFlow : public shelltest::DocFlowRun
{
protected:
    // Collects one field over all rows in the order the list delivers them; an empty list gives an
    // empty result. The walk moves the cursor and leaves it at the end, so details bound to this
    // list follow it, and a caller that needs a certain row must locate it again afterwards. A
    // null field reads as an empty string, which compares equal to QString().
    static QStringList column(TDataSet *dataSet, const QString &field)
    {
        QStringList values;
        dataSet->First();
        for (; !dataSet->Eof(); dataSet->Next())
            values.append(dataSet->FieldByName(field)->AsString());
        return values;
    }
};

// Every list of the deadline card under the document: its source, its master and its rows.
TEST_F(DbDocFlow, theCardListsFollowTheWindowsDocument)
{
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(1);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TMCardDM> dm {TMCardDM::Create(nullptr)};
        EXPECT_EQ(dm->Name(), u"MCardDM"_s);
        // One list with the source that must show it, the source it must follow as a detail, and
        // the values expected in one telling field.
        struct Expected
        {
            TDataSet *list;
            TDataSource *source;
            TDataSource *master;
            const char16_t *field;
            QStringList values;
        };
        // States, child documents, links and state dates hang on the document, while resolutions
        // and recipients hang on the current state. The states row comes first so that its list is
        // already open when the lists depending on it are opened.
        const Expected lists[] = {
            {dm->StatesTable(), dm->StateDS, doc->ObjDS, u"STATENAME", {u"Регистрация"_s}},
            {dm->EventsTable(), dm->EventDS, dm->StateDS, u"EVENT_NAME", {u"Без резолюции"_s}},
            {dm->NextEventsTable(), dm->NextEventsDS, dm->StateDS, u"EMAIL",
                {u"petrova@example.test"_s, u"operator@example.test"_s, QString(),
                    u"petrova@example.test"_s, QString(), QString()}},
            {dm->ChildTable(), dm->ChildDS, doc->ObjDS, u"ROOTID", {u"ВХ-3"_s}},
            {dm->LinksTable(), dm->LinkDS, doc->ObjDS, u"INDOCNAME",
                {u"ВХ-2 Претензия по качеству"_s}},
            {dm->StateDatesTable(), dm->StateDatesDS, doc->ObjDS, u"STATENAME",
                {u"Регистрация"_s, u"На исполнении"_s}},
        };
        // This pass ends before the next one opens the first list. In a single loop, opening a
        // master could hide whether the module had opened a later list by itself.
        for (const Expected &e : lists) {
            ASSERT_NE(e.list, nullptr);
            SCOPED_TRACE(e.list->Name().toStdString());
            EXPECT_EQ(e.source->DataSet(), e.list);
            EXPECT_EQ(e.list->Owner(), dm.get());
            EXPECT_EQ(e.list->DataSource(), e.master);
            EXPECT_FALSE(e.list->Active()) << "the module opens nothing itself";
        }
        for (const Expected &e : lists) {
            SCOPED_TRACE(e.list->Name().toStdString());
            e.list->Open();
            EXPECT_EQ(column(e.list, QString::fromUtf16(e.field)), e.values);
        }
        // The recalculation writes the deadlines of every state with days.
        TDataSet *calc = dm->SPCalcReglTable();
        ASSERT_NE(calc, nullptr);
        EXPECT_EQ(calc->DataSource(), doc->ObjDS);
        calc->Open();
        // Two, as many as the state dates listed above: "Регистрация" and "На исполнении".
        EXPECT_EQ(calc->FieldByName(u"CNT"_s)->AsInteger(), 2);
        // The module goes before the document, since its lists still name the document's data
        // source as their master. An ASSERT that leaves early gives the same order, as locals are
        // destroyed in reverse.
        dm.reset();
        doc.reset();
    });
}

// "StateEA" is the states list's insert marker; a recipient row's own "DA", "EA", "IA" decide
// its actions, an unknown (null) right disables.
TEST_F(DbDocFlow, stateEditOnlyWhileInsertingAndRecipientRightsByRow)
{
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(1);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TCardDM> dm {TCardDM::Create(nullptr)};
        TDataSet *states = dm->StatesTable();
        states->Open();
        // The update handler is called directly, so the test does not depend on when the program
        // would next refresh its actions. Enabled is read only after such a call.
        dm->StateEAUpdate(dm->StateEA);
        EXPECT_FALSE(dm->StateEA->Enabled());
        // Edit and Insert both leave browsing, so this step tells "inserting" apart from "any
        // unsaved change".
        states->Edit();
        dm->StateEAUpdate(dm->StateEA);
        EXPECT_FALSE(dm->StateEA->Enabled()) << "editing a stored state";
        states->Cancel();
        states->Insert();
        dm->StateEAUpdate(dm->StateEA);
        EXPECT_TRUE(dm->StateEA->Enabled());
        // Cancel drops the new row without sending it to the server; the marker must go out again
        // once the handler has run.
        states->Cancel();
        dm->StateEAUpdate(dm->StateEA);
        EXPECT_FALSE(dm->StateEA->Enabled());

        TDataSet *recipients = dm->NextEventsTable();
        recipients->Open();
        // No update handler is called for the recipient actions: they have to match the row as
        // soon as Locate has moved to it.
        ASSERT_TRUE(recipients->Locate(u"ID"_s, 1, {}));
        EXPECT_TRUE(dm->NextEventDA->Enabled());
        EXPECT_TRUE(dm->NextEventEA->Enabled());
        EXPECT_TRUE(dm->NextEventIA->Enabled());
        // An offered job: "DA" and "EA" null, "IA" true.
        ASSERT_TRUE(recipients->Locate(u"ID;TYPEID"_s, VarArrayOf({0, 202}), {}));
        // Makes sure the row really carries a null right, so the disabled actions below cover the
        // unknown case and not a plain false.
        EXPECT_TRUE(recipients->FieldByName(u"DA"_s)->IsNull());
        EXPECT_FALSE(dm->NextEventDA->Enabled());
        EXPECT_FALSE(dm->NextEventEA->Enabled());
        EXPECT_TRUE(dm->NextEventIA->Enabled());
        dm.reset();
        doc.reset();
    });
}

// The register card module: the cards of the window's object, its registers and files, and the
// file actions after a scroll.
TEST_F(DbDocFlow, theRegisterCardModuleListsCardsRegistersAndFiles)
{
    runCard([&] {
        OwnedPtr<TObjDM> node = objects(u"дерево_элемент"_s, u":Ident, :FILTER, :TOP, :ID"_s, 3);
        ASSERT_NE(node.get(), nullptr);
        OwnedPtr<TRegCardDM> dm {TRegCardDM::Create(nullptr)};
        EXPECT_EQ(dm->Name(), u"RegCardDM"_s);
        TDataSet *cards = dm->ObjTable();
        ASSERT_NE(cards, nullptr);
        EXPECT_EQ(GetDataSetListID(cards), u"фп_карточки"_s);
        EXPECT_EQ(GetSelectProcParams(cards), u":ID, :REGID, :FILTER, :ORDER"_s);
        // The module was given no owner and no node, so this binding shows that it found the node
        // loaded just before it.
        EXPECT_EQ(cards->DataSource(), node->ObjDS);
        ASSERT_NE(dm->FileOpenAction, nullptr);
        ASSERT_NE(dm->SelectFileAction, nullptr);
        EXPECT_EQ(dm->FileOpenAction->Caption(), u"Файл"_s);
        EXPECT_EQ(dm->FileOpenAction->Category(), u"*\\Операции"_s);
        EXPECT_EQ(dm->SelectFileAction->Hint(), u"Показать список файлов документа"_s);
        EXPECT_EQ(dm->SelectFileAction->Tag(), 1);
        // Both actions are switched off by hand, so finding them enabled after the cards are
        // opened shows that the module turned them on.
        dm->FileOpenAction->SetEnabled(false);
        dm->SelectFileAction->SetEnabled(false);

        cards->Open();
        EXPECT_EQ(column(cards, u"ROOTID"_s), (QStringList {u"ВХ-1"_s, u"ВХ-2"_s, u"ВХ-3"_s}));
        EXPECT_TRUE(dm->FileOpenAction->Enabled());
        EXPECT_TRUE(dm->SelectFileAction->Enabled());

        ASSERT_NE(dm->RegTable(), nullptr);
        EXPECT_EQ(dm->RegDS->DataSet(), dm->RegTable());
        dm->RegTable()->Open();
        EXPECT_EQ(column(dm->RegTable(), u"NAME"_s), (QStringList {u"Входящие"_s, u"Претензии"_s}));

        TDataSet *files = dm->DocFileQuery();
        ASSERT_NE(files, nullptr);
        // The files list has no master to take its values from, so the document's ID and DOCTYPEID
        // have to be set before it is opened.
        EXPECT_EQ(files->DataSource(), nullptr);
        SetParamValue(files, u"ID"_s, 1, ftInteger);
        SetParamValue(files, u"DOCTYPEID"_s, 1, ftInteger);
        files->Open();
        EXPECT_EQ(column(files, u"FILENAME"_s), QStringList {u"запрос.pdf"_s});

        // The files' list is a check button exactly while the content is shown.
        dm->ViewClientAction->SetVisible(true);
        // Both flags start false, so the single Execute below has to change each of them.
        dm->ViewClientAction->SetChecked(false);
        dm->SelectFileAction->SetAutoCheck(false);
        dm->ViewClientAction->Execute();
        // Equality alone would also hold if both flags had stayed false; the next check rules that
        // out.
        EXPECT_EQ(dm->SelectFileAction->AutoCheck(), dm->ViewClientAction->Checked());
        EXPECT_TRUE(dm->ViewClientAction->Checked());
        dm.reset();
        node.reset();
    });
}

// "Резолюции" shows the states and the resolutions of the current state, and hides them again
// with both lists closed.
TEST_F(DbDocFlow, theCardFrameShowsAndHidesStatesAndResolutions)
{
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(1);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TCardDM> dm {TCardDM::Create(nullptr)};
        ASSERT_EQ(dm->Name(), u"CardDM"_s);
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TCardFrame *frame = TCardFrame::Create(form.get());
        frame->SetParent(form.get());
        // The frame was given only the form, yet its grids must already show this module's
        // sources. The module therefore has to exist before the frame is created.
        ASSERT_EQ(frame->StatesDBGrid->GetDataSource(), dm->StateDS);
        ASSERT_EQ(frame->EventsDBGrid->GetDataSource(), dm->EventDS);
        EXPECT_EQ(frame->GroupBox->Width(), 266);
        EXPECT_EQ(frame->ViewCardAction->Caption(), u"Резолюции"_s);
        EXPECT_EQ(frame->ViewCardAction->ImageIndex(), 501);
        // Starts from a hidden frame, so the first Execute has to show it and the second has to
        // hide it.
        frame->SetVisible(false);

        frame->ViewCardAction->Execute();
        EXPECT_TRUE(frame->Visible());
        EXPECT_TRUE(frame->ViewCardAction->Checked());
        // Fatal, because the field read below needs the resolutions list open.
        ASSERT_TRUE(dm->StatesTable()->Active());
        ASSERT_TRUE(dm->EventsTable()->Active());
        EXPECT_EQ(dm->EventsTable()->FieldByName(u"EVENT_NAME"_s)->AsString(), u"Без резолюции"_s);
        // While shown, the frame is registered with the data sources as one of their users; hiding
        // it must take it off the states source again.
        EXPECT_TRUE(dm->StateDS->HasControl(frame));
        EXPECT_TRUE(dm->EventDS->HasControl(frame));
        EXPECT_EQ(frame->EventsDBGrid->HiddenFields(), u"SENDER_NAME"_s);

        frame->ViewCardAction->Execute();
        EXPECT_FALSE(frame->Visible());
        EXPECT_FALSE(frame->ViewCardAction->Checked());
        EXPECT_FALSE(dm->StatesTable()->Active());
        EXPECT_FALSE(dm->EventsTable()->Active());
        EXPECT_FALSE(dm->StateDS->HasControl(frame));
        // The form owns the frame, so resetting it removes the grids before the module whose
        // sources they show.
        form.reset();
        dm.reset();
        doc.reset();
    });
}

// Grouped by registers: the cards of the current register; a scroll of the registers re-runs the
// cards through the frame's message; unchecked, all cards.
TEST_F(DbDocFlow, theRegisterFrameFiltersTheCardsByTheCurrentRegister)
{
    runCard([&] {
        OwnedPtr<TObjDM> node = objects(u"дерево_элемент"_s, u":Ident, :FILTER, :TOP, :ID"_s, 3);
        ASSERT_NE(node.get(), nullptr);
        OwnedPtr<TRegCardDM> dm {TRegCardDM::Create(nullptr)};
        TDataSet *registers = dm->RegTable();
        registers->Open();
        OwnedPtr<TForm> form(TForm::CreateNew<TForm>(nullptr));
        TRegCardFrame *frame = TRegCardFrame::Create(form.get());
        frame->SetParent(form.get());
        ASSERT_EQ(frame->RegDBGrid->GetDataSource(), dm->RegDS);
        // The registers grid is bound by the frame itself, but the cards grid gets its source
        // here, before the cards are opened.
        frame->DBGrid->SetDataSource(dm->ObjDS);
        TDataSet *cards = dm->ObjTable();
        cards->Open();
        // The registers list was open when the frame loaded: synchronised at once, the register
        // of the first row being "Входящие" (1).
        EXPECT_TRUE(frame->RegViewAction->Checked());
        EXPECT_TRUE(frame->RegViewAction->Enabled());
        // Called directly, so the first checks do not wait for a posted message; the scroll
        // further down covers the posted way.
        frame->SyncRegisters();
        EXPECT_TRUE(frame->RegGroupBox->Visible());
        EXPECT_TRUE(frame->RegSplitter->Visible());
        // The splitter must stand directly at the right edge of the registers box: with the box at
        // 0 and 200 wide, at 200.
        EXPECT_EQ(
            frame->RegSplitter->Left(), frame->RegGroupBox->Left() + frame->RegGroupBox->Width());
        EXPECT_EQ(GetParamValue(cards, u"REGID"_s).toInt(), 1);
        EXPECT_EQ(column(cards, u"ROOTID"_s), (QStringList {u"ВХ-1"_s, u"ВХ-3"_s}));

        // Moving to register 2 only posts a message. Until it is delivered the cards still belong
        // to register 1, so the pending message is checked first and the cards after the event
        // queue has run.
        ASSERT_TRUE(registers->Locate(u"ID"_s, 2, {}));
        EXPECT_TRUE(IsMessagePending(frame, AMSyncRegisters));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(IsMessagePending(frame, AMSyncRegisters));
        // The parameter went from 1 to 2, and the cards were read again with it: "ВХ-1" and "ВХ-3"
        // gave way to "ВХ-2".
        EXPECT_EQ(GetParamValue(cards, u"REGID"_s).toInt(), 2);
        EXPECT_EQ(column(cards, u"ROOTID"_s), QStringList {u"ВХ-2"_s});

        frame->RegViewAction->Execute();
        EXPECT_FALSE(frame->RegViewAction->Checked());
        EXPECT_FALSE(frame->RegGroupBox->Visible());
        // A null REGID stands for no register filter, so the two cards of register 1 and the one
        // of register 2 come back together.
        EXPECT_TRUE(GetParamValue(cards, u"REGID"_s).isNull());
        EXPECT_EQ(column(cards, u"ROOTID"_s), (QStringList {u"ВХ-1"_s, u"ВХ-2"_s, u"ВХ-3"_s}));

        // No registers: the action is disabled and the panel stays hidden though checked.
        frame->RegViewAction->Execute();
        // The action was checked again just before, so the hidden panel below can only come from
        // the closed registers list, not from an unchecked action.
        registers->Close();
        frame->SyncRegisters();
        EXPECT_FALSE(frame->RegViewAction->Enabled());
        EXPECT_FALSE(frame->RegGroupBox->Visible());
        // Without registers the cards must not keep the number of the last one, or they would stay
        // filtered by a register no longer shown.
        EXPECT_TRUE(GetParamValue(cards, u"REGID"_s).isNull());
        form.reset();
        dm.reset();
        node.reset();
    });
}

} // namespace kiv::docflow_db_test
