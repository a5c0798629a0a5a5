#pragma once

// Column unions: a merged head cell over a range of columns (COLSPAN). Their bounds are
// classified once the cross tables exist, bound to columns by name at the prepare stage, and a
// union over two body fields of a cross table is copied for every head entry made from the
// data, over that entry's own columns.

#include "reports/build/kivvorn_layout.h"

#include <string_view>

namespace kiv {

class TCols;
class TCrossTables;
class TReportPart;

// Kind, CrossIndex and Valid from the bounds; no union is bound yet.
void ClassifyUnions(TUnionCols &unions, const TCrossTables *crosses);
// Unions of named bounds bound to their columns: a cross table's head field names the table's
// body columns (the first bound the first, the second the last); other names the column of that
// alias and field; a bound naming no column leaves the union over the first column.
void ResolveUnionCols(TUnionCols &unions, TCols &cols, const TCrossTables *crosses);
// A new entry of table k: each union waiting for the table's entries gets one bound to the
// entry's body columns (the bound union keeps its place, a copy follows it).
void AddCrossUnionCols(TRF *run, TUnionCols &unions, int k, THor &entry);
// The prepare stage's PrepareUnions.
void PrepareUnionCols(TRF &run, TReportPart &part);

} // namespace kiv
