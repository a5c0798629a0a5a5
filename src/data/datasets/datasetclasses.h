#pragma once

#include "foundation/kivdbintf.h"

namespace kiv {

class ClassInfo;

// The class the data-set factory makes for a kind when the program talks to the database
// directly: 0 and 1 the table location, 2 and 5 the procedure list, 3 the query location, 4 the
// select procedure. In application-server mode every kind is nil.
const ClassInfo *DirectDataSetClass(TDataSetKind kind);
// By the process's application-server mode.
const ClassInfo *DataSetClassOf(TDataSetKind kind);

} // namespace kiv
