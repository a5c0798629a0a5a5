#pragma once

// Runs one of the reader scripts of this folder (python3's standard library) over a produced
// file. The test's build gives the folder as KIV_REPORT_READERS, relative to the executable.

#include "support/testenv.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

namespace kivtest {

struct ReaderResult
{
    int exitCode = -1;
    QByteArray output; // standard output, then standard error
};

inline ReaderResult RunReader(const char *readersFolder, const char *script,
    const QString &fileName, const QStringList &extra = {})
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        ADD_FAILURE() << "python3 is not installed (scripts/setup-deps.sh installs it)";
        return {};
    }
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    // The readers share a module: no compiled copy of it lands in the source tree.
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    reader.setProcessEnvironment(environment);
    reader.start(python,
        QStringList {besideExecutable(readersFolder) + u'/' + QLatin1StringView(script), fileName}
            + extra);
    if (!reader.waitForFinished(-1) || reader.exitStatus() != QProcess::NormalExit)
        return {};
    return {reader.exitCode(), reader.readAllStandardOutput() + reader.readAllStandardError()};
}

} // namespace kivtest
