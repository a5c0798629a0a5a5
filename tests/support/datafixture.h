#pragma once

#include "data/connections/tconnectioncontrol.h"
#include "data/connections/tconnectiondesc.h"
#include "data/connections/tdbaliasdesc.h"
#include "data/datasets/tkivcounter.h"
#include "data/descriptors/tdatasetdesc.h"
#include "data/descriptors/tdatasetdesclist.h"
#include "foundation/kivdbintf.h"
#include "foundation/tobjectdesclist.h"
#include "platform/classes/weakref.h"
#include "platform/core/varianttesting.h"
#include "platform/db/tdatalink.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfield.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// Descriptors, data sets and connections for the data layer's tests: an in-memory data set that
// reads a named database object over a connection component, as the database bindings do.
namespace kiv::datatest {

class TProbeDataSet : public TMemDataSet, public IDataSetControl, public IConnectionRef
{
    KIV_CLASS(TProbeDataSet, TMemDataSet)

public:
    static void describe(ClassBuilder<TProbeDataSet> &c)
    {
        c.implements<IDataSetControl>();
        c.implements<IConnectionRef>();
    }

    QString objectName;
    TComponent *connection = nullptr;
    int openCount = 0;
    bool failOpen = false;

    QString GetObjectName() override { return objectName; }
    void SetObjectName(const QString &name) override { objectName = name; }
    TComponent *GetConnection() override { return connection; }

protected:
    using TMemDataSet::TMemDataSet;

    void InternalOpen() override;
};

// A connection component's control: connected while it has a component.
class TProbeConnControl : public TConnectionControl
{
    KIV_CLASS(TProbeConnControl, TConnectionControl)

public:
    bool GetConnected() const override { return HasComponent(); }
    TDataSet *GetDataSet(int) const override { return nullptr; }
    int GetDataSetCount() const override { return HasComponent() ? 0 : -1; }

protected:
    using TConnectionControl::TConnectionControl;
};

class TProbeConnection : public TComponent
{
    KIV_CLASS(TProbeConnection, TComponent)

protected:
    using TComponent::TComponent;
};

// Counts up from `next` and records the counter numbers it was asked for.
class TSequenceCounter : public TKIVCounter
{
    KIV_CLASS(TSequenceCounter, TKIVCounter)

public:
    int next = 0;
    std::vector<int> asked;

    int NextValue(int counterId) override
    {
        asked.push_back(counterId);
        return next++;
    }

protected:
    using TKIVCounter::TKIVCounter;
};

// The data events a data set sends to its links, with their arguments.
class RecordingLink : public TDataLink
{
public:
    std::vector<std::pair<TDataEvent, std::intptr_t>> events;

    int count(TDataEvent event) const;
    // The argument of the last such event; -1 when there was none.
    std::intptr_t lastInfo(TDataEvent event) const;

protected:
    void DataEvent(TDataEvent event, std::intptr_t info) override;
};

// The message of the exception the call raises; "<no exception>" when it raises none.
template<class Call> QString messageOf(Call &&call)
{
    try {
        call();
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

// The lines of every diagnostic-log file in the folder.
QStringList logLinesIn(const QString &folder);

// The stored published properties of an object as the text form's property list.
QString writtenProperties(TPersistent *object);

inline std::intptr_t infoOf(const TObject *object)
{
    return reinterpret_cast<std::intptr_t>(object);
}

class DataLayerTest : public ::testing::Test
{
protected:
    // Controls outside a descriptor's collection are freed by whoever made them.
    ~DataLayerTest() override;

    template<class T> T *track(T *control)
    {
        m_tracked.emplace_back(control);
        return control;
    }

    TComponent *owner() { return m_owner.get(); }

    // Open, with the fields ID (integer) and NAME (string) and no rows.
    TProbeDataSet *makeDataSet(const QString &name);

    RecordingLink &listen(TDataSet *dataSet);

    TConnectionDesc *connDesc(const QString &name);
    // The alias on a connection descriptor of the same name.
    TDBAliasDesc *alias(const QString &name);
    TDataSetDesc *list(const QString &name, TDBAliasDesc *aliasDesc, const QString &table = {});
    // A connection component bound to the connection descriptor.
    TProbeConnection *connect(TConnectionDesc *desc);

    OwnedPtr<TComponent> m_owner {TComponent::Create(nullptr)};
    std::vector<WeakRef<TObject>> m_tracked;
    // Freed before the data sources they watch.
    std::vector<std::unique_ptr<RecordingLink>> m_links;
    OwnedPtr<TObjectDescList> connections {TObjectDescList::Create(TConnectionDesc::classInfo())};
    OwnedPtr<TObjectDescList> aliases {TObjectDescList::Create(TDBAliasDesc::classInfo())};
    OwnedPtr<TObjectDescList> tables {TObjectDescList::Create(TDBObjectDesc::classInfo())};
    OwnedPtr<TDataSetDescList> lists {TDataSetDescList::Create()};
};

} // namespace kiv::datatest
