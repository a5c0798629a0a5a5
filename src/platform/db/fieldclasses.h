#pragma once

#include "platform/db/dbtypes.h"

#include <QString>

namespace kiv {

class ClassInfo;

// The field class of the data-set layer for a type; nil for types no field can hold.
const ClassInfo *defaultFieldClass(TFieldType type);
// "ftString", "ftInteger" …
QString fieldTypeName(TFieldType type);

// Registers the streamable classes of the data-set layer (data sets, fields, data sources);
// part of the ordered start-up.
void RegisterDbClasses();

} // namespace kiv
