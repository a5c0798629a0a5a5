#pragma once

#include "platform/classes/weakref.h"
#include "platform/core/dispatchlike.h"
#include "script/declarations/tclsintf.h"

namespace kiv {

class TCls;
class TEntryItem;

// The late-bound view of an object. A call by name runs the native routine of that name that
// the view's class or one of its ancestor classes owns, with the arguments in order, and answers
// its result. The root class's view calls its own (global) routines without an instance; the
// view of any other object passes the object as the instance. An unknown name, or an object or
// class that is gone, raises TKIVError; nothing freed is ever reached.
class TClsDsp : public IDispatchLike
{
public:
    // The root class's view: its global routines, no instance.
    static std::shared_ptr<TClsDsp> OfRoot(TCls *root);
    // The view of an object whose routines live in `cls` and its ancestors.
    static std::shared_ptr<TClsDsp> OfObject(TObject *object, TCls *cls);

    HRESULT QueryInterface(const InterfaceId &id, void **object) override;
    Variant invoke(const QString &name, std::span<const Variant> args) override;

private:
    TClsDsp(TObject *object, TCls *cls, bool passInstance);

    TEntryItem *findRoutine(const QString &name) const;

    // Answers IClsIntf for the view (two interface bases would make IInterface ambiguous).
    TClsIntf m_wrapper;
    WeakRef<TCls> m_cls;
    bool m_passInstance;
};

} // namespace kiv
