#pragma once
// The one thin layer over the sqlite3 C API. Every value reaches SQL as a bound parameter,
// every step is checked, and errors carry SQLite's own message.

#include "core/app/Failure.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace Sql {

// An error of the database engine; the text is SQLite's own message, except for a file whose
// pages cannot be read as a database, which is named as Open Database names it, with the way out.
// The engine's result code tells what happened: its message text is for people only.
class Error : public Failure
{
public:
    // `code` is SQLite's extended result code; 0 for an error of this layer or of a rule.
    explicit Error(const QString &message, int code = 0, const QString &engineMessage = {})
        : Failure(message)
        , m_code(code)
        , m_engineMessage(engineMessage.isEmpty() ? message : engineMessage)
    {
    }
    int code() const { return m_code; }
    // SQLite's own text, whatever message() says.
    QString engineMessage() const { return m_engineMessage; }
    // Another connection (another program) holds the file locked, beyond the busy time.
    bool isBusy() const;
    // The file's pages or header do not read as a database: damaged, or overwritten.
    bool isDamaged() const;
    // The disk (of the database or of SQLite's temporary files) has no room for the write.
    bool isFull() const;

private:
    int m_code = 0;
    QString m_engineMessage;
};

// How a database file is named in a message: quoted, in the platform's separators.
QString shownFileName(const QString &fileName);
// The words for a file whose pages cannot be read as a database, the same in the file check
// and wherever a statement meets the damage: "The database file ... is damaged: " + detail, or,
// for a file that does not begin as an SQLite database, that it is not a database file.
QString unreadableFileText(const QString &fileName, const QString &detail);
QString damagedFileText(const QString &fileName, const QString &detail);
QString notADatabaseFileText(const QString &fileName);
// What the user can do about such a file.
QString damageWayOut();

class Statement;
class Transaction;

// One connection on a database file. Opening never creates a missing file unless asked:
// only the schema creation makes new files.
class Connection
{
public:
    enum class Mode { Existing, CreateIfMissing };

    explicit Connection(const QString &fileName, Mode mode = Mode::Existing);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs one or more statements without parameters (schema texts, pragmas).
    void exec(const QString &sql);
    Statement prepare(const QString &sql);

    qint64 lastInsertId() const;
    int changes() const;
    QString fileName() const { return m_fileName; }
    sqlite3 *handle() const { return m_db; }

    // Shorthands for the common shapes: one statement, named parameters.
    // exec with parameters returns the number of rows changed.
    int exec(const QString &sql, const QVariantMap &params);
    QVariant scalar(const QString &sql, const QVariantMap &params = {});
    QVector<QVariantList> rows(const QString &sql, const QVariantMap &params = {});

    [[noreturn]] void fail(const QString &context = {}) const;
    // Throws the Error for a failure whose result code is `code`, with SQLite's text `message`.
    [[noreturn]] void raise(int code, const QString &message) const;

    // How long a statement waits for another connection's lock before it fails (2 s at first).
    void setBusyTimeout(int milliseconds);

    // True while a Transaction on this connection is open.
    bool inTransaction() const { return m_transactionDepth > 0; }

    // True when the file this connection has open was deleted, renamed or replaced since: a
    // connection on it would write into a file nobody will ever open again.
    bool fileMoved() const;

    // The work SQLite does on this connection while `work` runs, in virtual-machine steps: the
    // same on every machine and under any load, so a benchmark or a test can tell a list that
    // grows with its rows from one that grows with their square. Slows what it counts.
    qint64 engineSteps(const std::function<void()> &work);

private:
    friend class Transaction;

    sqlite3 *m_db = nullptr;
    QString m_fileName;
    int m_transactionDepth = 0;
};

// The database a window works on: one open connection, shared by the windows opened from it and
// kept by each of them for as long as it is open. Only the application decides which file is
// current; everything below it is handed the connection it works on.
using Database = std::shared_ptr<Connection>;
// Opens an existing file (never creates one).
Database open(const QString &fileName);

// A statement text fixed in the core and its bound values: what a window hands to a read-only
// list model without holding any SQL of its own.
struct Query
{
    QString sql;
    QVariantMap params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// A prepared statement with named parameters (":name"). Reusable: bind, step, reset.
class Statement
{
public:
    Statement(Connection &conn, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    Statement(const Statement &) = delete;

    // Binds by name; the leading ':' may be left out. Unknown names are an error so that a
    // typo never silently leaves a parameter NULL.
    Statement &bind(const QString &name, const QVariant &value);
    // A text already in UTF-8, for loops that bind the same texts over and over.
    Statement &bind(const QString &name, const QByteArray &utf8);
    Statement &bindAll(const QVariantMap &params);

    // Steps once: true when a row is available.
    bool next();
    // Runs a statement that returns no rows, then resets it for reuse.
    void run();
    // Clears the step state (bindings stay) so the statement can run again.
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;
    QVariant value(const QString &column) const;
    bool isNull(int i) const;
    // The column's stored type, before any conversion (ask before reading the value).
    bool isInteger(int i) const;
    bool isText(int i) const;
    QString text(int i) const;
    // The text as SQLite holds it, in UTF-8: valid until the next step.
    QByteArrayView utf8(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;

private:
    int parameterIndex(const QString &name);

    Connection *m_conn;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_done = false;
    // Names already looked up: a statement reused in a loop binds the same few names each time.
    QVector<std::pair<QString, int>> m_params;
};

// Statements prepared once and handed out again, for work that runs the same few texts over and
// over: a package's quotes are each loaded, looked up and generated with the same queries, and
// preparing them again for every quote costs more than running them. A statement is handed out
// reset, its bindings to be set again. The owner calls resetAll when its work is done, so that
// no statement left part way (a first row read, an error) keeps a read open on the file. It
// lives no longer than its connection.
class StatementCache
{
public:
    explicit StatementCache(Connection &conn) : m_conn(conn) {}
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The statement of `sql`, prepared on first use.
    Statement &get(const QString &sql);
    void resetAll();

private:
    Connection &m_conn;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
};

// Commits when told; rolls back in its destructor otherwise, so that an exception leaving a
// handler leaves nothing half written. Opened while another transaction of the connection is
// open, it is a savepoint inside that one: its commit keeps its writes for the outer
// transaction to commit or roll back, so several core operations compose into one user action.
class Transaction
{
public:
    // A reading transaction takes no write lock (it works on a file that cannot be written)
    // and lets every statement in it read one state of the file without locking it again.
    enum class Intent { Write, Read };
    explicit Transaction(Connection &conn, Intent intent = Intent::Write);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    void end();
    QString savepoint() const;

    Connection &m_conn;
    int m_level = 0; // 0: the outermost transaction
    bool m_open = false;
};

// Table-exists test of the schema: the name matches without regard to letter case.
bool tableExists(Connection &conn, const QString &name);

} // namespace Sql
