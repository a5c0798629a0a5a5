/*
 * Turns a notice template's raw bytes into the letter for one recipient. ExpandNoticeLetter
 * settles the encoding, decodes the template and copies it to the output in one pass, handing the
 * character after each "~" to an Expander, which returns text and, for link codes, an address.
 * That address is written back into output already produced, so the pass remembers where the last
 * link code ended. NoticeLetter::bytes later encodes the text by the flag set at the start.
 */
#include "shell/login/noticeletter.h"

#include "platform/core/codepage.h"

#include <QStringDecoder>

namespace kiv {

using namespace Qt::StringLiterals;

namespace {

// A template names its code page in its charset declaration; one that names none is UTF-8 when
// its bytes are.
bool isWindows1251(const QByteArray &bytes)
{
    const QByteArray lower = bytes.toLower();
    for (const char *name :
        {"charset=windows-1251", "charset=\"windows-1251", "charset=cp1251", "charset=\"cp1251"})
        if (lower.contains(name))
            return true;
    // With no such declaration the bytes decide: the decoded text is unused, and decoding is done
    // for the error flag it sets. Plain ASCII counts as UTF-8, while a declared charset=utf-8 does
    // not stop invalid bytes from choosing Windows-1251.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError();
}

QString escaped(const QString &value, bool html)
{
    return html ? value.toHtmlEscaped() : value;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

// isLink is kept apart from link because a missing job is a link code with an empty address: it
// still blanks the href before it and moves the search start past itself.
struct Expansion
{
    QString link;
    QString text;
    bool isLink = false;
};

// Holds references to the document, recipient and jobs, so these must outlive it; the address base
// and the HTML flag are its own.
class Expander
{
public:
    Expander(const NoticeDocument &document, const NoticeRecipient &recipient,
        const QList<NoticeJob> &jobs, const QString &host, bool html)
        : m_document(document)
        , m_recipient(recipient)
        , m_jobs(jobs)
        , m_base(u"http://"_s + host + u':' + QString::number(NoticePort))
        , m_html(html)
    { }

    Expansion expand(QChar code) const
    {
        switch (code.unicode()) {
        case u'1':
        case u'2':
        case u'3': {
            // Code "2" gives n = 1, the second job. With document 12, event 7 and recipient type 3
            // its address ends in :8077/KIV/12/EVT/7/3.
            const qsizetype n = code.unicode() - u'1';
            if (n >= m_jobs.size())
                return {QString(), QString(), true};
            const NoticeJob &job = m_jobs[n];
            return {m_base + u"/KIV/"_s + QString::number(m_document.id) + u"/EVT/"_s
                    + QString::number(job.evtId) + u'/' + QString::number(m_recipient.typeId),
                escaped(job.jobName, m_html), true};
        }
        case u'H':
            return {m_base + u"/KIV/"_s + QString::number(m_document.id) + u'/'
                    + QString::number(m_document.docTypeId) + u"/R"_s,
                escaped(
                    u"№ "_s + m_document.rootId + u" от "_s + dateText(m_document.docDate), m_html),
                true};
        case u'D':
            return {QString(), dateText(m_document.docDate), false};
        case u'N':
            return {QString(), escaped(m_document.rootId, m_html), false};
        case u'F':
            return {QString(), escaped(m_recipient.name1, m_html), false};
        case u'O':
            return {
                QString(), escaped(m_recipient.name2 + u' ' + m_recipient.name3, m_html), false};
        default:
            return {QString(), QString(code), false};
        }
    }

private:
    const NoticeDocument &m_document;
    const NoticeRecipient &m_recipient;
    const QList<NoticeJob> &m_jobs;
    QString m_base;
    bool m_html;
};

// Puts the link in place of the address of the last `href="` of `out` at or after `from`, when
// its closing quote is there too; false when there is none.
bool placeLink(QString &out, qsizetype from, const QString &link)
{
    static const QString kHref = u"href=\""_s;
    const qsizetype href = out.lastIndexOf(kHref);
    // lastIndexOf gives -1 when nothing is found, which is below any from, as that starts at 0;
    // one test covers both cases.
    if (href < from)
        return false;
    const qsizetype open = href + kHref.size();
    const qsizetype close = out.indexOf(u'"', open);
    if (close < 0)
        return false;
    out.replace(open, close - open, link);
    return true;
}

} // namespace

QByteArray NoticeLetter::bytes() const
{
    if (!windows1251)
        return text.toUtf8();
    const std::string ansi = toAnsi(text);
    return QByteArray(ansi.data(), qsizetype(ansi.size()));
}

NoticeLetter ExpandNoticeLetter(const QByteArray &templateBytes, const NoticeDocument &document,
    const NoticeRecipient &recipient, const QList<NoticeJob> &offeredJobs, const QString &host)
{
    NoticeLetter letter;
    letter.windows1251 = isWindows1251(templateBytes);
    const QString source = letter.windows1251
        ? fromAnsi(std::string_view(templateBytes.constData(), size_t(templateBytes.size())))
        : QString::fromUtf8(templateBytes);
    const Expander expander(document, recipient, offeredJobs, host, source.contains(u'<'));

    QString out;
    out.reserve(source.size() * 2);
    // Where the output stood after the last link code: an address before it was that code's.
    qsizetype lastCodeEnd = 0;
    qsizetype pos = 0;
    while (pos < source.size()) {
        const qsizetype tilde = source.indexOf(u'~', pos);
        if (tilde < 0) {
            out += QStringView(source).mid(pos);
            break;
        }
        out += QStringView(source).mid(pos, tilde - pos);
        qsizetype codeAt = tilde + 1;
        // In "~<a href="">1" the tag goes to the output first, so its own href is there for
        // placeLink to fill when "1" is expanded. A "<" with no ">" after it is taken as the code
        // itself.
        if (codeAt < source.size() && source[codeAt] == u'<') {
            const qsizetype close = source.indexOf(u'>', codeAt);
            if (close >= 0) {
                out += QStringView(source).mid(codeAt, close + 1 - codeAt);
                codeAt = close + 1;
            }
        }
        if (codeAt >= source.size()) {
            pos = codeAt;
            break;
        }
        const Expansion expansion = expander.expand(source[codeAt]);
        // The link goes in before the text is added, so an href inside a field value is not
        // searched. Replacing changes the output's length, but only after lastCodeEnd, which
        // therefore still holds.
        if (expansion.isLink)
            placeLink(out, lastCodeEnd, expansion.link);
        out += expansion.text;
        if (expansion.isLink)
            lastCodeEnd = out.size();
        pos = codeAt + 1;
    }
    letter.text = out;
    return letter;
}

} // namespace kiv
