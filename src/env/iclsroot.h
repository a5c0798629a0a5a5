#pragma once

#include "env/kivclsintf.h"

#include <cstdint>
#include <span>

namespace kiv {

class ClassInfo;
class TComponent;

// One byte per parameter of a native routine, in order: 0 and 4 a value parameter, 1 a
// by-reference one, 3 an open array, 2 (or any other byte) none for that index. A first byte of
// 2 means no parameters at all.
using TParamModes = std::span<const std::uint8_t>;

// The script host: the root of the declaration model, installed into the root environment by
// the root script class. The registration procedures (scriptregistration.h) forward to it.
// Member names read "Class.Member" or "Member" (a global), optionally followed by ":" and the
// value or result class; a registration that finds its member already declared, or its owner
// class unknown, creates nothing and answers nil.
class IClsRoot : public virtual IInterface
{
public:
    KIV_INTERFACE("{7E07796A-5F51-4C0A-875B-F09EB988DDEA}", IClsRoot)

    // The script class of a native class, created with its ancestors when missing; nil gives
    // the root class.
    virtual ICls *ClassDescOf(const ClassInfo *nativeClass) = 0;
    // A constant owned by `owner`; an existing constant of the name is answered unchanged.
    virtual ICompItem *AddConstTo(TComponent *owner, const QString &name, const Variant &value) = 0;
    virtual ICompItem *AddConst(const QString &name, const Variant &value) = 0;
    virtual IEntryItem *AddProc(const QString &name, TClsProc proc, TParamModes modes) = 0;
    // The result class follows ":" in the name ("Variant" when none).
    virtual IEntryItem *AddFunc(const QString &name, TClsProc proc, TParamModes modes) = 0;
    virtual ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) = 0;
    virtual ICompItem *AddIndexedProp(
        const QString &name, int indexCount, TClsProc getter, TClsProc setter)
        = 0;
    virtual IEntryItem *AddObjProc(const QString &name, const TClsObjProc &proc, TParamModes modes)
        = 0;
    virtual IEntryItem *AddObjFunc(const QString &name, const TClsObjProc &proc, TParamModes modes)
        = 0;
    virtual ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter)
        = 0;
    virtual ICompItem *AddObjIndexedProp(
        const QString &name, int indexCount, const TClsObjProc &getter, const TClsObjProc &setter)
        = 0;
    // The registered script class of the name; nil when none.
    virtual ICls *FindClassDesc(const QString &name) = 0;
    // The script class of the name, created when missing under the class the context stands
    // for (the root class for nil or any other context).
    virtual ICls *DeclareClass(IInterface *context, const QString &name) = 0;
    // An event adapter class (a descendant of the event package base).
    virtual void RegisterEventPackage(const ClassInfo *packageClass) = 0;
    // The native class the script class of the name describes; nil when none.
    virtual const ClassInfo *NativeClassOf(const QString &name) = 0;
};

} // namespace kiv
