#include "foundation/kivprotocol.h"

#include "foundation/kivlog.h"
#include "platform/classes/tobject.h"
#include "platform/core/codepage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/filepath.h"
#include "platform/core/typedfile.h"
#include "platform/ui/messagebox.h"

#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <optional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;

namespace {

constexpr char16_t kPartialRecord[]
    = u"Файл протокола объектов \"%1\" повреждён: его размер (%2 байт) не кратен записи (%3 байт)";
constexpr char16_t kDestroyWithoutCreate[] = u"Уничтожение объекта без его Create. Тип: ";
constexpr char16_t kReportHead[] = u"Всего классов: %1. Из них не совпададает Create/Destroy: %2";

QString &protocolFileName()
{
    static QString name;
    return name;
}

// The key of a class: its name in single bytes, cut to what a record holds, so that a long name
// finds the record it was stored under.
QByteArray recordName(const TObject *object)
{
    if (!object)
        return {};
    const AnsiString bytes = toAnsi(object->ClassName());
    return QByteArray(bytes.data(), qMin<qsizetype>(bytes.size(), TProtRec::kNameLength));
}

// Ordinal order of the bytes as unsigned values; a prefix sorts first.
int compareNames(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseSensitive);
}

// Binary search; on a hit the file stands at the record found.
std::optional<TProtRec> findProtRec(TypedFile &file, const QByteArray &name)
{
    qint64 low = 0;
    qint64 high = file.FileSize() - 1;
    while (low <= high) {
        const qint64 mid = (low + high) / 2;
        file.Seek(mid);
        TProtRec rec = TProtRec::fromBytes(file.Read());
        const int order = compareNames(rec.Name, name);
        if (order == 0) {
            file.Seek(mid);
            return rec;
        }
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return std::nullopt;
}

std::vector<TProtRec> readProtRecsFrom(TypedFile &file, qint64 index)
{
    std::vector<TProtRec> recs;
    file.Seek(index);
    while (!file.Eof())
        recs.push_back(TProtRec::fromBytes(file.Read()));
    return recs;
}

// Keeps the file sorted: the records from the new one's place move one record down.
void insertProtRec(TypedFile &file, const TProtRec &rec)
{
    file.Seek(0);
    qint64 index = 0;
    while (!file.Eof()) {
        if (compareNames(TProtRec::fromBytes(file.Read()).Name, rec.Name) >= 0)
            break;
        ++index;
    }
    const std::vector<TProtRec> behind = readProtRecsFrom(file, index);
    file.Seek(index);
    file.Write(rec.toBytes());
    for (const TProtRec &moved : behind)
        file.Write(moved.toBytes());
}

// The file holds whole records only: a torn tail would otherwise vanish at the next insertion.
void checkWholeRecords(const TypedFile &file)
{
    const qint64 bytes = file.byteSize();
    if (bytes % TProtRec::kSize != 0) {
        throw EInOutError(
            QString::fromUtf16(kPartialRecord).arg(file.fileName()).arg(bytes).arg(TProtRec::kSize),
            EINVAL);
    }
}

// The protocol file is never opened through a symbolic link and must be the user's own.
void openProtocol(TypedFile &file, FileAccess access)
{
    file.Reset(access);
    checkWholeRecords(file);
}

// Counts one event of the object's class; answers whether the class had a record before.
bool countEvent(const TObject *object, std::int32_t TProtRec::*counter)
{
    TypedFile file(protocolFileName(), TProtRec::kSize, TypedFile::Safety::Private);
    openProtocol(file, FileAccess::ReadWrite);
    const QByteArray name = recordName(object);
    if (std::optional<TProtRec> rec = findProtRec(file, name)) {
        ++((*rec).*counter);
        file.Write(rec->toBytes());
        file.Close();
        return true;
    }
    TProtRec rec;
    rec.Name = name;
    rec.*counter = 1;
    insertProtRec(file, rec);
    file.Close();
    return false;
}

} // namespace

QByteArray TProtRec::toBytes() const
{
    QByteArray bytes(kSize, '\0');
    const qsizetype length = qMin<qsizetype>(Name.size(), kNameLength);
    bytes[0] = static_cast<char>(length);
    std::copy_n(Name.constData(), length, bytes.data() + 1);
    qToLittleEndian<std::int32_t>(Created, bytes.data() + 60);
    qToLittleEndian<std::int32_t>(Destroyed, bytes.data() + 64);
    return bytes;
}

TProtRec TProtRec::fromBytes(QByteArrayView bytes)
{
    TProtRec rec;
    if (bytes.size() < kSize)
        return rec;
    const int length
        = qMin(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(kNameLength));
    rec.Name = QByteArray(bytes.data() + 1, length);
    rec.Created = qFromLittleEndian<std::int32_t>(bytes.data() + 60);
    rec.Destroyed = qFromLittleEndian<std::int32_t>(bytes.data() + 64);
    return rec;
}

QString ProtocolFileName()
{
    return protocolFileName();
}

void OpenProtocolFile(bool Recreate, int Mode, const QString &FileName)
{
    QString &name = protocolFileName();
    if (!FileName.isEmpty())
        name = FileName;
    if (name.isEmpty())
        return; // nothing named: recording stays off
    switch (Mode) {
    case 1:
        name = IncludeTrailingPathDelimiter(logFolder()) + ExtractFileName(name);
        break;
    case 2:
        name = programFolder() + ExtractFileName(name);
        break;
    case 3:
        name = ExtractFileName(name);
        break;
    default:
        break;
    }
    TypedFile file(name, TProtRec::kSize, TypedFile::Safety::Private);
    // A link counts as existing, dangling or not, so that the checked open refuses it.
    const QFileInfo entry(name);
    if (!Recreate && (entry.exists() || entry.isSymLink()))
        openProtocol(file, FileAccess::Read);
    else
        file.Rewrite();
    file.Close();
}

void CloseProtocolFile()
{
    protocolFileName().clear();
}

void ProtocolCreate(const TObject *Obj)
{
    if (!protocolFileName().isEmpty())
        countEvent(Obj, &TProtRec::Created);
}

void ProtocolDestroy(const TObject *Obj)
{
    if (!protocolFileName().isEmpty() && !countEvent(Obj, &TProtRec::Destroyed))
        ShowMessage(
            QString::fromUtf16(kDestroyWithoutCreate) + (Obj ? Obj->ClassName() : QString()));
}

QString FitToWidth(const QString &Text, int Width)
{
    if (Text.size() >= Width)
        return Text.left(Width);
    return Text + QString(Width - Text.size(), u' ');
}

QString FormatProtRecLine(const QString &Prefix, const TProtRec &Rec)
{
    return (Rec.Created == Rec.Destroyed ? u" "_s : u"*"_s) + Prefix
        + FitToWidth(QString::number(Rec.Created), 6) + u' '
        + FitToWidth(QString::number(Rec.Destroyed), 6) + u' ' + fromAnsi(Rec.Name.toStdString());
}

void WriteProtocolReport(const QString &ProtFileName, const QString &TextFileName)
{
    TypedFile protocol(ProtFileName, TProtRec::kSize, TypedFile::Safety::Private);
    openProtocol(protocol, FileAccess::Read);
    const std::vector<TProtRec> recs = readProtRecsFrom(protocol, 0);
    protocol.Close();

    const auto unbalanced = std::count_if(
        recs.begin(), recs.end(), [](const TProtRec &rec) { return rec.Created != rec.Destroyed; });
    const QString prefix = unbalanced > 0 ? u"|"_s : u" "_s;
    const QString head = QString::fromUtf16(kReportHead).arg(recs.size()).arg(unbalanced);

    QByteArray text;
    const auto addLine = [&text](const QString &line) {
        const AnsiString bytes = toAnsi(line);
        text.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        text.append('\n');
    };
    addLine(head);
    addLine(QString(head.size(), u'-')); // the head is single-byte text: one byte a character
    for (const TProtRec &rec : recs)
        addLine(FormatProtRecLine(prefix, rec));

    // The class names are the user's own business: the report is opened like the protocol file
    // (owner-only, never through a link, never another user's file), as one record of its length.
    TypedFile out(TextFileName, text.size(), TypedFile::Safety::Private);
    out.Rewrite();
    out.Write(text);
    out.Close();
}

} // namespace kiv
