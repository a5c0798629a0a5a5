/*
 * Stands in for a script host: calls are written to a log as text, and registrations hand back
 * whatever item the test has set. The describe overloads turn routines, parameter modes and
 * classes into the pieces of a log line, and logged() appends the line and returns the shared
 * answer. When keepClasses is set, DeclareClass also builds FakeCls objects that store their
 * properties, so a test can look up a getter or setter and call it. Late-bound calls go to the
 * dispatch member, which keeps its own list of calls.
 */
#include "support/fakeclsroot.h"

#include "platform/classes/classinfo.h"
#include "platform/classes/tobject.h"
#include "platform/core/exceptions.h"

namespace kiv::scripttest {

using namespace Qt::StringLiterals;

namespace {

// The leading space lets callers append the result straight after a name. Only whether a routine
// is present is logged, not which one it is.
QString describe(TClsProc proc)
{
    return proc ? QStringLiteral(" proc") : QStringLiteral(" nil");
}

QString describe(const TClsObjProc &proc)
{
    return proc ? QStringLiteral(" proc") : QStringLiteral(" nil");
}

QString describe(TParamModes modes)
{
    // Modes 0 and 1 give " [0 1]"; an empty set gives " []", so the brackets appear even without
    // parameters.
    QStringList bytes;
    for (std::uint8_t mode : modes)
        bytes.append(QString::number(mode));
    return u" ["_s + bytes.join(u" "_s) + u"]"_s;
}

QString describe(const ClassInfo *nativeClass)
{
    return nativeClass ? nativeClass->name() : u"nil"_s;
}

} // namespace

HRESULT FakeItem::QueryInterface(const InterfaceId &, void **obj)
{
    *obj = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeDispatch::QueryInterface(const InterfaceId &, void **obj)
{
    *obj = nullptr;
    return E_NOINTERFACE;
}

Variant FakeDispatch::invoke(const QString &name, std::span<const Variant> args)
{
    // Invoking "Move" with 3 and 4 logs "Move 3 4". The line is stored before `answer` runs, so a
    // call whose answer raises is still on record.
    QStringList line {name};
    for (const Variant &arg : args)
        line.append(arg.toString());
    calls.append(line.join(u" "_s));
    return answer ? answer(name, args) : Variant(name);
}

FakeClsRoot::FakeClsRoot(bool withDispatch)
    : m_withDispatch(withDispatch)
{ }

HRESULT FakeClsRoot::QueryInterface(const InterfaceId &id, void **obj)
{
    *obj = nullptr;
    // Identifiers are compared by address, so only the very object that iid() returns matches, not
    // an equal copy. The casts matter because the caller gets an untyped pointer, which must
    // already point at the requested interface.
    if (&id == &IClsRoot::iid())
        *obj = static_cast<IClsRoot *>(this);
    else if (&id == &IDispatchLike::iid() && m_withDispatch)
        *obj = static_cast<IDispatchLike *>(&dispatch);
    return *obj ? S_OK : E_NOINTERFACE;
}

ICls *FakeClsRoot::ClassDescOf(const ClassInfo *nativeClass)
{
    log.append(u"ClassDescOf "_s + describe(nativeClass));
    return nullptr;
}

ICompItem *FakeClsRoot::AddConstTo(TComponent *, const QString &name, const Variant &value)
{
    // The target component is left out of the line, so the log cannot show which component
    // received the constant.
    return logged(u"AddConstTo "_s + name + u" "_s + value.toString());
}

ICompItem *FakeClsRoot::AddConst(const QString &name, const Variant &value)
{
    return logged(u"AddConst "_s + name + u" "_s + value.toString());
}

IEntryItem *FakeClsRoot::AddProc(const QString &name, TClsProc proc, TParamModes modes)
{
    // With a routine and modes 0 and 1, registering X logs "AddProc X proc [0 1]"; without a
    // routine the word is "nil".
    return logged(u"AddProc "_s + name + describe(proc) + describe(modes));
}

IEntryItem *FakeClsRoot::AddFunc(const QString &name, TClsProc proc, TParamModes modes)
{
    return logged(u"AddFunc "_s + name + describe(proc) + describe(modes));
}

ICompItem *FakeClsRoot::AddProp(const QString &name, TClsProc getter, TClsProc setter)
{
    return logged(u"AddProp "_s + name + describe(getter) + describe(setter));
}

ICompItem *FakeClsRoot::AddIndexedProp(
    const QString &name, int indexCount, TClsProc getter, TClsProc setter)
{
    // An indexed property Items with one index and only a getter logs "AddIndexedProp Items 1 proc
    // nil".
    return logged(u"AddIndexedProp "_s + name + u" "_s + QString::number(indexCount)
        + describe(getter) + describe(setter));
}

IEntryItem *FakeClsRoot::AddObjProc(const QString &name, const TClsObjProc &proc, TParamModes modes)
{
    return logged(u"AddObjProc "_s + name + describe(proc) + describe(modes));
}

IEntryItem *FakeClsRoot::AddObjFunc(const QString &name, const TClsObjProc &proc, TParamModes modes)
{
    return logged(u"AddObjFunc "_s + name + describe(proc) + describe(modes));
}

ICompItem *FakeClsRoot::AddObjProp(
    const QString &name, const TClsObjProc &getter, const TClsObjProc &setter)
{
    return logged(u"AddObjProp "_s + name + describe(getter) + describe(setter));
}

ICompItem *FakeClsRoot::AddObjIndexedProp(
    const QString &name, int indexCount, const TClsObjProc &getter, const TClsObjProc &setter)
{
    return logged(u"AddObjIndexedProp "_s + name + u" "_s + QString::number(indexCount)
        + describe(getter) + describe(setter));
}

ICls *FakeClsRoot::FindClassDesc(const QString &name)
{
    log.append(u"FindClassDesc "_s + name);
    // Uses find rather than the subscript operator, so a failed lookup leaves no empty entry in
    // the map. The key is upper-cased as in DeclareClass, which makes the search ignore case.
    const auto found = classes.find(name.toUpper());
    return found == classes.end() ? nullptr : found->second.get();
}

ICls *FakeClsRoot::DeclareClass(IInterface *context, const QString &name)
{
    log.append(u"DeclareClass "_s + name + (context ? u" context"_s : u" nil"_s));
    // The call is logged even when no class is kept.
    if (!keepClasses)
        return nullptr;
    // The subscript creates an empty slot for a new name, filled just below. Declaring "foo" after
    // "Foo" finds the filled slot and returns the first class, with its original spelling and
    // parent.
    std::unique_ptr<FakeCls> &cls = classes[name.toUpper()];
    if (!cls) {
        cls = std::make_unique<FakeCls>();
        cls->name = name;
        // The parent becomes null both for a nil context and for one that is not a FakeCls.
        cls->parent = dynamic_cast<FakeCls *>(context);
    }
    return cls.get();
}

HRESULT FakeCls::QueryInterface(const InterfaceId &, void **obj)
{
    *obj = nullptr;
    return E_NOINTERFACE;
}

bool FakeCls::OwnItemExists(const QString &itemName)
{
    // Expects the bare name, without the ":Class" part, because that is how AddObjProp builds its
    // keys.
    return props.count(itemName.toUpper()) > 0;
}

ICompItem *FakeCls::AddProp(const QString &propName, TClsProc getter, TClsProc setter)
{
    // Plain routines are wrapped so that both kinds of declaration are stored, and later called,
    // in one form.
    return AddObjProp(propName, TClsObjProc(getter), TClsObjProc(setter));
}

ICompItem *FakeCls::AddObjProp(
    const QString &propName, const TClsObjProc &getter, const TClsObjProc &setter)
{
    // "Caption:TLabel" is stored under "CAPTION", while the full text is kept in the declaration.
    const QString key = propName.section(u':', 0, 0).toUpper();
    // A repeated name is refused with null and the first declaration stays in place, even if the
    // class part differs.
    if (props.count(key))
        return nullptr;
    auto entry = std::make_unique<Prop>();
    entry->declaration = propName;
    entry->getter = getter;
    entry->setter = setter;
    // Taken before the entry moves into the map. The move passes on ownership but not the heap
    // object, so the pointer holds for as long as the class keeps the property.
    ICompItem *item = &entry->item;
    props.emplace(key, std::move(entry));
    return item;
}

FakeCls::Prop *FakeCls::prop(const QString &propName)
{
    const auto found = props.find(propName.toUpper());
    return found == props.end() ? nullptr : found->second.get();
}

std::shared_ptr<IDispatchLike> FakeClsRoot::DispatchOf(TObject *object)
{
    log.append(u"DispatchOf "_s + (object ? describe(object->ClassType()) : u"nil"_s));
    if (!object)
        return nullptr;
    // Sharing with an empty owner gives a non-null pointer that owns nothing, so releasing it
    // never deletes the dispatch member. It must not be used after this host is gone. The
    // withDispatch setting has no effect here.
    return std::shared_ptr<IDispatchLike>(std::shared_ptr<void>(), &dispatch);
}

void FakeClsRoot::ReservedOperation1(TObject *)
{
    log.append(u"ReservedOperation1"_s);
}

void FakeClsRoot::ReservedOperation2(TObject *)
{
    log.append(u"ReservedOperation2"_s);
}

IEntryItem *FakeClsRoot::AddProcEntry(const TClsProcEntry &entry)
{
    // Logged before raising, so a test can see the attempt as well as the exception.
    log.append(u"AddProcEntry "_s + entry.Name);
    throw Exception(u"AddProc(...,TClsProcEntry"_s);
}

IEntryItem *FakeClsRoot::AddObjProcEntry(const TClsObjProcEntry &entry)
{
    log.append(u"AddObjProcEntry "_s + entry.Name);
    throw Exception(u"AddProc(...,TClsObjProcEntry"_s);
}

void FakeClsRoot::RegisterEventPackage(const ClassInfo *packageClass)
{
    log.append(u"RegisterEventPackage "_s + describe(packageClass));
}

const ClassInfo *FakeClsRoot::NativeClassOf(const QString &name)
{
    log.append(u"NativeClassOf "_s + name);
    return nullptr;
}

QString FakeClsRoot::CompileProgram(TStream *)
{
    log.append(u"CompileProgram"_s);
    return {};
}

FakeItem *FakeClsRoot::logged(const QString &line)
{
    log.append(line);
    // Successive registrations return this same item, not a new one each; it stays owned by
    // whoever set it.
    return answer;
}

} // namespace kiv::scripttest
