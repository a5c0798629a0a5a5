#pragma once

#include "platform/core/fieldtype.h"
#include "platform/core/variant.h"
#include "platform/db/sqldialect.h"

#include <QString>
#include <QStringList>

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv {

// The connection's isolation level; the names are the ones stored forms use.
enum TZTransactIsolationLevel : int {
    tiNone,
    tiReadUncommitted,
    tiReadCommitted,
    tiRepeatableRead,
    tiSerializable,
};

// "READ UNCOMMITTED" ... "SERIALIZABLE"; "" for tiNone (the server's default).
QString isolationLevelSql(TZTransactIsolationLevel level);

// The field type of a decimal column: ftBCD (Currency values) only where every value fits a
// Currency, 0 <= scale <= 4 and at most 14 digits before the point; ftFMTBcd otherwise.
TFieldType numericFieldType(int precision, int scale);

// TCP keepalives (libpq): the first probe after `idle` seconds without traffic, then one every
// `interval` seconds; after `count` unanswered probes the connection counts as lost. The
// defaults notice a dead peer within about a minute; 0 leaves a value to the system.
struct SqlKeepAlive
{
    int idle = 30;
    int interval = 10;
    int count = 3;
};

// What a driver needs to connect. The password is used for the login and nothing else: it never
// reaches a message or a log line.
struct SqlConnectParams
{
    QString hostName;
    int port = 0; // 0: the client library's default
    QString database;
    QString user;
    QString password;
    QString catalog;
    // Accepted and logged; the client libraries are linked, never loaded from a named file.
    QString libraryLocation;
    QStringList properties; // name=value lines, kept as given
    TZTransactIsolationLevel isolationLevel = tiNone;
    // Ask for user and password through the login prompt handler before connecting.
    bool loginPrompt = false;
    // Seconds to wait for the server to take the connection (libpq's connect timeout,
    // db-library's login time); 0 waits without end.
    int connectTimeout = 15;
    SqlKeepAlive keepAlive;
    // The connection's statement time limit in seconds (see SqlDriver::setStatementTimeout);
    // 0 means none.
    int statementTimeout = 0;
    // Seconds a statement waits for rows or tables another session's open transaction holds
    // (PostgreSQL's lock_timeout); 0 waits without end. Without a limit a colleague's unsaved
    // edit of the same row froze the window until that colleague saved.
    int lockTimeout = 15;

    // "user@host:port/database" for logs; never the password.
    QString describe() const;
};

// A bound parameter value. The declared type decides the form a value is sent in (a date, a
// date-time or a time; bytes), and on db-library the declaration; ftUnknown takes the kind of
// the value.
struct SqlParam
{
    Variant value;
    TFieldType dataType = ftUnknown;
    QString name = {}; // for messages about the value; may be empty
};

// One statement for a driver: the text with the dialect's positional placeholders ("$1" on
// PostgreSQL, "@p1" on SQL Server) and the values in placeholder order.
struct SqlStatement
{
    // The time limit that takes the connection's own.
    static constexpr int kConnectionTimeout = -1;

    QString text;
    std::vector<SqlParam> params;
    // Seconds the statement may run: kConnectionTimeout, 0 for none, or a limit of its own.
    int timeout = kConnectionTimeout;
};

// A column of a result as the server describes it.
struct SqlColumn
{
    QString name; // as the server spells it
    int serverType = 0; // PostgreSQL type OID; db-library type code
    QString serverTypeName; // "varchar", "numeric(15,2)"; empty when unknown
    int size = 0; // characters of character types, bytes of fixed binary types; 0 otherwise
    int precision = 0; // numeric precision; fraction digits of times
    int scale = 0;
    TFieldType fieldType = ftUnknown;
};

// One value of a fetched row, valid only during the sink call that delivers it. Null has no data;
// any other value, the empty one included, points at its bytes. The form per field type:
//   ftBoolean                    "t" or "f"
//   ftSmallint ftInteger ftLargeint  decimal digits with an optional "-"
//   ftFloat                      a decimal number with "." and an optional exponent, "NaN",
//                                "Infinity" or "-Infinity"
//   ftCurrency ftBCD ftFMTBcd    a decimal number with "." (no grouping, no currency sign)
//   ftDate                       "yyyy-mm-dd", "infinity", "-infinity"; " BC" after years BC
//   ftTime                       "hh:mm:ss" with an optional fraction and zone offset
//   ftDateTime                   the date, a blank and the time; "infinity", "-infinity"
//   ftBlob ftVarBytes ftBytes    the bytes themselves
//   every other type             UTF-8 text
// A sink that takes typed values (SqlRowSink::takesTypedValues) may instead get a value already
// converted, exactly the one its text form reads as: `size` names the kind, `bits` holds it.
struct SqlValue
{
    enum Kind : std::int64_t {
        kInt64 = -1,
        kDouble = -2,
        kDateTime = -3, // a TDateTime
        kBoolean = -4,
        kCurrency = -5, // Currency's raw value
    };

    union {
        const char *data = nullptr;
        std::uint64_t bits;
    };
    std::int64_t size = 0; // bytes of the text form; a Kind for a typed value

    SqlValue() = default;
    SqlValue(const char *bytes, std::int64_t length)
        : data(bytes)
        , size(length)
    { }

    bool isNull() const { return size >= 0 && data == nullptr; }
    bool isTyped() const { return size < 0; }
    std::string_view view() const { return {data, std::size_t(size)}; }

    Kind kind() const { return Kind(size); }
    std::int64_t asInt64() const { return std::int64_t(bits); }
    double asDouble() const { return std::bit_cast<double>(bits); }
    bool asBoolean() const { return bits != 0; }

    static SqlValue typed(Kind kind, std::uint64_t bits)
    {
        SqlValue value;
        value.bits = bits;
        value.size = kind;
        return value;
    }
    static SqlValue ofInt64(std::int64_t n) { return typed(kInt64, std::uint64_t(n)); }
    static SqlValue ofDouble(double d, Kind kind = kDouble)
    {
        return typed(kind, std::bit_cast<std::uint64_t>(d));
    }
    static SqlValue ofBoolean(bool b) { return typed(kBoolean, b ? 1 : 0); }
};

struct SqlExecResult
{
    std::int64_t rowsAffected = -1; // -1 when the server reports no count
    std::uint64_t elapsedMs = 0; // the whole call, automatic savepoint included
};

struct SqlOpenResult
{
    bool hasRowSet = false; // false: the statement returned no rows, not even an empty set
    std::int64_t rowCount = 0;
    std::uint64_t elapsedMs = 0;
};

// One message of a server batch (or of the client library), kept in arrival order.
struct SqlServerMessage
{
    enum class Source { Server, Client };

    Source source = Source::Server;
    int number = 0;
    int severity = 0;
    int state = 0;
    QString text;
    QString procedure;
    int line = 0;

    // Server messages above severity 10 are errors; informational ones never are. Every client
    // library message reports a failed call.
    bool isError() const { return source == Source::Client || severity > 10; }
};

} // namespace kiv
