#include "testenv.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace kivtest {

std::string pgConnectionText()
{
    const char *text = std::getenv("KIV_TEST_PG");
    if (!text || !*text) {
        ADD_FAILURE() << "KIV_TEST_PG is not set: start the private server with "
                         "'eval $(scripts/pg.sh env)' or run scripts/test.sh";
        return {};
    }
    return text;
}

std::string uniqueName(const std::string &prefix)
{
    static std::atomic<int> counter {0};
    return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

int threadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto &entry :
        std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

int threadCountSettledTo(int expected)
{
    int count = threadCount();
    for (int i = 0; count > expected && i < 100000; ++i) {
        std::this_thread::yield();
        count = threadCount();
    }
    return count;
}

QString besideExecutable(const char *relative)
{
    const std::filesystem::path folder
        = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return QString::fromStdString((folder / relative).lexically_normal().string());
}

} // namespace kivtest
