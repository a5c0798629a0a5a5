#pragma once

// Report data sets over one connection, for the report harness and the report tests: the
// program's own query classes bind to the system's descriptors, which a bare database has not.
// Queries run their text; tables read every row and insert through a plain INSERT.

namespace kiv {
class TZAbstractConnection;
}

namespace kiv::reportharness {

// The root environment's data-set factory made to serve queries (kind 3) and tables (kinds 0
// and 1) on the connection; none takes the factory out.
void InstallReportDataSets(TZAbstractConnection *connection);

} // namespace kiv::reportharness
