#include "platform/forms/kernel/formsstartup.h"
#include "platform/ui/tcolor.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Widgets are tested without a display, on a screen large enough for the widest test window:
    // windows are fitted to the screen, and the offscreen platform's own is 800x800.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    QTemporaryDir screenFolder;
    if ((!platform || std::strcmp(platform, "offscreen") == 0) && screenFolder.isValid()) {
        const QString config = screenFolder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920,)"
                       R"( "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            setenv(
                "QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit().constData(), 1);
        }
    }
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
