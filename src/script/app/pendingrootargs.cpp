/*
 * Keeps one owned argument object for the next root: setting a new one frees the old, and taking
 * it hands ownership to the caller.
 */
#include "script/app/pendingrootargs.h"

#include "script/args/tya.h"

namespace kiv {

namespace {

OwnedPtr<TYA> &pendingSlot()
{
    static OwnedPtr<TYA> slot;
    return slot;
}

} // namespace

void SetPendingRootArgs(TYA *args)
{
    pendingSlot().reset(args);
}

TYA *TakePendingRootArgs()
{
    return pendingSlot().release();
}

TYA *PendingRootArgs()
{
    return pendingSlot().get();
}

void ClearPendingRootArgs()
{
    pendingSlot().reset();
}

} // namespace kiv
