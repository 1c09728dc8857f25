#include "core/app/Sql.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace Sql {

// ---------------------------------------------------------------------------------------------
bool Error::isBusy() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool Error::isDamaged() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool Error::isFull() const { return (m_code & 0xff) == SQLITE_FULL; }

QString shownFileName(const QString &fileName)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(fileName) + QLatin1Char('"');
}

QString damagedFileText(const QString &fileName, const QString &detail)
{
    // The detail (an error text) goes after the name, so that nothing in it is read as a place
    // holder.
    return QStringLiteral("The database file %1 is damaged: ").arg(shownFileName(fileName)) + detail;
}

QString notADatabaseFileText(const QString &fileName)
{
    return QStringLiteral("The file %1 is not a database file.").arg(shownFileName(fileName));
}

QString damageWayOut()
{
    return QStringLiteral("Choose another database file, or a sound copy of this one, with \"Open "
                          "Database\" in the Settings menu.");
}

QString unreadableFileText(const QString &fileName, const QString &detail)
{
    // SQLite says "file is not a database" both for a file that never was one and for one whose
    // header was damaged; its first bytes tell which.
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray start = file.read(16);
        if (!start.isEmpty() && !start.startsWith(QByteArray("SQLite format 3\0", 16)))
            return notADatabaseFileText(fileName);
    }
    return damagedFileText(fileName, detail);
}

// ---------------------------------------------------------------------------------------------
Connection::Connection(const QString &fileName, Mode mode)
    : m_fileName(fileName)
{
    // SQLite opens a private temporary database on an empty name; that would pass every check
    // and silently lose whatever is written.
    if (fileName.isEmpty())
        throw Error(QStringLiteral("unable to open database file: no database file is set"));
    // Every connection is used by the thread that opened it only (the program has one), so
    // SQLite need not lock around each call.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == Mode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    QByteArray path = fileName.toUtf8();
    // This SQLite reads a name that begins with "file:" as a URI ("?mode=memory", "%20", ...),
    // which is not the file that the database check found. Said as a path, it is that file.
    if (path.startsWith("file:"))
        path.prepend("./");
    const int rc = sqlite3_open_v2(path.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                 : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw Error(msg + QStringLiteral(" (") + fileName + QLatin1Char(')'), code, msg);
    }
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, 2000);
    // A file that exists but is no database fails here rather than on the first real statement.
    // No destructor runs for a constructor that throws, so the handle is closed here.
    try {
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
    } catch (...) {
        sqlite3_close_v2(std::exchange(m_db, nullptr));
        throw;
    }
}

Database open(const QString &fileName) { return std::make_shared<Connection>(fileName); }

Connection::~Connection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void Connection::fail(const QString &context) const
{
    QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (!context.isEmpty())
        msg += QStringLiteral("\n") + context;
    raise(sqlite3_extended_errcode(m_db), msg);
}

void Connection::raise(int code, const QString &message) const
{
    const int primary = code & 0xff;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
        throw Error(message, code);
    // Damage passes the fast check of every opening and shows only when a statement reaches
    // the page: whichever window meets it names the file and the way out, in the words that
    // Open Database uses for it, instead of SQLite's bare "database disk image is malformed".
    throw Error(unreadableFileText(m_fileName, message) + QLatin1Char('\n') + damageWayOut(), code,
                message);
}

void Connection::exec(const QString &sql)
{
    char *err = nullptr;
    const QByteArray text = sql.toUtf8();
    if (const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &err); rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(err);
        const int code = sqlite3_extended_errcode(m_db);
        raise((code & 0xff) == (rc & 0xff) ? code : rc, msg);
    }
}

Statement Connection::prepare(const QString &sql) { return Statement(*this, sql); }

bool Connection::fileMoved() const
{
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

void Connection::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(m_db, milliseconds); }

qint64 Connection::engineSteps(const std::function<void()> &work)
{
    qint64 steps = 0;
    sqlite3_progress_handler(
        m_db, 1,
        [](void *count) {
            ++*static_cast<qint64 *>(count);
            return 0;
        },
        &steps);
    // The handler goes also when the work throws: it would otherwise count on a dead variable.
    struct Remove
    {
        sqlite3 *db;
        ~Remove() { sqlite3_progress_handler(db, 0, nullptr, nullptr); }
    } remove{m_db};
    work();
    return steps;
}

qint64 Connection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Connection::changes() const { return sqlite3_changes(m_db); }

int Connection::exec(const QString &sql, const QVariantMap &params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    st.run();
    return changes();
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    return st.next() ? st.value(0) : QVariant();
}

QVector<QVariantList> Connection::rows(const QString &sql, const QVariantMap &params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    QVector<QVariantList> out;
    const int n = st.columnCount();
    while (st.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st.value(i));
        out.append(row);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
Statement::Statement(Connection &conn, const QString &sql)
    : m_conn(&conn)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &m_stmt, nullptr)
        != SQLITE_OK)
        conn.fail();
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_conn(other.m_conn)
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_done(other.m_done)
    , m_params(std::move(other.m_params))
{
}

int Statement::parameterIndex(const QString &name)
{
    // Loops bind the same name objects each time: the same characters in memory are the same
    // name, found without comparing texts.
    for (const auto &[known, idx] : std::as_const(m_params))
        if (known.constData() == name.constData() && known.size() == name.size())
            return idx;
    for (const auto &[known, idx] : std::as_const(m_params))
        if (known == name)
            return idx;
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    const int idx = sqlite3_bind_parameter_index(m_stmt, key.toUtf8().constData());
    if (idx == 0)
        throw Error(QStringLiteral("Parameter ") + key + QStringLiteral(" not found"));
    m_params.append({name, idx});
    return idx;
}

Statement &Statement::bind(const QString &name, const QVariant &value)
{
    const int idx = parameterIndex(name);
    int rc;
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(m_stmt, idx);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, idx, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, idx, value.toDouble());
            break;
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        m_conn->fail();
    return *this;
}

Statement &Statement::bind(const QString &name, const QByteArray &utf8)
{
    if (sqlite3_bind_text(m_stmt, parameterIndex(name), utf8.constData(), int(utf8.size()),
                          SQLITE_TRANSIENT)
        != SQLITE_OK)
        m_conn->fail();
    return *this;
}

Statement &Statement::bindAll(const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        bind(it.key(), it.value());
    return *this;
}

bool Statement::next()
{
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_conn->handle()));
        const int code = sqlite3_extended_errcode(m_conn->handle());
        sqlite3_reset(m_stmt);
        m_conn->raise(code, msg);
    }
    return false;
}

void Statement::run()
{
    reset();
    while (next()) {
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    m_done = false;
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

bool Statement::isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }

QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(i));
    }
}

QVariant Statement::value(const QString &column) const
{
    for (int i = 0, n = columnCount(); i < n; ++i)
        if (columnName(i).compare(column, Qt::CaseInsensitive) == 0)
            return value(i);
    throw Error(QStringLiteral("Field not found : \"") + column + QLatin1Char('"'));
}

bool Statement::isInteger(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_INTEGER; }
bool Statement::isText(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_TEXT; }

QByteArrayView Statement::utf8(int i) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, i)) : QByteArrayView();
}

QString Statement::text(int i) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
}

qint64 Statement::integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
double Statement::real(int i) const { return sqlite3_column_double(m_stmt, i); }

// ---------------------------------------------------------------------------------------------
Statement &StatementCache::get(const QString &sql)
{
    std::shared_ptr<Statement> &slot = m_statements[sql];
    if (!slot)
        slot = std::make_shared<Statement>(m_conn.prepare(sql));
    slot->reset();
    return *slot;
}

void StatementCache::resetAll()
{
    for (const std::shared_ptr<Statement> &st : std::as_const(m_statements))
        st->reset();
}

// ---------------------------------------------------------------------------------------------
Transaction::Transaction(Connection &conn, Intent intent)
    : m_conn(conn)
    , m_level(conn.m_transactionDepth)
{
    const QString begin = intent == Intent::Read ? QStringLiteral("BEGIN DEFERRED")
                                                 : QStringLiteral("BEGIN IMMEDIATE");
    m_conn.exec(m_level == 0 ? begin : QStringLiteral("SAVEPOINT ") + savepoint());
    ++m_conn.m_transactionDepth;
    m_open = true;
}

QString Transaction::savepoint() const { return QStringLiteral("quorvane_%1").arg(m_level); }

void Transaction::end()
{
    m_open = false;
    --m_conn.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    // Errors are of no use here: a transaction that SQLite ended itself (disk full, I/O
    // error) has nothing left to undo, and the outer guard or the error box reports the cause.
    if (m_level == 0) {
        sqlite3_exec(m_conn.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray sp = savepoint().toUtf8();
        sqlite3_exec(m_conn.handle(), ("ROLLBACK TO " + sp).constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(m_conn.handle(), ("RELEASE " + sp).constData(), nullptr, nullptr, nullptr);
    }
    end();
}

void Transaction::commit()
{
    // After an error that made SQLite roll the whole transaction back, the connection is in
    // autocommit mode again: committing would report success for writes that are gone.
    if (sqlite3_get_autocommit(m_conn.handle()))
        throw Error(QStringLiteral("The transaction was ended by an earlier error; nothing was saved."));
    m_conn.exec(m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint());
    end();
}

bool tableExists(Connection &conn, const QString &name)
{
    return conn.scalar(QStringLiteral("SELECT name FROM SQLITE_MASTER WHERE type = 'table' AND "
                                      "name LIKE :name"),
                       {{QStringLiteral("name"), name}})
        .isValid();
}

} // namespace Sql
