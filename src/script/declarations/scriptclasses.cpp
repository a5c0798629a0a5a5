/*
 * Builds script classes from native type information: native classes with their properties, event
 * types, and native routines. Each class is looked up by name in the global registry first and
 * created only when missing, so repeated requests share one class. The base signature classes must
 * be registered before the first signature class is created. Event adapters live in one list: a
 * new signature class of an event type is offered the known adapters, and a new adapter is offered
 * to the existing signature classes, so either may come first.
 */
#include "script/declarations/scriptclasses.h"

#include "env/scriptregistration.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/tpersistent.h"
#include "script/declarations/teventpackage.h"
#include "script/declarations/tfunctioncls.h"
#include "script/declarations/tparamitem.h"
#include "script/declarations/tprocedurecls.h"
#include "script/declarations/trootcls.h"
#include "script/declarations/tsyspropitem.h"

#include <algorithm>
#include <vector>

namespace kiv {

namespace {

std::vector<const ClassInfo *> &eventAdapters()
{
    static std::vector<const ClassInfo *> adapters;
    return adapters;
}

// The registered base signature class of a kind (registered at start-up).
TCls *baseSignatureClass(const ClassInfo *kind)
{
    TCls *base = FindClsByName(kind->name());
    if (!base)
        RaiseArgsError({"SignatureClass", kind->name(), "not registered"});
    return base;
}

// A new signature class of the kind, named without the component layer's checks.
TEntryCls *createSignatureClass(const ClassInfo *kind, const QString &name)
{
    auto *cls = static_cast<TEntryCls *>(kind->create(baseSignatureClass(kind)));
    return SetUpOrFree(cls, [&name](TEntryCls *created) { created->DeclareName(name); });
}

const ClassInfo *eventKindClass(TMethodKind kind)
{
    // A method kind without a case of its own counts as a safe procedure.
    switch (kind) {
    case mkProcedure:
        return TProcedureCls::classInfo();
    case mkFunction:
        return TFunctionCls::classInfo();
    case mkClassFunction:
    case mkSafeFunction:
        return TSafeFunctionCls::classInfo();
    default:
        return TSafeProcedureCls::classInfo();
    }
}

void describeNative(TCls *cls, const ClassInfo *nativeClass)
{
    cls->SetNativeClass(nativeClass);
    DeclarePublishedProps(cls, nativeClass);
}

} // namespace

// Recursion climbs the native parents until nil gives the root class, then creates the missing
// script classes from the top down. For an unregistered C under B under A, A is made first and C
// last.
TCls *RegisterNativeClass(const ClassInfo *nativeClass)
{
    if (!nativeClass)
        return RootCls();
    if (nativeClass->inheritsFrom(TPersistent::classInfo()) && !GetClass(nativeClass->name()))
        RegisterClass(nativeClass);
    TCls *cls = FindClsByName(nativeClass->name());
    if (cls) {
        // Any other class found is returned as it stands, with its parent and properties
        // untouched.
        const bool placeholder = cls->Owner() == RootCls() && !cls->NativeClass();
        if (placeholder) {
            // The move comes first because DeclarePublishedProps compares each property with what
            // the class inherits, and that depends on its parent.
            cls->MoveUnder(RegisterNativeClass(nativeClass->parent()));
            describeNative(cls, nativeClass);
        }
        return cls;
    }
    TCls *parent = RegisterNativeClass(nativeClass->parent());
    // Naming files the class in the registry, so lookups by name made while its properties are
    // being described already find it.
    cls = SetUpOrFree(TCls::Create(parent),
        [nativeClass](TCls *created) { created->SetName(nativeClass->name()); });
    describeNative(cls, nativeClass);
    return cls;
}

void DeclarePublishedProps(TCls *cls, const ClassInfo *nativeClass)
{
    for (const PropInfo *prop : nativeClass->properties()) {
        if (cls->OwnItemExists(prop->name()))
            continue;
        // The same PropInfo reached through the parent means the property is inherited unchanged
        // and needs no item here. A redeclared property has a different PropInfo and gets its own
        // item.
        const auto *inheritedItem = AsClassOrNil<TSysPropItem>(cls->FindItem(prop->name()));
        if (inheritedItem && inheritedItem->Info() == prop)
            continue;
        // A property kind that has no item class is left out of the script class.
        const ClassInfo *itemClass = TSysPropItem::ItemClassOf(prop->kind());
        if (!itemClass)
            continue;
        auto *item = static_cast<TSysPropItem *>(itemClass->create(cls));
        item->SetInfo(prop);
        cls->DeclareItem(prop->name(), item);
        item->SetCls(item->ValueClassOf(prop->typeInfo()));
    }
}

TCls *EventSignatureClass(const TypeInfo *eventType)
{
    if (TCls *cls = FindClsByName(eventType->name()))
        return cls;
    TEntryCls *cls
        = createSignatureClass(eventKindClass(eventType->methodKind()), eventType->name());
    // Adapters are offered in the order of their registration, and the first one accepted ends the
    // search.
    for (const ClassInfo *adapter : eventAdapters()) {
        if (cls->OfferEventPackage(adapter))
            break;
    }
    for (const TypeInfo::Param &param : eventType->params()) {
        TParamItem *item = cls->AddParam(param.name, param.flags);
        // A type that is not registered yet gets a placeholder class, which RegisterNativeClass
        // later moves under its native parent and describes.
        if (param.type)
            item->SetCls(ClsByNameOrPlaceholder(param.type->name()));
    }
    if (auto *function = AsClassOrNil<TFunctionCls>(cls); function && eventType->resultType())
        function->SetResultCls(ClsByNameOrPlaceholder(eventType->resultType()->name()));
    return cls;
}

// Mode bytes 0, 2 and 1 with the result class Integer give "TFunctionCls_021_Integer" for a
// function and "TProcedureCls_021" for a procedure, which ignores the result class.
QString SignatureName(TEntryKind kind, TParamModes modes, const QString &resultClass)
{
    const bool function = kind == TEntryKind::Function;
    QString name = function ? QStringLiteral("TFunctionCls_") : QStringLiteral("TProcedureCls_");
    for (std::uint8_t mode : modes)
        name += QString::number(mode);
    if (function)
        name += u'_' + resultClass;
    return name;
}

namespace {

// The shared signature class of a routine shape, created on first use.
TCls *signatureClassOf(TEntryKind kind, TParamModes modes, const QString &resultClass)
{
    const QString name = SignatureName(kind, modes, resultClass);
    if (TCls *shared = FindClsByName(name))
        return shared;
    const bool function = kind == TEntryKind::Function;
    TEntryCls *signature = createSignatureClass(
        function ? TFunctionCls::classInfo() : TProcedureCls::classInfo(), name);
    if (function)
        static_cast<TFunctionCls *>(signature)->SetResultClsName(resultClass);
    for (const TModeParam &param : ParamsOfModes(modes))
        signature->AddParam(param.Name, param.Flags);
    return signature;
}

} // namespace

TEntryItem *AddNativeEntry(
    const QString &name, TEntryKind kind, const TNativeCallback &routine, TParamModes modes)
{
    // "TStrings.IndexOf:Integer" becomes the entry IndexOf of TStrings with the result class
    // Integer; a name without a class part goes to the root class.
    const TMemberName member = SplitMemberName(name);
    TCls *owner = member.ClassName.isEmpty() ? RootCls() : FindClsByName(member.ClassName);
    if (!owner || owner->OwnItemExists(member.Name))
        return nullptr;
    // A function without a result class answers a Variant. For a procedure this value has no
    // effect, since neither the signature's name nor its set-up uses it.
    const QString resultClass
        = member.ValueClass.isEmpty() ? QStringLiteral("Variant") : member.ValueClass;
    return SetUpOrFree(TEntryItem::Create(owner), [&](TEntryItem *entry) {
        entry->SetName(member.Name);
        entry->SetRoutine(routine);
        entry->SetCls(signatureClassOf(kind, modes, resultClass));
    });
}

void RegisterEventAdapter(const ClassInfo *adapter)
{
    if (!adapter || !adapter->inheritsFrom(TEventPackage::classInfo()))
        RaiseArgsError({"RegisterEventPackage", adapter ? adapter->name() : QString(),
            "is not event package"});
    std::vector<const ClassInfo *> &adapters = eventAdapters();
    if (std::find(adapters.begin(), adapters.end(), adapter) != adapters.end())
        return;
    adapters.push_back(adapter);
    // The loop walks a copy of the registry's contents, so a class filed during an offer does not
    // disturb it.
    for (TCls *cls : RegisteredClasses()) {
        if (auto *entryCls = AsClassOrNil<TEntryCls>(cls); entryCls && !entryCls->EventClass())
            entryCls->OfferEventPackage(adapter);
    }
}

void ClearEventAdapters()
{
    eventAdapters().clear();
}

} // namespace kiv
