#pragma once

namespace kiv {

class IrListControl;
class TDataSet;

// The list control of a data set marked as a list data set; nil for any other.
IrListControl *ListControlOfListDataSet(TDataSet *dataSet);

// A copy of the current record of a list data set that remembers where it came from: "BASEID"
// the copied record's "ID", "TYPEID" 0. Nothing (false) without the three fields, with "ID" 0
// or on a data set that is not a list.
bool CopyContinued(TDataSet *dataSet, bool insert);

} // namespace kiv
