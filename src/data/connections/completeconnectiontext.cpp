/*
 * Turns a bare connection text into one that carries credentials, drawing on the process
 * arguments, the settings and a process-wide list of texts filed earlier. The overload without
 * sources takes a snapshot of all three and passes it on. GetConnection files a text after its
 * connect succeeds, so a later request with the same base finds it.
 */
#include "data/connections/completeconnectiontext.h"

#include "env/connectiontext.h"
#include "env/trootenv.h"
#include "foundation/kivparam.h"

#include <QCoreApplication>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

QStringList &completedTexts()
{
    static QStringList texts;
    return texts;
}

// In "app @'A=1' -v" the marker stands at 4, so from is 6 and the closing quote is at 9, which
// gives the three characters "A=1". Without a closing quote the rest of the line is taken.
QString commandLineText(const QString &commandLine)
{
    const qsizetype start = commandLine.indexOf(u"@'"_s);
    if (start < 0)
        return {};
    const qsizetype from = start + 2;
    const qsizetype end = commandLine.indexOf(u'\'', from);
    return end < 0 ? commandLine.mid(from) : commandLine.mid(from, end - from);
}

QString settingsText(IrParams *settings, const QString &key, const QString &defaultValue)
{
    return settings ? settings->ReadString(u"Connection"_s, key, defaultValue) : defaultValue;
}

} // namespace

TConnectionTextSources ProcessConnectionTextSources()
{
    TConnectionTextSources sources;
    if (QCoreApplication::instance())
        sources.commandLine = QCoreApplication::arguments().join(u' ');
    if (TRootEnv *env = RootEnv())
        sources.settings = env->service<IrParams>();
    sources.completedTexts = completedTexts();
    return sources;
}

void AddCompletedConnectionText(const QString &text)
{
    if (!completedTexts().contains(text, Qt::CaseInsensitive))
        completedTexts().append(text);
}

void ClearCompletedConnectionTexts()
{
    completedTexts().clear();
}

QString CompleteConnectionText(const QString &text, const TConnectionTextSources &sources)
{
    QString result = text;
    if (result.isEmpty()) {
        result = commandLineText(sources.commandLine);
        const bool ignoreCommandLine
            = settingsText(sources.settings, u"IgnoreCmdLine"_s, u"0"_s) != u"0"_s;
        if (ignoreCommandLine || !result.toUpper().contains(u"PROVIDER="_s))
            result = settingsText(sources.settings, u"ConnectionString"_s, QString());
    }
    if (result.contains(u"Persist Security Info="_s))
        return result;
    // The fixed part after the base keeps "Port=5" from matching a text made from "Port=54". The
    // first match in filing order wins, so of two users on one base the earlier is answered.
    const QString completedStart = result + u";Persist Security Info=True;User ID="_s;
    for (const QString &completed : sources.completedTexts) {
        if (completed.startsWith(completedStart, Qt::CaseInsensitive))
            return completed;
    }
    return result;
}

QString CompleteConnectionText(const QString &text)
{
    return CompleteConnectionText(text, ProcessConnectionTextSources());
}

QString CompletedConnectionText(const QString &base, const QString &user, const QString &password)
{
    // The wording up to "User ID=" must stay equal to completedStart in CompleteConnectionText, or
    // a filed text is no longer found by its base.
    return base + u";Persist Security Info=True;User ID="_s + QuoteConnectionTextValue(user)
        + u";Password="_s + QuoteConnectionTextValue(password);
}

} // namespace kiv
