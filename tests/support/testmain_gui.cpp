#include "platform/forms/formsstartup.h"

#include <QApplication>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Widgets are tested without a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The forms step of the program's start-up: the same classes, names and translation.
    kiv::InitFormsLayer();
    const int result = RUN_ALL_TESTS();
    kiv::DoneFormsLayer();
    return result;
}
