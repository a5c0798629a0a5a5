#pragma once

// A script of the script host's corpora with the marks it carries. Besides the marks of the
// engine's corpus ("//! calc", "//! program", "//! exit N", "//> line"), a line given by its
// beginning only ("//>* text": a server's message with the current date in it), and:
//   //! fixture F   read F from the fixtures folder as the fixture ("-f")
//   //! db          connect to a private copy of the demo database ("-c")
//   //! gui         run through the harness's offscreen twin
//   //! answer A    answers the run's next dialog with A ("-a A"; one mark per dialog, in order)
#include "scriptharness.h"

#include <QFile>
#include <QString>

#include <string>

namespace kiv::scripttest {

// Marks an expected line that the output line only has to begin with.
inline const QByteArray kPrefixMark = "\x01";

struct HostScript
{
    QByteArray source;
    QString mode = QStringLiteral("-r");
    QString fixture;
    bool db = false;
    bool gui = false;
    int exitCode = scriptharness::ExitValue;
    QByteArray expected;
    QStringList answers;
};

// The script of the file; fixtures are named relative to `fixtures`. Empty when unreadable.
inline HostScript readHostScript(const QString &path, const QString &fixtures)
{
    QFile file(path);
    HostScript script;
    if (!file.open(QIODevice::ReadOnly))
        return script;
    script.source = file.readAll();
    for (QByteArray line : script.source.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("//> "))
            script.expected += line.mid(4) + '\n';
        else if (line.startsWith("//>* "))
            script.expected += kPrefixMark + line.mid(5) + '\n';
        else if (line == "//! calc")
            script.mode = QStringLiteral("-e");
        else if (line == "//! program")
            script.mode = QStringLiteral("-m");
        else if (line == "//! db")
            script.db = true;
        else if (line == "//! gui")
            script.gui = true;
        else if (line.startsWith("//! fixture "))
            script.fixture = fixtures + u'/' + QString::fromUtf8(line.mid(12));
        else if (line.startsWith("//! answer "))
            script.answers.append(QString::fromUtf8(line.mid(11)));
        else if (line.startsWith("//! exit "))
            script.exitCode = line.mid(9).toInt();
    }
    return script;
}

// The output against the expected lines: equal, except that a marked line matches an output
// line beginning with its text.
inline std::string matchedOutput(const QByteArray &output, const QByteArray &expected)
{
    const QList<QByteArray> want = expected.split('\n');
    QList<QByteArray> got = output.split('\n');
    for (qsizetype i = 0; i < got.size() && i < want.size(); ++i) {
        if (want[i].startsWith(kPrefixMark) && got[i].startsWith(want[i].mid(1)))
            got[i] = want[i];
    }
    return got.join('\n').toStdString();
}

// Runs the script in the started harness system, its text as standard input.
inline scriptharness::Outcome runHostScript(
    const HostScript &script, const QString &connection = {})
{
    QStringList arguments;
    if (!script.fixture.isEmpty())
        arguments << QStringLiteral("-f") << script.fixture;
    if (!connection.isEmpty())
        arguments << QStringLiteral("-c") << connection;
    for (const QString &answer : script.answers)
        arguments << QStringLiteral("-a") << answer;
    arguments << script.mode << QStringLiteral("-");
    return scriptharness::Run(arguments, script.source);
}

} // namespace kiv::scripttest
