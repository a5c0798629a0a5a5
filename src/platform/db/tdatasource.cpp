/*
 * Keeps one data set and a list of data links in step: the links hear the data set's events and
 * the source holds a copy of its state. Events come in through DataEvent. A state event makes
 * updateState work out the state again, and setState tells the links and handlers when it differs;
 * other events go to the links first and then to the source's own handlers, unless the source is
 * inactive. Both paths walk a copy of the link list, since a link may detach while it is being
 * told.
 */
#include "platform/db/tdatasource.h"

#include "platform/db/dbmessages.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"

#include <QVarLengthArray>

#include <algorithm>

namespace kiv {

void TDataSource::describe(ClassBuilder<TDataSource> &c)
{
    c.prop(QStringLiteral("AutoEdit"), &TDataSource::AutoEdit, &TDataSource::SetAutoEdit)
        .defaultValue(true);
    c.prop(QStringLiteral("DataSet"), &TDataSource::DataSet, &TDataSource::SetDataSet);
    c.prop(QStringLiteral("Enabled"), &TDataSource::Enabled, &TDataSource::SetEnabled)
        .defaultValue(true);
    c.prop(QStringLiteral("State"), &TDataSource::State).stored(false);
    c.prop(QStringLiteral("OnStateChange"), &TDataSource::OnStateChange);
    c.prop(QStringLiteral("OnDataChange"), &TDataSource::OnDataChange);
    c.prop(QStringLiteral("OnUpdateData"), &TDataSource::OnUpdateData);
}

TDataSource::TDataSource(TComponent *owner)
    : TComponent(owner)
{ }

TDataSource::~TDataSource() = default;

// Destroying comes first so that setState, which tests csDestroying, can skip the handlers while
// the data set is let go. The links are detached through a copy, because removeLink erases from
// m_links.
void TDataSource::runDestruction()
{
    Destroying();
    for (TDataLink *link : std::vector<TDataLink *>(m_links))
        link->SetDataSource(nullptr);
    SetDataSet(nullptr);
    TComponent::runDestruction();
}

void TDataSource::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_dataSet)
        SetDataSet(nullptr);
}

bool TDataSource::IsLinkedTo(TDataSet *dataSet) const
{
    // Climbs from the data set to its master source, then to that source's data set, until this
    // source or the end of the chain is reached. The walk ends because SetDataSet refuses a link
    // that would close a circle.
    while (dataSet) {
        const TDataSource *master = dataSet->GetDataSource();
        if (!master)
            break;
        if (master == this)
            return true;
        dataSet = master->DataSet();
    }
    return false;
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // Tested before anything changes, so a refused data set leaves the present link as it was.
    if (dataSet && IsLinkedTo(dataSet))
        DatabaseError(DbMessage::CircularLink, {}, this);
    if (m_dataSet) {
        m_dataSet->removeDataSource(this);
        m_dataSet->RemoveFreeNotification(this);
    }
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->addDataSource(this);
        m_dataSet->FreeNotification(this);
    }
    updateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    updateState();
}

void TDataSource::Edit()
{
    // m_state is dsInactive while the source is disabled, so a disabled source does not start an
    // edit even when its data set is browsing.
    if (m_autoEdit && m_state == dsBrowse && m_dataSet)
        m_dataSet->Edit();
}

void TDataSource::updateState()
{
    setState(m_enabled && m_dataSet ? m_dataSet->State() : dsInactive);
}

void TDataSource::setState(TDataSetState state)
{
    if (state == m_state)
        return;
    const TDataSetState prior = m_state;
    // The new state is stored before the links are told, so State() already answers with it and a
    // nested call with the same state returns at the top.
    m_state = state;
    for (TDataLink *link : std::vector<TDataLink *>(m_links))
        link->DataEvent(deUpdateState, 0);
    if (ComponentState().contains(csDestroying))
        return;
    OnStateChange(this);
    // Leaving dsInactive means there is data to show for the first time: going from dsInactive to
    // dsBrowse fires both handlers, from dsBrowse to dsEdit just OnStateChange.
    if (prior == dsInactive)
        OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info)
{
    if (event == deUpdateState) {
        updateState();
        return;
    }
    if (m_state == dsInactive)
        return;
    // The links present at the start, each while it is still present; a single one directly.
    if (m_links.size() == 1) {
        m_links.front()->DataEvent(event, info);
    } else if (!m_links.empty()) {
        const QVarLengthArray<TDataLink *, 8> links(m_links.begin(), m_links.end());
        for (TDataLink *link : links) {
            // An earlier link's reaction may have removed this one, so its pointer is looked up in
            // the live list before it is used.
            if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
                link->DataEvent(event, info);
        }
    }
    switch (event) {
    case deFieldChange:
        // For a field change, info carries the field's pointer; the cases below pass nullptr, as
        // no single field is meant.
        OnDataChange(this, reinterpret_cast<TField *>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        OnUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::addLink(TDataLink *link)
{
    m_links.push_back(link);
}

void TDataSource::removeLink(TDataLink *link)
{
    std::erase(m_links, link);
}

} // namespace kiv
