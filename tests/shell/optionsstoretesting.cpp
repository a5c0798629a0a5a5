/*
 * Gives the process a fresh options store through a test listener that a static initialiser
 * appends, so the first switch happens before any test runs and later ones surround each test.
 */
#include "optionsstoretesting.h"

#include "shell/dialogs/kivopf.h"
#include "support/userregistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>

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
    static std::optional<kivtest::ScopedUserRegistry> installed;
    static int made = 0;
    // The counter never repeats a name: start-up takes options-1.xml, the first test starts on
    // options-2.xml and ends by moving to options-3.xml.
    currentFile() = folder.filePath(QStringLiteral("options-%1.xml").arg(++made));
    installed.reset();
    installed.emplace(currentFile());
    ReportOptionsStoreFaultsAgain();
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
