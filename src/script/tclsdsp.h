#pragma once

#include "platform/classes/weakref.h"
#include "platform/core/dispatchlike.h"

namespace kiv {

class TCls;

// The late-bound view of a script class: a call by name runs the class's own native routine of
// that name with the arguments in order and answers its result. An unknown name, or a class
// that is gone, raises TKIVError.
class TClsDsp : public IDispatchLike
{
public:
    explicit TClsDsp(TCls *cls);

    HRESULT QueryInterface(const InterfaceId &id, void **object) override;
    Variant invoke(const QString &name, std::span<const Variant> args) override;

private:
    WeakRef<TCls> m_cls;
};

} // namespace kiv
