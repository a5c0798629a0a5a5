#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kiv {

// A FIFO that no one writes to: an ordinary open for reading waits for a writer, for good.
inline QString makeFifo(const QString &fileName)
{
    EXPECT_EQ(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
    return fileName;
}

// A socket bound to the name: it exists, but no one, root included, can open it as a file. The
// caller closes the answered descriptor.
inline int makeSocket(const QString &fileName)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(fileName);
    EXPECT_LT(size_t(native.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, native.constData(),
        std::min(size_t(native.size()), sizeof address.sun_path - 1));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    return fd;
}

// Runs `call` on a thread of its own and fails the test when it has not returned long after any
// call that does not wait would have (a passing call is never waited for); a call stuck on the
// FIFO then gets a writer, so that it can end. Whatever the call raises comes out here.
inline void callWithoutWaitingOn(const std::function<void()> &call, const QString &fifo)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the call waited on " << fifo.toStdString();
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    done.get();
}

} // namespace kiv
