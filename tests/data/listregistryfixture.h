#pragma once

#include "data/bindings/ipropcontrol.h"
#include "data/connections/tkivaliaslist.h"
#include "data/registry/tkivdesclist.h"
#include "data/services/tprogressitem.h"
#include "env/trootenv.h"
#include "foundation/kivlog.h"
#include "foundation/tcopersistent.h"
#include "support/datafixture.h"

#include <vector>

// A fresh list registry over two aliases, with the debug texts recorded.
namespace kiv::listtest {
using namespace Qt::StringLiterals;
using datatest::DataLayerTest;
using datatest::TProbeDataSet;

struct Column
{
    QString name;
    TFieldType type;
};

inline QStringList &debugTexts()
{
    static QStringList texts;
    return texts;
}

inline void recordDebugText(const QString &text)
{
    debugTexts() << text;
}

// A progress level that records its caption among the debug texts, so that a test sees both in
// the order they came.
class TRecordingProgress : public TProgressItem
{
    KIV_CLASS(TRecordingProgress, TProgressItem)

public:
    void Initialize(const QString &caption, int maximum) override
    {
        TProgressItem::Initialize(caption, maximum);
        debugTexts() << u"progress: "_s + caption;
    }

protected:
    using TProgressItem::TProgressItem;
};

// Levels are recorded while it lives.
struct RecordingProgressScope
{
    RecordingProgressScope() { SetProgressItemClass(TRecordingProgress::classInfo()); }
    ~RecordingProgressScope() { DoneProgressStack(); }
    RecordingProgressScope(const RecordingProgressScope &) = delete;
    RecordingProgressScope &operator=(const RecordingProgressScope &) = delete;
};

class KivListRegistry : public DataLayerTest
{
protected:
    KivListRegistry()
    {
        InitRootEnv();
        aliasList->ForceAlias(u"MAIN"_s)->SetDisplayName(u"Основная база"_s);
        aliasList->ForceAlias(u"STORE"_s)->SetDisplayName(u"Склад"_s);
        debugTexts().clear();
        setDebugHook(&recordDebugText);
    }
    ~KivListRegistry() override
    {
        setDebugHook(nullptr);
        if (TKIVDescList *registry = DescListsIfAny())
            registry->Free();
        aliasList.reset();
        ClearAliasLists();
        DoneRootEnv();
    }

    // An open in-memory table with those columns and rows (an invalid Variant leaves a Null).
    TProbeDataSet *table(const QString &name, const std::vector<Column> &columns,
        const std::vector<std::vector<Variant>> &rows)
    {
        TProbeDataSet *dataSet = TProbeDataSet::Create(owner());
        dataSet->SetName(name);
        for (const Column &column : columns)
            dataSet->FieldDefs()->Add(column.name, column.type, column.type == ftString ? 80 : 0);
        dataSet->Open();
        for (const std::vector<Variant> &row : rows) {
            dataSet->Append();
            for (size_t i = 0; i < row.size(); ++i)
                if (!row[i].isEmpty() && !row[i].isNull())
                    dataSet->Fields(int(i))->SetValue(row[i]);
            dataSet->Post();
        }
        return dataSet;
    }

    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
};

// Final lists in a collection of their own, outside any registry.
class FinalListsTest : public DataLayerTest
{
protected:
    ~FinalListsTest() override
    {
        descs.reset();
        ClearAliasLists();
    }

    TListDesc *list(const QString &name)
    {
        return static_cast<TListDesc *>(descs->ForceItem(name));
    }

    OwnedPtr<TKIVAliasList> aliasList {AliasListOf(nullptr)};
    OwnedPtr<TDBDescList> descs {TDBDescList::Create(TListDesc::classInfo())};
};

// A field's property control as the list controls make them.
class TProbePropControl : public TCoPersistent, public IPropControl
{
    KIV_CLASS(TProbePropControl, TCoPersistent)

public:
    static void describe(ClassBuilder<TProbePropControl> &c) { c.implements<IPropControl>(); }

    TPropControl *GetPropControl() override { return control; }
    TPropDesc *GetPropDesc() override { return prop; }

    TPropDesc *prop = nullptr;
    // The property controls come with the list controls; the lookup only hands the pointer on.
    TPropControl *control = nullptr;

protected:
    TProbePropControl() = default;
};

} // namespace kiv::listtest
