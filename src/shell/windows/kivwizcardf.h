#pragma once

#include "platform/db/dbtypes.h"
#include "shell/windows/kivwizf.h"

#include <QString>

#include <vector>

namespace kiv {

class TAlignedBitBtn;
class TDataSet;
class TDataSource;
class TKIVDBGrid;
class TKIVDataSource;
class TKIVFilterGroupBox;
class TPageControl;
class TPanel;
class TSplitter;
class TTabSheet;

// The height of the grids area while it is collapsed to its tab row.
inline constexpr int kCollapsedGridsHeight = 28;

// The document card: a scenario step over the card module's lists, on which a user of the
// document flow reads the current state, writes resolutions with their recipients, acknowledges
// having read the document and moves it to its next state (writing notice letters when the state
// left asks for them). The flow's rules live in the database and come through the lists' fields.
class TWizCardForm : public TWizForm
{
    KIV_CLASS(TWizCardForm, TWizForm)

public:
    static void describe(ClassBuilder<TWizCardForm> &c);

    bool DocAdminForm() const { return m_docAdminForm; }
    void SetDocAdminForm(bool on) { m_docAdminForm = on; }

    void FormShow(TObject *sender) override;
    void FormClose(TObject *sender, TCloseAction &action);
    void FormCreate(TObject *sender);
    void NextStateBtnClick(TObject *sender);
    // "Далее": the card's rows in edit are posted first; the step goes on only when they are.
    void WizNextMIClick(TObject *sender);
    void NextEventsDBGridDblClick(TObject *sender);
    void PopupMenuPopup(TObject *sender);
    void AddSendersMIClick(TObject *sender);
    void WizCopyRecMIClick(TObject *sender);
    void CardPageControlChange(TObject *sender);
    void CardPageControlChanging(TObject *sender, bool &allowChange);
    void CardPageControlMouseDown(
        TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void CardPageControlMouseUp(
        TObject *sender, TMouseButton button, TShiftState shift, int x, int y);
    void EventsSplitterDblClick(TObject *sender);

    void CollapseGrids();
    // The resolutions list's after-post: the question of the transition.
    void ResolutionAfterPost(TDataSet *dataSet);
    void MoveToNextState();
    void InsertNextState();
    void ClearDocumentNextState();
    void SendNoticeLetters(int newState);
    // The document and its states read again, the card on the state the document is in now (another
    // user moved it on); rows in edit on the card's lists are given up.
    void ReadCardAgain();
    // Linking the form to a closed list's source opens it.
    virtual void OpenActivePageLists();
    // The resolutions list's after-scroll.
    virtual void EventsTableAfterScroll(TDataSet *dataSet);
    // A post of the resolutions or recipients refused as a change by another user (the grid's
    // Down or Ctrl+S, "Далее"): the refusal says what was given up, and the card is read again,
    // on the state the document is in now, once the post is over.
    void CardListPostError(TDataSet *dataSet, EDatabaseError *error, TDataAction &action);

    // The lists found at show time; nil before.
    TDataSet *EventsTable() const { return m_events; }
    TDataSet *NextEventsTable() const { return m_nextEvents; }
    TDataSet *ChildTable() const { return m_child; }
    TDataSet *StatesTable() const { return m_states; }
    TDataSet *DocumentTable() const { return m_document; }
    bool GridsCollapsed() const;
    bool RecipientsSelectable() const { return m_selectable; }

    TAlignedBitBtn *NextStateBtn = nullptr;
    TShape *Shape1c = nullptr;
    TPanel *NextStatePanel = nullptr;
    TSplitter *EventsSplitter = nullptr;
    TPanel *OperPanel = nullptr;
    TPanel *AllGridsPanel = nullptr;
    TPageControl *CardPageControl = nullptr;
    TTabSheet *EventsTabSheet = nullptr;
    TTabSheet *BasedTabSheet = nullptr;
    TPanel *EventsPanel = nullptr;
    TKIVFilterGroupBox *EventsGroupBox = nullptr;
    TKIVDBGrid *EventsDBGrid = nullptr;
    TSplitter *NextEventsSplitter = nullptr;
    TKIVDBGrid *NextEventsDBGrid = nullptr;
    TPanel *BasedPanel = nullptr;
    TKIVDBGrid *ChildDBGrid = nullptr;
    TMenuItem *AddSendersMI = nullptr;

protected:
    using TWizForm::TWizForm;

    void Init() override;
    void BeforeDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

    // Each tab's panel is visible only for its own tab.
    virtual void ShowActivePanel();
    // The sources the form links itself to while shown.
    virtual QList<TDataSource *> LinkedSources() const;
    // The card module the grids are bound to; nil without one.
    TComponent *CardModule() const;
    // The grids left without a source bound to the card module's.
    virtual void BindGrids();
    // Binds a grid left without a source (its module bears another name) to the module's source.
    void BindToCardModule(TKIVDBGrid *grid, const QString &sourceName);
    void ReopenGrids();
    bool AllListsOpen() const;
    void LinkSource(TDataSource *source, bool link);
    // Posts the rows in edit on the card's lists, as moving off them does. False when the card
    // is to stay: a post refused (it throws), No to the flow's question, or the move it led to
    // ended the card.
    bool PostCardLists();

private:
    void readAcknowledgement();
    void postResolutionGuarded(const std::function<void(TDataSet *)> &change);
    void refreshResolution();
    void releaseEvents();
    void closeCard();
    // The administrator's "Переход" and the state it leads to, from the resolution shown; the
    // button only for a user the session's rights let move documents on.
    void showAdminMove();
    // The move saved at once: the user said Yes to saving the changes and moving on.
    void saveMove();
    // ReadCardAgain after a refusal, whose error stays the one the user is told.
    void readAgainKeepingTheRefusal();

    TKIVDataSource *m_eventsSource = nullptr;
    TKIVDataSource *m_nextEventsSource = nullptr;
    TKIVDataSource *m_childSource = nullptr;
    TDataSource *m_statesSource = nullptr;
    TDataSet *m_events = nullptr;
    TDataSet *m_nextEvents = nullptr;
    TDataSet *m_child = nullptr;
    TDataSet *m_states = nullptr;
    TDataSet *m_document = nullptr;
    int m_savedHeight = 0;
    bool m_tabPressed = false;
    bool m_selectable = false;
    bool m_guard = false;
    bool m_showing = false;
    bool m_docAdminForm = false;
    // A conflict's re-read queued by the lists' post error, not yet done.
    bool m_readAgainPending = false;
    // The flow's question after a post was answered No.
    bool m_declined = false;
    // Lists found open before the card linked them (a frame of the window shows them): opened
    // again, master first, once the card lets them go.
    std::vector<TDataSet **> m_foundOpen;
};

// The local machine's name for the links of notice letters.
QString NoticeHost();

} // namespace kiv
