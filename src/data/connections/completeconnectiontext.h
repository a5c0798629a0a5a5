#pragma once

#include <QString>
#include <QStringList>

namespace kiv {

class IrParams;

// Where a connection text is completed from: the process command line (its arguments joined by
// blanks), the settings file and the texts connections were made with (the connection cache
// files each completed text here).
struct TConnectionTextSources
{
    QString commandLine;
    IrParams *settings = nullptr;
    QStringList completedTexts;
};

// The sources of the running process: its arguments, the root environment's IrParams and the
// completed texts filed so far.
TConnectionTextSources ProcessConnectionTextSources();
// Files a completed text (one with the user and password inside); each text once, ignoring case.
void AddCompletedConnectionText(const QString &text);
void ClearCompletedConnectionTexts();

// An empty text comes from the command line (between "@'" and the next "'"), replaced by the
// settings file's "Connection"/"ConnectionString" when "Connection"/"IgnoreCmdLine" is not "0",
// or when the command line gave no text naming a "PROVIDER=". A text holding "Persist Security
// Info=" is complete; otherwise an earlier completion of it (the text followed by ";Persist
// Security Info=True;User ID=") is answered, else the text as it is.
QString CompleteConnectionText(const QString &text, const TConnectionTextSources &sources);
QString CompleteConnectionText(const QString &text);

// The text the login makes of a base text and the credentials typed: the base followed by
// ";Persist Security Info=True;User ID=" and ";Password=", both values quoted so that quotes
// and ";" in them arrive unchanged.
QString CompletedConnectionText(const QString &base, const QString &user, const QString &password);

} // namespace kiv
