#pragma once

#include <QLoggingCategory>

namespace kiv {

// The SQL layer's log: connects, statements with placeholders and durations (debug), ignored
// settings (info). Never a password or a parameter value.
Q_DECLARE_LOGGING_CATEGORY(lcSql)

} // namespace kiv
