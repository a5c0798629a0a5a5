/*
 * Fires an event entry with its parent component as the instance; FireFrom stores the sender in
 * the first argument, then goes through Fire.
 */
#include "script/declarations/teventpackage.h"

#include "env/scriptvalues.h"

namespace kiv {

namespace {

// Clears the arguments however the call ends.
struct ArgumentsClearer
{
    Variant *args;
    int high;
    ~ArgumentsClearer()
    {
        // Null args or a high of -1 clears nothing; a high of 1 clears two arguments.
        for (int i = 0; args && i <= high; ++i)
            args[i].clear();
    }
};

} // namespace

Variant TEventPackage::Fire(Variant *args, int high)
{
    ArgumentsClearer clearer {args, high};
    Variant result;
    GetValue(result, GetParentComponent(), args, high);
    return result;
}

Variant TEventPackage::FireFrom(TObject *sender, Variant *args, int high)
{
    if (args && high >= 0)
        args[0] = ObjectToVariant(sender);
    return Fire(args, high);
}

} // namespace kiv
