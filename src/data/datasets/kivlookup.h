#pragma once

#include "data/datasets/tkivzeossplist.h"
#include "platform/classes/tcomponent.h"
#include "platform/classes/weakref.h"
#include "platform/core/interface.h"

#include <QHash>

namespace kiv {

class TDataSet;
class TListDesc;

// A lookup data set that can be pointed at the list it looks values up in.
class ILookupListHolder : public virtual IInterface
{
public:
    KIV_INTERFACE("{5B0E7C41-2D6A-4F0B-9E55-7A3C1D2B8F60}", ILookupListHolder)
    virtual void SetLookupList(TListDesc *list) = 0;
};

// Keeps the lookup data sets of the lists: one per list, owned by the keeper and named "LU_" +
// the list's object text. The first keeper made is the process's (LookupKeeper). Stored form
// texts can create lookup data sets by name, so a name is only ever resolved through the
// keeper's own map of the names it gave, never by turning the text back into an object.
class TKIVLookup : public TComponent
{
    KIV_CLASS(TKIVLookup, TComponent)

public:
    static void describe(ClassBuilder<TKIVLookup> &c);

    // The descriptor is a list (TListDesc) or a list component (TKIVDataListDesc). The link
    // list's own lookup data set when it has one, else the keeper's (made on first need, of
    // the lookup class for the list's kind); nil for no list or no class (application-server
    // mode).
    TDataSet *GetLookupDataSet(TObject *descriptor);
    // Every list of the registry, when the keeper has an owner and the registry lists any.
    void CreateAll();
    // The list the keeper named so; nil for a name it never gave or a list freed since.
    TListDesc *ListOfName(const QString &name) const;

protected:
    explicit TKIVLookup(TComponent *owner)
        : TComponent(owner)
    { }

    void Init() override;
    void runDestruction() override;

private:
    QHash<QString, WeakRef<TListDesc>> m_names;
};

// The process's keeper; nil while none lives.
TKIVLookup *LookupKeeper();
// Every open lookup data set of the lists (the keeper's and the link lists' own) reads its rows
// again and goes back to the row it was on; then the open data sets of the program's connections
// that look values up in them take those values again, a row in edit keeping what was typed (a
// data set whose typed text does not go into its fields is left as it is). The number re-read.
int RefreshLookups();

// The class of lookup data sets for a list kind; nil in an application-server mode.
const ClassInfo *LookupClassOf(TKIVListKind kind);

// The lookup data set: a read-only procedure list over the linked list. A blank list
// identifier is taken, at open, from the name the keeper gave it.
class TKIVLookupZeos : public TKIVZeosSPList, public ILookupListHolder
{
    KIV_CLASS(TKIVLookupZeos, TKIVZeosSPList)

public:
    static void describe(ClassBuilder<TKIVLookupZeos> &c);

    // The list's alias and procedure; parameters marked input; read-only.
    void SetLookupList(TListDesc *list) override;
    // "A_…" text, "D_…" date and time, anything else integer.
    static TFieldType LookupParamType(const QString &name);
    // Parameters without a direction become input; those not bound get LookupParamType.
    void TypeUnboundParams();
    // A blank list identifier from the keeper's map of the names it gave; false when the name
    // is none of them (or its list was freed) and the identifier stays blank.
    bool TakeListFromName();

    // Blank keys answer Null. The list's cache first when the list caches lookups; then the
    // leading parameter keys set the parameters and the rest is located.
    Variant Lookup(
        const QString &keyFields, const Variant &keyValues, const QString &resultFields) override;
    // A list without parameters has nothing to choose again.
    void Requery() override;

protected:
    explicit TKIVLookupZeos(TComponent *owner)
        : TKIVZeosSPList(owner)
    { }

    void DoBeforeOpen() override;

private:
    Variant locateLookup(
        const QString &keyFields, const Variant &keyValues, const QString &resultFields);
};

} // namespace kiv
