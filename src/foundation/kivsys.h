#pragma once

#include "foundation/tkiverror.h"
#include "platform/classes/interfacecomponentreference.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/constarg.h"
#include "platform/core/datetime.h"
#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"
#include "platform/ui/tcolor.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>

namespace kiv {

class TDataSet;
class TField;
class TFiler;
class TStream;
class TStrings;

// The lowest layer of the system's own code: assertions, interface lookup, owner and parent
// chains, published properties by name, object references in texts, and the shared value texts.
// Free functions without state, for the main thread.

// ---- Assertions and casts -------------------------------------------------------------------
// An object "is of" a class when its class is that class or inherits from it.

// The message of an assertion: one piece per entry, each beginning with a blank (see kivsys.cpp).
QString DescribeArgs(std::span<const ConstArg> args);
QString DescribeArgs(std::initializer_list<ConstArg> args);
[[noreturn]] void RaiseArgsError(std::span<const ConstArg> args);
[[noreturn]] void RaiseArgsError(std::initializer_list<ConstArg> args);
// The text of a text entry; "" for other kinds.
QString VarRecAnsiString(const ConstArg &entry);
// A string entry: a text kind other than a single character.
bool isStringEntry(const ConstArg &entry);

namespace detail {
[[noreturn]] void raiseCheckNil();
}

// Returns its argument; raises TKIVError when it is nil.
template<class T> T *CheckNil(T *pointer)
{
    if (!pointer)
        detail::raiseCheckNil();
    return pointer;
}

// The object when it is non-nil and of the class; raises TKIVError otherwise.
TObject *CheckClass(TObject *object, const ClassInfo *cls);
// As CheckClass, but nil passes.
TObject *CheckClassOrNil(TObject *object, const ClassInfo *cls);
// The object when it is of the class, else nil; never raises.
TObject *AsClassOrNil(TObject *object, const ClassInfo *cls);
// True only when both are given and the object is of the class.
bool InheritsFromClass(const TObject *object, const ClassInfo *cls);
// True and the object in `result` when it is non-nil and of the class; else false and nil.
bool TryCastObject(TObject *object, const ClassInfo *cls, TObject *&result);

template<class T> T *CheckClass(TObject *object)
{
    return static_cast<T *>(CheckClass(object, T::classInfo()));
}
template<class T> T *CheckClassOrNil(TObject *object)
{
    return static_cast<T *>(CheckClassOrNil(object, T::classInfo()));
}
template<class T> T *AsClassOrNil(TObject *object)
{
    return static_cast<T *>(AsClassOrNil(object, T::classInfo()));
}
template<class T> bool TryCastObject(TObject *object, T *&result)
{
    result = AsClassOrNil<T>(object);
    return result != nullptr;
}

// ---- Interface lookup -----------------------------------------------------------------------
// The out argument receives the interface (as the interface's own pointer, to be cast to it) and
// is nil whenever the answer is false. Nothing here raises.

// The object's own interface table only.
bool ObjectSupports(TObject *object, const InterfaceId &iid, void **intf);
// The system's one way to ask for a contract: the object's own interface table, then, for a
// component, the object bound to it (VCLComObject), whose answer counts only when it is success
// with a non-nil reference.
bool QueryObjectInterface(TObject *object, const InterfaceId &iid, void **intf);
// The object's IInterface (from its own table), then that interface's query.
bool QueryThroughUnknown(TObject *object, const InterfaceId &iid, void **intf);
// The interface's own query; false for nil. QueryIntf is the same routine.
bool IntfSupports(IInterface *source, const InterfaceId &iid, void **intf);
bool QueryIntf(IInterface *source, const InterfaceId &iid, void **intf);
bool IntfImplements(IInterface *source, const InterfaceId &iid);
bool ObjectImplements(TObject *object, const InterfaceId &iid);

// Owner and parent chains. The "InOwners"/"InParents" walks start at the component itself and
// use its own table only; the "Owner"/"Parent" searches start one step up and use
// QueryObjectInterface. Each answers the first hit.
bool FindInterfaceInOwners(TComponent *component, const InterfaceId &iid, void **intf);
bool FindInterfaceInParents(TComponent *component, const InterfaceId &iid, void **intf);
bool FindOwnerInterface(TComponent *component, const InterfaceId &iid, void **intf);
bool FindParentInterface(TComponent *component, const InterfaceId &iid, void **intf);
// Write `found` only on a hit: a reference already set stays as it was after a miss.
bool FindOwnerOfClass(TComponent *component, const ClassInfo *cls, TComponent *&found);
bool FindParentOfClass(TComponent *component, const ClassInfo *cls, TComponent *&found);
// Keep a reference filled: nothing when it is set; otherwise the search, and on a hit the
// component is registered for the found one's free notification (so that its Notification can
// clear the reference). Answer whether the reference is set afterwards.
bool LinkOwnerOfClass(TComponent *component, const ClassInfo *cls, TComponent *&reference);
bool LinkParentOfClass(TComponent *component, const ClassInfo *cls, TComponent *&reference);

namespace detail {
template<class I, class Query> bool typedQuery(I *&intf, Query &&query)
{
    void *found = nullptr;
    const bool ok = query(I::iid(), &found);
    intf = ok ? static_cast<I *>(found) : nullptr;
    return ok;
}
TComponent *componentBehind(IInterface *intf);
bool linkInterface(TComponent *component, IInterface *found);
} // namespace detail

template<class I> bool ObjectSupports(TObject *object, I *&intf)
{
    return detail::typedQuery(intf,
        [object](const InterfaceId &iid, void **out) { return ObjectSupports(object, iid, out); });
}
template<class I> bool QueryObjectInterface(TObject *object, I *&intf)
{
    return detail::typedQuery(intf, [object](const InterfaceId &iid, void **out) {
        return QueryObjectInterface(object, iid, out);
    });
}
template<class I> I *QueryObjectInterface(TObject *object)
{
    I *intf = nullptr;
    QueryObjectInterface(object, intf);
    return intf;
}
template<class I> bool IntfSupports(IInterface *source, I *&intf)
{
    return detail::typedQuery(intf,
        [source](const InterfaceId &iid, void **out) { return IntfSupports(source, iid, out); });
}
template<class I> bool FindInterfaceInOwners(TComponent *component, I *&intf)
{
    return detail::typedQuery(intf, [component](const InterfaceId &iid, void **out) {
        return FindInterfaceInOwners(component, iid, out);
    });
}
template<class I> bool FindInterfaceInParents(TComponent *component, I *&intf)
{
    return detail::typedQuery(intf, [component](const InterfaceId &iid, void **out) {
        return FindInterfaceInParents(component, iid, out);
    });
}
template<class I> bool FindOwnerInterface(TComponent *component, I *&intf)
{
    return detail::typedQuery(intf, [component](const InterfaceId &iid, void **out) {
        return FindOwnerInterface(component, iid, out);
    });
}
template<class I> bool FindParentInterface(TComponent *component, I *&intf)
{
    return detail::typedQuery(intf, [component](const InterfaceId &iid, void **out) {
        return FindParentInterface(component, iid, out);
    });
}
template<class T> bool FindOwnerOfClass(TComponent *component, T *&found)
{
    TComponent *hit = nullptr;
    if (!FindOwnerOfClass(component, T::classInfo(), hit))
        return false;
    found = static_cast<T *>(hit);
    return true;
}
template<class T> bool FindParentOfClass(TComponent *component, T *&found)
{
    TComponent *hit = nullptr;
    if (!FindParentOfClass(component, T::classInfo(), hit))
        return false;
    found = static_cast<T *>(hit);
    return true;
}
template<class T> bool LinkOwnerOfClass(TComponent *component, T *&reference)
{
    if (!reference && FindOwnerOfClass(component, reference))
        component->FreeNotification(reference);
    return reference != nullptr;
}
template<class T> bool LinkParentOfClass(TComponent *component, T *&reference)
{
    if (!reference && FindParentOfClass(component, reference))
        component->FreeNotification(reference);
    return reference != nullptr;
}
// Keep an interface reference filled in the same way; the component is registered for the free
// notification of the component behind the found interface (IInterfaceComponentReference).
template<class I> bool LinkOwnerInterface(TComponent *component, I *&reference)
{
    if (!reference && FindOwnerInterface(component, reference))
        detail::linkInterface(component, reference);
    return reference != nullptr;
}
template<class I> bool LinkParentInterface(TComponent *component, I *&reference)
{
    if (!reference && FindParentInterface(component, reference))
        detail::linkInterface(component, reference);
    return reference != nullptr;
}

// ---- Published properties by name ------------------------------------------------------------
// A nil object, a property that does not exist or one of a kind the routine does not take gives
// false, 0, nil or "" and changes nothing.

// Integer, character, enumeration, interface, class and wide-character properties.
std::int64_t GetOrdPropByName(TObject *object, const QString &name);
// Integer, character, enumeration, wide-character and 64-bit properties. Class and interface
// properties are refused: an integer is never written as a reference.
bool SetOrdPropByName(TObject *object, const QString &name, std::int64_t value);
QString GetStringPropByName(TObject *object, const QString &name);
bool SetStringPropByName(TObject *object, const QString &name, const QString &value);
// Class properties whose declared class is `cls` or inherits from it.
TObject *GetObjectPropByName(TObject *object, const QString &name, const ClassInfo *cls);
// Also requires a non-nil value of `cls` (nil can not be written this way).
bool SetObjectPropByName(
    TObject *object, const QString &name, TObject *value, const ClassInfo *cls);
TMethod GetMethodPropByName(TObject *object, const QString &name);
bool SetMethodPropByName(TObject *object, const QString &name, const void *code, void *data);
// As SetMethodPropByName, with the receiver first.
bool SetEventPropByName(TObject *object, const QString &name, void *data, const void *code);
// Ordinal kinds take the text as a decimal integer (64-bit for 64-bit properties), string kinds
// as it is. A text that is not a number raises EConvertError.
bool SetPropTextByName(TObject *object, const QString &name, const QString &text);

// ---- Components and object references --------------------------------------------------------

// "Name: TClass // Caption"; an empty name or caption is taken from the published "Name" or
// "Caption"; the parts that stay empty are left out with their separators. "" for nil.
QString DescribeComponent(const QString &name, const QString &caption, TObject *component);
// "Form.Control" finds the form among the top-level components (FindGlobalComponent) and the
// control among its components; a plain name is looked up among the start's own components.
TComponent *FindComponentByPath(TComponent *component, const QString &path);
void ChangeOwner(TComponent *component, TComponent *newOwner);
// Clears the variable, then frees the component behind the interface.
void FreeInterfacedComponent(IInterface *&intf);
template<class I> void FreeInterfacedComponent(I *&intf)
{
    IInterface *plain = intf;
    intf = nullptr;
    FreeInterfacedComponent(plain);
}

// Objects travel in texts as a decimal number: the serial of their registration with the
// live-object registry (kivco.h), which ObjectToStr makes when needed ("0" for nil). The text
// belongs to the object, not to its address: once the object is freed, StrToObject and
// StrToPointer answer nil for it, even when a new object lives at the same address. The texts
// stay valid within the process only. PointerToStr gives a registered live object's text, and
// the decimal address of any other pointer, which resolves to nil. A text that is not a number
// raises EConvertError.
QString ObjectToStr(TObject *object);
QString PointerToStr(const void *pointer);
TObject *StrToObject(const QString &text);
void *StrToPointer(const QString &text);

// Registers the class unless a class of its name is registered.
void EnsureClassRegistered(const ClassInfo *cls);

inline int IntMin(int a, int b)
{
    return a < b ? a : b;
}
inline int IntMax(int a, int b)
{
    return a > b ? a : b;
}

// ---- Streams and texts ------------------------------------------------------------------------

// "" on success, else the message of the exception caught.
QString SaveStringsToStream(TStrings *strings, TStream *stream);
// Creates or truncates the file and writes the text in UTF-8: "" on success, the message of a
// failed write; failing to create the file raises.
QString SaveTextToFile(const QString &text, const QString &fileName);

// ---- Component streams ------------------------------------------------------------------------
// The textual form is the text of a component stream (a form text); the binary form begins with
// its signature.

// Reads the textual form into the component (its properties and owned components); true.
// Conversion and reading errors raise.
bool ComponentFromText(const QString &text, TComponent *component);
// The textual form of the component; "" for nil or when its binary stream holds no more than the
// signature.
QString ComponentToText(TComponent *component);
// Writes the textual form (as ComponentToText) into the stream; nothing for nil arguments.
void ComponentToTextStream(TComponent *component, TStream *stream);
// Moves properties one entry at a time: with a reader, reads the next entry of a property list
// into the component; with a writer, writes the component's stored properties (the caller closes
// the list with WriteListEnd). Nothing for nil arguments.
void StreamComponentProperties(TComponent *component, TFiler *filer);

// ---- Blob fields -------------------------------------------------------------------------------
// A memo field holds a component in the textual form, any other blob field in the binary form.

// "" on success (and for a field that is not a blob field), else the message of the exception
// caught.
QString SaveBlobToStream(TField *field, TStream *stream);
// Replaces a blob field's content with the whole stream: "" or the exception's message.
QString LoadBlobFromStream(TStream *stream, TField *field);
// Nothing unless both are given and the field is a blob field, whose data set must be editing.
void StoreComponentInBlob(TComponent *component, TField *field);
// The blob as a component stream (a memo's text converted to the binary form); true when
// something was written.
bool BlobToComponentStream(TField *field, TStream *stream);
// Reads the component stored in the blob into the component; false, reading nothing, when the
// blob holds nothing.
bool ComponentFromBlob(TField *field, TComponent *component);

// ---- Field lookups -----------------------------------------------------------------------------
// Entry i of the array belongs to name i; entries without a name become nil.

// When the data set is at its beginning or the first entry is nil: every entry becomes the
// field of its name (nil when missing), and the answer is true; otherwise nothing changes.
bool CacheFindFields(TDataSet *dataSet, std::span<TField *> fields, std::span<const QString> names);
// The same, raising EDatabaseError for a missing field.
bool CacheFieldsByName(
    TDataSet *dataSet, std::span<TField *> fields, std::span<const QString> names);
// Every entry becomes the index of the field of its name; a missing field raises.
void FieldIndexesByName(TDataSet *dataSet, std::span<int> indexes, std::span<const QString> names);

// ---- Variants ---------------------------------------------------------------------------------
// Variant arrays are one-dimensional here; positions count from 0 at the low bound, negative
// ones from the end (-1 is the last element).

int VarElementCount(const Variant &v);
// A value that is not an array is its own element at 0 and -1; other positions raise
// EVariantBadIndexError.
Variant VarElement(const Variant &v, int position);
// Element by element; elements of different types compare as their texts (5 equals "5", Null
// equals "").
bool VarArraysEqual(const Variant &a, const Variant &b);
bool VarValuesEqual(const Variant &a, const Variant &b);
// The field type that holds every value of the type code (varfieldtypes.h says how it differs
// from ValueFieldType and why).
TFieldType VarTypeToFieldType(TVarType type);

// ---- Dates, lists, files ----------------------------------------------------------------------

// 1-based positions of the settings' time and date separators; 0 when absent.
int TimeSeparatorPos(const QString &text);
int DateSeparatorPos(const QString &text);
// Patterns are written with "." and ":" throughout the system; these become the settings'
// separators.
QString LocalizeDateTimeFormat(const QString &pattern);
QString FormatDateTimeLocal(const QString &pattern, TDateTime value);
// The first `count` lines joined; a count of 0 or less, or beyond the list, joins all.
QString JoinStrings(TStrings *strings, int count, const QString &separator);
// Every occurrence of the name's extension text removed.
QString StripFileExt(const QString &fileName);
// Each channel of the resolved colour moves by min(v div 2, 127 - v div 2), up or down, so the
// channels never leave 0..255 and black stays black under lightening, white under darkening.
TColor LightenColor(TColor color);
TColor DarkenColor(TColor color);

// ---- Value texts ------------------------------------------------------------------------------

// The display text of a value (numbers grouped with fixed decimals, dates without a zero part,
// texts in `quote`, Booleans "Да!"/"Нет!"); `plain` receives the plain text of numbers and is left
// unchanged otherwise. Empty, Null and unlisted types give a single blank.
QString VarToDisplayText(const Variant &v, QString &plain, QChar quote);
QString VarDisplayText(const Variant &v, QChar quote);
// The text in `quote`, the quote doubled inside; with `backquote`, a "`" becomes "'" first.
QString QuotedText(const QString &text, QChar quote, bool backquote);
// The number's text with "." for the decimal separator and no blanks.
QString FloatToSQLText(const Variant &v);
// A literal for SQL text: floats and currency with ".", dates "yyyy-mm-dd hh:nn:ss", Booleans
// "1"/"0", anything else its plain text. Texts come back as they are, not quoted: a caller that
// splices one into a statement quotes it (QuotedText) or, better, passes it as a parameter.
QString VarToSQLLiteral(const Variant &v);

} // namespace kiv
