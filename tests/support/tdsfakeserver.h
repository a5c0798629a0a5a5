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
// the batches' BEGIN TRAN, COMMIT and ROLLBACK (and, while SET IMPLICIT_TRANSACTIONS or
// ANSI_DEFAULTS is ON, from their writes) and answers "SELECT @@TRANCOUNT" with it, and
// "SELECT @@OPTIONS & 2" with that mode; a batch that begins "SELECT <number>" has a row with
// the number. A cancel (attention) is answered as a server does.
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
    // A batch whose text contains `part` waits for its answer until release() or the client's
    // cancel; `midway`, after the answer of its first statement.
    void holdOn(const QString &part, bool midway = false);
    // Whether a batch is held now.
    bool holding() const;
    // The held batch (or the next one held) is answered.
    void release();
    // The cancels the server has answered.
    int cancels() const;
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
    enum class HoldEnd { Released, Cancelled, Gone };
    HoldEnd hold(int fd);

    int m_listener = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    int m_session = -1;
    bool m_stopping = false;
    std::vector<Refusal> m_refusals;
    QStringList m_drops;
    QStringList m_opens;
    int m_transactions = 0; // of the session that is open
    bool m_implicit = false; // of the session that is open
    QStringList m_holds;
    QStringList m_midwayHolds;
    bool m_held = false;
    bool m_released = false;
    int m_cancels = 0;
    int m_wake[2] = {-1, -1}; // written by release
    std::vector<QStringList> m_sessions;
    std::thread m_thread;
};

} // namespace kiv
