/*
 * Maps database field types to the application's own field classes and makes those classes known
 * at run time. KIVFieldClass answers for a single type, while RegisterFieldClasses hands the whole
 * set to the class registry and, given a script host, to scripts. The two name the classes
 * separately, so a new field class needs both an entry in the list and a case in the switch.
 */
#include "data/datasets/kivfields.h"

#include "env/iclsroot.h"
#include "env/scriptregistration.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/db/fieldclasses.h"

#include <initializer_list>

namespace kiv {

namespace {

std::initializer_list<const ClassInfo *> kivFieldClasses()
{
    // The static list keeps its backing array alive until the program ends; with a local one the
    // returned copy would point at elements that are gone.
    static const std::initializer_list<const ClassInfo *> classes = {TKIVStringField::classInfo(),
        TKIVSmallintField::classInfo(), TKIVIntegerField::classInfo(), TKIVWordField::classInfo(),
        TKIVBooleanField::classInfo(), TKIVFloatField::classInfo(), TKIVCurrencyField::classInfo(),
        TKIVBCDField::classInfo(), TKIVDateField::classInfo(), TKIVTimeField::classInfo(),
        TKIVDateTimeField::classInfo(), TKIVBytesField::classInfo(), TKIVVarBytesField::classInfo(),
        TKIVAutoIncField::classInfo(), TKIVBlobField::classInfo(), TKIVMemoField::classInfo(),
        TKIVGraphicField::classInfo(), TKIVWideStringField::classInfo(),
        TKIVLargeIntField::classInfo()};
    return classes;
}

} // namespace

const ClassInfo *KIVFieldClass(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
        return TKIVStringField::classInfo();
    case ftSmallint:
        return TKIVSmallintField::classInfo();
    case ftInteger:
        return TKIVIntegerField::classInfo();
    case ftWord:
        return TKIVWordField::classInfo();
    case ftBoolean:
        return TKIVBooleanField::classInfo();
    case ftFloat:
        return TKIVFloatField::classInfo();
    case ftCurrency:
        return TKIVCurrencyField::classInfo();
    case ftBCD:
        return TKIVBCDField::classInfo();
    case ftDate:
        return TKIVDateField::classInfo();
    case ftTime:
        return TKIVTimeField::classInfo();
    case ftDateTime:
        return TKIVDateTimeField::classInfo();
    case ftBytes:
        return TKIVBytesField::classInfo();
    case ftVarBytes:
        return TKIVVarBytesField::classInfo();
    case ftAutoInc:
        return TKIVAutoIncField::classInfo();
    // These five types share one class, so the class of a field does not tell which of them it
    // holds.
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
        return TKIVBlobField::classInfo();
    case ftMemo:
        return TKIVMemoField::classInfo();
    case ftGraphic:
        return TKIVGraphicField::classInfo();
    case ftWideString:
        return TKIVWideStringField::classInfo();
    case ftLargeint:
        return TKIVLargeIntField::classInfo();
    default:
        return nullptr;
    }
}

void RegisterFieldClasses()
{
    RegisterClasses(kivFieldClasses());
    // The class registry is filled first because it needs no environment; without a root
    // environment or a host the script part is left out and no error is raised.
    if (!RootEnv() || !RootEnv()->Host())
        return;
    RegisterScriptClasses(kivFieldClasses());
    // 64-bit values, as the script host's field-type constants are.
    for (TFieldType type : {ftCursor, ftFixedChar, ftWideString, ftLargeint})
        RegisterConst(fieldTypeName(type), Variant(std::int64_t(type)));
}

} // namespace kiv
