#pragma once

#include "env/iclsroot.h"
#include "platform/classes/classinfo.h"
#include "platform/classes/typeinfo.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kiv {

// How native code makes its classes, constants, routines and properties visible to scripts.
// Each procedure forwards to the script host installed in the root environment (IClsRoot); all
// but ScriptClassOf raise TKIVError when no host is installed, which the start-up order rules
// out for every unit that registers after the script root. A registration whose member already
// exists, or whose owner class is not registered, answers nil and leaves the first one in force.
//
// Member names: "Member" (a global) or "Class.Member", optionally followed by ":" and the value
// or result class ("TSTRINGS.ADD:Integer", "TField.PropDesc:TPropDesc"); names are looked up
// ignoring case. Mode bytes: see TParamModes; an empty list means no parameters, as {2} does.

// The parts of a member name: the text after the first ":" is the value class; of the rest, the
// text before the first "." names the owner class and the text after it the member, applied again
// while the member still holds a ".", so only the last class and member count. An empty class
// name means the root class (a global). A name without a member raises TKIVError.
struct TMemberName
{
    QString ClassName;
    QString Name;
    QString ValueClass;
};
TMemberName SplitMemberName(const QString &text);

// The parameters the mode bytes declare, named "_0", "_1", ... by their index.
struct TModeParam
{
    QString Name;
    TParamFlags Flags;
};
std::vector<TModeParam> ParamsOfModes(TParamModes modes);

// The script class of the native class, created with its ancestors when missing (a persistent
// class also becomes creatable by name); nil when no host is installed. Nil gives the root
// class.
ICls *ScriptClassOf(const ClassInfo *nativeClass);
// ScriptClassOf for each, in order (not the class library's own registration).
void RegisterScriptClasses(std::initializer_list<const ClassInfo *> classes);
template<class... T> void RegisterScriptClasses()
{
    RegisterScriptClasses({T::classInfo()...});
}

// A constant of the root class; registered twice, it keeps its first value.
ICompItem *RegisterConst(const QString &name, const Variant &value);

IEntryItem *RegisterProc(const QString &name, TClsProc proc, TParamModes modes);
IEntryItem *RegisterProc(
    const QString &name, TClsProc proc, std::initializer_list<std::uint8_t> modes);
// The result class follows ":" ("Variant" when none).
IEntryItem *RegisterFunc(const QString &name, TClsProc proc, TParamModes modes);
IEntryItem *RegisterFunc(
    const QString &name, TClsProc proc, std::initializer_list<std::uint8_t> modes);
// "Class.Property[:ValueClass]"; a nil setter makes it read-only.
ICompItem *RegisterProp(const QString &name, TClsProc getter, TClsProc setter);
// The getter receives the indexes; the setter the indexes and then the value.
ICompItem *RegisterIndexedProp(
    const QString &name, int indexCount, TClsProc getter, TClsProc setter);

IEntryItem *RegisterObjProc(const QString &name, const TClsObjProc &proc, TParamModes modes);
IEntryItem *RegisterObjProc(
    const QString &name, const TClsObjProc &proc, std::initializer_list<std::uint8_t> modes);
IEntryItem *RegisterObjFunc(const QString &name, const TClsObjProc &proc, TParamModes modes);
IEntryItem *RegisterObjFunc(
    const QString &name, const TClsObjProc &proc, std::initializer_list<std::uint8_t> modes);
ICompItem *RegisterObjProp(
    const QString &name, const TClsObjProc &getter, const TClsObjProc &setter);
ICompItem *RegisterObjIndexedProp(
    const QString &name, int indexCount, const TClsObjProc &getter, const TClsObjProc &setter);

// The registered script class of the name; nil when none.
ICls *FindScriptClass(const QString &name);
// The script class of the name, created under the context's class when missing.
ICls *DeclareScriptClass(IInterface *context, const QString &name);
// An event adapter: a descendant of the event package base class.
void RegisterEventPackage(const ClassInfo *packageClass);
// The native class kept by the script class of the name; nil when none.
const ClassInfo *NativeScriptClassOf(const QString &name);

} // namespace kiv
