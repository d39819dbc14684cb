#include "LoginMarker.h"

#include "db/DbConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Held {
    const DbConnection* owner;
    int fd;
};

QMutex g_mutex;
QHash<QString, Held> g_held;  // lock path -> holder

// On the server the marker is a session lock of the server, held by the
// connection until it ends (or the program dies); the key is a digest of the
// name, bound as a value.
int64_t serverKey(const QString& markerName)
{
    const QByteArray digest = QCryptographicHash::hash(markerName.toUtf8(), QCryptographicHash::Sha1);
    int64_t key = 0;
    for (int i = 0; i < 8; ++i) key = (key << 8) | uchar(digest[i]);
    return key;
}

QString lockPath(const DbConnection& db, const QString& markerName)
{
    if (db.isServer()) return db.path() + QStringLiteral("|login|") + markerName;
    const QFileInfo set(db.path());
    const QString dir = set.absolutePath() + QLatin1Char('/') + set.fileName() + QStringLiteral(".login");
    QDir().mkpath(dir);
    const QByteArray digest = QCryptographicHash::hash(markerName.toUtf8(), QCryptographicHash::Sha1).toHex();
    return dir + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".lock");
}

}  // namespace

namespace LoginMarker {

int claim(const DbConnection& db, const QString& markerName)
{
    const QString path = lockPath(db, markerName);
    QMutexLocker lock(&g_mutex);
    if (g_held.contains(path)) return 1;
    if (db.isServer()) {
        auto& c = const_cast<DbConnection&>(db);
        if (c.scalar(QStringLiteral("select cast(pg_try_advisory_lock(:v0) as integer)"), {Value(serverKey(markerName))}).toInt() != 1)
            return 1;
        g_held.insert(path, {&db, -1});
        return 0;
    }
    const QByteArray p = path.toLocal8Bit();
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return 1;
    }
    g_held.insert(path, {&db, fd});
    return 0;
}

void release(const DbConnection& db, const QString& markerName)
{
    const QString path = lockPath(db, markerName);
    QMutexLocker lock(&g_mutex);
    auto it = g_held.find(path);
    if (it == g_held.end()) return;
    if (db.isServer()) {
        try {
            const_cast<DbConnection&>(db).scalar(QStringLiteral("select pg_advisory_unlock(:v0)"), {Value(serverKey(markerName))});
        } catch (const std::exception&) {
        }
    }
    if (it->fd >= 0) ::close(it->fd);  // closing the descriptor releases the lock
    g_held.erase(it);
}

void releaseAll(const DbConnection& db)
{
    QMutexLocker lock(&g_mutex);
    for (auto it = g_held.begin(); it != g_held.end();) {
        if (it->owner == &db) {
            if (it->fd >= 0) ::close(it->fd);  // a server lock ends with its connection
            it = g_held.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace LoginMarker
