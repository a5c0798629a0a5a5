#pragma once

#include "env/iclsroot.h"
#include "env/nativecallback.h"

#include <QString>

namespace kiv {

class ClassInfo;
class TCls;
class TEntryItem;
class TypeInfo;

// How native classes, native routines and event types become script classes.

// The script class of a native class, created with its ancestors when missing and described by
// its published properties; a persistent class also becomes creatable by name. A placeholder
// class made by name before (under the root class, with no native class) moves under its native
// parent. Nil gives the root class.
TCls *RegisterNativeClass(const ClassInfo *nativeClass);
// Declares the published properties of the native class in its script class, each once.
void DeclarePublishedProps(TCls *cls, const ClassInfo *nativeClass);

// The signature class of an event type: registered under the type's name, created under the
// base signature class of its method kind with one parameter per parameter of the type, and
// offered to the registered event adapters.
TCls *EventSignatureClass(const TypeInfo *eventType);

enum class TEntryKind { Procedure, Function };
// A native routine "[Class.]Name[:ResultClass]" with its signature class (shared by routines of
// the same kind, modes and result class). Nil when the owner class is not registered or already
// has an own item of the name.
TEntryItem *AddNativeEntry(
    const QString &name, TEntryKind kind, const TNativeCallback &routine, TParamModes modes);
// "TProcedureCls_" or "TFunctionCls_", the decimal digits of the mode bytes, and for a function
// "_" and the result class.
QString SignatureName(TEntryKind kind, TParamModes modes, const QString &resultClass);

// Adds an event adapter (a descendant of TEventPackage) once and offers it to every registered
// signature class that has none. Anything else raises TKIVError.
void RegisterEventAdapter(const ClassInfo *adapter);
// Forgets the registered adapters (shut-down of the model).
void ClearEventAdapters();

} // namespace kiv
