/*
 * Passes native registrations on to the script host, which is looked up in the root environment on
 * every call and not kept here. The mode bytes of a routine are brought to one form on the way,
 * and the overloads taking a braced list go through those taking a span. Two helpers work without
 * a host: one splits a member name, the other turns mode bytes into named parameters.
 */
#include "env/scriptregistration.h"

#include "env/trootenv.h"
#include "foundation/kivsys.h"

namespace kiv {

namespace {

// Needs static storage, since normalised returns a span pointing at it.
constexpr std::uint8_t kNoParameters[] = {2};

// Registrations of parameterless routines say so with the single byte 2; an empty list means
// the same, and shares their signature.
TParamModes normalised(TParamModes modes)
{
    return modes.empty() ? TParamModes(kNoParameters) : modes;
}

TParamModes modesOf(std::initializer_list<std::uint8_t> modes)
{
    // The span borrows the list's bytes and copies nothing, so it must not be kept beyond the
    // registration call.
    return TParamModes(modes.begin(), modes.size());
}

IClsRoot *installedHost()
{
    TRootEnv *env = RootEnv();
    // A missing environment and an environment without a host look the same to callers.
    return env ? env->Host() : nullptr;
}

IClsRoot &requireHost(const char *procedure, const QString &name)
{
    if (IClsRoot *host = installedHost())
        return *host;
    // Must not return, as there is no host to refer to.
    RaiseArgsError({procedure, name, "no script host"});
}

} // namespace

TMemberName SplitMemberName(const QString &text)
{
    TMemberName parts;
    QStringView rest(text);
    const qsizetype colon = rest.indexOf(u':');
    // The value class is cut off before dots are searched, so a dot in it does not split the
    // member: "A.B:C.D" gives class A, member B and value class C.D.
    if (colon >= 0) {
        parts.ValueClass = rest.mid(colon + 1).toString();
        rest = rest.left(colon);
    }
    // Each pass overwrites the class name: "A.B.C" first gives A with "B.C" left, then B with
    // member C.
    for (qsizetype dot = rest.indexOf(u'.'); dot >= 0; dot = rest.indexOf(u'.')) {
        parts.ClassName = rest.left(dot).toString();
        rest = rest.mid(dot + 1);
    }
    // Reached for texts such as "", "TField." and ":Integer".
    if (rest.isEmpty())
        RaiseArgsError({"SplitMemberName", text, "no member name"});
    parts.Name = rest.toString();
    return parts;
}

std::vector<TModeParam> ParamsOfModes(TParamModes modes)
{
    std::vector<TModeParam> params;
    // The empty test comes first because front() needs an element. A leading 2 ends the matter
    // whatever bytes follow.
    if (modes.empty() || modes.front() == 2)
        return params;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        TParamFlags flags;
        switch (modes[i]) {
        case 0:
        case 4:
            break;
        case 1:
            flags.include(pfVar);
            break;
        case 3:
            flags.include(pfArray);
            break;
        default:
            // Continues the loop, so this index adds no parameter.
            continue;
        }
        // The name carries the byte's index, not the position in the result: {1, 2, 0} gives "_0"
        // by reference and "_2" by value.
        params.push_back({u'_' + QString::number(i), flags});
    }
    return params;
}

ICls *ScriptClassOf(const ClassInfo *nativeClass)
{
    IClsRoot *host = installedHost();
    return host ? host->ClassDescOf(nativeClass) : nullptr;
}

void RegisterScriptClasses(std::initializer_list<const ClassInfo *> classes)
{
    // Called for its effect of creating the class; without a host the loop passes silently.
    for (const ClassInfo *nativeClass : classes)
        ScriptClassOf(nativeClass);
}

ICompItem *RegisterConst(const QString &name, const Variant &value)
{
    return requireHost("RegisterConst", name).AddConst(name, value);
}

IEntryItem *RegisterProc(const QString &name, TClsProc proc, TParamModes modes)
{
    return requireHost("RegisterProc", name).AddProc(name, proc, normalised(modes));
}

IEntryItem *RegisterProc(
    const QString &name, TClsProc proc, std::initializer_list<std::uint8_t> modes)
{
    // The conversion to a span selects the other overload; passing the list itself would call this
    // one again.
    return RegisterProc(name, proc, modesOf(modes));
}

IEntryItem *RegisterFunc(const QString &name, TClsProc proc, TParamModes modes)
{
    return requireHost("RegisterFunc", name).AddFunc(name, proc, normalised(modes));
}

IEntryItem *RegisterFunc(
    const QString &name, TClsProc proc, std::initializer_list<std::uint8_t> modes)
{
    return RegisterFunc(name, proc, modesOf(modes));
}

ICompItem *RegisterProp(const QString &name, TClsProc getter, TClsProc setter)
{
    return requireHost("RegisterProp", name).AddProp(name, getter, setter);
}

ICompItem *RegisterIndexedProp(
    const QString &name, int indexCount, TClsProc getter, TClsProc setter)
{
    return requireHost("RegisterIndexedProp", name)
        .AddIndexedProp(name, indexCount, getter, setter);
}

IEntryItem *RegisterObjProc(const QString &name, const TClsObjProc &proc, TParamModes modes)
{
    return requireHost("RegisterObjProc", name).AddObjProc(name, proc, normalised(modes));
}

IEntryItem *RegisterObjProc(
    const QString &name, const TClsObjProc &proc, std::initializer_list<std::uint8_t> modes)
{
    return RegisterObjProc(name, proc, modesOf(modes));
}

IEntryItem *RegisterObjFunc(const QString &name, const TClsObjProc &proc, TParamModes modes)
{
    return requireHost("RegisterObjFunc", name).AddObjFunc(name, proc, normalised(modes));
}

IEntryItem *RegisterObjFunc(
    const QString &name, const TClsObjProc &proc, std::initializer_list<std::uint8_t> modes)
{
    return RegisterObjFunc(name, proc, modesOf(modes));
}

ICompItem *RegisterObjProp(
    const QString &name, const TClsObjProc &getter, const TClsObjProc &setter)
{
    return requireHost("RegisterObjProp", name).AddObjProp(name, getter, setter);
}

ICompItem *RegisterObjIndexedProp(
    const QString &name, int indexCount, const TClsObjProc &getter, const TClsObjProc &setter)
{
    return requireHost("RegisterObjIndexedProp", name)
        .AddObjIndexedProp(name, indexCount, getter, setter);
}

ICls *FindScriptClass(const QString &name)
{
    // Nil means that the host has no such class, since a missing host raises instead.
    return requireHost("FindScriptClass", name).FindClassDesc(name);
}

ICls *DeclareScriptClass(IInterface *context, const QString &name)
{
    return requireHost("DeclareScriptClass", name).DeclareClass(context, name);
}

void RegisterEventPackage(const ClassInfo *packageClass)
{
    // The name serves the error text alone; a nil class is still handed to the host.
    const QString name = packageClass ? packageClass->name() : QString();
    requireHost("RegisterEventPackage", name).RegisterEventPackage(packageClass);
}

const ClassInfo *NativeScriptClassOf(const QString &name)
{
    return requireHost("NativeScriptClassOf", name).NativeClassOf(name);
}

} // namespace kiv
