/*
 * Ties field types to the field classes that represent them, names the types and registers the
 * data-set layer's classes. defaultFieldClass answers from a switch first and falls back to the
 * type's traits for the remaining large objects. Each class it can return is also in the list of
 * RegisterDbClasses, so a new field class concerns both places.
 */
#include "platform/db/fieldclasses.h"

#include "platform/classes/classregistry.h"
#include "platform/core/fieldtypetraits.h"
#include "platform/db/tbcdfield.h"
#include "platform/db/tblobfield.h"
#include "platform/db/tbooleanfield.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tfloatfield.h"
#include "platform/db/tfmtbcdfield.h"
#include "platform/db/tintegerfield.h"
#include "platform/db/tlargeintfield.h"
#include "platform/db/tmemdataset.h"
#include "platform/db/tstringfield.h"
#include "platform/db/tvariantfield.h"

namespace kiv {

// Returns null for a type that is neither listed nor a large object, so the caller has to check
// the result.
const ClassInfo *defaultFieldClass(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
        return TStringField::classInfo();
    case ftWideString:
    case ftFixedWideChar:
        return TWideStringField::classInfo();
    case ftGuid:
        return TGuidField::classInfo();
    case ftSmallint:
        return TSmallintField::classInfo();
    case ftInteger:
        return TIntegerField::classInfo();
    case ftWord:
        return TWordField::classInfo();
    case ftAutoInc:
        return TAutoIncField::classInfo();
    case ftLargeint:
        return TLargeintField::classInfo();
    case ftBoolean:
        return TBooleanField::classInfo();
    case ftFloat:
        return TFloatField::classInfo();
    case ftCurrency:
        return TCurrencyField::classInfo();
    case ftBCD:
        return TBCDField::classInfo();
    case ftFMTBcd:
        return TFMTBCDField::classInfo();
    case ftDate:
        return TDateField::classInfo();
    case ftTime:
        return TTimeField::classInfo();
    // Both types share one class, so the class alone does not tell them apart.
    case ftDateTime:
    case ftTimeStamp:
        return TDateTimeField::classInfo();
    case ftBytes:
        return TBytesField::classInfo();
    case ftVarBytes:
        return TVarBytesField::classInfo();
    // Wide memos and graphics are listed because the general rule at the end would give them a
    // plain memo or blob class.
    case ftWideMemo:
        return TWideMemoField::classInfo();
    case ftGraphic:
        return TGraphicField::classInfo();
    case ftVariant:
        return TVariantField::classInfo();
    default:
        break;
    }
    // Every other large object is a plain blob or memo.
    const TFieldTypeTraits &traits = fieldTypeTraits(type);
    if (!traits.blob)
        return nullptr;
    return traits.category == TFieldCategory::Bytes ? TBlobField::classInfo()
                                                    : TMemoField::classInfo();
}

QString fieldTypeName(TFieldType type)
{
    // The null pointer carries only the type whose info is wanted.
    const QStringList &names = typeInfoOf(static_cast<const TFieldType *>(nullptr))->enumNames();
    // The ordinal indexes the names directly. A value outside them is shown as its number, so -1
    // gives "-1".
    return type >= 0 && type < names.size() ? names.at(type) : QString::number(int(type));
}

void RegisterDbClasses()
{
    RegisterClasses<TDataSource, TMemDataSet, TStringField, TWideStringField, TGuidField,
        TSmallintField, TIntegerField, TWordField, TAutoIncField, TLargeintField, TBooleanField,
        TFloatField, TCurrencyField, TBCDField, TFMTBCDField, TDateField, TTimeField,
        TDateTimeField, TBytesField, TVarBytesField, TBlobField, TMemoField, TWideMemoField,
        TGraphicField, TVariantField>();
}

} // namespace kiv
