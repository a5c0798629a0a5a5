/*
 * Loads a settings file once, in the constructor, and answers lookups from memory afterwards. The
 * bytes are decoded to text and parsed into sections and entries held in vectors, which keep the
 * order of the file for the listing methods. Hashes from case-folded names to vector positions
 * serve the lookups, so names passed in are trimmed and folded the same way as those in the file.
 */
#include "platform/core/inifile.h"

#include "platform/core/codepage.h"
#include "platform/core/environment.h"
#include "platform/core/exceptions.h"
#include "platform/core/fileutils.h"
#include "platform/core/strutils.h"

#include <QDir>
#include <QStringDecoder>

#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

namespace kiv {

namespace {

QString decodeSettings(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end of the data an error rather than a remainder
    // kept for a next call, so such a file also takes the code page fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The sign is stripped before the base prefix, so "-$1F" gives -31, while "$-1F" and a bare "0x"
// give nothing.
std::optional<qint64> parseInteger(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    // toLongLong would also take blanks and a sign of its own: the text must be bare digits.
    if (text.isEmpty() || !text.front().isLetterOrNumber())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    // The parsed value is never negative here, so the negation cannot overflow. Limiting it to int
    // is left to ReadInteger.
    return negative ? -value : value;
}

} // namespace

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
    // Any other kind of content leaves the object without sections, so lookups fall back to their
    // defaults.
    RegularFileContent content = readRegularFile(fileName);
    if (content.kind == FileKind::Regular)
        parse(decodeSettings(std::move(content.bytes)));
}

void TIniFile::parse(const QString &text)
{
    Section *current = nullptr;
    for (const QString &raw : splitLines(text)) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // The position counts from the start of the line: "[ Main ]" has its bracket at 7, so
            // 6 characters are taken and trimmed to "Main". Without a closing bracket, -1 takes
            // the rest of the line; text after the bracket is ignored.
            const QString name = Trim(line.mid(1, close < 0 ? -1 : close - 1));
            const QString folded = name.toCaseFolded();
            // A repeated header continues the first section of that name, so their keys merge
            // under the spelling seen first.
            if (!m_sectionIndex.contains(folded)) {
                m_sectionIndex.insert(folded, qsizetype(m_sections.size()));
                m_sections.push_back(Section {name, {}, {}});
            }
            // The pointer survives until the vector grows, which happens only at a header line,
            // where it is set again.
            current = &m_sections[size_t(m_sectionIndex.value(folded))];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first header and lines without "=" are dropped silently.
        if (!current || eq < 0)
            continue;
        // The line is already trimmed, so only the blanks next to "=" remain: "a = b=c" gives key
        // "a" and value "b=c".
        const QString key = TrimRight(line.left(eq));
        const QString folded = key.toCaseFolded();
        if (current->index.contains(folded))
            continue;
        current->index.insert(folded, qsizetype(current->entries.size()));
        current->entries.push_back(Entry {key, TrimLeft(line.mid(eq + 1))});
    }
}

const TIniFile::Section *TIniFile::findSection(const QString &section) const
{
    const auto it = m_sectionIndex.constFind(Trim(section).toCaseFolded());
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[size_t(*it)];
}

// The pointer refers into the vectors, which only the constructor's parse fills.
const TIniFile::Entry *TIniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(Trim(key).toCaseFolded());
    return it == s->index.cend() ? nullptr : &s->entries[size_t(*it)];
}

QString TIniFile::ReadString(
    const QString &section, const QString &key, const QString &defaultValue) const
{
    const Entry *entry = findEntry(section, key);
    return entry ? entry->value : defaultValue;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const Entry *entry = findEntry(section, key);
    const std::optional<qint64> value = entry ? parseInteger(entry->value) : std::nullopt;
    // The range is checked in 64 bits before narrowing, so "0xFFFFFFFF" is 4294967295 and gives
    // the default, not -1.
    if (!value || *value < std::numeric_limits<int>::min()
        || *value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(*value);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default travels through ReadInteger as 1 or 0, so a word such as "true" yields the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    // An unknown section gives an empty list, just as one without keys does; SectionExists tells
    // them apart.
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries)
            keys.append(e.key);
    }
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *s = findSection(section)) {
        for (const Entry &e : s->entries)
            lines.append(e.key + u'=' + e.value);
    }
    return lines;
}

QString locateSettingsFile(const QString &fileName)
{
    const QString local = QDir::current().filePath(fileName);
    // The name is appended without a separator, so programFolder() has to end with one.
    return FileExists(local) ? local : programFolder() + fileName;
}

} // namespace kiv
