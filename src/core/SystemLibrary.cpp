/*
 * Opens shared libraries at run time and fills tables of function addresses, so the program can
 * start without them. The basic step is load, which either resolves every name or fails as a
 * whole. Module adds the search through the program's folders, and curlLibrary fills a typed table
 * for libcurl. Both hold a mutex while opening, keep a success for good and try again after a
 * failure.
 */
#include "SystemLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

#include <iterator>

#include <dlfcn.h>

namespace SystemLibrary {

// `names` and `addresses` run in parallel and must hold `count` entries each; `error` may be null.
bool load(const char* soname, const char* const* names, void** addresses, int count, QString* error)
{
    for (int i = 0; i < count; ++i) addresses[i] = nullptr;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        void* address = dlsym(handle, names[i]);
        if (!address) {
            if (error) *error = QStringLiteral("%1 缺少函数 %2").arg(QString::fromLatin1(soname), QString::fromLatin1(names[i]));
            // Addresses found so far would dangle once the library is closed.
            for (int j = 0; j < i; ++j) addresses[j] = nullptr;
            dlclose(handle);
            return false;
        }
        addresses[i] = address;
    }
    // The handle stays open on purpose of the addresses, which are valid only while the library is
    // loaded.
    return true;
}

namespace {

// The folders the program's own modules are looked for in.
QStringList moduleFolders()
{
    QStringList out;
    // applicationDirPath needs an application object.
    if (QCoreApplication::instance()) out << QCoreApplication::applicationDirPath();
#ifdef QUTOVU_MODULE_DIR
    if (!out.contains(QStringLiteral(QUTOVU_MODULE_DIR))) out << QStringLiteral(QUTOVU_MODULE_DIR);
#endif
    return out;
}

// Opens the module `fileName` from the first of `folders` that holds it, as
// `load` does; the reason names the module when none does.
bool loadModule(const char* fileName, const QStringList& folders, const char* const* names, void** addresses, int count,
                QString* error)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
        // The first folder holding the file decides: if loading fails there, later folders are not
        // tried.
        if (QFileInfo::exists(path)) return load(QFile::encodeName(path).constData(), names, addresses, count, error);
    }
    for (int i = 0; i < count; ++i) addresses[i] = nullptr;
    if (error) *error = QStringLiteral("未找到 %1（查找位置：%2）").arg(QString::fromLatin1(fileName), folders.join(QStringLiteral("；")));
    return false;
}

}  // namespace

void* const* Module::functions(QString* error)
{
    QMutexLocker lock(&mutex_);
    if (opened_) return addresses_.data();
    addresses_.assign(names_.size(), nullptr);
    QString reason;
    if (!loadModule(fileName_, moduleFolders(), names_.data(), addresses_.data(), int(names_.size()), &reason)) {
        if (error) *error = QStringLiteral("无法加载%1组件：%2").arg(QString::fromUtf8(what_), reason);
        return nullptr;
    }
    // Set only on success, so a module installed later is found by the next call.
    opened_ = true;
    return addresses_.data();
}

}  // namespace SystemLibrary

// The returned table is static and no longer changes once loaded, so callers may keep the pointer
// and must not delete it.
const CurlLibrary* curlLibrary(QString* error)
{
    static QMutex mutex;
    static CurlLibrary table;
    static bool loaded = false;
    static QString failure;
    QMutexLocker lock(&mutex);
    if (!loaded) {
        static const char* const names[] = {
#define QUTOVU_CURL_NAME(name) "curl_" #name,
            QUTOVU_CURL_FUNCTIONS(QUTOVU_CURL_NAME)
#undef QUTOVU_CURL_NAME
        };
        void* addresses[std::size(names)] = {};
        if (SystemLibrary::load("libcurl.so.4", names, addresses, int(std::size(names)), &failure)) {
            int i = 0;
// Names and members are expanded from the same macro list, so the running index pairs each address
// with its own member; decltype gives it the right function type.
#define QUTOVU_CURL_FILL(name) table.name = reinterpret_cast<decltype(table.name)>(addresses[i++]);
            QUTOVU_CURL_FUNCTIONS(QUTOVU_CURL_FILL)
#undef QUTOVU_CURL_FILL
            loaded = true;
        }
    }
    if (!loaded && error) *error = failure;
    return loaded ? &table : nullptr;
}
