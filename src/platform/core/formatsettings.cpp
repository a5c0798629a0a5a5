/*
 * Builds the default month and day names and holds the one settings object that the process
 * shares. The setter and the scoped guard overwrite that object in place, so a reference taken
 * earlier from formatSettings() shows the new values. Access takes no lock, so the settings may
 * change only while no other thread reads them.
 */
#include "platform/core/formatsettings.h"

namespace kiv {

namespace {

// N comes from the table itself, so a table that does not have exactly the 12 or 7 names of the
// caller's return type fails to compile.
template<std::size_t N> std::array<QString, N> namesOf(const char16_t *const (&texts)[N])
{
    std::array<QString, N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = QString::fromUtf16(texts[i]);
    return names;
}

// The local static is built on first use, so callers that run during static initialisation already
// find complete defaults.
TFormatSettings &globalSettings()
{
    static TFormatSettings settings;
    return settings;
}

} // namespace

std::array<QString, 12> TFormatSettings::defaultShortMonthNames()
{
    static const char16_t *const texts[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн", u"июл",
        u"авг", u"сен", u"окт", u"ноя", u"дек"};
    return namesOf(texts);
}

std::array<QString, 12> TFormatSettings::defaultLongMonthNames()
{
    static const char16_t *const texts[] = {u"январь", u"февраль", u"март", u"апрель", u"май",
        u"июнь", u"июль", u"август", u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
    return namesOf(texts);
}

std::array<QString, 7> TFormatSettings::defaultShortDayNames()
{
    static const char16_t *const texts[] = {u"вс", u"пн", u"вт", u"ср", u"чт", u"пт", u"сб"};
    return namesOf(texts);
}

std::array<QString, 7> TFormatSettings::defaultLongDayNames()
{
    static const char16_t *const texts[] = {
        u"воскресенье", u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота"};
    return namesOf(texts);
}

const TFormatSettings &formatSettings()
{
    return globalSettings();
}

void setFormatSettings(const TFormatSettings &settings)
{
    globalSettings() = settings;
}

// The copy is taken before the body overwrites the shared object. Guards must end in reverse order
// of creation, as nested scopes do, because each restores what it found and drops changes made in
// between.
ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings &settings)
    : m_saved(globalSettings())
{
    globalSettings() = settings;
}

ScopedFormatSettings::~ScopedFormatSettings()
{
    globalSettings() = m_saved;
}

} // namespace kiv
