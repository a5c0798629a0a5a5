#pragma once

#include "shell/modules/kivobjdm.h"

namespace kiv {

class TDataSource;
class Variant;

// The navigation tree's data module: the roots, the path to a node and a node's children come
// from their own stored procedures, and the object table is kept on the selected node, so that
// the object window is rebuilt around it.
class TTreeDM : public TObjDM
{
    KIV_CLASS(TTreeDM, TObjDM)

public:
    static void describe(ClassBuilder<TTreeDM> &c);

    TDataSource *RootDS = nullptr;
    TDataSource *PathDS = nullptr;
    TDataSource *NodesDS = nullptr;
    // Nil without a data-set factory.
    TDataSet *RootQ() const { return m_rootQ; }
    TDataSet *PathQ() const { return m_pathQ; }
    TDataSet *NodesQ() const { return m_nodesQ; }

    // The current root: the first parameter of the roots' list (0 when null); reading opens it.
    int RootIdent();
    // 0 re-applies the current root.
    void SetRootIdent(int ident);

    // Positions the object table on the node: a single identifier, or an array of the leading
    // parameter values. Without `force` nothing re-opens when the table is already there.
    virtual void GotoNode(const Variant &value, bool force);

    void RootQBeforeScroll(TDataSet *dataSet);
    void RootQAfterScroll(TDataSet *dataSet);

    // Every data set but the object table gets its controls back.
    void EnsureControls(TDataSet *dataSet) override;

protected:
    using TObjDM::TObjDM;
    ~TTreeDM() override;

    void Init() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    TDataSet *m_rootQ = nullptr;
    TDataSet *m_pathQ = nullptr;
    TDataSet *m_nodesQ = nullptr;
    int m_lastRootIdent = 0;
};

// The tree data module created last; nil once it is freed.
TTreeDM *TreeDM();

// "TTreeDM.GotoNode(Value, Force)" as scripts call it: the instance must be a tree data module.
void TreeDMGotoNodeRoutine(Variant &result, TObject *instance, Variant *args, int high);
// Makes GotoNode a method of the script class TTreeDM.
void RegisterTreeDMScriptMethods();

} // namespace kiv
