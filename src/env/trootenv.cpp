/*
 * Holds the root environment in use and settles who frees it. InitRootEnv adopts an environment
 * published through the shared hooks or creates and publishes one, and DoneRootEnv undoes this
 * only for one created here. RootEnv reads this module's own state, not the published pointer, so
 * it is nil until InitRootEnv has run. Replacement hooks belong in place before InitRootEnv and
 * should stay until DoneRootEnv, since the first reads and the second may write through them.
 */
#include "env/trootenv.h"

#include "env/databasekind.h"
#include "env/scriptvalues.h"
#include "platform/classes/supports.h"

namespace kiv {

namespace {

TRootEnv *&publishedEnv()
{
    static TRootEnv *env = nullptr;
    return env;
}

TRootEnv *defaultGetShared()
{
    return publishedEnv();
}

void defaultSetShared(TRootEnv *env)
{
    publishedEnv() = env;
}

struct SharedHooks
{
    TGetSharedRootEnvHook get = defaultGetShared;
    TSetSharedRootEnvHook set = defaultSetShared;
};

SharedHooks &sharedHooks()
{
    static SharedHooks hooks;
    return hooks;
}

// The environment in use, and whether this module created it (and so unpublishes and frees it).
struct EnvState
{
    TRootEnv *env = nullptr;
    bool created = false;
};

EnvState &envState()
{
    static EnvState state;
    return state;
}

} // namespace

TRootEnv::TRootEnv()
    : m_primaryEnv(this)
{ }

TRootEnv::~TRootEnv() = default;

TRootEnv *TRootEnv::Items(int index) const
{
    // The cast holds because Attach alone fills the list, and only with environments.
    return m_objects ? static_cast<TRootEnv *>(m_objects->Items(index)) : nullptr;
}

int TRootEnv::Count() const
{
    return m_objects ? m_objects->Count() : 0;
}

void TRootEnv::Attach(TRootEnvHolder &holder)
{
    if (holder.Env)
        return;
    if (!m_objects)
        m_objects = std::make_unique<TList>();
    // One entry is added per holder: attaching two empty holders makes Count() 2, with this same
    // environment at both indexes.
    m_objects->Add(this);
    holder.Env = this;
    holder.PrimaryEnv = m_primaryEnv;
}

void TRootEnv::SetHost(std::shared_ptr<IClsRoot> host)
{
    if (m_host || !host)
        return;
    m_host = std::move(host);
    // A host without the late-bound interface is still installed; HostVariant then keeps its
    // initial value.
    m_hostDispatch = Supports<IDispatchLike>(m_host);
    if (m_hostDispatch)
        m_hostVariant = Variant::fromDispatch(m_hostDispatch);
}

void setSharedRootEnvHooks(TGetSharedRootEnvHook get, TSetSharedRootEnvHook set)
{
    sharedHooks() = {get ? get : defaultGetShared, set ? set : defaultSetShared};
}

TRootEnv *GetSharedRootEnv()
{
    return sharedHooks().get();
}

void SetSharedRootEnv(TRootEnv *env)
{
    sharedHooks().set(env);
}

void InitRootEnv()
{
    EnvState &state = envState();
    if (state.env)
        return;
    resetScriptValueHooks();
    ResetDatabaseKind();
    state.env = GetSharedRootEnv();
    state.created = !state.env;
    if (state.created) {
        state.env = TRootEnv::Create();
        SetSharedRootEnv(state.env);
    }
}

void DoneRootEnv()
{
    EnvState &state = envState();
    TRootEnv *env = state.env;
    const bool created = state.created;
    // Cleared before the environment is freed, so RootEnv() already gives nil while the destructor
    // runs, and a second call finds nothing to free.
    state = {};
    if (!created)
        return;
    SetSharedRootEnv(nullptr);
    FreeAndNil(env);
}

TRootEnv *RootEnv()
{
    return envState().env;
}

} // namespace kiv
