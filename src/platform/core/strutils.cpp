#include "platform/core/strutils.h"

namespace kiv {

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

} // namespace

int AnsiCompareText(const QString &a, const QString &b)
{
    return sign(QString::compare(a, b, Qt::CaseInsensitive));
}

bool AnsiSameText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

int AnsiCompareStr(const QString &a, const QString &b)
{
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

QString AnsiUpperCase(const QString &s)
{
    return s.toUpper();
}

QString AnsiLowerCase(const QString &s)
{
    return s.toLower();
}

int CompareText(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = asciiUpper(a.at(i).unicode());
        const char16_t cb = asciiUpper(b.at(i).unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sign(int(a.size() - b.size()));
}

bool SameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(const QString &a, const QString &b)
{
    return AnsiCompareStr(a, b);
}

QString UpperCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        c = QChar(asciiUpper(c.unicode()));
    return result;
}

QString LowerCase(const QString &s)
{
    QString result = s;
    for (QChar &c : result)
        c = QChar(asciiLower(c.unicode()));
    return result;
}

} // namespace kiv
