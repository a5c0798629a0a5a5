#pragma once

#include "data/connections/taliasdesclist.h"
#include "data/connections/tkivaliasdesc.h"
#include "env/kivenvintf.h"
#include "foundation/kivdbintf.h"

namespace kiv {

class TKIVAliasList;

// What resolves alias names for an object: an owner may offer its own alias list.
class IAliasListRef : public virtual IInterface
{
public:
    KIV_INTERFACE("{5B0F3E6A-2D7C-4E51-9A38-6C1D4F0B7E92}", IAliasListRef)
    virtual TKIVAliasList *GetAliasList() = 0;
};

// The program's aliases: the setup alias "  SETUP  " and the main alias "KIV", then those of the
// aliases table. It offers IrAliases (rolling every alias back) and stands in for the
// transaction and version actions (which do nothing here) only while no one else offers them.
class TKIVAliasList : public TAliasDescList,
                      public IrAliases,
                      public IrTrnCtrl,
                      public IrVerCtrl,
                      public IAliasListRef
{
    KIV_CLASS(TKIVAliasList, TAliasDescList)

public:
    static void describe(ClassBuilder<TKIVAliasList> &c);

    // Rolls every alias back, then tells the transaction actions nothing is pending.
    void RollbackAll() override;
    // For each transaction control of the alias's connection: collects the live changed data
    // sets, rolls back an open transaction, forgets work the connection lost, refreshes those
    // data sets keeping their keys (with their "MasterDataSetUpdate" data set) and clears their
    // changed mark.
    void RollbackAlias(TAliasDesc *alias);
    // Commits every connection of every alias that has an open transaction; only when all
    // commits succeeded and no connection lost its work are the transaction actions told that
    // nothing is pending. A failed commit raises, and so does lost work (kLostWork, after the
    // live connections are committed, and again at every commit until RollbackAll); both leave
    // the pending state as it was.
    void CommitAll();

    TKIVAliasList *GetAliasList() override { return this; }

    // The stand-in actions: nothing to do, nothing pending.
    bool GetState() override { return false; }
    bool Start() override { return false; }
    bool Stop() override { return false; }
    void SetState(bool) override { }
    bool Commit() override { return false; }
    bool Rollback() override { return false; }
    void SetPending(bool) override { }

protected:
    TKIVAliasList()
        : TAliasDescList(TKIVAliasDesc::classInfo())
    { }

    void Init() override;
    void runDestruction() override;
};

// The alias list in effect for the component: the one its owner chain offers (which becomes the
// current list), else the current list, else a new list that becomes both the current and the
// program's list.
TKIVAliasList *AliasListOf(TComponent *component);
// The object's IAliasListRef, else the program's list's (nil before one exists).
IAliasListRef *AliasListRefOf(TObject *object);
// The alias at the index of the list, of the current list when nil.
TAliasDesc *AliasAt(TKIVAliasList *list, int index);
// Shut-down: forgets the current and the program's list (their creators free them).
void ClearAliasLists();

// For a data set with IPrimaryKeyControl: re-reads it with its controls disabled and goes back to
// the record of the key it was on.
void RefreshKeepingKey(TDataSet *dataSet);

} // namespace kiv
