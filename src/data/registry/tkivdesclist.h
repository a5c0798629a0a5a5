#pragma once

#include "data/descriptors/tlistdesc.h"
#include "data/registry/tdbdesclist.h"
#include "foundation/kivdbintf.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/variant.h"

#include <cstdint>
#include <unordered_set>

namespace kiv {

class TDataSet;
class TKIVDescList;

class IDescListRef : public virtual IInterface
{
public:
    KIV_INTERFACE("{C79DEC6F-F780-421D-A602-31ADC7D934D6}", IDescListRef)
    virtual TKIVDescList *GetDescList() = 0;
};

// The collection of every list descriptor; its items' components belong to the registry.
class TDescList : public TDBDescList
{
    KIV_CLASS(TDescList, TDBDescList)

public:
    TKIVDescList *Registry() const { return m_registry; }
    TListDesc *FindList(const QString &name) const
    {
        return static_cast<TListDesc *>(FindDesc(name));
    }
    TListDesc *ListAt(int index) const { return static_cast<TListDesc *>(Items(index)); }
    TComponent *GetParentComponent() const override;

protected:
    explicit TDescList(TKIVDescList *registry)
        : TDBDescList(TListDesc::classInfo())
        , m_registry(registry)
    { }

private:
    TKIVDescList *m_registry;
};

// The registry "Lists" of every list the program can show: filled from each alias's LISTS and
// LISTFLD tables, from list components of stored forms, and with the built-in lists.
class TKIVDescList : public TComponent, public IrLists, public IDescListRef
{
    KIV_CLASS(TKIVDescList, TComponent)

public:
    static void describe(ClassBuilder<TKIVDescList> &c);

    TDescList *Lists() const { return m_lists.get(); }
    // The links of all lists were resolved since the last list or property component loaded.
    bool LinksUpdated() const { return m_linksUpdated; }
    void ClearLinksUpdated() { m_linksUpdated = false; }
    // A list named "фп_гриднастройки" (any case) was added: the grid set-up procedures exist.
    bool HasGridSetups() const { return m_gridSetups; }

    // Found, or made with its list component.
    TListDesc *AddListDesc(const QString &name);
    // Nil when absent; the name in any letter case.
    TListDesc *FindList(const QString &name) const { return m_lists->FindList(name); }
    // Every row of an open LISTS data set, from the first; "ROOTID" must exist.
    void LoadListsFrom(TDataSet *dataSet);
    // Every row of an open LISTFLD data set; rows of unknown lists are skipped. "ROOTID",
    // "FieldName" and the other required columns must exist before any row is read.
    void LoadPropsFrom(TDataSet *dataSet);
    // Orders view 0 of each list and binds the property links; a NextFieldName chain that comes
    // back to a property ends there, with one log record.
    void ResolveLinks();
    // ResolveLinks once, until a list or property component loads again.
    void UpdateLinks();

    // A list component of the registry owns a component now: it may act on news of insertions.
    void HearsInsertions(TComponent *list);
    // Counts every time a component may have left the hearing of any registry: while it stands
    // where it stood when a list was put among the hearing, the list is still there.
    static std::uint64_t HearingDrops() { return s_hearingDrops; }

    IrListDesc *GetListDesc(const QString &name) override;
    void ListsHook() override { }
    TKIVDescList *GetDescList() override { return this; }

protected:
    explicit TKIVDescList(TComponent *owner);

    void Init() override;
    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;

private:
    void resolveList(TListDesc *list);

    OwnedPtr<TDescList> m_lists;
    // The components owned here that may act on news of an insertion (may hold some that no
    // longer do); while it is empty, such news goes to none of them.
    std::unordered_set<const TComponent *> m_hearing;
    std::uint64_t m_hearingChanges = 0;
    static std::uint64_t s_hearingDrops;
    // The list components are being freed with the registry.
    bool m_tearingDown = false;
    bool m_linksUpdated = false;
    bool m_gridSetups = false;
};

// The one registry, made on first call with the alias lists and the built-in lists.
TKIVDescList *DescLists();
// The registry when it exists; nil otherwise.
TKIVDescList *DescListsIfAny();
// Shut-down: frees the registry unless an owner frees it.
void DoneDescLists();

// In an application-server mode, the select procedure's text that the server is handed: on an
// Oracle-type server "SELECT * FROM TABLE(<name>(<parameter text>))", the name being the table of
// the registry's list of that name when it has one; elsewhere "EXEC " + the call text. Set through
// the data set's query text; nothing outside that mode or for a data set without a procedure.
// Name and parameters go in as they stand: they are the call as metadata and callers write it.
void SetAppServerProcSQL(TDataSet *dataSet);

// Two keys handed to a work window: the shell puts the selected row's "ID" into the second.
class TTwoKeys : public TPersistent
{
    KIV_CLASS(TTwoKeys, TPersistent)

public:
    Variant Key1;
    Variant Key2;

protected:
    TTwoKeys() = default;
};

} // namespace kiv
