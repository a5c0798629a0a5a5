/*
 * Holds the build state shared by the whole process and turns compiler and conversion messages
 * into places in the script.
 */
#include "script/hosting/scriptbuild.h"

#include "script/compiler/tcodereader.h"

using namespace Qt::StringLiterals;

namespace kiv {

ScriptBuildState &ScriptBuild()
{
    static ScriptBuildState state;
    return state;
}

void AdvanceLineCounter(const QString &message)
{
    const qsizetype at = message.indexOf(u"line "_s);
    if (at < 0)
        return;
    bool ok = false;
    int line = message.mid(at + 5, 999).toInt(&ok);
    if (!ok)
        line = 1;
    ScriptBuild().LineCounter += line - 1;
}

QString PlacedCompileError(const QString &faultText, const QString &script, int line)
{
    return TCodeReader::CompilerErrorText(faultText, line)
        + u"\r\nСценарий «%1», строка %2."_s.arg(script).arg(line);
}

} // namespace kiv
