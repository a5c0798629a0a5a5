#pragma once

#include <QStringList>

// The debug texts of the data layer written while a test runs, in order.
namespace kiv::datatest {

inline QStringList &debugLines()
{
    static QStringList lines;
    return lines;
}

// For setDebugHook.
inline void recordDebugLine(const QString &line)
{
    debugLines() << line;
}

} // namespace kiv::datatest
