#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kiv {

class TObject;

// A per-class account of object creations and destructions in a small binary file, for finding
// objects destroyed without being created or created without being destroyed. Nothing switches it
// on: whoever wants the account calls OpenProtocolFile once and then ProtocolCreate and
// ProtocolDestroy where objects of interest begin and end. Every call opens and closes the file, so
// the account survives a crash; the file is not locked, so two processes may lose counts.

// One 68-byte record: a length-prefixed class name of at most 56 single-byte (Windows-1251)
// characters, three bytes of padding, then the little-endian 32-bit counts.
struct TProtRec
{
    static constexpr int kSize = 68;
    static constexpr int kNameLength = 56;

    QByteArray Name; // single-byte, at most kNameLength bytes
    std::int32_t Created = 0;
    std::int32_t Destroyed = 0;

    QByteArray toBytes() const;
    static TProtRec fromBytes(QByteArrayView bytes);
};

// The file the recordings go to; empty until OpenProtocolFile names one.
QString ProtocolFileName();

// Mode 1 puts the file's name in the user's private temporary folder, 2 in the program's folder,
// 3 in the current folder; any other mode uses the name as it stands. An empty name keeps the
// earlier one; with none at all nothing happens and recording stays off. Recreate (or a missing
// file) leaves an empty file.
//
// A protocol file is never opened through a symbolic link, is created owner-only and must be a
// regular file of this user; one whose size is not a whole number of records raises EInOutError
// naming it. These checks hold for every opening, the report's included.
void OpenProtocolFile(bool Recreate, int Mode, const QString &FileName);
// Forgets the name: recording is off until the next OpenProtocolFile with a name.
void CloseProtocolFile();

// One creation or destruction of the object's class (the empty name for nil); nothing while no
// protocol file is named. A destruction of a class never seen created is counted and reported
// with a plain message.
void ProtocolCreate(const TObject *Obj);
void ProtocolDestroy(const TObject *Obj);

// The account of a protocol file as single-byte text, replacing the text file (never through a
// symbolic link).
void WriteProtocolReport(const QString &ProtFileName, const QString &TextFileName);

// Text cut or padded with blanks to exactly width characters.
QString FitToWidth(const QString &Text, int Width);
// " " or "*" (counts differ), the prefix, both counts in 6-wide fields, the name.
QString FormatProtRecLine(const QString &Prefix, const TProtRec &Rec);

} // namespace kiv
