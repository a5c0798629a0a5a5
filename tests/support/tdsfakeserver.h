#pragma once

#include <QString>
#include <QStringList>

#include <mutex>
#include <thread>
#include <vector>

namespace kiv {

// A TDS 7.4 responder on the loopback for db-library without a server: it takes any login,
// records every SQL batch's text by session and answers each with "done", or with a server
// error for a text that contains a refused part. It keeps a session's @@TRANCOUNT roughly from
// the batches' BEGIN TRAN, COMMIT and ROLLBACK and answers "SELECT @@TRANCOUNT" with it.
// Sessions are served one at a time.
class TdsFakeServer
{
public:
    TdsFakeServer();
    ~TdsFakeServer();
    TdsFakeServer(const TdsFakeServer &) = delete;
    TdsFakeServer &operator=(const TdsFakeServer &) = delete;

    int port() const { return m_port; }
    // A batch whose text contains `part` is answered with this server error.
    void refuse(const QString &part, int number, int severity, const QString &text);
    // Ends the session that is open, as a server that kills it: its socket is closed.
    void endSession();
    // A batch whose text contains `part` ends its session instead of an answer.
    void dropOn(const QString &part);
    // A batch whose text contains `part` opens a transaction (a procedure that began one).
    void opensTransactionOn(const QString &part);
    // The batches of each session so far, oldest session first.
    std::vector<QStringList> sessions() const;

private:
    struct Refusal
    {
        QString part;
        int number;
        int severity;
        QString text;
    };

    void serve();
    void serveSession(int fd);
    QByteArray answer(const QString &batch);

    int m_listener = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    int m_session = -1;
    bool m_stopping = false;
    std::vector<Refusal> m_refusals;
    QStringList m_drops;
    QStringList m_opens;
    int m_transactions = 0; // of the session that is open
    std::vector<QStringList> m_sessions;
    std::thread m_thread;
};

} // namespace kiv
