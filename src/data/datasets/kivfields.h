#pragma once

#include "data/datasets/tkivdatetimefield.h"
#include "data/datasets/tkivmemofield.h"
#include "data/datasets/tkivnumberfields.h"
#include "data/datasets/tkivstringfield.h"
#include "platform/db/tbcdfield.h"
#include "platform/db/tbinaryfield.h"
#include "platform/db/tbooleanfield.h"

namespace kiv {

// The system's own field classes without behaviour of their own: every field of a list data set
// is of an own class.
#define KIV_PLAIN_FIELD_CLASS(Name, Base)                                                          \
    class Name : public Base                                                                       \
    {                                                                                              \
        KIV_CLASS(Name, Base)                                                                      \
                                                                                                   \
    protected:                                                                                     \
        using Base::Base;                                                                          \
    };

KIV_PLAIN_FIELD_CLASS(TKIVSmallintField, TSmallintField)
KIV_PLAIN_FIELD_CLASS(TKIVWordField, TWordField)
KIV_PLAIN_FIELD_CLASS(TKIVBooleanField, TBooleanField)
KIV_PLAIN_FIELD_CLASS(TKIVCurrencyField, TCurrencyField)
KIV_PLAIN_FIELD_CLASS(TKIVBCDField, TBCDField)
KIV_PLAIN_FIELD_CLASS(TKIVDateField, TDateField)
KIV_PLAIN_FIELD_CLASS(TKIVTimeField, TTimeField)
KIV_PLAIN_FIELD_CLASS(TKIVBytesField, TBytesField)
KIV_PLAIN_FIELD_CLASS(TKIVVarBytesField, TVarBytesField)
KIV_PLAIN_FIELD_CLASS(TKIVAutoIncField, TAutoIncField)
KIV_PLAIN_FIELD_CLASS(TKIVBlobField, TBlobField)
KIV_PLAIN_FIELD_CLASS(TKIVGraphicField, TGraphicField)

#undef KIV_PLAIN_FIELD_CLASS

// The own class of a field type; nil where the data set takes the standard class (ftUnknown,
// ftCursor and every type after ftLargeint).
const ClassInfo *KIVFieldClass(TFieldType type);

// Makes the 19 classes creatable by name and known to scripts, with the script constants (64-bit
// ordinals) "ftCursor" (22), "ftFixedChar" (23), "ftWideString" (24) and "ftLargeint" (25).
// Without a script host only the class registry takes them.
void RegisterFieldClasses();

} // namespace kiv
