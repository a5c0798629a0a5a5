#include "controls/grids/kivdbgrid.h"
#include "controls/grids/kivdbgrids.h"
#include "controls/kivpanel.h"
#include "data/datasets/kivdshelpers.h"
#include "data/forms/tkivdatasource.h"
#include "docflowtesting.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/forms/actions/tcustomaction.h"
#include "platform/forms/actions/tmenu.h"
#include "platform/forms/actions/tmenuitem.h"
#include "platform/forms/containers/tcustompanel.h"
#include "platform/forms/containers/tpagecontrol.h"
#include "platform/forms/controls/tbitbtn.h"
#include "script/app/getkivapp.h"
#include "script/app/tkivapp.h"
#include "script/app/tkivroot.h"
#include "shell/frames/kivcardfr.h"
#include "shell/frames/kivcbfr.h"
#include "shell/login/noticeletter.h"
#include "shell/modules/kivmcarddm.h"
#include "shell/modules/kivmdm.h"
#include "shell/modules/kivobjdm.h"
#include "shell/modules/kivtreedm.h"
#include "shell/windows/kivwizmcardf.h"
#include "stepdriver.h"
#include "support/doubleclick.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace kiv::docflowcard_db_test {
using namespace Qt::StringLiterals;

// The document card on the logged-in program over the demo's flow, with the read
// acknowledgement switched on ("Confirm"/"OpenCardEvent" = 1 in the settings file).
class DbDocFlowCard : public shelltest::DocFlowRun
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile settings(folder.filePath(u"KIV.INI"_s));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Confirm]\nOpenCardEvent=1\n");
        settings.close();
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // The shown card on its resolutions tab.
    static void showOnResolutions(TWizCardForm *card)
    {
        card->CardPageControl->SetActivePage(card->EventsTabSheet);
        card->CardPageControlChange(card->CardPageControl);
    }

    // The flow folder's scenario `name` run from the main tool menu's "Сценарии" on document
    // `id`: `act` is what a person does on the card once it shows its lists. Answers the folder's
    // document module, nil when the folder, the document or the scenario is missing.
    static TObjDM *runFlowScenario(const QString &name, int id,
        const std::function<void(TWizCardForm *)> &act, QStringList &seen)
    {
        TWinControl *panel = shelltest::folderPanel(10);
        auto *documents
            = panel ? dynamic_cast<TObjDM *>(panel->FindComponent(u"ObjDM"_s)) : nullptr;
        if (!documents || !documents->ObjTable()->Locate(u"ID"_s, id, {})) {
            ADD_FAILURE() << "no document " << id << " in the flow folder";
            return nullptr;
        }
        auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(name));
        TMenuItem *item = wiz ? shelltest::scenarioMenuItem(wiz, u"Сценарии"_s) : nullptr;
        if (!item) {
            ADD_FAILURE() << "no scenario " << name.toStdString() << " under Сценарии";
            return nullptr;
        }
        auto driver = std::make_shared<shelltest::TStepDriver>();
        driver->wiz = wiz;
        driver->folder = QCoreApplication::applicationDirPath() + u"/"_s
            + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
        driver->picturePrefix = u"card-scenario"_s;
        QDir().mkpath(driver->folder);
        driver->ready = [](TWizForm *step) {
            auto *card = dynamic_cast<TWizCardForm *>(step);
            return !card || card->DocumentTable() != nullptr;
        };
        driver->moves = {[act](TWizForm *step) {
            auto *card = dynamic_cast<TWizCardForm *>(step);
            ASSERT_NE(card, nullptr);
            act(card);
        }};
        driver->post();
        item->Click();
        driver->over = true;
        seen = driver->seen;
        return documents;
    }

    // The four lists a transition works on, found and open.
    static bool listsOpen(const TWizCardForm *card)
    {
        for (TDataSet *list : {card->EventsTable(), card->NextEventsTable(), card->StatesTable(),
                 card->DocumentTable()})
            if (!list || !list->Active())
                return false;
        return true;
    }

    // Document `id`'s deadline card over modules of its own, shown on its resolutions tab; the card
    // goes first, the document last.
    struct ShownCard
    {
        explicit ShownCard(int id, bool admin = false)
            : doc(document(id))
        {
            if (!doc)
                return;
            dm.reset(TMCardDM::Create(nullptr));
            card.reset(TWizMCardForm::Create(nullptr));
            card->SetDocAdminForm(admin);
            card->Show();
            showOnResolutions(card.get());
        }
        // The card with the lists a transition works on open, what it posted delivered.
        bool ready() const
        {
            if (!card || !listsOpen(card.get()))
                return false;
            QCoreApplication::processEvents();
            return true;
        }
        OwnedPtr<TObjDM> doc;
        OwnedPtr<TMCardDM> dm;
        OwnedPtr<TWizMCardForm> card;
    };

    // Chooses a resolution type and posts it, as the grid's lookup does.
    static void choose(TWizCardForm *card, int type)
    {
        TDataSet *events = card->EventsTable();
        ASSERT_NE(events, nullptr);
        events->Edit();
        events->FieldByName(u"ETYPEID"_s)->SetAsInteger(type);
        events->Post();
    }

    // A resolution type chosen in the focused resolutions grid, its row left in edit; 0 chooses
    // nothing. Answers the grid.
    static TKIVDBGrid *chooseInEdit(TWizCardForm *card, int type)
    {
        TKIVDBGrid *grid = card->EventsDBGrid;
        grid->SetFocus();
        TDataSet *events = card->EventsTable();
        events->Edit();
        if (type != 0)
            events->FieldByName(u"ETYPEID"_s)->SetAsInteger(type);
        return grid;
    }

    // The fields the grid's columns show, in their order.
    static QStringList shownColumns(TKIVDBGrid *grid)
    {
        QStringList fields;
        for (int i = 0; i < grid->VectorCount(); ++i)
            if (TKIVDBVector *vector = grid->Columns()->GetVector(i); vector->GetField())
                fields << vector->FieldName().toUpper();
        return fields;
    }

    // Where a person points at a grid's cell: the record's line and the field's column, in the
    // coordinates of the grid's cell area.
    static QWidget *cellArea(TKIVDBGrid *grid)
    {
        return static_cast<QAbstractScrollArea *>(grid->Handle())->viewport();
    }
    static QRect cellOf(TKIVDBGrid *grid, const QString &field, int line)
    {
        for (int i = 0; i < grid->VectorCount(); ++i)
            if (grid->Columns()->GetVector(i)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return grid->CellRect(i + grid->FixedCols(), line + grid->FixedRows()).toQRect();
        return {};
    }

    // The read question, then the move to "На исполнении" answered Yes: the card closed, the
    // resolution of document 1 stored with `type`, the new state after "Регистрация".
    void expectMovedOnWith(bool closed, const std::string &type)
    {
        EXPECT_EQ(shown(),
            (QStringList {u"Известить об ознакомлении с документом?"_s,
                u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s}));
        EXPECT_TRUE(closed);
        EXPECT_EQ(rows("select etypeid::text from flow_events where stateid = 101"),
            std::vector<std::string> {type});
        EXPECT_EQ(
            rows("select typeid::text from flow_states where baseid = 1 order by created, id"),
            (std::vector<std::string> {"11", "12"}));
    }
    // The resolution types list has its own parameters again, naming the resolutions of any state.
    static bool typesListParametersBack(TWizCardForm *card)
    {
        TDataSet *types = card->EventsTable()->FieldByName(u"EVENT_NAME"_s)->LookupDataSet();
        IrDataItem *stateType = GetDataSetParam(types, u"STATETYPEID"_s);
        return stateType && stateType->GetValue().isNull();
    }

    std::vector<std::string> rows(const std::string &sql)
    {
        const kivtest::PgResult result = watcher.query(sql);
        std::vector<std::string> values;
        for (std::size_t row = 0; row < result.rows.size(); ++row)
            values.push_back(result.text(row, result.columns.front()));
        return values;
    }

    QTemporaryDir folder;
    QString previous;
};

// Document 1 is unread: the card asks, stores the acknowledgement; on the resolutions tab the
// choice "Направить на исполнение" asks to move on to "На исполнении"; Yes inserts the state,
// clears the document's next state, writes the letters of the recipients with an e-mail for the
// new state and closes the card; another connection sees all of it.
TEST_F(DbDocFlowCard, aTransitionInsertsTheStateWritesTheLettersAndClosesTheCard)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QStringList questions;
    bool collapsedAtFirst = false;
    bool openAfterTab = false;
    bool closed = false;
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(1);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TMCardDM> dm {TMCardDM::Create(nullptr)};
        OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
        ASSERT_EQ(card->EventsDBGrid->GetDataSource(), dm->EventDS);
        ASSERT_EQ(card->NextEventsDBGrid->GetDataSource(), dm->NextEventsDS);
        ASSERT_EQ(card->LinksDBGrid->GetDataSource(), dm->LinkDS);
        ASSERT_EQ(card->StateDatesDBGrid->GetDataSource(), dm->StateDatesDS);
        card->Show();
        collapsedAtFirst = card->GridsCollapsed();
        card->CardPageControl->SetActivePage(card->EventsTabSheet);
        card->CardPageControlChange(card->CardPageControl);
        openAfterTab = !card->GridsCollapsed() && card->EventsTable()
            && card->EventsTable()->Active() && card->NextEventsTable()->Active();
        ASSERT_TRUE(openAfterTab);
        EXPECT_TRUE(card->RecipientsSelectable());
        EXPECT_EQ(card->DocumentTable(), doc->ObjTable());
        choose(card.get(), 101);
        closed = !card->Visible();
        for (const auto &request : presenter.requests)
            questions.append(request.text);
        card.reset();
        dm.reset();
        doc.reset();
    });
    EXPECT_TRUE(collapsedAtFirst);
    ASSERT_EQ(questions.size(), 2) << qPrintable(questions.join(u'\n'));
    EXPECT_EQ(questions[0], u"Известить об ознакомлении с документом?"_s);
    EXPECT_EQ(
        questions[1], u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s);
    EXPECT_TRUE(closed);
    // The operator's own read mark.
    EXPECT_EQ(rows("select userid::text from flow_user_views where docid = 1"),
        std::vector<std::string> {"1"});
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 1 order by created, id"),
        (std::vector<std::string> {"11", "12"}));
    EXPECT_EQ(rows("select coalesce(nextstate::text, 'null') from flow_documents where id = 1"),
        std::vector<std::string> {"null"});
    EXPECT_EQ(rows("select etypeid::text from flow_events where stateid = 101"),
        std::vector<std::string> {"101"});
    EXPECT_EQ(rows("select recipient from flow_letters order by recipient"),
        (std::vector<std::string> {"operator@example.test", "petrova@example.test"}));
    const std::vector<std::string> letter
        = rows("select lettertext from flow_letters where recipient = 'petrova@example.test'");
    ASSERT_EQ(letter.size(), 1u);
    const QString text = QString::fromStdString(letter.front());
    const QString link = u"http://"_s + NoticeHost() + u":8077/KIV/1/EVT/201/201"_s;
    EXPECT_TRUE(text.contains(u"<a href=\""_s + link + u"\">Исполнить поручение</a>"_s))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(u"Петрова Ирина Сергеевна"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"/KIV/1/1/R\">№ ВХ-1 от "_s)) << qPrintable(text);
    EXPECT_FALSE(text.contains(u'~')) << qPrintable(text);
    // The letter as a file, for a person or an HTML reader to open.
    const QString outputFolder
        = QCoreApplication::applicationDirPath() + u"/"_s + QStringLiteral(KIV_SHELL_TEST_OUTPUT);
    QDir().mkpath(outputFolder);
    QFile file(outputFolder + u"/letter-petrova.html"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(letter.front().data(), qint64(letter.front().size()));
}

// Document 2 waits in "На исполнении", moved on by the flow's administrator (ADM). No to the
// question takes the choice back; Yes on a normal card only hands the document over; the
// administrator's card moves it, without letters (the state left sends none).
TEST_F(DbDocFlowCard, theAdministratorMovesAndANoTakesTheChoiceBack)
{
    login = "ADM/adm2024";
    presenter.addAnswer(IDNO);
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QStringList questions;
    std::vector<std::string> afterNo;
    std::vector<std::string> statesAfterHandOver;
    bool normalClosed = false;
    bool buttonShown = false;
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(2);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TMCardDM> dm {TMCardDM::Create(nullptr)};
        {
            OwnedPtr<TWizMCardForm> card {TWizMCardForm::Create(nullptr)};
            card->Show();
            showOnResolutions(card.get());
            choose(card.get(), 201);
            TDataSet *events = card->EventsTable();
            EXPECT_EQ(events->FieldByName(u"ETYPEID"_s)->AsInteger(), 200);
            EXPECT_TRUE(events->FieldByName(u"ADATE"_s)->IsNull());
            EXPECT_EQ(events->FieldByName(u"NEXTSTATENAME"_s)->AsString(), QString());
            EXPECT_EQ(events->FieldByName(u"NEXTSTATE"_s)->AsInteger(), 0);
            afterNo = rows("select etypeid || '/' || coalesce(adate::text, 'null') "
                           "from flow_events where stateid = 103");
            choose(card.get(), 201);
            normalClosed = !card->Visible();
            statesAfterHandOver = rows("select typeid::text from flow_states where baseid = 2");
        }
        OwnedPtr<TWizMCardForm> admin {TWizMCardForm::Create(nullptr)};
        admin->SetDocAdminForm(true);
        admin->Show();
        showOnResolutions(admin.get());
        buttonShown = admin->NextStateBtn->Visible();
        EXPECT_EQ(admin->NextStatePanel->Caption(), u"Исполнено"_s);
        EXPECT_TRUE(admin->EventsDBGrid->ReadOnly());
        admin->NextStateBtnClick(admin->NextStateBtn);
        for (const auto &request : presenter.requests)
            questions.append(request.text);
        admin.reset();
        dm.reset();
        doc.reset();
    });
    ASSERT_EQ(questions.size(), 3) << qPrintable(questions.join(u'\n'));
    const QString toAdmin
        = u"Передать администратору документооборота для перевода в следующее состояние?\r(Исполнено)"_s;
    EXPECT_EQ(questions[0], toAdmin);
    EXPECT_EQ(questions[1], toAdmin);
    EXPECT_EQ(questions[2], u"Сохранить изменения и перейти в следующее состояние?\r(Исполнено)"_s);
    EXPECT_EQ(afterNo, std::vector<std::string> {"200/null"});
    EXPECT_TRUE(normalClosed);
    EXPECT_EQ(statesAfterHandOver, (std::vector<std::string> {"11", "12"}));
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 2 order by created, id"),
        (std::vector<std::string> {"11", "12", "13"}));
    EXPECT_EQ(rows("select coalesce(nextstate::text, 'null') from flow_documents where id = 2"),
        std::vector<std::string> {"null"});
    EXPECT_TRUE(rows("select id::text from flow_letters").empty());
}

// The flow as a person runs it: the folder "Документооборот", document 1 chosen in its list, the
// scenario "Карточка" from the main tool menu's "Сценарии". Its one step is the card, shown
// modally: the read question first, then the choice of "Направить на исполнение" on the
// resolutions tab asks to move on; Yes ends the step. The folder's frame "Резолюции" shows the
// new state and "письмо" holds the letters.
TEST_F(DbDocFlowCard, theCardScenarioOfTheFolderMovesTheChosenDocumentOn)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QStringList seen;
    QStringList framesStates;
    QString listState;
    bool acted = false;
    runCard([&] {
        TWinControl *panel = shelltest::folderPanel(10);
        ASSERT_NE(panel, nullptr);
        auto *frame = dynamic_cast<TCardFrame *>(panel->FindComponent(u"Резолюции"_s));
        ASSERT_NE(frame, nullptr);
        const WeakRef<TCardFrame> alive(frame);
        TDataSet *cardDocument = nullptr;
        TObjDM *documents = runFlowScenario(
            u"Карточка"_s, 1,
            [&](TWizCardForm *card) {
                cardDocument = card->DocumentTable();
                showOnResolutions(card);
                card->Handle()->grab().save(QCoreApplication::applicationDirPath() + u"/"_s
                    + QStringLiteral(KIV_SHELL_TEST_OUTPUT) + u"/card-scenario-resolutions.png"_s);
                ASSERT_TRUE(listsOpen(card));
                // Above the tabs the step shows the document itself.
                auto *fields = dynamic_cast<TKIVDBRecGrid *>(
                    card->WizParent()->FindComponent(u"Документ"_s));
                ASSERT_NE(fields, nullptr);
                EXPECT_EQ(fields->Parent(), card);
                EXPECT_TRUE(fields->Visible());
                ASSERT_NE(fields->GetDataSource(), nullptr);
                EXPECT_EQ(fields->GetDataSource()->DataSet(), card->DocumentTable());
                choose(card, 101);
                acted = true;
            },
            seen);
        ASSERT_NE(documents, nullptr);
        EXPECT_EQ(cardDocument, documents->ObjTable());
        // The folder's list shows the document's new state, still on that document.
        TDataSet *list = documents->ObjTable();
        ASSERT_TRUE(list->Active());
        EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 1);
        listState = list->FieldByName(u"STATENAME"_s)->AsString();
        ASSERT_TRUE(alive);
        TDataSet *states = frame->StatesDBGrid->GetDataSource()
            ? frame->StatesDBGrid->GetDataSource()->DataSet()
            : nullptr;
        ASSERT_NE(states, nullptr);
        ASSERT_TRUE(states->Active());
        for (states->First(); !states->Eof(); states->Next())
            framesStates.append(states->FieldByName(u"STATENAME"_s)->AsString());
    });
    EXPECT_TRUE(acted);
    EXPECT_EQ(listState, u"На исполнении"_s);
    EXPECT_EQ(seen, QStringList {u"Карточка - Карточка документа"_s});
    EXPECT_EQ(shown(),
        (QStringList {u"Известить об ознакомлении с документом?"_s,
            u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s}));
    // The card found the frame's lists open; it leaves them open, read again.
    EXPECT_EQ(framesStates.size(), 2) << qPrintable(framesStates.join(u", "_s));
    EXPECT_TRUE(framesStates.contains(u"На исполнении"_s))
        << qPrintable(framesStates.join(u", "_s));
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 1 order by created, id"),
        (std::vector<std::string> {"11", "12"}));
    EXPECT_EQ(rows("select recipient from flow_letters order by recipient"),
        (std::vector<std::string> {"operator@example.test", "petrova@example.test"}));
}

// The folder's administrator's card: document 2, handed over to the administrator on its way to
// "Исполнено", shows the button "Переход" with the state its resolution names; the button moves
// it on, and the folder's list shows the new state.
TEST_F(DbDocFlowCard, theAdministratorsCardOfTheFolderMovesAHandedOverDocumentOn)
{
    login = "ADM/adm2024";
    watcher.query("update flow_events set etypeid = 201, adate = current_date where stateid = 103");
    presenter.addAnswer(IDYES);
    QStringList seen;
    QString nextState;
    QString listState;
    bool acted = false;
    runCard([&] {
        TObjDM *documents = runFlowScenario(
            u"КарточкаАдминистратора"_s, 2,
            [&](TWizCardForm *card) {
                EXPECT_TRUE(card->DocAdminForm());
                showOnResolutions(card);
                ASSERT_TRUE(listsOpen(card));
                EXPECT_TRUE(card->NextStateBtn->Visible());
                nextState = card->NextStatePanel->Caption();
                card->NextStateBtnClick(card->NextStateBtn);
                acted = true;
            },
            seen);
        ASSERT_NE(documents, nullptr);
        TDataSet *list = documents->ObjTable();
        ASSERT_TRUE(list->Active());
        EXPECT_EQ(list->FieldByName(u"ID"_s)->AsInteger(), 2);
        listState = list->FieldByName(u"STATENAME"_s)->AsString();
    });
    EXPECT_TRUE(acted);
    EXPECT_EQ(seen, QStringList {u"Карточка администратора - Перевод документа"_s});
    EXPECT_EQ(nextState, u"Исполнено"_s);
    EXPECT_EQ(shown(),
        QStringList {u"Сохранить изменения и перейти в следующее состояние?\r(Исполнено)"_s});
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 2 order by created, id"),
        (std::vector<std::string> {"11", "12", "13"}));
    EXPECT_EQ(listState, u"Исполнено"_s);
}

// The administrator's card of a user without the flow administrator's right (the operator) on
// document 2, handed over on its way to "Исполнено": "Переход" names the state but is disabled,
// and pressed all the same the server refuses the move with a lack of rights; nothing moves.
TEST_F(DbDocFlowCard, theAdministratorsMoveIsRefusedToAUserWithoutTheRight)
{
    watcher.query("update flow_events set etypeid = 201, adate = current_date where stateid = 103");
    bool enabled = true;
    QString caption;
    QString refusal;
    runCard([&] {
        ShownCard shown(2, true);
        ASSERT_TRUE(shown.ready());
        TWizMCardForm *admin = shown.card.get();
        enabled = admin->NextStateBtn->Enabled();
        caption = admin->NextStatePanel->Caption();
        presenter.addAnswer(IDYES);
        try {
            admin->NextStateBtnClick(admin->NextStateBtn);
        } catch (const Exception &e) {
            refusal = e.message();
        }
        EXPECT_EQ(admin->ModalResult(), mrNone);
    });
    EXPECT_EQ(caption, u"Исполнено"_s);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(refusal.contains(u"Недостаточно прав: документ из состояния «На исполнении» "
                                 u"переводит администратор документооборота"_s))
        << qPrintable(refusal);
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 2 order by created, id"),
        (std::vector<std::string> {"11", "12"}));
}

// Saving by hand, the move is saved by itself: the user said Yes to "Сохранить изменения и
// перейти …". Another connection sees the new state, the chosen resolution and the letters, and
// nothing is left to save.
TEST_F(DbDocFlowCard, withSavingByHandTheMoveSavesItself)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    bool manual = false;
    bool closed = false;
    bool leftToSave = true;
    runLoggedIn([&](TBrowForm *form) {
        manual = switchToManualSaving(form);
        ASSERT_TRUE(manual);
        ShownCard shown(1);
        ASSERT_TRUE(shown.ready());
        choose(shown.card.get(), 101);
        closed = !shown.card->Visible();
        leftToSave = MainDM()->CommitAction->Enabled();
    });
    EXPECT_FALSE(leftToSave);
    expectMovedOnWith(closed, "101");
    EXPECT_EQ(rows("select count(*)::text from flow_letters"), std::vector<std::string> {"2"});
}

// Another user moved the letter on while the card showed its old state.
enum class ConflictPost {
    Admin, // the administrator's "Переход"
    Next, // "Далее" (Ctrl+Enter) with a resolution chosen
    Down, // a resolution chosen in the grid, posted by moving off its row
    Save, // a resolution chosen in the grid, posted by Ctrl+S
};

struct ConflictCase
{
    const char *name;
    const char *login;
    int document;
    ConflictPost post;
    int answer; // to the read question or the move's
    const char *otherMove;
    int stateNow; // the type of the state the letter is in now
    const char *refusal;
    const char *lost; // what the refusal says of the choice given up; nil for nothing
};

const char kChoiceLost[] = "Карточка прочитана заново; выбранная резолюция «Направить на "
                           "исполнение» не сохранена.";

const ConflictCase kConflictCases[] = {
    {"administrator", "ADM/adm2024", 2, ConflictPost::Admin, IDYES,
        "select * from карточка_состояния_вст(2, 13)", 13,
        "Документ с кодом 2 уже в состоянии «Исполнено»", nullptr},
    {"next", "operator/demo123", 1, ConflictPost::Next, IDNO,
        "select * from карточка_состояния_вст(1, 12)", 12,
        "Документ с кодом 1 перешёл в состояние «На исполнении»", kChoiceLost},
    {"down", "operator/demo123", 1, ConflictPost::Down, IDNO,
        "select * from карточка_состояния_вст(1, 12)", 12,
        "Документ с кодом 1 перешёл в состояние «На исполнении»", kChoiceLost},
    {"save", "Петрова/весна2024", 1, ConflictPost::Save, IDNO,
        "select * from карточка_состояния_вст(1, 12)", 12,
        "Документ с кодом 1 перешёл в состояние «На исполнении»", kChoiceLost},
};

void PrintTo(const ConflictCase &c, std::ostream *out)
{
    *out << c.name;
}

class DbDocFlowCardConflict : public DbDocFlowCard, public testing::WithParamInterface<ConflictCase>
{ };

// The administrator's "Переход" (ADM on document 2), "Далее" with a resolution chosen, and a
// resolution chosen in the card's grid and posted there by Down or Ctrl+S (document 1) are refused
// as a change by another user, naming the state the letter is in; the card then shows that state,
// read again, not the one it was opened on, with its resolutions and nothing left in edit (and the
// administrator's move, which now leads nowhere, disabled). A resolution chosen and given up so is
// named in the refusal.
TEST_P(DbDocFlowCardConflict, theRefusedCardShowsTheLettersStateNow)
{
    const ConflictCase &c = GetParam();
    login = c.login;
    watcher.query("update flow_events set etypeid = 201, adate = current_date where stateid = 103");
    presenter.addAnswer(c.answer);
    int before = 0;
    int after = 0;
    QString refusal;
    bool moveEnabled = false;
    bool inEdit = true;
    bool followed = false;
    QStringList columnsBefore;
    QStringList columnsAfter {u"?"_s};
    runCard([&] {
        ShownCard opened(c.document, c.post == ConflictPost::Admin);
        ASSERT_TRUE(opened.ready());
        TWizMCardForm *card = opened.card.get();
        TDataSet *states = card->StatesTable();
        before = states->FieldByName(u"TYPEID"_s)->AsInteger();
        columnsBefore = shownColumns(card->EventsDBGrid);
        watcher.query(c.otherMove);
        switch (c.post) {
        case ConflictPost::Admin:
            ASSERT_TRUE(card->NextStateBtn->Enabled());
            try {
                card->NextStateBtnClick(card->NextStateBtn);
            } catch (const Exception &e) {
                refusal = e.message();
            }
            moveEnabled = card->NextStateBtn->Enabled();
            break;
        case ConflictPost::Next:
            QTest::keyClick(chooseInEdit(card, 101)->Handle(), Qt::Key_Return, Qt::ControlModifier);
            break;
        case ConflictPost::Down:
            QTest::keyClick(chooseInEdit(card, 101)->Handle(), Qt::Key_Down);
            break;
        case ConflictPost::Save:
            QTest::keyClick(chooseInEdit(card, 101)->Handle(), Qt::Key_S, Qt::ControlModifier);
            break;
        }
        // The card is read again once the refused post is over.
        QCoreApplication::processEvents();
        if (c.post != ConflictPost::Admin)
            refusal = shown().isEmpty() ? QString() : shown().last();
        EXPECT_EQ(card->ModalResult(), mrNone);
        inEdit = card->EventsTable()->State() != dsBrowse;
        after = states->FieldByName(u"TYPEID"_s)->AsInteger();
        followed = card->EventsTable()->FieldByName(u"ID"_s)->AsInteger()
            == states->FieldByName(u"ID"_s)->AsInteger();
        columnsAfter = shownColumns(card->EventsDBGrid);
    });
    EXPECT_NE(before, c.stateNow);
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << qPrintable(refusal);
    EXPECT_EQ(refusal.contains(u"не сохранена"_s), c.lost != nullptr) << qPrintable(refusal);
    if (c.lost) {
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.lost))) << qPrintable(refusal);
    }
    EXPECT_EQ(after, c.stateNow);
    EXPECT_FALSE(inEdit);
    EXPECT_TRUE(followed) << "the resolutions are the new state's";
    EXPECT_EQ(columnsAfter, columnsBefore) << "the grid shows the resolutions read again";
    EXPECT_TRUE(columnsBefore.contains(u"EVENT_NAME"_s)) << qPrintable(columnsBefore.join(u", "_s));
    EXPECT_FALSE(moveEnabled);
    EXPECT_EQ(rows("select etypeid::text from flow_events where stateid = 101"),
        std::vector<std::string> {"100"});
}

INSTANTIATE_TEST_SUITE_P(Cases, DbDocFlowCardConflict, testing::ValuesIn(kConflictCases),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// The administrator's card on a document whose resolution leads nowhere ("Регистрация" of
// document 1, nothing chosen): "Переход" names no state and is disabled, and pressed all the same
// it asks nothing and moves nothing.
TEST_F(DbDocFlowCard, theAdministratorsMoveWithoutANextStateDoesNothing)
{
    presenter.addAnswer(IDNO);
    bool enabled = true;
    QString caption = u"?"_s;
    runCard([&] {
        OwnedPtr<TObjDM> doc = document(1);
        ASSERT_NE(doc.get(), nullptr);
        OwnedPtr<TMCardDM> dm {TMCardDM::Create(nullptr)};
        OwnedPtr<TWizMCardForm> admin {TWizMCardForm::Create(nullptr)};
        admin->SetDocAdminForm(true);
        admin->Show();
        showOnResolutions(admin.get());
        ASSERT_TRUE(listsOpen(admin.get()));
        EXPECT_TRUE(admin->NextStateBtn->Visible());
        enabled = admin->NextStateBtn->Enabled();
        caption = admin->NextStatePanel->Caption();
        admin->NextStateBtnClick(admin->NextStateBtn);
        EXPECT_EQ(admin->ModalResult(), mrNone);
    });
    EXPECT_FALSE(enabled);
    EXPECT_EQ(caption, QString());
    EXPECT_EQ(shown(), QStringList {u"Известить об ознакомлении с документом?"_s});
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 1 order by created, id"),
        std::vector<std::string> {"11"});
}

// A double click on an offered job chooses, through the resolutions' "EVENT_NAME" lookup list,
// the resolution type whose first word is the job's: "Исполнить поручение" picks "Исполнить и
// доложить" (not the first type leading on, "Направить на исполнение"), which asks to move on
// to "На исполнении"; Yes stores that choice with the new state.
TEST_F(DbDocFlowCard, aDoubleClickOnAnOfferedJobChoosesTheMatchingResolutionType)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QString shownBefore;
    bool closed = false;
    runCard([&] {
        ShownCard shown(1);
        TWizMCardForm *card = shown.card.get();
        ASSERT_NE(card, nullptr);
        TDataSet *events = card->EventsTable();
        TDataSet *recipients = card->NextEventsTable();
        ASSERT_TRUE(listsOpen(card));
        TField *lookup = events->FindField(u"EVENT_NAME"_s);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->FieldKind(), fkLookup);
        shownBefore = lookup->AsString();
        ASSERT_TRUE(recipients->Locate(
            u"ID;JOBNAME"_s, VarArrayOf({Variant(0), Variant(u"Исполнить поручение"_s)}), {}));
        card->NextEventsDBGridDblClick(card->NextEventsDBGrid);
        closed = !card->Visible();
    });
    EXPECT_EQ(shownBefore, u"Без резолюции"_s);
    expectMovedOnWith(closed, "103");
}

// By hand: the resolution's "Резолюция" cell, its drop-down button and the list it drops show the
// types of the state's own type only; the entry clicked is the choice, and Ctrl+S posts it, which
// asks to move on. The lookup list serves the other rows with its own parameters afterwards.
TEST_F(DbDocFlowCard, theResolutionIsChosenFromTheCellsDropDownList)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    QStringList offered;
    bool parametersBack = false;
    bool closed = false;
    runCard([&] {
        ShownCard shown(1);
        ASSERT_TRUE(shown.ready());
        TWizMCardForm *card = shown.card.get();
        TKIVDBGrid *grid = card->EventsDBGrid;
        const QRect cell = cellOf(grid, u"EVENT_NAME"_s, 0);
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(cellArea(grid), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(grid->PickList(), nullptr);
        QTest::mouseClick(
            cellArea(grid), Qt::LeftButton, {}, QPoint(cell.right() - 6, cell.center().y()));
        QListWidget *list = grid->PickList();
        ASSERT_NE(list, nullptr) << "the drop-down button drops the list";
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        parametersBack = typesListParametersBack(card);
        const QList<QListWidgetItem *> item
            = list->findItems(u"Направить на исполнение"_s, Qt::MatchExactly);
        ASSERT_EQ(item.size(), 1);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item.front()).center());
        EXPECT_EQ(card->EventsTable()->FieldByName(u"ETYPEID"_s)->AsInteger(), 101);
        QTest::keyClick(grid->Handle(), Qt::Key_S, Qt::ControlModifier);
        closed = !card->Visible();
    });
    QStringList ownTypes;
    for (const std::string &name :
        rows("select name from flow_eventtypes where statetypeid = "
             "(select typeid from flow_states where id = 101) order by id"))
        ownTypes << QString::fromStdString(name);
    EXPECT_EQ(offered, ownTypes);
    EXPECT_TRUE(offered.contains(u"Исполнить и доложить"_s)) << qPrintable(offered.join(u", "_s));
    EXPECT_TRUE(parametersBack);
    expectMovedOnWith(closed, "101");
}

// By hand: the resolution chosen in its cell and posted by Down, which moves off the row: the move
// asks to move on, and Yes closes the card; the key's own move finds the lists closed under it and
// adds no error to the transition that went through.
TEST_F(DbDocFlowCard, aResolutionPostedByMovingOffItsRowMovesOnWithoutAnError)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    bool closed = false;
    runCard([&] {
        ShownCard shown(1);
        ASSERT_TRUE(shown.ready());
        TWizMCardForm *card = shown.card.get();
        QTest::keyClick(chooseInEdit(card, 101)->Handle(), Qt::Key_Down);
        closed = !card->Visible();
    });
    expectMovedOnWith(closed, "101");
}

// "Далее" (Ctrl+Enter) on the card with its resolution row in edit.
struct NextCase
{
    const char *name;
    int type; // the resolution chosen; 0 leaves the row unchanged
    std::vector<int> answers;
    const char *refusal; // a check the server refuses with, by its name; nil for none
    bool asked; // the question of the transition comes up
    int result; // the card's modal result
    bool inEdit; // the row stays in edit with the choice
    std::string stored; // the resolution of document 1's state in the database
    std::vector<std::string> states;
    std::string letters; // how many notice letters were written
};

const NextCase kNextCases[] = {
    {"Yes", 101, {IDYES, IDYES}, nullptr, true, mrCancel, false, "101", {"11", "12"}, "2"},
    {"No", 101, {IDYES, IDNO}, nullptr, true, mrNone, false, "100", {"11"}, "0"},
    {"Refused", 101, {IDYES}, "без_исполнения", false, mrNone, true, "100", {"11"}, "0"},
    {"MoveRefused", 101, {IDYES, IDYES}, "без_перехода", true, mrNone, false, "101", {"11"}, "0"},
    {"Unchanged", 0, {IDYES}, nullptr, false, mrOk, false, "100", {"11"}, "0"},
};

void PrintTo(const NextCase &c, std::ostream *out)
{
    *out << c.name;
}

class DbDocFlowCardNext : public DbDocFlowCard, public testing::WithParamInterface<NextCase>
{ };

// "Далее" first posts a resolution row in edit, as moving off the row does: the flow's question
// comes up, and only Yes moves on (which ends the card). No takes the choice back, a refused post
// keeps the row in edit with the choice, a refused move leaves the card on the state it showed;
// all three keep the card open. A row in edit with nothing changed is let go and the step goes on.
TEST_P(DbDocFlowCardNext, postsTheResolutionInEditBeforeTheStepGoesOn)
{
    const NextCase &c = GetParam();
    const std::string refusal = c.refusal ? c.refusal : "";
    if (refusal == "без_исполнения")
        watcher.query("alter table flow_events add constraint без_исполнения "
                      "check (stateid <> 101 or etypeid <> 101)");
    if (refusal == "без_перехода")
        watcher.query("alter table flow_states add constraint без_перехода "
                      "check (baseid <> 1 or typeid <> 12)");
    for (int answer : c.answers)
        presenter.addAnswer(answer);
    int result = -1;
    bool inEdit = false;
    int kept = 0;
    bool statesBack = true;
    runCard([&] {
        ShownCard shown(1);
        ASSERT_TRUE(shown.ready());
        TWizMCardForm *card = shown.card.get();
        TDataSet *events = card->EventsTable();
        QTest::keyClick(chooseInEdit(card, c.type)->Handle(), Qt::Key_Return, Qt::ControlModifier);
        result = card->ModalResult();
        inEdit = events->Active() && events->State() == dsEdit;
        kept = inEdit ? events->FieldByName(u"ETYPEID"_s)->AsInteger() : 0;
        // A card left open still shows the state the document is in.
        if (TDataSet *states = card->StatesTable(); states && states->Active())
            statesBack
                = states->State() == dsBrowse && states->FieldByName(u"ID"_s)->AsInteger() == 101;
    });
    QStringList texts = shown();
    QStringList expected {u"Известить об ознакомлении с документом?"_s};
    if (c.asked)
        expected.append(u"Сохранить изменения и перейти в следующее состояние?\r(На исполнении)"_s);
    if (c.refusal) {
        ASSERT_EQ(texts.size(), expected.size() + 1) << qPrintable(texts.join(u'\n'));
        EXPECT_TRUE(texts.takeLast().contains(QString::fromUtf8(c.refusal)));
    }
    EXPECT_EQ(texts, expected) << qPrintable(texts.join(u'\n'));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(inEdit, c.inEdit);
    if (c.inEdit) {
        EXPECT_EQ(kept, c.type);
    }
    EXPECT_TRUE(statesBack);
    EXPECT_EQ(rows("select etypeid::text from flow_events where stateid = 101"),
        std::vector<std::string> {c.stored});
    EXPECT_EQ(rows("select typeid::text from flow_states where baseid = 1 order by created, id"),
        c.states);
    EXPECT_EQ(
        rows("select count(*)::text from flow_letters"), std::vector<std::string> {c.letters});
}

INSTANTIATE_TEST_SUITE_P(Cases, DbDocFlowCardNext, testing::ValuesIn(kNextCases),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// By hand: a double click on the offered job "Исполнить поручение" in the recipients grid, the
// first click moving to its row, chooses its resolution type and asks to move on; no cell editor
// takes the double click.
TEST_F(DbDocFlowCard, aDoubleClickOnTheOfferedJobsCellChoosesItsResolution)
{
    presenter.addAnswer(IDYES);
    presenter.addAnswer(IDYES);
    bool closed = false;
    bool parametersBack = false;
    runCard([&] {
        ShownCard shown(1);
        ASSERT_TRUE(shown.ready());
        TWizMCardForm *card = shown.card.get();
        TDataSet *recipients = card->NextEventsTable();
        ASSERT_TRUE(recipients->Locate(
            u"ID;JOBNAME"_s, VarArrayOf({Variant(0), Variant(u"Исполнить поручение"_s)}), {}));
        // A neighbouring row is current, the job's row shown beside it.
        TKIVDBGrid *grid = card->NextEventsDBGrid;
        recipients->Next();
        int offset = -1;
        if (recipients->Eof()) {
            recipients->Prior();
            offset = 1;
        }
        QCoreApplication::processEvents();
        const QRect cell = cellOf(grid, u"JOBNAME"_s, grid->GetCurrentRecord() + offset);
        ASSERT_FALSE(cell.isEmpty());
        kivtest::doubleClickAsDelivered(cellArea(grid), cell.center());
        closed = !card->Visible();
        parametersBack = typesListParametersBack(card);
    });
    EXPECT_TRUE(parametersBack);
    expectMovedOnWith(closed, "103");
}

// Who may change or delete a resolution the card shows: the resolutions grid offers the change
// (its cells) and the deletion (Ctrl+Delete) of a row only where the server would take it, by the
// row's own rights; the states list's deletion likewise.
struct RowRightsCase
{
    const char *name;
    const char *login;
    const char *setUp; // by another connection before the card opens; nil for nothing
    bool change;
    bool remove;
    bool removeState;
};

const RowRightsCase kRowRightsCases[] = {
    {"ownResolution", "operator/demo123", nullptr, true, true, true},
    {"anothersOpenResolution", "Петрова/весна2024", nullptr, true, false, false},
    {"anothersChoice", "Петрова/весна2024",
        "update flow_events set etypeid = 102, adate = current_date where stateid = 101", false,
        false, false},
    {"theAdministrator", "ADM/adm2024",
        "update flow_events set etypeid = 102, adate = current_date where stateid = 101", true,
        true, true},
};

void PrintTo(const RowRightsCase &c, std::ostream *out)
{
    *out << c.name;
}

class DbDocFlowCardRowRights : public DbDocFlowCard,
                               public testing::WithParamInterface<RowRightsCase>
{ };

// Document 1's registration holds the operator's resolution. The grid follows the rights; a
// Ctrl+Delete where deletion is not offered asks nothing and deletes nothing.
TEST_P(DbDocFlowCardRowRights, theCardsGridsOfferWhatTheServerTakes)
{
    const RowRightsCase &c = GetParam();
    login = c.login;
    if (c.setUp)
        watcher.query(c.setUp);
    presenter.addAnswer(IDNO);
    bool change = !c.change;
    bool remove = !c.remove;
    bool removeState = !c.removeState;
    QStringList asked;
    runCard([&] {
        ShownCard opened(1);
        ASSERT_TRUE(opened.ready());
        TWizMCardForm *card = opened.card.get();
        TKIVDBGrid *grid = card->EventsDBGrid;
        change = grid->CanEdit();
        remove = grid->CanDelete();
        TKIVDataSource *states = opened.dm->StateDS;
        ASSERT_NE(states, nullptr);
        removeState = states->CanDelete();
        if (!c.remove) {
            grid->SetFocus();
            QTest::keyClick(grid->Handle(), Qt::Key_Delete, Qt::ControlModifier);
        }
        asked = shown();
    });
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(remove, c.remove);
    EXPECT_EQ(removeState, c.removeState);
    EXPECT_EQ(asked, QStringList {u"Известить об ознакомлении с документом?"_s});
    EXPECT_EQ(rows("select sender::text from flow_events where stateid = 101"),
        std::vector<std::string> {"1"});
}

INSTANTIATE_TEST_SUITE_P(Cases, DbDocFlowCardRowRights, testing::ValuesIn(kRowRightsCases),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

// The flow folder's scenarios as the main tool menu's "Сценарии" offers them to each user: the
// card to everyone, the administrator's card only to whom its "Переход" is granted (ADM); for
// the others its item is there, disabled, as the access records disable a scenario. Clicked all
// the same, a disabled item runs nothing.
struct ScenarioOfferCase
{
    const char *name;
    const char *login;
    bool adminCard;
};

const ScenarioOfferCase kScenarioOfferCases[] = {
    {"operator", "operator/demo123", false},
    {"petrova", "Петрова/весна2024", false},
    {"adm", "ADM/adm2024", true},
};

void PrintTo(const ScenarioOfferCase &c, std::ostream *out)
{
    *out << c.name;
}

class DbDocFlowCardOffer : public DbDocFlowCard,
                           public testing::WithParamInterface<ScenarioOfferCase>
{ };

TEST_P(DbDocFlowCardOffer, theAdministratorsCardIsOfferedToTheAdministratorOnly)
{
    const ScenarioOfferCase &c = GetParam();
    login = c.login;
    bool card = false;
    bool adminCard = !c.adminCard;
    bool adminCardShown = false;
    QStringList steps;
    runCard([&] {
        TWinControl *panel = shelltest::folderPanel(10);
        ASSERT_NE(panel, nullptr);
        const auto item = [panel](const QString &name) {
            auto *wiz = dynamic_cast<TWiz *>(panel->FindComponent(name));
            return wiz ? shelltest::scenarioMenuItem(wiz, u"Сценарии"_s) : nullptr;
        };
        TMenuItem *cardItem = item(u"Карточка"_s);
        TMenuItem *adminItem = item(u"КарточкаАдминистратора"_s);
        ASSERT_NE(cardItem, nullptr);
        ASSERT_NE(adminItem, nullptr);
        const auto enabled = [](TMenuItem *menuItem) {
            auto *action = dynamic_cast<TCustomAction *>(menuItem->Action());
            return menuItem->Enabled() && action && action->Enabled();
        };
        card = enabled(cardItem);
        adminCard = enabled(adminItem);
        adminCardShown = adminItem->Visible();
        if (!c.adminCard) {
            auto driver = std::make_shared<shelltest::TStepDriver>();
            driver->wiz = dynamic_cast<TWiz *>(panel->FindComponent(u"КарточкаАдминистратора"_s));
            driver->post();
            adminItem->Click();
            driver->over = true;
            steps = driver->seen;
        }
    });
    EXPECT_TRUE(card);
    EXPECT_EQ(adminCard, c.adminCard);
    EXPECT_TRUE(adminCardShown);
    EXPECT_TRUE(steps.isEmpty()) << qPrintable(steps.join(u", "_s));
}

INSTANTIATE_TEST_SUITE_P(Cases, DbDocFlowCardOffer, testing::ValuesIn(kScenarioOfferCases),
    [](const auto &caseInfo) { return std::string(caseInfo.param.name); });

} // namespace kiv::docflowcard_db_test
