#pragma once

#include "scripthost/bindingtable.h"

namespace kiv {

// The data-set layer for scripts: data sets, fields and their typed classes, parameters and
// parameter lists, data sources, and the field-type, update, index and parameter-type constants.
// Registered after the Classes library, before every library that adds members to TDataSet or
// TField.
const TBindingTable &DBScriptTable();
void RegisterDBScriptLib();

// The most values APPENDRECORD and INSERTRECORD take.
inline constexpr int kMaxRecordValues = 101;

} // namespace kiv
