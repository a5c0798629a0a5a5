#pragma once

#include "foundation/kivlog.h"
#include "platform/core/clock.h"
#include "platform/core/datetime.h"
#include "platform/core/fileutils.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv {

// A log in a temporary folder under a fixed clock (3 March 2024, 10:15:30.123), installed as the
// process's log; the debug hook is back at NoDebug afterwards.
class LogFixture : public testing::Test
{
protected:
    LogFixture()
        : m_clock(EncodeDateTime(2024, 3, 3, 10, 15, 30, 123))
        , m_scopedClock(m_clock)
        , m_log([this] { return m_dir.filePath(QStringLiteral("logs")); })
        , m_scopedLog(m_log)
    {
        CreateDir(m_dir.filePath(QStringLiteral("logs")));
    }
    ~LogFixture() override { setDebugHook(NoDebug); }

    QString logFile(const QString &name = QStringLiteral("KIVLog03.Log")) const
    {
        return m_dir.filePath(QStringLiteral("logs/") + name);
    }
    // The day file with the process id taken off each record (checked in the record test).
    QString logText(const QString &name = QStringLiteral("KIVLog03.Log")) const
    {
        if (!FileExists(logFile(name)))
            return {};
        static const QRegularExpression processId(
            QStringLiteral("^#\\d+\\. "), QRegularExpression::MultilineOption);
        return QString::fromUtf8(readFileBytes(logFile(name))).remove(processId);
    }
    QStringList logLines(const QString &name = QStringLiteral("KIVLog03.Log")) const
    {
        QStringList lines = logText(name).split(u'\n');
        lines.removeLast();
        return lines;
    }

    QTemporaryDir m_dir;
    FixedClock m_clock;
    ScopedClock m_scopedClock;
    DiagnosticLog m_log;
    ScopedDiagnosticLog m_scopedLog;
};

} // namespace kiv
