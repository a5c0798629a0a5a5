#pragma once

#include <QChar>
#include <QString>

#include <array>

namespace kiv {

// How numbers, money and dates are written and read. A default-constructed object holds the
// fixed Russian defaults; the process locale is never consulted.
//
// Settled choices: the thousand separator is the no-break space U+00A0 (numbers never wrap, and
// code page 1251 has it); month and day names are lower-case nominative ("март", "пятница"), so
// "dd.mm.yyyy (mmmm, " prints "15.03.2024 (март, ". A null ThousandSeparator writes no groups.
struct TFormatSettings
{
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("dd.mm.yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    std::array<QString, 12> ShortMonthNames = defaultShortMonthNames();
    std::array<QString, 12> LongMonthNames = defaultLongMonthNames();
    std::array<QString, 7> ShortDayNames = defaultShortDayNames(); // [0] is Sunday
    std::array<QString, 7> LongDayNames = defaultLongDayNames();
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("р.");
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int CurrencyFormat = 3;
    // 0 "($1)" ... 15 "(1 $)"; 8 is "-1 $"
    int NegCurrFormat = 8;
    int CurrencyDecimals = 2;
    // Two-digit years fall into the hundred years that start this many years before the current
    // one.
    int TwoDigitYearCenturyWindow = 50;

private:
    static std::array<QString, 12> defaultShortMonthNames();
    static std::array<QString, 12> defaultLongMonthNames();
    static std::array<QString, 7> defaultShortDayNames();
    static std::array<QString, 7> defaultLongDayNames();
};

// The process-wide settings every routine without an explicit settings argument uses.
const TFormatSettings &formatSettings();
void setFormatSettings(const TFormatSettings &settings);

// Replaces the process-wide settings for the lifetime of the object (tests, one-off runs).
class ScopedFormatSettings
{
public:
    explicit ScopedFormatSettings(const TFormatSettings &settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings &) = delete;
    ScopedFormatSettings &operator=(const ScopedFormatSettings &) = delete;

private:
    TFormatSettings m_saved;
};

} // namespace kiv
