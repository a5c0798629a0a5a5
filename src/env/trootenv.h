#pragma once

#include "env/iclsroot.h"
#include "env/kivenvintf.h"
#include "env/tserviceslot.h"
#include "foundation/kivdbintf.h"
#include "foundation/kivparam.h"
#include "platform/classes/tlist.h"
#include "platform/classes/tobject.h"
#include "platform/core/dispatchlike.h"

#include <memory>
#include <tuple>

namespace kiv {

class TRootEnv;

// What TRootEnv::Attach fills in.
struct TRootEnvHolder
{
    TRootEnv *Env = nullptr;
    TRootEnv *PrimaryEnv = nullptr;
};

// The one process-wide object through which the subsystems reach each other's services. A
// subsystem that offers a service stores its interface into the slot of that interface when it
// starts; the others read the slot when they need the service:
//   RootEnv()->setService<IrTrnCtrl>(mainDM);    RootEnv()->service<IrTrnCtrl>()->Commit();
// The script host has a slot of its own (SetHost), written once.
class TRootEnv : public TObject
{
    KIV_CLASS(TRootEnv, TObject)

public:
    // Attached environments; nil at an index when none was ever attached.
    TRootEnv *Items(int index) const;
    int Count() const;
    // When the holder names no environment yet: adds this environment to its list and writes
    // itself and its primary environment into the holder. Otherwise nothing.
    virtual void Attach(TRootEnvHolder &holder);
    TRootEnv *PrimaryEnv() const { return m_primaryEnv; }

    // Installs the script host unless one is installed (the first host stays), with its
    // late-bound view and a Variant holding that view.
    void SetHost(std::shared_ptr<IClsRoot> host);
    IClsRoot *Host() const { return m_host.get(); }
    const std::shared_ptr<IDispatchLike> &HostDispatch() const { return m_hostDispatch; }
    const Variant &HostVariant() const { return m_hostVariant; }

    // The slots other than the host's: IrParams, IrMainF, IrApp, IrLists, IrTrnCtrl, IrVerCtrl,
    // IrAliases, IrDataSets.
    template<class I> I *service() const { return slot<I>().get(); }
    template<class I> TServiceSlot<I> &slot() { return std::get<TServiceSlot<I>>(m_slots); }
    template<class I> const TServiceSlot<I> &slot() const
    {
        return std::get<TServiceSlot<I>>(m_slots);
    }
    template<class I, class S> void setService(S &&service)
    {
        slot<I>().set(std::forward<S>(service));
    }

    // For a service that stands in until the owner of the slot installs its own: fills the slot
    // only while it reads nil, and clears it only while it holds that service.
    template<class I, class S> bool setServiceIfEmpty(S &&service)
    {
        return slot<I>().setIfEmpty(std::forward<S>(service));
    }
    template<class I, class S> bool clearServiceIfHeld(const S &service)
    {
        return slot<I>().clearIfHeld(service);
    }

    // The text style set of the controls layer, held as an object so that layers below the
    // controls (the script's name resolution) reach it without linking them.
    TServiceSlot<TObject> &TextStylesService() { return m_textStyles; }
    const TServiceSlot<TObject> &TextStylesService() const { return m_textStyles; }

    // Stores the data-set factory when it differs from the present one.
    template<class S> void SetDataSets(S &&factory)
    {
        if (service<IrDataSets>() != asDataSets(factory))
            setService<IrDataSets>(std::forward<S>(factory));
    }

    // The shell calls these around long operations; there is no status text to keep.
    QString GetStatusText() const { return QStringLiteral(" "); }
    void SetStatusText(const QString &) { }

protected:
    TRootEnv();
    ~TRootEnv() override;

private:
    template<class T> static IrDataSets *asDataSets(T *factory) { return factory; }
    template<class T> static IrDataSets *asDataSets(const std::shared_ptr<T> &factory)
    {
        return factory.get();
    }

    TRootEnv *m_primaryEnv = nullptr;
    std::unique_ptr<TList> m_objects;
    std::shared_ptr<IClsRoot> m_host;
    std::shared_ptr<IDispatchLike> m_hostDispatch;
    Variant m_hostVariant;
    std::tuple<TServiceSlot<IrParams>, TServiceSlot<IrMainF>, TServiceSlot<IrApp>,
        TServiceSlot<IrLists>, TServiceSlot<IrTrnCtrl>, TServiceSlot<IrVerCtrl>,
        TServiceSlot<IrAliases>, TServiceSlot<IrDataSets>>
        m_slots;
    TServiceSlot<TObject> m_textStyles;
};

// Where the shared environment is published, so that a second module loaded into the process
// shares one environment. The defaults read and write one private global; nil hooks restore
// them.
using TGetSharedRootEnvHook = TRootEnv *(*)();
using TSetSharedRootEnvHook = void (*)(TRootEnv *env);
void setSharedRootEnvHooks(TGetSharedRootEnvHook get, TSetSharedRootEnvHook set);
TRootEnv *GetSharedRootEnv();
void SetSharedRootEnv(TRootEnv *env);

// Start-up of the environment: resets the value hooks and the database kind, then takes the
// published environment, or creates and publishes one when none is. Does nothing when the
// environment is already set up.
void InitRootEnv();
// Shut-down: forgets the environment; one this module created is unpublished and freed.
void DoneRootEnv();
// The environment in use; nil outside InitRootEnv .. DoneRootEnv.
TRootEnv *RootEnv();

// The service in the slot of I, nil when the slot is empty or there is no root environment.
template<class I> I *RootService()
{
    const TRootEnv *env = RootEnv();
    return env ? env->service<I>() : nullptr;
}

} // namespace kiv
