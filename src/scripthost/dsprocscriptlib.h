#pragma once

namespace kiv {

// The system's own objects for scripts. So far: the data layer's field classes, then the
// parameter routines of data sets ("TDataSet.SetParVal" ... "TDataSet.SetParam").
void RegisterDsProcScriptLib();

} // namespace kiv
