#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kivtest {

// A socket on loopback that takes connections (the system's backlog completes the handshake) and
// never says a word.
class SilentServer
{
public:
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            ADD_FAILURE() << "no listening socket";
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    int port() const { return m_port; }

    // Takes the connections that arrived, without waiting; answers how many there were.
    int takeArrived()
    {
        int count = 0;
        for (int fd; (fd = ::accept4(m_fd, nullptr, nullptr, 0)) >= 0; ++count)
            ::close(fd);
        return count;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace kivtest
