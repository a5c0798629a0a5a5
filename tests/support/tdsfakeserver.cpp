/*
 * Speaks enough of the TDS protocol over a loopback socket for a client to log in and run batches.
 * One thread accepts and serves one session at a time; the public methods run on the test's thread
 * and share state with it under m_mutex. A batch is logged, dropped if a test asked for that, run
 * through the transaction bookkeeping, held if asked, and then answered. Tests steer this with
 * text fragments that are looked for in each batch, so a fragment has to be set before the batch
 * is sent.
 */
#include "support/tdsfakeserver.h"

#include <QRegularExpression>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kiv {
namespace {

constexpr char kPreLogin = 0x12;
constexpr char kLogin7 = 0x10;
constexpr char kSqlBatch = 0x01;
constexpr char kReply = 0x04;
constexpr char kAttention = 0x06;
constexpr quint16 kDoneMore = 0x0001;
constexpr quint16 kDoneError = 0x0002;
constexpr quint16 kDoneCount = 0x0010;
constexpr quint16 kDoneAttention = 0x0020;
constexpr int kDeadlockVictim = 1205;

// recv may hand over fewer bytes than asked for, so this goes on until size is used up. A closed
// connection or an error gives false, and data may then be partly filled.
bool readAll(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got <= 0)
            return false;
        data += got;
        size -= std::size_t(got);
    }
    return true;
}

// One message, its packets joined; false when the client has gone.
bool readMessage(int fd, char &type, QByteArray &payload)
{
    payload.clear();
    for (;;) {
        unsigned char header[8];
        if (!readAll(fd, reinterpret_cast<char *>(header), sizeof header))
            return false;
        type = char(header[0]);
        // The length is big-endian and includes the 8-byte header: 0x01 0x08 is 264, which leaves
        // 256 bytes of payload. Anything below 8 is malformed and ends the session.
        const int length = (header[2] << 8) | header[3];
        if (length < 8)
            return false;
        QByteArray part(length - 8, '\0');
        if (!readAll(fd, part.data(), std::size_t(part.size())))
            return false;
        payload += part;
        if (header[1] & 0x01)
            return true;
    }
}

// `last`: the packet ends the message; a message may be sent in parts.
bool sendMessage(int fd, const QByteArray &payload, bool last = true)
{
    QByteArray packet(8, '\0');
    packet[0] = kReply;
    packet[1] = last ? 0x01 : 0x00;
    // The payload goes out as one packet, so the two length bytes limit it to 65527 bytes. A lone
    // DONE has 13 bytes, which makes the length 21, sent as 0x00 0x15: high byte first, unlike the
    // numbers that put16 and put32 write.
    const int length = int(payload.size()) + 8;
    packet[2] = char(length >> 8);
    packet[3] = char(length & 0xff);
    packet[6] = 1;
    packet += payload;
    return ::send(fd, packet.constData(), std::size_t(packet.size()), MSG_NOSIGNAL)
        == ssize_t(packet.size());
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

QByteArray ucs2(const QString &text)
{
    QByteArray out;
    for (QChar c : text)
        put16(out, c.unicode());
    return out;
}

// A B_VARCHAR: a count of characters in one byte.
void putShortText(QByteArray &out, const QString &text)
{
    // The count has one byte, so the text may have at most 255 UTF-16 units.
    out.append(char(text.size()));
    out += ucs2(text);
}

QByteArray preLoginReply()
{
    // VERSION, ENCRYPTION (not supported), INSTOPT, THREADID, MARS; then the data.
    const QByteArray data = QByteArray("\x0f\x00\x07\xd0\x00\x00", 6) + QByteArray("\x02\x00", 2)
        + QByteArray(4, '\0') + QByteArray(1, '\0');
    // Five entries of 5 bytes and the closing 0xff make 26, where the data starts. The offsets
    // then run 26, 32, 33, 34, 38, and the lengths add up to the 13 bytes of data, so entries,
    // lengths and data have to change together.
    const int options = 5 * 5 + 1;
    QByteArray out;
    const int lengths[] = {6, 1, 1, 4, 1};
    int offset = options;
    for (int token = 0; token < 5; ++token) {
        out.append(char(token));
        out.append(char(offset >> 8));
        out.append(char(offset & 0xff));
        out.append(char(0));
        out.append(char(lengths[token]));
        offset += lengths[token];
    }
    out.append(char(0xff));
    return out + data;
}

// The row count takes eight bytes, low half first, with the high half left at 0. The status needs
// kDoneCount for the count to be valid.
void putDone(QByteArray &out, quint16 status, quint32 rows = 0)
{
    out.append(char(0xfd));
    put16(out, status);
    put16(out, 0);
    put32(out, rows);
    put32(out, 0);
}

// One row of one unnamed int column.
QByteArray intRow(qint32 value)
{
    QByteArray out;
    out.append(char(0x81)); // COLMETADATA
    put16(out, 1);
    put32(out, 0); // user type
    put16(out, 0); // flags
    out.append(char(0x38)); // INT4
    putShortText(out, QString());
    out.append(char(0xd1)); // ROW
    put32(out, quint32(value));
    putDone(out, kDoneCount, 1);
    return out;
}

// @@TRANCOUNT after a batch, roughly as the server keeps it: BEGIN TRAN opens one, COMMIT
// ends one (the layer's "WHILE @@TRANCOUNT > 0 COMMIT" every one), ROLLBACK ends every one
// unless it names a savepoint ("[name]").
int transactionsAfter(const QString &batch, int count)
{
    static const QRegularExpression words(
        QStringLiteral(
            R"(\bBEGIN\s+TRAN(SACTION)?\b|\bCOMMIT\b|\bROLLBACK(\s+TRAN(SACTION)?)?(\s+\[)?)"),
        QRegularExpression::CaseInsensitiveOption);
    // The loop form clears the count in one go: from 3 it gives 0, where a single COMMIT gives 2.
    // A COMMIT with nothing open stays at 0.
    const bool commitAll = batch.contains(QStringLiteral("WHILE @@TRANCOUNT > 0 COMMIT"));
    for (const QRegularExpressionMatch &m : words.globalMatch(batch)) {
        const QString word = m.captured(0).toUpper();
        if (word.startsWith(u"BEGIN"))
            ++count;
        else if (word.startsWith(u"COMMIT"))
            count = commitAll ? 0 : std::max(0, count - 1);
        else if (m.captured(3).isEmpty())
            count = 0;
    }
    return count;
}

// IMPLICIT_TRANSACTIONS after a batch: the last SET of it or of ANSI_DEFAULTS (which sets it).
bool implicitAfter(const QString &batch, bool implicit)
{
    static const QRegularExpression sets(
        QStringLiteral(R"(\bSET\s+(IMPLICIT_TRANSACTIONS|ANSI_DEFAULTS)\s+(ON|OFF)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Each match overwrites the one before, so ON followed by OFF gives false; a batch without
    // such a SET keeps the state passed in.
    for (const QRegularExpressionMatch &m : sets.globalMatch(batch))
        implicit = m.captured(2).compare(u"ON", Qt::CaseInsensitive) == 0;
    return implicit;
}

// Whether a batch writes: under IMPLICIT_TRANSACTIONS that opens a transaction.
bool writes(const QString &batch)
{
    static const QRegularExpression words(
        QStringLiteral(R"(\b(INSERT|UPDATE|DELETE|MERGE|TRUNCATE|CREATE|ALTER|DROP)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Looks at the text only: a whole word counts even inside a string literal, while UpdatedAt
    // does not match.
    return words.match(batch).hasMatch();
}

QByteArray loginReply()
{
    // Built apart because its size, 18 bytes here, has to be written ahead of it.
    QByteArray ack;
    ack.append(char(1)); // SQL_TSQL
    ack.append(QByteArray("\x74\x00\x00\x04", 4));
    putShortText(ack, QStringLiteral("fake"));
    ack.append(QByteArray("\x0f\x00\x07\xd0", 4));
    QByteArray out;
    out.append(char(0xad));
    put16(out, quint16(ack.size()));
    out += ack;
    putDone(out, 0);
    return out;
}

} // namespace

TdsFakeServer::TdsFakeServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system choose a free port, which getsockname reads back. Listening starts
    // before the thread does, so a client can connect as soon as the constructor returns.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0
        && ::listen(m_listener, 4) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
    // poll skips negative descriptors, so without the pipe a hold can still end from the client's
    // side.
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    // Started last, since serve uses the listener and the pipe set up above.
    m_thread = std::thread([this] { serve(); });
}

TdsFakeServer::~TdsFakeServer()
{
    {
        // The lock leaves two cases: the thread has published its session, which is shut down
        // here, or it will see m_stopping after its accept. Without this the join could wait for a
        // client that stays connected.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_session >= 0)
            ::shutdown(m_session, SHUT_RDWR);
    }
    // Wakes the accept.
    ::shutdown(m_listener, SHUT_RDWR);
    // The listener and the pipe are closed only after the thread has ended and no longer uses
    // them.
    m_thread.join();
    ::close(m_listener);
    for (int fd : m_wake)
        if (fd >= 0)
            ::close(fd);
}

void TdsFakeServer::refuse(const QString &part, int number, int severity, const QString &text)
{
    const std::lock_guard lock(m_mutex);
    // Refusals are tried in the order they were added, and the first whose part is in the batch
    // answers.
    m_refusals.push_back({part, number, severity, text});
}

void TdsFakeServer::endSession()
{
    const std::lock_guard lock(m_mutex);
    // Shutting down ends the thread's read or poll; closing is left to serve, which owns the
    // descriptor.
    if (m_session >= 0)
        ::shutdown(m_session, SHUT_RDWR);
}

void TdsFakeServer::dropOn(const QString &part)
{
    const std::lock_guard lock(m_mutex);
    m_drops.append(part);
}

std::vector<QStringList> TdsFakeServer::sessions() const
{
    const std::lock_guard lock(m_mutex);
    return m_sessions;
}

void TdsFakeServer::serve()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping) {
                ::close(fd);
                return;
            }
            m_session = fd;
            m_sessions.emplace_back();
            // The transaction state starts afresh with each session, while refusals, drops and
            // holds stay in force.
            m_transactions = 0;
            m_implicit = false;
        }
        serveSession(fd);
        // Forgetting and closing under one lock keeps endSession and the destructor from shutting
        // down a descriptor number that has since been given out again.
        const std::lock_guard lock(m_mutex);
        m_session = -1;
        ::close(fd);
    }
}

void TdsFakeServer::serveSession(int fd)
{
    char type = 0;
    QByteArray payload;
    while (readMessage(fd, type, payload)) {
        QByteArray reply;
        if (type == kPreLogin) {
            reply = preLoginReply();
        } else if (type == kLogin7) {
            reply = loginReply();
        } else if (type == kSqlBatch) {
            // ALL_HEADERS first, then the text in UTF-16.
            const qsizetype headers
                = payload.size() >= 4 ? qFromLittleEndian<quint32>(payload.constData()) : 0;
            const QByteArray text = payload.mid(headers);
            const QString batch = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2);
            bool held = false;
            bool midway = false;
            {
                const std::lock_guard lock(m_mutex);
                m_sessions.back().append(batch);
                for (const QString &part : m_drops)
                    if (batch.contains(part))
                        return;
                const bool implicit = m_implicit;
                m_implicit = implicitAfter(batch, m_implicit);
                // The setting before or after the batch will do, so a batch that switches it on
                // and then writes counts. This has to come before transactionsAfter: an INSERT
                // followed by COMMIT takes the count to 1 and back to 0, where the other order
                // would leave it at 1.
                if ((implicit || m_implicit) && m_transactions == 0 && writes(batch))
                    m_transactions = 1;
                m_transactions = transactionsAfter(batch, m_transactions);
                for (const QString &part : m_opens)
                    if (batch.contains(part))
                        ++m_transactions;
                for (const QString &part : m_holds)
                    held = held || batch.contains(part);
                for (const QString &part : m_midwayHolds)
                    midway = midway || batch.contains(part);
            }
            if (held || midway) {
                // The first statement's answer, the batch going on.
                if (midway) {
                    QByteArray first;
                    // Sent without the end bit, so the client has a first result and still waits
                    // for the rest of the message.
                    putDone(first, kDoneMore | kDoneCount, 1);
                    if (!sendMessage(fd, first, false))
                        return;
                }
                const HoldEnd end = hold(fd);
                if (end == HoldEnd::Gone)
                    return;
                if (end == HoldEnd::Cancelled) {
                    putDone(reply, kDoneAttention);
                    if (!sendMessage(fd, reply))
                        return;
                    continue;
                }
            }
            reply = answer(batch);
        } else if (type == kAttention) {
            // Nothing runs: the cancel is only acknowledged.
            {
                const std::lock_guard lock(m_mutex);
                ++m_cancels;
            }
            putDone(reply, kDoneAttention);
        } else {
            putDone(reply, 0);
        }
        if (!sendMessage(fd, reply))
            return;
    }
}

TdsFakeServer::HoldEnd TdsFakeServer::hold(int fd)
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    HoldEnd end = HoldEnd::Gone;
    for (;;) {
        // Waits without a timeout for a release, through the pipe, or for the client. After an
        // interrupted call both revents are still 0 and the loop starts over.
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(m_wake[0], &byte, 1);
            const std::lock_guard lock(m_mutex);
            // Clearing the flag makes one release end one hold. A release made beforehand ends the
            // next hold at once; two made beforehand still end only one, since the second byte
            // finds the flag false.
            if (std::exchange(m_released, false)) {
                end = HoldEnd::Released;
                break;
            }
        }
        if (fds[0].revents != 0) {
            char type = 0;
            QByteArray payload;
            // Messages other than a cancel are read and discarded during a hold; a closed
            // connection leaves end at Gone.
            if (!readMessage(fd, type, payload))
                break;
            if (type == kAttention) {
                const std::lock_guard lock(m_mutex);
                ++m_cancels;
                end = HoldEnd::Cancelled;
                break;
            }
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_held = false;
    }
    return end;
}

void TdsFakeServer::holdOn(const QString &part, bool midway)
{
    const std::lock_guard lock(m_mutex);
    (midway ? m_midwayHolds : m_holds).append(part);
}

bool TdsFakeServer::holding() const
{
    const std::lock_guard lock(m_mutex);
    return m_held;
}

void TdsFakeServer::release()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set before the byte is written: hold checks the flag only after reading a byte, and
        // would go back to waiting if the byte came first.
        m_released = true;
    }
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
}

int TdsFakeServer::cancels() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancels;
}

void TdsFakeServer::opensTransactionOn(const QString &part)
{
    const std::lock_guard lock(m_mutex);
    m_opens.append(part);
}

QByteArray TdsFakeServer::answer(const QString &batch)
{
    QByteArray out;
    const std::lock_guard lock(m_mutex);
    // The state queries and the plain number below are answered before the refusals are looked at,
    // so a refusal does not reach them.
    if (batch.trimmed().compare(u"SELECT @@TRANCOUNT", Qt::CaseInsensitive) == 0)
        return intRow(m_transactions);
    if (batch.trimmed().compare(u"SELECT @@OPTIONS & 2", Qt::CaseInsensitive) == 0)
        return intRow(m_implicit ? 2 : 0);
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*SELECT\s+(-?\d+)\b)"), QRegularExpression::CaseInsensitiveOption);
    // "SELECT 7" answers 7, whatever follows the number; one too big for an int gives 0.
    if (const QRegularExpressionMatch m = number.match(batch); m.hasMatch())
        return intRow(m.captured(1).toInt());
    for (const Refusal &r : m_refusals) {
        if (!batch.contains(r.part))
            continue;
        QByteArray error;
        put32(error, quint32(r.number));
        error.append(char(1)); // state
        error.append(char(r.severity));
        // This length counts characters, while the token's own length below counts bytes: a text
        // of 10 characters makes a token of 42.
        put16(error, quint16(r.text.size()));
        error += ucs2(r.text);
        putShortText(error, QStringLiteral("fake"));
        putShortText(error, QString());
        put32(error, 1);
        out.append(char(0xaa));
        put16(out, quint16(error.size()));
        out += error;
        putDone(out, kDoneError);
        // The victim's transaction is rolled back whole.
        if (r.number == kDeadlockVictim)
            m_transactions = 0;
        return out;
    }
    putDone(out, 0);
    return out;
}

} // namespace kiv
