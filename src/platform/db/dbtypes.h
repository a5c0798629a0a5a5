#pragma once

#include "platform/classes/typeinfo.h"
#include "platform/core/fieldtype.h"

#include <QByteArray>

#include <cstdint>

namespace kiv {

// The enumerations of the data-set layer. Scripts and stored forms read their ordinals.

#define KIV_FIELD_TYPE_NAME(name) #name ","
KIV_ENUM_INFO_NAMED(TFieldType, KIV_FIELD_TYPES(KIV_FIELD_TYPE_NAME))
#undef KIV_FIELD_TYPE_NAME

KIV_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
    dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)

// Info of a data event: a distance (deDataSetScroll), a TField * (deFieldChange), a TField **
// (deFocusControl) or any object the sender chooses (dePropertyChange).
KIV_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll,
    deLayoutChange, deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange,
    deFieldListChange, deFocusControl, deParentScroll, deConnectChange, deReconcileError,
    deDisabledStateChange)

KIV_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)
KIV_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)
KIV_ENUM(TUpdateMode, upWhereAll, upWhereChanged, upWhereKeyOnly)
KIV_ENUM(TUpdateKind, ukModify, ukInsert, ukDelete)
KIV_ENUM(TUpdateStatus, usUnmodified, usModified, usInserted, usDeleted)
KIV_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression)
KIV_SET(TIndexOptions, TIndexOption)
KIV_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
KIV_SET(TLocateOptions, TLocateOption)
KIV_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
KIV_SET(TFilterOptions, TFilterOption)
KIV_ENUM(TBlobStreamMode, bmRead, bmWrite, bmReadWrite)
KIV_ENUM(TDataAction, daFail, daAbort, daRetry)

// The states in which the current record is being edited.
inline bool isEditMode(TDataSetState state)
{
    return state == dsEdit || state == dsInsert || state == dsSetKey;
}

// An opaque position of a record; empty when there is none. Stays valid while the record exists,
// whatever is inserted, deleted, sorted or filtered around it.
using TBookmark = QByteArray;

} // namespace kiv
