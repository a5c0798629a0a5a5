#pragma once

#include "env/iclsroot.h"
#include "platform/core/dispatchlike.h"

#include <QString>
#include <QStringList>

#include <functional>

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

    QStringList log;
    FakeItem *answer = nullptr;
    FakeDispatch dispatch;

private:
    FakeItem *logged(const QString &line);

    bool m_withDispatch;
};

} // namespace kiv::scripttest
