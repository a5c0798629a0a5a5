#pragma once

namespace kiv {

// Field data types with the ordinals that stored forms, scripts and field definitions use. The data
// layer and the SQL layer share this one enumeration.
enum TFieldType : int {
    ftUnknown, // 0
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean, // 5
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime, // 10
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob, // 15
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle, // 20
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint, // 25
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob, // 30
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid, // 35
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo, // 39
};

} // namespace kiv
