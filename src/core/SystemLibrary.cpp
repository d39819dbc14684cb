#include "SystemLibrary.h"

#include <QMutex>

#include <iterator>

#include <dlfcn.h>

namespace SystemLibrary {

bool load(const char* soname, const char* const* names, void** addresses, int count, QString* error)
{
    for (int i = 0; i < count; ++i) addresses[i] = nullptr;
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) *error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        void* address = dlsym(handle, names[i]);
        if (!address) {
            if (error) *error = QStringLiteral("%1 缺少函数 %2").arg(QString::fromLatin1(soname), QString::fromLatin1(names[i]));
            for (int j = 0; j < i; ++j) addresses[j] = nullptr;
            dlclose(handle);
            return false;
        }
        addresses[i] = address;
    }
    return true;
}

}  // namespace SystemLibrary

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
#define QUTOVU_CURL_FILL(name) table.name = reinterpret_cast<decltype(table.name)>(addresses[i++]);
            QUTOVU_CURL_FUNCTIONS(QUTOVU_CURL_FILL)
#undef QUTOVU_CURL_FILL
            loaded = true;
        }
    }
    if (!loaded && error) *error = failure;
    return loaded ? &table : nullptr;
}
