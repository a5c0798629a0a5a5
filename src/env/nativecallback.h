#pragma once

#include "env/kivclsintf.h"

namespace kiv {

// A native routine as the registration gave it: a plain procedure or one bound to its receiver
// (a method of an object). The plain one is called when both are set.
struct TNativeCallback
{
    TClsProc proc = nullptr;
    TClsObjProc objProc;

    bool isAssigned() const { return proc || objProc; }
    void call(Variant &result, TObject *instance, Variant *args, int high) const
    {
        if (proc)
            proc(result, instance, args, high);
        else
            objProc(result, instance, args, high);
    }
};

} // namespace kiv
