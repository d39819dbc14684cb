/*
 * Examines SQLite files through short-lived connections of its own and makes copies at a chosen
 * page size. inspect(), quickCheck() and the source side of the copy open through the immutable
 * URI, while heldOpen() needs real locks and opens the plain path. Handle closes each connection
 * on every way out, exceptions included. The examining functions report trouble in their results;
 * copyWithPageSize() throws DbError.
 */
#include "DbFile.h"

#include "DbConnection.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace DbFile {

// Unescaped, '?' would start the query and '#' the fragment, cutting the name short, and '%' would
// read as an escape: "a#1.db" becomes "a%231.db". The file must not change while such a connection
// is open, since SQLite does not look for changes in it.
QByteArray readOnlyUri(const QString& path)
{
    const QByteArray abs = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray uri = "file:";
    for (char c : abs) {
        if (c == '%' || c == '?' || c == '#') {
            uri += '%';
            uri += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        } else {
            uri += c;
        }
    }
    // immutable: no locks, no -wal or -shm files made beside a backup file.
    return uri + "?immutable=1";
}

namespace {

struct Handle {
    sqlite3* db = nullptr;
    ~Handle()
    {
        // A failed open usually leaves a handle too, which must still be closed. Statements have
        // to be finalized before this, or sqlite3_close refuses and the connection stays open.
        if (db) sqlite3_close(db);
    }
};

QString errorOf(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

int pageSizeOf(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

}  // namespace

DbFileFacts inspect(const QString& path, bool quickCheck)
{
    DbFileFacts f;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return f;
    f.exists = true;
    const QByteArray head = file.read(100);
    file.close();
    // The magic text ends in a NUL byte, so its length is given explicitly. An empty file, or one
    // shorter than the 100-byte header, stops here with isSqlite false.
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16))) return f;
    f.isSqlite = true;
    // Big-endian: bytes 0x10 0x00 give 4096. 65536 does not fit in two bytes and is stored as 1.
    // The uchar casts keep a byte such as 0x80 from turning negative.
    const int ps = (uchar(head[16]) << 8) | uchar(head[17]);
    f.pageSize = ps == 1 ? 65536 : ps;

    Handle h;
    if (sqlite3_open_v2(readOnlyUri(path).constData(), &h.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        f.error = errorOf(h.db);
        return f;
    }
    sqlite3_stmt* st = nullptr;
    // True only when the statement ran to its end; rows read before a failure stay in `out`. The
    // error is fetched before sqlite3_finalize, while it still belongs to the step.
    auto firstTexts = [&](const char* sql, QStringList& out) -> bool {
        if (sqlite3_prepare_v2(h.db, sql, -1, &st, nullptr) != SQLITE_OK) {
            f.error = errorOf(h.db);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (rc != SQLITE_DONE) f.error = errorOf(h.db);
        sqlite3_finalize(st);
        st = nullptr;
        return rc == SQLITE_DONE;
    };
    if (quickCheck) {
        QStringList check;
        if (!firstTexts("PRAGMA quick_check", check)) return f;
        f.intact = check.size() == 1 && check[0] == QLatin1String("ok");
        if (!f.intact) {
            f.error = check.join(QLatin1Char('\n'));
            return f;
        }
    }
    if (!firstTexts("select name from sqlite_master where type='table'", f.tables)) return f;
    f.intact = true;
    if (f.hasTable(QStringLiteral("Data_ver"))) {
        QStringList v;
        if (firstTexts("select coalesce(max(D_VER),0) from Data_ver", v) && !v.isEmpty()) f.dataVersion = v[0].toInt();
    }
    return f;
}

QString quickCheck(const QString& path)
{
    Handle h;
    if (sqlite3_open_v2(readOnlyUri(path).constData(), &h.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return errorOf(h.db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h.db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return errorOf(h.db);
    QStringList found;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE) found << errorOf(h.db);
    sqlite3_finalize(st);
    return found.join(QLatin1Char('\n'));
}

bool heldOpen(const QString& path)
{
    if (!QFileInfo(path).isFile()) return false;
    Handle h;
    const QByteArray p = QFile::encodeName(path);
    if (sqlite3_open_v2(p.constData(), &h.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return true;
    // In exclusive locking mode the first read takes an exclusive lock on
    // the file (WAL mode: before the log is opened), which fails at once
    // while any other connection has the file open.
    char* err = nullptr;
    // sqlite3_exec stops at the first failing statement, so a refused BEGIN leaves nothing to roll
    // back. Exclusive mode keeps its lock past the ROLLBACK; closing the handle on return gives
    // the file back.
    const int rc = sqlite3_exec(h.db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master; ROLLBACK;",
                                nullptr, nullptr, &err);
    sqlite3_free(err);
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

void copyWithPageSize(const QString& source, const QString& target, int pageSize)
{
    // A leftover journal or log of an older target could be replayed into the new file. `source`
    // and `target` must differ, because the target is deleted before the source is opened.
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(target + QLatin1String(s));
    Handle src, dst;
    if (sqlite3_open_v2(readOnlyUri(source).constData(), &src.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        throw DbError(errorOf(src.db));
    const QByteArray t = QFile::encodeName(target);
    if (sqlite3_open_v2(t.constData(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw DbError(errorOf(dst.db));
    ::chmod(t.constData(), S_IRUSR | S_IWUSR);
    // A working copy: nothing of it needs to outlive a crash.
    sqlite3_exec(dst.db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!b) throw DbError(errorOf(dst.db));
    const int rc = sqlite3_backup_step(b, -1);
    // Finishing comes before the error is read: it frees the backup and leaves the step's error in
    // the destination connection, where errorOf() looks for it.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw DbError(errorOf(dst.db), rc);
    // The copy keeps the source's page size; a vacuum outside WAL mode
    // rewrites it at the wanted one (only when it differs).
    const int have = pageSizeOf(dst.db);
    QByteArray sql = "PRAGMA journal_mode=DELETE;";
    if (have != pageSize) sql += " PRAGMA page_size=" + QByteArray::number(pageSize) + "; VACUUM;";
    char* err = nullptr;
    if (sqlite3_exec(dst.db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw DbError(msg);
    }
}

}  // namespace DbFile
