/*
 * Builds exception messages from mixed argument lists, checks and casts objects by class, searches
 * owner and parent chains, and turns objects into decimal texts and back. A failed check hands its
 * entries to RaiseArgsError, which joins their pieces through DescribeArgs and throws the text as
 * TKIVError. The chain searches share one walk and differ in the step, the starting component and
 * the test applied to each component. Interface queries clear their out pointer on a miss, whereas
 * class searches leave the caller's reference alone; the Link functions build on these searches to
 * fill a reference once and then keep it.
 */
#include "foundation/kivsys.h"

#include "foundation/kivco.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/core/floattext.h"
#include "platform/core/numbertext.h"

#include <cstdint>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

const QString kPieceLead = QStringLiteral(" ... ");

// Gives, for example, " ... TButton.OkButton". An object without a published Name still gets the
// dot, as in " ... TList.".
QString objectPiece(TObject *object)
{
    if (!object)
        return kPieceLead + u"nil"_s;
    return kPieceLead + object->ClassName() + u'.' + GetStringPropByName(object, u"Name"_s);
}

// A value that can't be converted must not replace the assertion being reported with its own
// error, so an EVariantError leaves just the lead as a placeholder.
QString variantPiece(const Variant &value)
{
    try {
        return kPieceLead + VarToStr(value);
    } catch (const EVariantError &) {
        return kPieceLead;
    }
}

// The piece one entry adds to an assertion message; "" for kinds that add nothing.
QString describeEntry(const ConstArg &entry)
{
    switch (entry.kind()) {
    case vtInteger:
    case vtInt64:
    case vtQWord:
        return kPieceLead + entry.value().toString();
    case vtBoolean:
        // Booleans carry their own shorter lead of two dots instead of kPieceLead, so code that
        // splits messages on the lead won't find them.
        return entry.value().toBool() ? u" .. True"_s : u" .. False"_s;
    case vtChar:
    case vtWideChar:
        return kPieceLead + u'\'' + entry.value().textRef() + u'\'';
    case vtExtended:
        return kPieceLead + FloatToStr(entry.value().toDouble());
    case vtPointer:
        // Only a nil pointer shows up in the message; any other adds nothing, not even the lead.
        return entry.pointer() ? QString() : kPieceLead + u"nil"_s;
    case vtObject:
        return objectPiece(entry.object());
    case vtClass:
        return kPieceLead + (entry.classInfo() ? entry.classInfo()->name() : u"nil"_s);
    case vtVariant:
        return variantPiece(entry.value());
    default:
        // String kinds are recognised by isStringEntry instead of by case labels. Both character
        // kinds have been handled above, with single quotes.
        if (isStringEntry(entry))
            return kPieceLead + u'"' + entry.value().textRef() + u'"';
        return {};
    }
}

[[noreturn]] void raiseCheckClass(TObject *object, const ClassInfo *cls)
{
    // The object's own piece is used only when there is one; a nil object is named in words
    // instead, since its piece would read just "nil".
    if (object)
        RaiseArgsError({"CheckClass", object, "is not", cls});
    RaiseArgsError({"CheckClass", "Slf = nil", "is not", cls});
}

bool queryOwnTable(TObject *object, const InterfaceId &iid, void **intf)
{
    *intf = nullptr;
    return object && object->GetInterface(iid, intf);
}

TComponent *parentOf(TComponent *component)
{
    return component->GetParentComponent();
}

TComponent *ownerOf(TComponent *component)
{
    return component->Owner();
}

// Tests the start itself before taking a step, so the hit is the one nearest to it. The step is
// never called with nil, which is why parentOf and ownerOf need no check. The chain has to end in
// nil.
template<class Step, class Test> TComponent *walk(TComponent *start, Step step, Test test)
{
    for (TComponent *component = start; component; component = step(component)) {
        if (test(component))
            return component;
    }
    return nullptr;
}

bool findInChain(TComponent *start, TComponent *(*step)(TComponent *), const InterfaceId &iid,
    void **intf, bool (*query)(TObject *, const InterfaceId &, void **))
{
    *intf = nullptr;
    // Each query writes the out pointer afresh and the walk stops at the first success, so the
    // pointer left behind belongs to the hit. The clearing above covers an empty chain, where no
    // query runs.
    return walk(start, step, [&](TComponent *c) { return query(c, iid, intf); }) != nullptr;
}

bool findClassInChain(
    TComponent *start, TComponent *(*step)(TComponent *), const ClassInfo *cls, TComponent *&found)
{
    if (!cls)
        return false;
    // The hit goes into a local first, so a miss can't overwrite a reference the caller already
    // holds.
    TComponent *hit = walk(start, step, [cls](TComponent *c) { return c->InheritsFrom(cls); });
    if (hit)
        found = hit;
    return hit != nullptr;
}

} // namespace

// ---- Assertions and casts -------------------------------------------------------------------

QString DescribeArgs(std::span<const ConstArg> args)
{
    // For example, the string abc, the integer 5 and True give: ... "abc" ... 5 .. True
    QString text;
    for (const ConstArg &entry : args)
        text += describeEntry(entry);
    return text;
}

QString DescribeArgs(std::initializer_list<ConstArg> args)
{
    return DescribeArgs(std::span<const ConstArg>(args.begin(), args.size()));
}

void RaiseArgsError(std::span<const ConstArg> args)
{
    throw TKIVError(DescribeArgs(args));
}

void RaiseArgsError(std::initializer_list<ConstArg> args)
{
    RaiseArgsError(std::span<const ConstArg>(args.begin(), args.size()));
}

QString VarRecAnsiString(const ConstArg &entry)
{
    return entry.isText() ? entry.value().textRef() : QString();
}

bool isStringEntry(const ConstArg &entry)
{
    return entry.isText() && entry.kind() != vtChar && entry.kind() != vtWideChar;
}

void detail::raiseCheckNil()
{
    RaiseArgsError({"CheckNil", "Slf = nil"});
}

TObject *CheckClass(TObject *object, const ClassInfo *cls)
{
    // InheritsFromClass is false for a nil object and for a nil class, so either one raises here.
    if (!InheritsFromClass(object, cls))
        raiseCheckClass(object, cls);
    return object;
}

TObject *CheckClassOrNil(TObject *object, const ClassInfo *cls)
{
    // Nil passes whatever the class, but a non-nil object with a nil class raises.
    if (object && !InheritsFromClass(object, cls))
        raiseCheckClass(object, cls);
    return object;
}

TObject *AsClassOrNil(TObject *object, const ClassInfo *cls)
{
    return InheritsFromClass(object, cls) ? object : nullptr;
}

bool InheritsFromClass(const TObject *object, const ClassInfo *cls)
{
    return object && cls && object->InheritsFrom(cls);
}

bool TryCastObject(TObject *object, const ClassInfo *cls, TObject *&result)
{
    // A miss overwrites the result with nil, unlike FindOwnerOfClass, which leaves it unchanged.
    result = AsClassOrNil(object, cls);
    return result != nullptr;
}

// ---- Interface lookup -----------------------------------------------------------------------

bool ObjectSupports(TObject *object, const InterfaceId &iid, void **intf)
{
    return queryOwnTable(object, iid, intf);
}

bool QueryObjectInterface(TObject *object, const InterfaceId &iid, void **intf)
{
    if (queryOwnTable(object, iid, intf))
        return true;
    // Reached only when the object's own table has no answer, so its own implementation wins over
    // the bound object's. Objects that aren't components end up with nil here and fail.
    auto *component = AsClassOrNil<TComponent>(object);
    IInterface *bound = component ? component->VCLComObject() : nullptr;
    if (bound && bound->QueryInterface(iid, intf) == S_OK && *intf)
        return true;
    *intf = nullptr;
    return false;
}

bool QueryThroughUnknown(TObject *object, const InterfaceId &iid, void **intf)
{
    void *unknown = nullptr;
    // The out pointer isn't touched on this path until IntfSupports clears it and runs the query.
    if (queryOwnTable(object, IInterface::iid(), &unknown))
        return IntfSupports(static_cast<IInterface *>(unknown), iid, intf);
    *intf = nullptr;
    return false;
}

bool IntfSupports(IInterface *source, const InterfaceId &iid, void **intf)
{
    *intf = nullptr;
    // Success with a nil reference counts as a miss, and the line after clears whatever a failed
    // query may have left in the pointer.
    if (source && source->QueryInterface(iid, intf) == S_OK && *intf)
        return true;
    *intf = nullptr;
    return false;
}

bool QueryIntf(IInterface *source, const InterfaceId &iid, void **intf)
{
    return IntfSupports(source, iid, intf);
}

bool IntfImplements(IInterface *source, const InterfaceId &iid)
{
    void *found = nullptr;
    return IntfSupports(source, iid, &found);
}

bool ObjectImplements(TObject *object, const InterfaceId &iid)
{
    void *found = nullptr;
    return ObjectSupports(object, iid, &found);
}

bool FindInterfaceInOwners(TComponent *component, const InterfaceId &iid, void **intf)
{
    return findInChain(component, ownerOf, iid, intf, ObjectSupports);
}

bool FindInterfaceInParents(TComponent *component, const InterfaceId &iid, void **intf)
{
    return findInChain(component, parentOf, iid, intf, ObjectSupports);
}

bool FindOwnerInterface(TComponent *component, const InterfaceId &iid, void **intf)
{
    // The first step is taken here, before the walk, so a nil component has to be caught here as
    // well.
    return findInChain(
        component ? component->Owner() : nullptr, ownerOf, iid, intf, QueryObjectInterface);
}

bool FindParentInterface(TComponent *component, const InterfaceId &iid, void **intf)
{
    return findInChain(component ? component->GetParentComponent() : nullptr, parentOf, iid, intf,
        QueryObjectInterface);
}

bool FindOwnerOfClass(TComponent *component, const ClassInfo *cls, TComponent *&found)
{
    return findClassInChain(component ? component->Owner() : nullptr, ownerOf, cls, found);
}

bool FindParentOfClass(TComponent *component, const ClassInfo *cls, TComponent *&found)
{
    return findClassInChain(
        component ? component->GetParentComponent() : nullptr, parentOf, cls, found);
}

bool LinkOwnerOfClass(TComponent *component, const ClassInfo *cls, TComponent *&reference)
{
    // A reference already set skips the search, so the registration isn't repeated. A nil
    // component can't produce a hit, so FreeNotification is never called on nil.
    if (!reference && FindOwnerOfClass(component, cls, reference))
        component->FreeNotification(reference);
    return reference != nullptr;
}

bool LinkParentOfClass(TComponent *component, const ClassInfo *cls, TComponent *&reference)
{
    if (!reference && FindParentOfClass(component, cls, reference))
        component->FreeNotification(reference);
    return reference != nullptr;
}

TComponent *detail::componentBehind(IInterface *intf)
{
    // Nil comes back both for a nil interface and for one that doesn't offer
    // IInterfaceComponentReference.
    IInterfaceComponentReference *reference = nullptr;
    if (!IntfSupports(intf, reference))
        return nullptr;
    return reference->GetComponent();
}

bool detail::linkInterface(TComponent *component, IInterface *found)
{
    TComponent *behind = componentBehind(found);
    // A component isn't registered with itself. The answer tells whether a registration was made;
    // the Link templates ignore it and go by the reference.
    if (!behind || behind == component)
        return false;
    component->FreeNotification(behind);
    return true;
}

// ---- Components and object references --------------------------------------------------------

QString DescribeComponent(const QString &name, const QString &caption, TObject *component)
{
    if (!component)
        return {};
    const QString shownName = name.isEmpty() ? GetStringPropByName(component, u"Name"_s) : name;
    const QString shownCaption
        = caption.isEmpty() ? GetStringPropByName(component, u"Caption"_s) : caption;
    QString text = component->ClassName();
    if (!shownName.isEmpty())
        text = shownName + u": "_s + text;
    if (!shownCaption.isEmpty())
        text += u" // "_s + shownCaption;
    return text;
}

TComponent *FindComponentByPath(TComponent *component, const QString &path)
{
    if (!component)
        return nullptr;
    // Only the first dot splits: "Main.Panel.Edit" asks the top-level component Main for
    // "Panel.Edit". The start component isn't used for a dotted path, yet a nil start still gives
    // nil.
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0)
        return component->FindComponent(path);
    TComponent *top = FindGlobalComponent(path.left(dot));
    return top ? top->FindComponent(path.mid(dot + 1)) : nullptr;
}

void ChangeOwner(TComponent *component, TComponent *newOwner)
{
    if (!component || component->Owner() == newOwner)
        return;
    // Leaves the old owner before joining the new one, so the component is never in two owners'
    // lists. With a nil new owner it ends up without an owner, and no owner will free it.
    if (TComponent *owner = component->Owner())
        owner->RemoveComponent(component);
    if (newOwner)
        newOwner->InsertComponent(component);
}

void FreeInterfacedComponent(IInterface *&intf)
{
    if (!intf)
        return;
    // The component has to be found while the interface is still at hand. The variable is cleared
    // before Free, so code running during destruction sees nil in it. An interface with no
    // component behind it is merely cleared.
    TComponent *component = detail::componentBehind(intf);
    intf = nullptr;
    if (component)
        component->Free();
}

QString ObjectToStr(TObject *object)
{
    return QString::number(aliveSerial(object));
}

QString PointerToStr(const void *pointer)
{
    // The pointer is only looked up in the registry and not dereferenced here, so it may point at
    // something other than an object.
    if (TObject *object = aliveObjectAt(pointer))
        return ObjectToStr(object);
    return QString::number(reinterpret_cast<std::uintptr_t>(pointer));
}

TObject *StrToObject(const QString &text)
{
    const std::int64_t serial = StrToInt64(text);
    // Zero, the text of nil, and negative numbers are turned away before the unsigned conversion,
    // which would make 18446744073709551615 out of -1.
    return serial > 0 ? aliveObjectBySerial(std::uint64_t(serial)) : nullptr;
}

void *StrToPointer(const QString &text)
{
    // The result holds a TObject address, so cast it back to TObject before going on to a derived
    // class.
    return StrToObject(text);
}

void EnsureClassRegistered(const ClassInfo *cls)
{
    if (cls && !GetClass(cls->name()))
        RegisterClass(cls);
}

} // namespace kiv
