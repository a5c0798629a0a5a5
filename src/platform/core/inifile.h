#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace kiv {

// A read-only settings file in the INI form. Unlike QSettings: section and key names ignore case
// (Unicode folding); a value is the raw text after the first "=", ";" and quotes included, with
// the blanks around it trimmed; lines whose first non-blank character is ";" are comments; the
// first occurrence of a key wins. The file is UTF-8 (a BOM is skipped), or code page 1251 when it
// is not valid UTF-8. A missing file reads as an empty one, and so does anything but a regular
// file (a folder, a FIFO, a device), which is never waited on; a file that exists but cannot be
// read raises EFOpenError.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }

    // The default only when the key is absent: an empty value is an empty value.
    QString ReadString(
        const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x", with an optional sign; anything else, or a value
    // outside 32 bits, gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // A number: non-zero is true; anything else gives the default.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSections() const;
    // The key names of the section as first written.
    QStringList ReadSection(const QString &section) const;
    // "key=value" lines of the section.
    QStringList ReadSectionValues(const QString &section) const;

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        std::vector<Entry> entries;
        QHash<QString, qsizetype> index; // case-folded key -> entry
    };

    void parse(const QString &text);
    const Section *findSection(const QString &section) const;
    const Entry *findEntry(const QString &section, const QString &key) const;

    QString m_fileName;
    std::vector<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // case-folded name -> section
};

// The settings file of that name in the current folder when it exists there, else the name beside
// the running program (whether that exists or not).
QString locateSettingsFile(const QString &fileName);

} // namespace kiv
