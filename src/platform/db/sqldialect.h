#pragma once

namespace kiv {

// The SQL spoken by a server kind: quoting, statement splitting, transaction statements, the
// literals the parameter parser skips.
enum class SqlDialect { PostgreSQL, SqlServer };

} // namespace kiv
