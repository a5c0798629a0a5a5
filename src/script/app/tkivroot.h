#pragma once

#include "env/kivenvintf.h"
#include "platform/classes/tobject.h"
#include "platform/classes/weakref.h"
#include "script/app/tkivpack.h"

#include <vector>

namespace kiv {

class TDataSet;
class TStringList;
class TYA;

// One work window or scenario of the application object: the master arguments it was opened
// with (0 sender, 1 master field, 2 list identifier, 3 list name, 4 script identifier, 5 list
// chain, 6 script chain), the components registered with it, and the runners of object scripts.
class TKIVRoot : public TKIVPack, public IrAppRoot
{
    KIV_CLASS(TKIVRoot, TKIVPack)

public:
    static void describe(ClassBuilder<TKIVRoot> &c);
    ~TKIVRoot() override;

    bool IsRoot() const override { return true; }

    TYA *MasterArgs() const { return m_args.get(); }
    // The owner of the master field's data set when the field is a data set's field, else the
    // main form.
    TComponent *Master() const;
    TObject *MasterField() const;
    TObject *MasterSender() const;
    // Argument `index` as text; "" beyond the arguments or for an object.
    QString MasterText(int index) const;
    // Sets a text argument within the arguments; nothing beyond them.
    void SetMasterText(int index, const QString &text) override;
    QString MasterListID() const { return MasterText(kMasterListID); }
    void SetMasterListID(const QString &id) { SetMasterText(kMasterListID, id); }
    QString MasterListName() const { return MasterText(kMasterListName); }
    void SetMasterListName(const QString &name) { SetMasterText(kMasterListName, name); }
    QString MasterScriptID() const { return MasterText(kMasterScriptID); }
    QString MasterListChain() const { return MasterText(kMasterListChain); }
    QString MasterScriptChain() const { return MasterText(kMasterScriptChain); }

    bool MasterListActive() const { return m_masterListActive; }
    void SetMasterListActive(bool active) { m_masterListActive = active; }
    // The chains split at ";".
    TStringList *MasterLists() const { return m_masterLists.get(); }
    TStringList *MasterScripts() const { return m_masterScripts.get(); }

    TDataSet *ValuesDataSet() const { return m_valuesDataSet; }
    void SetValuesDataSet(TDataSet *dataSet) override;

    // The components registered with the root, in order.
    const std::vector<TComponent *> &TrackedComponents() const { return m_tracked; }
    void AddTracked(TComponent *component);
    void RemoveTracked(TComponent *component);

    // The component held while the navigation tree changes node: True drops the held one without
    // a word, False releases it.
    bool NowChangeNode() const { return m_nowChangeNode; }
    void SetNowChangeNode(bool value) override;
    void HoldNodeComponent(TComponent *component) override;
    void ReleaseNodeComponent(TComponent *component) override;
    TComponent *HeldNodeComponent() const { return m_node; }

    TNotifyEvent AfterReadComponent;

    // Offers the call to each registered runner in order until one assigns the result.
    void RunRunners(Variant &result, TObject *sender, const QString &scriptId,
        const QString &listIds, TField *field);

    // IrAppRoot
    void RunObjScript(Variant &result, TObject *sender, const QString &scriptId,
        const QString &listIds, TField *field) override;
    TObject *GetMasterField() override { return MasterField(); }
    TObject *GetMasterSender() override { return MasterSender(); }
    TDataSet *GetValuesDataSet() override { return ValuesDataSet(); }
    QString GetMasterText(int index) override { return MasterText(index); }
    TStrings *GetMasterLists() override;
    bool GetMasterListActive() override { return MasterListActive(); }
    bool GetNowChangeNode() override { return NowChangeNode(); }

protected:
    // Takes the pending root arguments over (an empty array when there are none).
    explicit TKIVRoot(TComponent *owner);
    void Notification(TComponent *component, TOperation operation) override;
    // The root drops its free notices as it dies: its tracked list goes with them.
    void BeforeDestruction() override;

private:
    OwnedPtr<TYA> m_args;
    std::vector<TComponent *> m_tracked;
    bool m_masterListActive = true;
    OwnedPtr<TStringList> m_masterLists;
    OwnedPtr<TStringList> m_masterScripts;
    TDataSet *m_valuesDataSet = nullptr;
    TComponent *m_node = nullptr;
    bool m_nowChangeNode = false;
};

// The root the component belongs to: the first root up its owners; nil outside every root.
TKIVRoot *OwningKIVRoot(TComponent *component);

} // namespace kiv
