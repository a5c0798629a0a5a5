#include "platform/forms/kernel/formsstartup.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Widgets are tested without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // One fixed palette for colours we resolve and for what the style draws, and a font the
    // project's set-up installs, so pixels do not depend on the machine.
    const QPalette palette = kiv::classicPalette();
    kiv::setColorPalette(&palette);
    QApplication::setPalette(palette);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // The forms step of the program's start-up: the same classes, names and translation.
    kiv::InitFormsLayer();
    const int result = RUN_ALL_TESTS();
    kiv::DoneFormsLayer();
    kiv::setColorPalette(nullptr);
    return result;
}
