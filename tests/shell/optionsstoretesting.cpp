#include "optionsstoretesting.h"

#include "platform/core/registry.h"
#include "shell/dialogs/kivopf.h"
#include "shell/frames/kivgridownsetup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kiv::shelltest {

namespace {

QString &currentFile()
{
    static QString file;
    return file;
}

void useNewStoreFile()
{
    static QTemporaryDir folder;
    static int made = 0;
    currentFile() = folder.filePath(QStringLiteral("options-%1.xml").arg(++made));
    SetOptionsStoreFactory([file = currentFile()] { return std::make_unique<TRegistry>(file); });
    SetOwnGridSetupStoreFactory(
        [file = currentFile()] { return std::make_unique<TRegistry>(file); });
}

class OptionsStoreListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { useNewStoreFile(); }
    void OnTestEnd(const ::testing::TestInfo &) override { useNewStoreFile(); }
};

[[maybe_unused]] const bool g_installed = [] {
    useNewStoreFile();
    ::testing::UnitTest::GetInstance()->listeners().Append(new OptionsStoreListener);
    return true;
}();

} // namespace

QString OptionsStoreFile()
{
    return currentFile();
}

} // namespace kiv::shelltest
