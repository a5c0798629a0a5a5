/*
 * Checks the conversion between Variant and QVariant in both directions: VariantToQVariant for
 * what goes into a widget, QVariantToVariant for what comes back. The first two tests send values
 * there and back and compare them with the start, the third starts from Qt values, and the last
 * expects EVariantTypeCastError with the type named in its message. The fixture switches the
 * process time zone around each test, so that a date-time conversion going through local time
 * would show up as a changed value.
 */
#include "platform/classes/tcomponent.h"
#include "platform/core/currency.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "platform/forms/kernel/variantbridge.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Runs the test in a time zone with a daylight-saving gap (2023-03-26 02:00-03:00 did not exist).
class VariantBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text is copied into m_savedZone before qputenv runs, because changing the variable
        // may invalidate the pointer getenv returned.
        const char *zone = std::getenv("TZ");
        m_savedZone = zone ? QByteArray(zone) : QByteArray();
        m_hadZone = zone != nullptr;
        qputenv("TZ", "Europe/Berlin");
        // The C runtime caches zone data, so it has to reread TZ after each change, here and in
        // TearDown.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_savedZone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_savedZone;
    // Tells an unset TZ from one set to an empty string; m_savedZone is empty in both cases, but
    // only the first must be unset again.
    bool m_hadZone = false;
};

TEST_F(VariantBridge, everyKindAWidgetHoldsComesBackEqualAndOfItsKind)
{
    // Berlin clocks jumped from 02:00 to 03:00 that night, so 02:30:15.250 is no valid local time
    // there and survives only if its fields are carried without zone adjustment.
    const TDateTime inGap = EncodeDateTime(2023, 3, 26, 2, 30, 15, 250);
    // The unsigned values lie above the signed maximum of the same width, such as 200 for a byte
    // or 4000000000 for 32 bits, so a detour through the signed type would alter them.
    const struct Row
    {
        const char *name;
        Variant value;
        QMetaType::Type qtType;
    } rows[] = {
        {"unassigned", Variant(), QMetaType::UnknownType},
        {"null", Variant::null(), QMetaType::Nullptr},
        {"smallint", Variant(short(-1234)), QMetaType::Short},
        {"integer", Variant(-123456789), QMetaType::Int},
        {"int64", Variant(-1234567890123LL), QMetaType::LongLong},
        {"byte", Variant(static_cast<unsigned char>(200)), QMetaType::UChar},
        {"word", Variant(static_cast<unsigned short>(60000)), QMetaType::UShort},
        {"longword", Variant(4000000000U), QMetaType::UInt},
        {"qword", Variant(18000000000000000000ULL), QMetaType::ULongLong},
        {"single", Variant(1.5f), QMetaType::Float},
        {"double", Variant(0.1), QMetaType::Double},
        {"boolean", Variant(true), QMetaType::Bool},
        {"Cyrillic string", Variant(u"Привет, мир"_s), QMetaType::QString},
        {"date-time in a daylight-saving gap", Variant::fromDateTime(inGap), QMetaType::QDateTime},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QVariant widgetValue = VariantToQVariant(row.value);
        // Checked apart from the round trip, which could succeed even if the widget were given a
        // different Qt type.
        EXPECT_EQ(widgetValue.typeId(), int(row.qtType));
        EXPECT_TRUE(identical(QVariantToVariant(widgetValue), row.value));
    }
    EXPECT_EQ(
        QVariantToVariant(VariantToQVariant(Variant::fromDateTime(inGap))).toDateTime(), inGap);
}

TEST_F(VariantBridge, currencyGoesExactlyWithItsFourDecimals)
{
    // 922337203685477.5807 has no exact double: a trip through one would change it.
    for (const std::int64_t raw :
        {std::int64_t(12345678), std::int64_t(-1), std::int64_t(9223372036854775807LL)}) {
        // The raw value counts ten-thousandths: 12345678 is 1234.5678 and -1 is -0.0001, the
        // smallest step below zero.
        SCOPED_TRACE(raw);
        const Variant back = QVariantToVariant(VariantToQVariant(money(raw)));
        ASSERT_EQ(back.type(), varCurrency);
        EXPECT_EQ(back.toCurrency().raw(), raw);
    }
}

TEST_F(VariantBridge, whatWidgetsHandBackBecomesTheMatchingVariant)
{
    // Some rows work one way only: QDate and QTime both become date variants, which go out again
    // as QDateTime, and a QChar becomes a one-character string.
    const struct Row
    {
        const char *name;
        QVariant widgetValue;
        Variant expected;
    } rows[] = {
        {"int", QVariant(42), Variant(42)},
        {"qlonglong", QVariant(qlonglong(1) << 40), Variant(1099511627776LL)},
        {"double", QVariant(2.75), Variant(2.75)},
        {"bool", QVariant(false), Variant(false)},
        {"QString", QVariant(u"Ёлка"_s), Variant(u"Ёлка"_s)},
        {"QChar", QVariant(QChar(u'Ж')), Variant(u"Ж"_s)},
        {"QDate", QVariant(QDate(2024, 2, 29)), date(EncodeDate(2024, 2, 29))},
        {"local QDateTime",
            QVariant(QDateTime(QDate(2024, 7, 1), QTime(13, 45, 30, 5), Qt::LocalTime)),
            date(EncodeDateTime(2024, 7, 1, 13, 45, 30, 5))},
        {"QTime", QVariant(QTime(6, 30)), date(EncodeTime(6, 30, 0, 0))},
        {"invalid", QVariant(), Variant()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(identical(QVariantToVariant(row.widgetValue), row.expected));
    }
}

TEST_F(VariantBridge, valuesNoWidgetHoldsAreRefusedNamingTheType)
{
    const auto refusal = [](const Variant &value) {
        return messageOf<EVariantTypeCastError>([&] { VariantToQVariant(value); });
    };
    EXPECT_TRUE(refusal(VarArrayOf({Variant(1), Variant(2)})).contains(u"Array"_s));
    // Held until the test ends, so the weak reference inside the variant still points to a live
    // object during the conversion.
    const OwnedPtr<TComponent> component(TComponent::Create(nullptr));
    const QString object = refusal(Variant(component->weakRef()));
    EXPECT_TRUE(object.contains(u"Object"_s)) << object.toStdString();

    const QString unknown = messageOf<EVariantTypeCastError>(
        [] { QVariantToVariant(QVariant(QByteArray("bytes"))); });
    EXPECT_TRUE(unknown.contains(u"QByteArray"_s)) << unknown.toStdString();
    // A QVariant holding a null QDate still has a type, so it is refused, unlike the typeless
    // QVariant() above that becomes an unassigned Variant.
    EXPECT_TRUE(messageOf<EVariantTypeCastError>([] {
        QVariantToVariant(QVariant(QDate()));
    }).contains(u"QDate"_s));
}

} // namespace
} // namespace kiv
