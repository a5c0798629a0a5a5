#pragma once

namespace kiv {

// Registers the streamable classes of the SQL layer (connection, queries, update statements);
// part of the ordered start-up.
void RegisterSqlClasses();

} // namespace kiv
