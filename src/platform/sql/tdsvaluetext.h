#pragma once

#include <QByteArray>

namespace kiv {

// The layer's form (see SqlValue) of a db-library column value of the given type (a nullable type
// resolved by its length). Answers false for character and binary types, whose bytes are already
// in that form and go to the sink as they are. `process` is the DBPROCESS the value came from, or
// nullptr.
bool tdsValueText(void *process, int type, const unsigned char *data, int length, QByteArray &out);

} // namespace kiv
