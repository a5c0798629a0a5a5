#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/db/dbtypes.h"
#include "platform/db/tfield.h"

#include <cstdint>
#include <vector>

namespace kiv {

class TDataLink;
class TDataSet;

KIV_EVENT(TDataChangeEvent, void(TObject *, TField *), "Sender", "Field")

// Connects data links (grids, controls, detail data sets) to a data set and passes its data
// events on to them.
class TDataSource : public TComponent
{
    KIV_CLASS(TDataSource, TComponent)

public:
    static void describe(ClassBuilder<TDataSource> &c);

    TDataSet *DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool AutoEdit() const { return m_autoEdit; }
    void SetAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // The data set's state, dsInactive while disabled or without a data set.
    TDataSetState State() const { return m_state; }
    // Puts the data set into edit state when AutoEdit allows and it is browsing.
    void Edit();
    // Whether the data set is this source's data set or a detail of it further down the chain
    // of masters (a link that would close a circle).
    bool IsLinkedTo(TDataSet *dataSet) const;

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

    int LinkCount() const { return int(m_links.size()); }
    TDataLink *Links(int index) const { return m_links[std::size_t(index)]; }

    // Passes an event of the data set on to every link.
    virtual void DataEvent(TDataEvent event, std::intptr_t info);

protected:
    explicit TDataSource(TComponent *owner);
    ~TDataSource() override;

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    friend class TDataLink;
    friend class TDataSet;

    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);
    void updateState();
    void setState(TDataSetState state);

    TDataSet *m_dataSet = nullptr;
    std::vector<TDataLink *> m_links;
    TDataSetState m_state = dsInactive;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

} // namespace kiv
