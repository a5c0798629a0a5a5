#pragma once

#include "platform/classes/classinfo.h"
#include "platform/core/dispatchlike.h"
#include "script/iclsroot.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kiv::scripttest {

using namespace Qt::StringLiterals;

// An item handed back by the fake host, so that tests see what a registration answers.
class FakeItem : public IEntryItem
{
public:
    // The out pointer is cleared before the refusal, so a caller that ignores the result finds
    // null and not a stale value.
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    QString GetCaption() override { return caption; }
    void SetCaption(const QString &text) override { caption = text; }
    // Leaves the result untouched; the item stands for a registration and runs nothing.
    void Call(Variant &, TObject *, Variant *, int) override { }

    QString caption;
};

// The late-bound view of the fake host: answers every call with the routine's name.
class FakeDispatch : public IDispatchLike
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // Echoing the name lets a test see that the call came through this view and under which
    // spelling. The arguments are dropped.
    Variant invoke(const QString &name, std::span<const Variant>) override { return name; }
};

// A script host that logs each call as one line ("AddProc X [0 1]") and answers `answer` (nil
// unless a test sets it). The late-bound view is offered only when `withDispatch`.
class FakeClsRoot : public IClsRoot
{
public:
    explicit FakeClsRoot(bool withDispatch = true)
        : m_withDispatch(withDispatch)
    { }

    // Interfaces are matched by the address of their id object, not by its value, so a caller has
    // to pass the very object that iid() returns. The pointer given for the late-bound view leads
    // to a member of this host and dies with it. No references are counted.
    HRESULT QueryInterface(const InterfaceId &id, void **obj) override
    {
        *obj = nullptr;
        if (&id == &IClsRoot::iid())
            *obj = static_cast<IClsRoot *>(this);
        else if (&id == &IDispatchLike::iid() && m_withDispatch)
            *obj = static_cast<IDispatchLike *>(&dispatch);
        return *obj ? S_OK : E_NOINTERFACE;
    }

    // A null class is logged as "nil" instead of being dereferenced.
    ICls *ClassDescOf(const ClassInfo *nativeClass) override
    {
        log.append(u"ClassDescOf "_s + (nativeClass ? nativeClass->name() : u"nil"_s));
        return nullptr;
    }
    // The component is left out of the line, so the log cannot show which one the constant was
    // meant for.
    ICompItem *AddConstTo(TComponent *, const QString &name, const Variant &value) override
    {
        return logged(u"AddConstTo "_s + name + u" "_s + value.toString());
    }
    ICompItem *AddConst(const QString &name, const Variant &value) override
    {
        return logged(u"AddConst "_s + name + u" "_s + value.toString());
    }
    // A routine X with modes 0 and 1 logs "AddProc X proc [0 1]"; with a null routine and no modes
    // it logs "AddProc X nil []".
    IEntryItem *AddProc(const QString &name, TClsProc proc, TParamModes modes) override
    {
        return logged(u"AddProc "_s + name + describe(proc) + describe(modes));
    }
    IEntryItem *AddFunc(const QString &name, TClsProc proc, TParamModes modes) override
    {
        return logged(u"AddFunc "_s + name + describe(proc) + describe(modes));
    }
    // The getter comes before the setter, so a read-only property X reads "AddProp X proc nil".
    ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) override
    {
        return logged(u"AddProp "_s + name + describe(getter) + describe(setter));
    }
    // The index count stands between the name and the accessors: "AddIndexedProp X 2 proc nil".
    ICompItem *AddIndexedProp(
        const QString &name, int indexCount, TClsProc getter, TClsProc setter) override
    {
        return logged(u"AddIndexedProp "_s + name + u" "_s + QString::number(indexCount)
            + describe(getter) + describe(setter));
    }
    // The method-of-object forms log in the same layout as the plain ones; the "Obj" in the
    // leading word tells them apart.
    IEntryItem *AddObjProc(const QString &name, const TClsObjProc &proc, TParamModes modes) override
    {
        return logged(u"AddObjProc "_s + name + describe(proc) + describe(modes));
    }
    IEntryItem *AddObjFunc(const QString &name, const TClsObjProc &proc, TParamModes modes) override
    {
        return logged(u"AddObjFunc "_s + name + describe(proc) + describe(modes));
    }
    ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter) override
    {
        return logged(u"AddObjProp "_s + name + describe(getter) + describe(setter));
    }
    ICompItem *AddObjIndexedProp(const QString &name, int indexCount, const TClsObjProc &getter,
        const TClsObjProc &setter) override
    {
        return logged(u"AddObjIndexedProp "_s + name + u" "_s + QString::number(indexCount)
            + describe(getter) + describe(setter));
    }
    // The null answer makes every name look undeclared to the caller, even one it has just passed
    // to DeclareClass.
    ICls *FindClassDesc(const QString &name) override
    {
        log.append(u"FindClassDesc "_s + name);
        return nullptr;
    }
    // Of the context only its presence is logged, as "context" or "nil", since an interface
    // pointer has no stable text to compare.
    ICls *DeclareClass(IInterface *context, const QString &name) override
    {
        log.append(u"DeclareClass "_s + name + (context ? u" context"_s : u" nil"_s));
        return nullptr;
    }
    void RegisterEventPackage(const ClassInfo *packageClass) override
    {
        log.append(u"RegisterEventPackage "_s + (packageClass ? packageClass->name() : u"nil"_s));
    }
    const ClassInfo *NativeClassOf(const QString &name) override
    {
        log.append(u"NativeClassOf "_s + name);
        return nullptr;
    }

    QStringList log;
    // Not owned: the test that sets it must keep the item alive while the host is in use. Left
    // null, it makes the registrations look as if they gave no item.
    FakeItem *answer = nullptr;
    FakeDispatch dispatch;

private:
    // Returns the concrete FakeItem so that the one helper serves methods answering IEntryItem as
    // well as those answering ICompItem.
    FakeItem *logged(const QString &line)
    {
        log.append(line);
        return answer;
    }
    static QString describe(TClsProc proc)
    {
        return proc ? QStringLiteral(" proc") : QStringLiteral(" nil");
    }
    // Tests whether the method value is set; the routine behind it is not called.
    static QString describe(const TClsObjProc &proc)
    {
        return proc ? QStringLiteral(" proc") : QStringLiteral(" nil");
    }
    // The brackets are written even for an empty list, so " []" still shows in the log that modes
    // were part of the call.
    static QString describe(TParamModes modes)
    {
        QStringList bytes;
        for (std::uint8_t mode : modes)
            bytes.append(QString::number(mode));
        return u" ["_s + bytes.join(u" "_s) + u"]"_s;
    }

    bool m_withDispatch;
};

} // namespace kiv::scripttest
