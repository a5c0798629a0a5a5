/*
 * Enters the script classes through two calls, RegisterClasses for creation by name and
 * RegisterScriptClasses for the script host. RegisterScriptOperations runs one helper per group,
 * from the argument holders to the event adapter. The helpers share no data and no class stands in
 * two groups, so a new class goes into one group, but there into both lists.
 */
#include "script/operations/scriptoperations.h"

#include "env/scriptregistration.h"
#include "platform/classes/classregistry.h"
#include "script/args/tya.h"
#include "script/args/tyrholders.h"
#include "script/events/ty.h"
#include "script/hosting/tnotifyeventpackage.h"
#include "script/operations/tyarith.h"
#include "script/operations/tyconst.h"
#include "script/operations/tydsscan.h"
#include "script/operations/tyfield.h"
#include "script/operations/tyonfieldchange.h"
#include "script/operations/tysettings.h"

namespace kiv {

namespace {

void registerArgs()
{
    // The two lists name the same fourteen classes. A holder entered in the first alone could be
    // created by name yet would not be made known to the script host here.
    RegisterClasses<TYA, TYR, tyrBoolean, tyrChar, tyrClass, tyrPointer, tyrDateTime, tyrFloat,
        tyrInteger, tyrInt64, tyrString, tyrVariant, tyrObject, tyrRef>();
    RegisterScriptClasses<TYA, TYR, tyrBoolean, tyrChar, tyrClass, tyrPointer, tyrDateTime,
        tyrFloat, tyrInteger, tyrInt64, tyrString, tyrVariant, tyrObject, tyrRef>();
}

void registerEvents()
{
    RegisterClasses<TY>();
    RegisterScriptClasses<TY>();
}

void registerArithmetic()
{
    // tyArith and tyUnary, which carry the shared argument handling, are in neither list, so just
    // the concrete operations are registered.
    RegisterClasses<tyAdd, tySub, tyMul, tyDiv, tyMin, tyMax, tySign, tyRound>();
    RegisterScriptClasses<tyAdd, tySub, tyMul, tyDiv, tyMin, tyMax, tySign, tyRound>();
}

void registerConstants()
{
    RegisterClasses<tyFloat, tyDateTime, tyInteger, tyBoolean, tyChar, tyString, tyObject>();
    RegisterScriptClasses<tyFloat, tyDateTime, tyInteger, tyBoolean, tyChar, tyString, tyObject>();
}

void registerSettings()
{
    RegisterClasses<tyGetValueA, tyGetValueN, tyGetValueI, tyGetValueD, tyGetValueT, tyGetValueL>();
    RegisterScriptClasses<tyGetValueA, tyGetValueN, tyGetValueI, tyGetValueD, tyGetValueT,
        tyGetValueL>();
}

void registerFields()
{
    RegisterClasses<tyField, tyGetField, tyFieldAsFloat, tyAssignField, tyCheckField, tyFieldNames,
        tyOnFieldChange>();
    RegisterScriptClasses<tyField, tyGetField, tyFieldAsFloat, tyAssignField, tyCheckField,
        tyFieldNames, tyOnFieldChange>();
}

void registerScans()
{
    RegisterClasses<tyDSForward, tyDSBackward, tyDSDefVal, tyLinkIDTail>();
    RegisterScriptClasses<tyDSForward, tyDSBackward, tyDSDefVal, tyLinkIDTail>();
}

// Stored forms bind their buttons' and packs' notify events to script routines.
void registerHosting()
{
    // The adapter's second step differs: it is entered as an event package by its class info, not
    // as a script class.
    RegisterClasses<TNotifyEventPackage>();
    RegisterEventPackage(TNotifyEventPackage::classInfo());
}

} // namespace

void RegisterScriptOperations()
{
    registerArgs();
    registerEvents();
    registerArithmetic();
    registerConstants();
    registerSettings();
    registerFields();
    registerScans();
    registerHosting();
}

} // namespace kiv
