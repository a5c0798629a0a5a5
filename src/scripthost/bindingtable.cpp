/*
 * Turns the rows of a binding table into script declarations. RegisterBindingTable takes the rows
 * in order and registerRow passes each to the registration routine for its kind. A property row
 * that is refused gets a second chance: replacePublishedProp swaps the published property of that
 * name for one that runs the row's accessors. The row makers fill in rows for hand-written
 * callbacks, classes and constants, and the Raise routines report the faults that callbacks meet.
 */
#include "scripthost/bindingtable.h"

#include "env/iclsroot.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "foundation/tkiverror.h"
#include "platform/core/exceptions.h"
#include "script/declarations/tcls.h"
#include "script/declarations/trootcls.h"
#include "script/declarations/tsyspropitem.h"
#include "script/scriptmessages.h"
#include "scripthost/scripthostmessages.h"

namespace kiv {

namespace {

// A published property whose accessors a binding row supplies. It keeps the published property's
// type information, so that the script classes of descendants registered later see the property
// as already declared and do not publish it again over the row.
class TBoundSysPropItem : public TSysPropItem
{
    KIV_CLASS(TBoundSysPropItem, TSysPropItem)

public:
    // Reading and writing skip the TSysPropItem level and go straight to TPropItem, so that the
    // accessors set by SetCallbacks are used.
    void GetValue(Variant &result, TObject *instance) override
    {
        TPropItem::GetValue(result, instance);
    }
    void SetValue(TObject *instance, const Variant &value) override
    {
        TPropItem::SetValue(instance, value);
    }

protected:
    using TSysPropItem::TSysPropItem;
};

bool realHostInstalled()
{
    TRootEnv *env = RootEnv();
    TRootCls *root = RootCls();
    // The swap edits TCls objects directly, so it is allowed only while the environment's host is
    // the same root object that RootCls answers. The cast gives the root's interface address, the
    // one to compare with Host().
    return env && root && env->Host() == static_cast<IClsRoot *>(root);
}

// The row's accessors in place of the property the class's own type information published.
ICompItem *replacePublishedProp(const TBindingRow &row)
{
    if (!realHostInstalled())
        return nullptr;
    const TMemberName member = SplitMemberName(row.name);
    TCls *cls = FindClsByName(member.ClassName);
    TCompItem *found = nullptr;
    // Only the class's own list is searched: a property that an ancestor published is not replaced
    // through a descendant's row.
    if (!cls || !cls->FindOwnItem(member.Name, found))
        return nullptr;
    auto *published = AsClassOrNil<TSysPropItem>(found);
    // A property that is already bound stays, so the first of two rows for one name wins.
    if (!published || AsClassOrNil<TBoundSysPropItem>(found))
        return nullptr;
    // The type information and the name are read out first, because the published item is freed
    // before its successor needs them.
    const PropInfo *info = published->Info();
    const QString name = published->Name();
    // The item leaves the list before it is freed, so the list holds no dead pointer, and the name
    // becomes free: AddItem would ignore the new item while the old one still held it.
    cls->RemoveItem(name, published);
    published->Free();
    TBoundSysPropItem *bound = TBoundSysPropItem::Create(cls);
    bound->SetInfo(info);
    cls->DeclareItem(name, bound);
    bound->SetCls(bound->ValueClassOf(info->typeInfo()));
    bound->SetCallbacks(row.proc, row.setter);
    return bound;
}

ICompItem *registerRow(const TBindingRow &row)
{
    switch (row.kind) {
    case TBindingKind::Class:
        RegisterScriptClasses({row.nativeClass});
        // A class row yields no item, so help text on it is not used.
        return nullptr;
    case TBindingKind::Const:
        return RegisterConst(row.name, row.value);
    case TBindingKind::Proc:
        return RegisterProc(row.name, row.proc, TParamModes(row.modes));
    case TBindingKind::Func:
        return RegisterFunc(row.name, row.proc, TParamModes(row.modes));
    case TBindingKind::Prop:
        // Ordinary registration goes first; the swap is tried only when it returns no item.
        if (ICompItem *item = RegisterProp(row.name, row.proc, row.setter))
            return item;
        return replacePublishedProp(row);
    case TBindingKind::IndexedProp:
        return RegisterIndexedProp(row.name, row.indexCount, row.proc, row.setter);
    }
    return nullptr;
}

TBindingRow handRow(TBindingKind kind, const QString &name, const ClassInfo *checked, TClsProc proc,
    std::initializer_list<std::uint8_t> modes)
{
    TBindingRow row;
    row.kind = kind;
    row.name = name;
    row.nativeClass = checked;
    row.proc = proc;
    // An empty mode list becomes the lone byte 2, the same mark modesOf gives a routine without
    // parameters.
    row.modes = modes.size() ? std::vector<std::uint8_t>(modes) : std::vector<std::uint8_t> {2};
    return row;
}

} // namespace

void RegisterBindingTable(const TBindingTable &table)
{
    for (const TBindingRow &row : table) {
        ICompItem *item = registerRow(row);
        // Refused rows give null and are passed over, and the rows after them are still
        // registered.
        if (item && !row.help.isEmpty())
            item->SetCaption(row.help);
    }
}

std::vector<Variant> OpenArrayValues(const Variant &argument)
{
    std::vector<Variant> values;
    for (const ConstArg &entry : VariantArrayToConstArray(argument))
        values.push_back(entry.value());
    return values;
}

void RaiseMissingArgument(int position)
{
    // Positions count from 0 in the code and from 1 in the message: position 2 is reported as 3.
    throw Exception(QString::fromUtf16(scripthostmsg::kMissingArgument).arg(position + 1));
}

void RaiseOrdinalRange(std::int64_t value)
{
    throw ERangeError(QString::fromUtf16(scripthostmsg::kOrdinalOutOfRange).arg(value));
}

void RaiseNilInstance(const ClassInfo *cls)
{
    // The class check's own exception class: handlers that catch it keep catching it.
    throw TKIVError(QString::fromUtf16(scriptmsg::kNilInstance).arg(cls->name()));
}

// The class in checked is only recorded in the row; registerRow does not read it for members, so
// the callback has to check the instance itself.
TBindingRow HandProcRow(const QString &name, const ClassInfo *checked, TClsProc proc,
    std::initializer_list<std::uint8_t> modes)
{
    return handRow(TBindingKind::Proc, name, checked, proc, modes);
}

TBindingRow HandFuncRow(const QString &name, const ClassInfo *checked, TClsProc proc,
    std::initializer_list<std::uint8_t> modes)
{
    return handRow(TBindingKind::Func, name, checked, proc, modes);
}

TBindingRow HandPropRow(
    const QString &name, const ClassInfo *checked, TClsProc getter, TClsProc setter)
{
    TBindingRow row = handRow(TBindingKind::Prop, name, checked, getter, {});
    // handRow has turned the empty list into the byte 2; a property row carries no modes, so it is
    // cleared again.
    row.modes.clear();
    row.setter = setter;
    return row;
}

TBindingRow HandIndexedPropRow(
    const QString &name, const ClassInfo *checked, int indexCount, TClsProc getter, TClsProc setter)
{
    // Built as a plain property row first, which leaves the modes empty; only the kind and the
    // index count differ.
    TBindingRow row = HandPropRow(name, checked, getter, setter);
    row.kind = TBindingKind::IndexedProp;
    row.indexCount = indexCount;
    return row;
}

TBindingRow ClassRow(const ClassInfo *nativeClass)
{
    TBindingRow row;
    row.kind = TBindingKind::Class;
    row.name = nativeClass->name();
    row.nativeClass = nativeClass;
    return row;
}

TBindingRow ConstRow(const QString &name, const Variant &value)
{
    TBindingRow row;
    row.kind = TBindingKind::Const;
    row.name = name;
    row.value = value;
    return row;
}

TBindingRow OrdinalConstRow(const QString &name, std::int64_t ordinal)
{
    // std::int64_t is long on some platforms, so the cast fixes the type handed to Variant as long
    // long, as ToVariant does.
    return ConstRow(name, Variant(static_cast<long long>(ordinal)));
}

} // namespace kiv
