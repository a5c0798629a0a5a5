#pragma once

#include "platform/sql/sqldriver.h"

#include <memory>

namespace kiv {

// The libpq driver. Sessions speak UTF-8 with DateStyle ISO, standard-conforming strings, hex
// bytea, money in the C locale's form and floats that read back exactly. Parameters go in text
// form with type 0 (unknown) so that the server resolves function signatures itself; only bytea
// goes binary (type bytea). Rows arrive in single-row mode, so memory stays flat however large
// the result; past its first few thousand rows a thread of the driver's own reads the connection
// while the caller's thread keeps the rows (see SqlRowPipe), and it has ended when open returns.
// With binary results on (see setPgBinaryResults), where the rows' sink takes typed values, a
// statement whose every column has an exact binary decoder is asked for binary results (see
// PgBinaryForm): numbers, dates and Booleans then reach the sink converted. The columns are known
// from a describe before the first open of a text and from a cache per statement text on the
// connection after it.
std::unique_ptr<SqlDriver> createPgDriver();

// Binary results for every PostgreSQL driver; off by default (they did not pay on a long list:
// see docs/decisions.md), every value then travels as text.
void setPgBinaryResults(bool on);
bool pgBinaryResults();

} // namespace kiv
