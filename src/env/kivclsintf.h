#pragma once

#include "platform/core/interface.h"
#include "platform/core/variant.h"

#include <QString>

#include <functional>

namespace kiv {

class TObject;

// The interfaces the script engine's declaration model hands out for what a registration
// created. The items are owned by their script classes: the pointers are not counted and live as
// long as the item.

// A native routine as scripts call it: the result, the object the member is called on (nil for
// a global routine) and the arguments taken from the caller's stack, args[0..high]. A getter is
// called with one unassigned argument (high 0) and fills the result; a setter receives the new
// value as its one argument (high 0). A by-reference argument is written back from its slot.
using TClsProc = void (*)(Variant &result, TObject *instance, Variant *args, int high);
// The same shape bound to its receiver (a method of an object).
using TClsObjProc
    = std::function<void(Variant &result, TObject *instance, Variant *args, int high)>;

// Any named item of the model; the caption is its description (native registrations keep their
// help text there).
class ICompItem : public virtual IInterface
{
public:
    KIV_INTERFACE("{AA88A35B-9732-4B25-AF51-AA33EB6DA649}", ICompItem)
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString &caption) = 0;
};

// A read-only value with index arguments.
class IConstArrayItem : public virtual ICompItem
{
public:
    KIV_INTERFACE("{C86987F6-09F9-4680-BB4A-543C4D49DC28}", IConstArrayItem)
    KIV_INTERFACE_BASES(IConstArrayItem, ICompItem)
    virtual int GetDimCount() = 0;
    // The element of the instance at indexes[0..high].
    virtual void GetElement(Variant &result, TObject *instance, Variant *indexes, int high) = 0;
};

class IVarArrayItem : public virtual IConstArrayItem
{
public:
    KIV_INTERFACE("{EFA96A39-1A3C-424E-9EC3-8A17BE138126}", IVarArrayItem)
    KIV_INTERFACE_BASES(IVarArrayItem, IConstArrayItem)
    virtual void SetElement(TObject *instance, Variant *indexes, int high, const Variant &value)
        = 0;
};

// A container of named items.
class IComp : public virtual ICompItem
{
public:
    KIV_INTERFACE("{39781409-5254-460D-A33B-68063005A73A}", IComp)
    KIV_INTERFACE_BASES(IComp, ICompItem)
    virtual bool OwnItemExists(const QString &name) = 0;
};

// A script class. Shares its GUID text with IComp, from which it derives.
class ICls : public virtual IComp
{
public:
    KIV_INTERFACE("{39781409-5254-460D-A33B-68063005A73A}", ICls)
    KIV_INTERFACE_BASES(ICls, IComp)
    // A property of this class; the name may carry ":" and the value class. A setter of nil
    // makes it read-only. Nil when the class already has an own item of that name.
    virtual ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) = 0;
    virtual ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter)
        = 0;
};

// The object behind a counted wrapper (the script host's dispatch views). Nil once the object
// is freed: the wrapper holds it weakly.
class IClsIntf : public virtual IInterface
{
public:
    KIV_INTERFACE("{C16A7EE4-37DA-4CB4-BBC4-8804DC3A4758}", IClsIntf)
    virtual TObject *GetObject() = 0;
};

// A callable routine.
class IEntryItem : public virtual ICompItem
{
public:
    KIV_INTERFACE("{73C640A1-0364-4699-A57E-0EB21E4375F3}", IEntryItem)
    KIV_INTERFACE_BASES(IEntryItem, ICompItem)
    virtual void Call(Variant &result, TObject *instance, Variant *args, int high) = 0;
};

} // namespace kiv
