#pragma once

#include "env/iclsroot.h"
#include "platform/core/dispatchlike.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace kiv::scripttest {

// An item handed back by the fake host, so that tests see what a registration answers.
class FakeItem : public IEntryItem
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override;
    QString GetCaption() override { return caption; }
    void SetCaption(const QString &text) override { caption = text; }
    void Call(Variant &, TObject *, Variant *, int) override { }

    QString caption;
};

// A script class the fake host keeps when asked to: it remembers the properties declared on it
// with their routines, so that a test can call them.
class FakeCls : public ICls
{
public:
    struct Prop
    {
        QString declaration; // as given: "Name:Class"
        TClsObjProc getter;
        TClsObjProc setter;
        FakeItem item;
    };

    HRESULT QueryInterface(const InterfaceId &, void **obj) override;
    QString GetCaption() override { return name; }
    void SetCaption(const QString &text) override { name = text; }
    bool OwnItemExists(const QString &itemName) override;
    ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) override;
    ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter) override;

    // Nil when no property of that name (ignoring case) was declared.
    Prop *prop(const QString &propName);

    QString name;
    FakeCls *parent = nullptr;
    // By upper-cased name.
    std::map<QString, std::unique_ptr<Prop>> props;
};

// The late-bound view of the fake host: answers every call with the routine's name, or with
// what `answer` says when a test sets it (which may raise). Each call is logged as the name
// followed by its arguments' texts.
class FakeDispatch : public IDispatchLike
{
public:
    HRESULT QueryInterface(const InterfaceId &, void **obj) override;
    Variant invoke(const QString &name, std::span<const Variant> args) override;

    std::function<Variant(const QString &name, std::span<const Variant> args)> answer;
    QStringList calls;
};

// A script host that logs each call as one line ("AddProc X [0 1]") and answers `answer` (nil
// unless a test sets it). The late-bound view is offered only when `withDispatch`.
class FakeClsRoot : public IClsRoot
{
public:
    explicit FakeClsRoot(bool withDispatch = true);

    HRESULT QueryInterface(const InterfaceId &id, void **obj) override;

    ICls *ClassDescOf(const ClassInfo *nativeClass) override;
    ICompItem *AddConstTo(TComponent *, const QString &name, const Variant &value) override;
    ICompItem *AddConst(const QString &name, const Variant &value) override;
    IEntryItem *AddProc(const QString &name, TClsProc proc, TParamModes modes) override;
    IEntryItem *AddFunc(const QString &name, TClsProc proc, TParamModes modes) override;
    ICompItem *AddProp(const QString &name, TClsProc getter, TClsProc setter) override;
    ICompItem *AddIndexedProp(
        const QString &name, int indexCount, TClsProc getter, TClsProc setter) override;
    IEntryItem *AddObjProc(
        const QString &name, const TClsObjProc &proc, TParamModes modes) override;
    IEntryItem *AddObjFunc(
        const QString &name, const TClsObjProc &proc, TParamModes modes) override;
    ICompItem *AddObjProp(
        const QString &name, const TClsObjProc &getter, const TClsObjProc &setter) override;
    ICompItem *AddObjIndexedProp(const QString &name, int indexCount, const TClsObjProc &getter,
        const TClsObjProc &setter) override;
    ICls *FindClassDesc(const QString &name) override;
    ICls *DeclareClass(IInterface *context, const QString &name) override;
    // Logs the object's class; answers the host's own view for any object, nil for nil.
    std::shared_ptr<IDispatchLike> DispatchOf(TObject *object) override;
    void ReservedOperation1(TObject *) override;
    void ReservedOperation2(TObject *) override;
    // Raise as the real host does.
    IEntryItem *AddProcEntry(const TClsProcEntry &entry) override;
    IEntryItem *AddObjProcEntry(const TClsObjProcEntry &entry) override;
    void RegisterEventPackage(const ClassInfo *packageClass) override;
    const ClassInfo *NativeClassOf(const QString &name) override;
    // Logs the call; compiles nothing.
    QString CompileProgram(TStream *source) override;

    QStringList log;
    FakeItem *answer = nullptr;
    FakeDispatch dispatch;
    // When set, DeclareClass makes (and FindClassDesc finds) FakeCls classes by name.
    bool keepClasses = false;
    std::map<QString, std::unique_ptr<FakeCls>> classes;

private:
    FakeItem *logged(const QString &line);

    bool m_withDispatch;
};

} // namespace kiv::scripttest
