#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace kiv {

// The port of the local web address in notice links.
inline constexpr int NoticePort = 8077;

// The fixed id that names the notice template among a document type's documents.
inline constexpr int kNoticeTemplateId = -508205;

// What a notice letter tells about its document.
struct NoticeDocument
{
    int id = 0;
    int docTypeId = 0;
    QString rootId; // the document's number
    QDate docDate;
};

// The recipient the letter is written for.
struct NoticeRecipient
{
    int typeId = 0;
    QString name1;
    QString name2;
    QString name3;
};

// A job offered to the recipients of the new state (a recipients row not yet stored, "ID" 0).
struct NoticeJob
{
    int evtId = 0;
    QString jobName;
};

// The letter in the encoding of its template: a template that declares Windows-1251 or is not
// valid UTF-8 is read and written as Windows-1251, any other as UTF-8, so that the literal pieces
// and the field values never end up in two encodings.
struct NoticeLetter
{
    bool windows1251 = false;
    QString text;
    // The letter's bytes in the template's encoding.
    QByteArray bytes() const;
};

// Expands the "~" codes of a notice template for one recipient. "1"-"3": the n-th offered job
// (a link to it and its name; both empty when missing); "H": the document's card ("№ " number
// " от " date); "D": the date as dd.mm.yyyy; "N": the number; "F": the first name; "O": the
// second and third names; any other character stands for itself. "~<tag>X" keeps the tag and
// expands X. A link replaces the address of the nearest `href="` after the previous link code and
// before this one; without one the text alone replaces the code. Field values are HTML-escaped when
// the template is HTML.
NoticeLetter ExpandNoticeLetter(const QByteArray &templateBytes, const NoticeDocument &document,
    const NoticeRecipient &recipient, const QList<NoticeJob> &offeredJobs, const QString &host);

} // namespace kiv
