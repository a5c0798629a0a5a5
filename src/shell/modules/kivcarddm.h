#pragma once

#include "shell/modules/kivadm.h"

namespace kiv {

class TAction;
class TDataSet;
class TDataSource;
class TKIVDataSource;

// The document source of a card module: the object source of the last root's "ObjDM" when the
// module is made; nil without one (the lists then have no master).
TDataSource *CardDocumentSource();

// The document flow of the document window's object: its states, the resolutions of the current
// state, their recipients and the attached documents. The business rules live in the database;
// the actions carry the enabled states of their sources.
class TCardDM : public TActionDM
{
    KIV_CLASS(TCardDM, TActionDM)

public:
    static void describe(ClassBuilder<TCardDM> &c);

    TKIVDataSource *StateDS = nullptr;
    TKIVDataSource *EventDS = nullptr;
    TKIVDataSource *NextEventsDS = nullptr;
    TKIVDataSource *ChildDS = nullptr;
    TAction *StateIA = nullptr;
    TAction *StateEA = nullptr;
    TAction *StateDA = nullptr;
    TAction *EventIA = nullptr;
    TAction *EventEA = nullptr;
    TAction *EventDA = nullptr;
    TAction *NextEventIA = nullptr;
    TAction *NextEventEA = nullptr;
    TAction *NextEventDA = nullptr;

    // Nil without a data-set factory.
    TDataSet *StatesTable() const { return m_statesTable; }
    TDataSet *EventsTable() const { return m_eventsTable; }
    TDataSet *NextEventsTable() const { return m_nextEventsTable; }
    TDataSet *ChildTable() const { return m_childTable; }

    // A state is edited only while it is being inserted.
    void StateEAUpdate(TObject *sender);
    // The current state's and resolution's own "DA" and "EA" (the session user's rights to the
    // row, the server's judgement) decide whether it may be deleted or changed; a list without
    // the column leaves the row to the server.
    void StateDAUpdate(TObject *sender);
    void EventDAUpdate(TObject *sender);
    void EventEAUpdate(TObject *sender);
    // The recipient row's own "DA", "EA" and "IA" decide what may be done with it.
    void NextEventsTableADOAfterScroll(TDataSet *dataSet);
    // The grids post through the lists' own statements: the actions do nothing.
    void StateIAExecute(TObject *sender);
    void StateEAExecute(TObject *sender);
    void StateDAExecute(TObject *sender);
    void EventIAExecute(TObject *sender);
    void EventEAExecute(TObject *sender);
    void EventDAExecute(TObject *sender);
    void NextEventIAExecute(TObject *sender);
    void NextEventEAExecute(TObject *sender);
    void NextEventDAExecute(TObject *sender);

protected:
    using TActionDM::TActionDM;

    void Init() override;
    void Notification(TComponent *component, TOperation operation) override;

    // A list of the module, owned by the source's owner; nil without a source or factory.
    TDataSet *makeList(TDataSource *source, const QString &name, const QString &list,
        const QString &params, const QString &keys, TDataSource *master);
    // Forgets a list of the module that is going away.
    virtual void forget(TComponent *component);

    TDataSource *m_document = nullptr;

private:
    TDataSet *m_statesTable = nullptr;
    TDataSet *m_eventsTable = nullptr;
    TDataSet *m_nextEventsTable = nullptr;
    TDataSet *m_childTable = nullptr;
};

} // namespace kiv
