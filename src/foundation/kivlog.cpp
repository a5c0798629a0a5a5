#include "foundation/kivlog.h"

#include "foundation/kivparam.h"
#include "platform/core/datetimetext.h"
#include "platform/core/environment.h"
#include "platform/core/fileutils.h"
#include "platform/core/format.h"
#include "platform/core/posixfile.h"
#include "platform/core/servicemessages.h"
#include "platform/core/strutils.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kiv {

namespace {

// A day file older than this at the first write is started afresh.
constexpr double kStaleDays = 5;

// Closes the line saying why the day file was refused.
constexpr char16_t kLogToStderr[] = u"; журнал пишется в стандартный поток ошибок";

DiagnosticLog *&installedLog()
{
    static DiagnosticLog *log = nullptr;
    return log;
}

TDebugProc &debugProc()
{
    static TDebugProc proc = NoDebug;
    return proc;
}

TDateTime modificationTime(const struct stat &st)
{
    return fromQDateTime(QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000));
}

// Why an open day file is refused; nil when it is a regular file of ours.
const char16_t *refusalOf(const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return servicemsg::kNotAFile;
    return st.st_uid != ::geteuid() ? servicemsg::kFileForeign : nullptr;
}

// Why a day file that did not open is refused; nil for an ordinary failure (a full disk, a folder
// we may not write), which is swallowed.
const char16_t *refusalOfUnopened(const QString &fileName, int openError)
{
    if (openError == ELOOP)
        return servicemsg::kFileIsLink;
    struct stat st;
    return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 ? refusalOf(st) : nullptr;
}

// The index of the quote that closes the one at `open` (doubled quotes stay inside), or the
// text's length when none does.
qsizetype closingQuote(const QString &s, qsizetype open)
{
    const QChar quote = s.at(open);
    for (qsizetype i = open + 1; i < s.size(); ++i) {
        if (s.at(i) != quote)
            continue;
        if (i + 1 < s.size() && s.at(i + 1) == quote)
            ++i;
        else
            return i;
    }
    return s.size();
}

qsizetype findPasswordWord(const QString &s, qsizetype from)
{
    const qsizetype word = s.indexOf(u"passw", from, Qt::CaseInsensitive);
    const qsizetype key = s.indexOf(u"pwd", from, Qt::CaseInsensitive);
    if (word < 0 || key < 0)
        return std::max(word, key);
    return std::min(word, key);
}

// Where the word found at `at` and the blanks after it end.
qsizetype behindPasswordWord(const QString &s, qsizetype at)
{
    while (at < s.size() && isWordChar(s.at(at)))
        ++at;
    while (at < s.size() && isSpaceOrTab(s.at(at)))
        ++at;
    return at;
}

// Builds the masked copy of a text from the ranges to mask, which may come in any order and
// overlap (an entry's value inside a literal masked before it): overlapping ones are one "***".
class Masker
{
public:
    explicit Masker(const QString &text)
        : m_text(text)
    { }

    void mask(qsizetype begin, qsizetype end)
    {
        if (end > begin)
            m_ranges.emplace_back(begin, end);
    }
    // Masks the value after "=" at `at`; answers where scanning goes on.
    qsizetype maskValue(qsizetype at)
    {
        const qsizetype n = m_text.size();
        while (at < n && isSpaceOrTab(m_text.at(at)))
            ++at;
        if (at < n && (m_text.at(at) == u'"' || m_text.at(at) == u'\'')) {
            const qsizetype close = closingQuote(m_text, at);
            mask(at + 1, close);
            return close + 1;
        }
        qsizetype end = at;
        while (
            end < n && m_text.at(end) != u';' && m_text.at(end) != u'\n' && m_text.at(end) != u'\r')
            ++end;
        mask(at, end);
        return end;
    }
    // Masks the single-quoted literals up to the statement's end.
    qsizetype maskLiterals(qsizetype at)
    {
        const qsizetype n = m_text.size();
        while (at < n && m_text.at(at) != u';') {
            if (m_text.at(at) == u'\'') {
                const qsizetype close = closingQuote(m_text, at);
                mask(at + 1, close);
                at = close + 1;
            } else {
                ++at;
            }
        }
        return at;
    }
    QString result()
    {
        std::sort(m_ranges.begin(), m_ranges.end());
        QString out;
        qsizetype copied = 0;
        for (std::size_t i = 0; i < m_ranges.size();) {
            const qsizetype begin = m_ranges[i].first;
            qsizetype end = m_ranges[i].second;
            for (++i; i < m_ranges.size() && m_ranges[i].first < end; ++i)
                end = std::max(end, m_ranges[i].second);
            out += QStringView(m_text).mid(copied, begin - copied);
            out += u"***";
            copied = end;
        }
        out += QStringView(m_text).mid(copied);
        return out;
    }

private:
    const QString &m_text;
    std::vector<std::pair<qsizetype, qsizetype>> m_ranges;
};

} // namespace

DiagnosticLog::DiagnosticLog(std::function<QString()> folder)
    : m_folder(std::move(folder))
{ }

void DiagnosticLog::writeRecord(
    const QString &text, const QString &caption, int flags, int answer) noexcept
{
    try {
        if (m_fileName == u" ")
            fixFileName();
        if (!m_fileName.isEmpty())
            append(recordLine(text, caption, flags, answer));
    } catch (...) { }
}

void DiagnosticLog::fixFileName()
{
    m_fileName.clear();
    QString folder;
    try {
        folder = m_folder ? m_folder() : QString();
    } catch (...) {
        return;
    }
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    m_firstWrite = Now();
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(m_firstWrite, year, month, day);
    m_fileName = folder + QStringLiteral("KIVLog%1.Log").arg(day, 2, 10, QChar(u'0'));
}

void DiagnosticLog::append(const QString &line)
{
    if (m_toStandardError) {
        writeStandardError(line);
        return;
    }
    // O_NONBLOCK: a FIFO at the name fails at once instead of blocking; it is refused below.
    PosixFile file(m_fileName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (!file.isOpen()) {
        refuse(refusalOfUnopened(m_fileName, file.openError()), line);
        return;
    }
    struct stat st;
    if (::fstat(file.descriptor(), &st) != 0)
        return;
    if (const char16_t *reason = refusalOf(st)) {
        refuse(reason, line);
        return;
    }
    if (m_firstWrite - modificationTime(st) >= kStaleDays && ::ftruncate(file.descriptor(), 0) != 0)
        return;
    file.writeAll((line + u'\n').toUtf8());
    file.close();
}

void DiagnosticLog::refuse(const char16_t *reason, const QString &line)
{
    if (!reason)
        return; // an ordinary failure: logging never disturbs the caller
    m_toStandardError = true;
    writeStandardError(servicemsg::text(reason).arg(m_fileName) + QString::fromUtf16(kLogToStderr));
    writeStandardError(line);
}

void DiagnosticLog::writeStandardError(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n
            = ::write(STDERR_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

QString DiagnosticLog::recordLine(
    const QString &text, const QString &caption, int flags, int answer)
{
    return Format(QStringLiteral("#%d. %s : %s : %s (%d -> %d)"),
        {processId(), FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), Now()),
            MaskPasswords(caption), MaskPasswords(text), flags, answer});
}

DiagnosticLog &DiagnosticLog::current()
{
    static DiagnosticLog process(logFolder);
    DiagnosticLog *log = installedLog();
    return log ? *log : process;
}

void DiagnosticLog::setCurrent(DiagnosticLog *log)
{
    installedLog() = log;
}

ScopedDiagnosticLog::ScopedDiagnosticLog(DiagnosticLog &log)
    : m_previous(installedLog())
{
    installedLog() = &log;
}

ScopedDiagnosticLog::~ScopedDiagnosticLog()
{
    installedLog() = m_previous;
}

QString logFolder()
{
    return userCacheFolder();
}

QString MaskPasswords(const QString &text)
{
    Masker masker(text);
    // Every entry's value, one that a literal of the scan below runs into as well: that scan
    // goes on behind the literal.
    for (qsizetype at = 0; (at = findPasswordWord(text, at)) >= 0;) {
        at = behindPasswordWord(text, at);
        if (at < text.size() && text.at(at) == u'=')
            masker.maskValue(at + 1);
    }
    qsizetype at = 0;
    while ((at = findPasswordWord(text, at)) >= 0) {
        const qsizetype end = behindPasswordWord(text, at);
        if (end < text.size() && text.at(end) == u'=')
            at = masker.maskValue(end + 1);
        else
            at = masker.maskLiterals(end);
    }
    return masker.result();
}

void WriteLogRecord(const QString &text, const QString &caption, int flags, int answer) noexcept
{
    DiagnosticLog::current().writeRecord(text, caption, flags, answer);
}

void WriteLogText(const QString &text, const QString &caption)
{
    WriteLogRecord(text, caption, 0, 0);
}

void NoDebug(const QString &text)
{
    Q_UNUSED(text);
}

void LogDebug(const QString &text)
{
    WriteLogRecord(text, QStringLiteral("Debug"), 0, 0);
}

void DebugHook(const QString &text)
{
    debugProc()(text);
}

void setDebugHook(TDebugProc hook)
{
    debugProc() = hook ? hook : NoDebug;
}

bool IsDebugLogging()
{
    return debugProc() != NoDebug;
}

void applyDebugParameter(IrParams &params)
{
    if (DebugRequested(params))
        setDebugHook(LogDebug);
}

} // namespace kiv
