/*
 * Runs two seams against real widgets: an exception thrown in a guarded clicked slot arrives at
 * the application's handler while the slot connected after it still runs, and clWindow resolves
 * from the application palette until a scoped palette takes its place. Both tests change state of
 * the whole process, the handler and the palette, and reset it at their end.
 */
#include "platform/core/varianttesting.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// The headless seams as the widgets use them: a clicked button's slot under the exception
// boundary, and system colours from the application's palette.
TEST(WidgetSeams, exceptionFromAClickedSlotReachesTheHandlerOnce)
{
    QStringList handled;
    setApplicationExceptionHandler([&](const Exception &e) { handled.append(e.message()); });
    QPushButton button(u"Пуск"_s);
    int after = 0;
    QObject::connect(&button, &QPushButton::clicked,
        guarded([](bool) { throw EConvertError(u"Неверное число"_s); }));
    QObject::connect(&button, &QPushButton::clicked, [&] { ++after; });
    button.click();
    // The handler captures the local list by reference, so it must go before the list does.
    setApplicationExceptionHandler({});
    EXPECT_EQ(handled, QStringList {u"Неверное число"_s});
    EXPECT_EQ(after, 1);
}

TEST(WidgetSeams, systemColoursFollowTheApplicationPaletteUnlessOneIsSet)
{
    const QPalette saved = QApplication::palette();
    QPalette application = saved;
    application.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(application);
    EXPECT_EQ(ColorToRGB(clWindow), RGBToColor(1, 2, 3));

    QPalette own;
    own.setColor(QPalette::Active, QPalette::Base, QColor(7, 8, 9));
    {
        const ScopedColorPalette scope(own);
        EXPECT_EQ(ColorToRGB(clWindow), RGBToColor(7, 8, 9));
    }
    EXPECT_EQ(ColorToRGB(clWindow), RGBToColor(1, 2, 3));
    QApplication::setPalette(saved);
}

} // namespace
} // namespace kiv
