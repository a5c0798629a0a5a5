#pragma once

#include "env/kivclsintf.h"
#include "platform/core/dispatchlike.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kiv {

class ClassInfo;
class TComponent;
class TStream;
class TStrings;

// One byte per parameter of a native routine, in order: 0 and 4 a value parameter, 1 a
// by-reference one, 3 an open array, 2 (or any other byte) none for that index. A first byte of
// 2 means no parameters at all.
using TParamModes = std::span<const std::uint8_t>;

// A native routine as one record: what the entry-record forms of AddProc take. The host has no
// use for them (they always raise); the shape is kept so that a caller written against them
// fails loudly rather than silently.
struct TClsProcEntry
{
    QString Name;
    TClsProc Proc = nullptr;
    std::vector<std::uint8_t> Modes;
};
struct TClsObjProcEntry
{
    QString Name;
    TClsObjProc Proc;
    std::vector<std::uint8_t> Modes;
};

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
    // The late-bound view of an object, its class registered as ClassDescOf does: a call by
    // name runs the routine of that name registered with the object's script class or an
    // ancestor, with the object as the instance. The view holds the object weakly and answers
    // IClsIntf with it. Nil for nil.
    virtual std::shared_ptr<IDispatchLike> DispatchOf(TObject *object) = 0;
    // No effect and no caller.
    virtual void ReservedOperation1(TObject *argument) = 0;
    virtual void ReservedOperation2(TObject *argument) = 0;
    // Always raise the platform's exception: routines are registered by name (AddProc).
    virtual IEntryItem *AddProcEntry(const TClsProcEntry &entry) = 0;
    virtual IEntryItem *AddObjProcEntry(const TClsObjProcEntry &entry) = 0;
    // An event adapter class (a descendant of the event package base).
    virtual void RegisterEventPackage(const ClassInfo *packageClass) = 0;
    // The native class the script class of the name describes; nil when none.
    virtual const ClassInfo *NativeClassOf(const QString &name) = 0;
    // Compiles a program text (the stream is rewound first) into a temporary entry freed
    // afterwards: the main block never runs, while the routines and classes it declares stay in
    // the model for later scripts and formulas. Answers the error's text, empty on success; never
    // raises.
    virtual QString CompileProgram(TStream *source) = 0;
    // Component preparation. Hosts without it read no handler names (nil), prepare nothing and
    // declare nothing.
    // Records the handler name met while `readingRoot` is read; answers the holder the reader
    // keeps as the event's code until the component is prepared.
    virtual const void *AddMethodName(TComponent *readingRoot, const QString &name)
    {
        (void)readingRoot;
        (void)name;
        return nullptr;
    }
    // Gives the component its site class, declares its named components there, compiles the
    // code lines (when given) and, with bindEvents, binds the events read to the routines. Answers
    // the compile error's text, empty on success.
    virtual QString PrepareComponent(
        TStrings *codeLines, TComponent *component, bool bindEvents, const QString &codeName)
    {
        (void)codeLines;
        (void)component;
        (void)bindEvents;
        (void)codeName;
        return {};
    }
    // Declares the named owned components of a component made by a script as fields of their
    // native script classes.
    virtual void DeclareComponentFields(TComponent *component) { (void)component; }
};

} // namespace kiv
