#pragma once
// Libraries that only a few features use (the database server's client, the
// mail sender) are loaded when first used, not at start: the program's start
// then does not map and relocate them and the libraries they pull in. A
// table of the functions called is filled from the installed library, found
// by its soname; the installed headers still give the functions' types.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace SystemLibrary {

// Opens the library `soname` (kept open for the life of the process) and
// fills `addresses[i]` with the address of `names[i]`, for `count` names.
// Returns false, with a readable reason in `error`, when the library cannot
// be opened or a function is missing; the addresses are then left null.
bool load(const char* soname, const char* const* names, void** addresses, int count, QString* error);

// The functions `names` of the program's module `fileName` (libqutovu_*.so),
// which serves `what` ("图表", "打印" ...), opened at the first call
// (from any thread) and kept for the life of the process; a failed opening
// is tried again at the next call. The module is looked for in the
// program's folder, then in the build folder the program was built in.
class Module {
public:
    Module(const char* fileName, const char* what, std::initializer_list<const char*> names)
        : fileName_(fileName), what_(what), names_(names)
    {
    }
    // The functions' addresses in the order of the names; null when the
    // module cannot be opened, with "无法加载" + what + "组件：" and the
    // reason in `error`.
    void* const* functions(QString* error);
    bool opened() const { return opened_; }

private:
    QMutex mutex_;
    const char* fileName_;
    const char* what_;
    std::vector<const char*> names_;
    std::vector<void*> addresses_;
    std::atomic<bool> opened_{false};
};

// The table of `soname`'s functions `names`, loaded at the first call (from
// any thread) and kept for the life of the process: `fill(table, addresses)`
// moves the addresses into it. When the library cannot serve, `fail(reason)`
// is called, which throws; a later call tries again.
template <class Table, std::size_t N, class Fill, class Fail>
const Table& table(const char* soname, const char* const (&names)[N], Fill fill, Fail fail)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<Table>> loaded;
    QMutexLocker lock(&mutex);
    if (auto it = loaded.constFind(QByteArray(soname)); it != loaded.constEnd()) return **it;
    void* addresses[N] = {};
    QString error;
    if (!load(soname, names, addresses, int(N), &error)) fail(error);
    auto made = std::make_shared<Table>();
    fill(*made, addresses);
    loaded.insert(QByteArray(soname), made);
    return *made;
}

}  // namespace SystemLibrary

// A table of functions is a struct whose members have the functions' own
// names and types, listed by a macro LIST(X) that calls X(name) for each:
//   struct Table { LIST(QUTOVU_FUNCTION_SLOT) };
// and is loaded with SystemLibrary::table through
//   QUTOVU_LOAD_TABLE(Table, LIST, soname, fail).
#define QUTOVU_FUNCTION_SLOT(name) decltype(&::name) name = nullptr;
#define QUTOVU_FUNCTION_NAME(name) #name,
#define QUTOVU_FUNCTION_FILL(name) t.name = reinterpret_cast<decltype(t.name)>(a[i++]);
#define QUTOVU_LOAD_TABLE(Table, LIST, soname, fail)                                                \
    [&]() -> const Table& {                                                                         \
        static const char* const names[] = {LIST(QUTOVU_FUNCTION_NAME)};                            \
        return SystemLibrary::table<Table>(                                                         \
            soname, names, [](Table& t, void* const* a) { int i = 0; LIST(QUTOVU_FUNCTION_FILL) }, fail); \
    }()

// The mail sender's functions (libcurl), by the names they have without the
// "curl_" prefix (the headers make a macro of curl_easy_setopt).
#define QUTOVU_CURL_FUNCTIONS(X)                                                        \
    X(easy_init) X(easy_setopt) X(easy_perform) X(easy_cleanup) X(easy_strerror)         \
    X(slist_append) X(slist_free_all) X(mime_init) X(mime_addpart) X(mime_data)          \
    X(mime_type) X(mime_filedata) X(mime_filename) X(mime_encoder) X(mime_free)

struct CurlLibrary {
#define QUTOVU_CURL_SLOT(name) decltype(&::curl_##name) name = nullptr;
    QUTOVU_CURL_FUNCTIONS(QUTOVU_CURL_SLOT)
#undef QUTOVU_CURL_SLOT
};

// The mail sender's library, loaded at the first call; null when it cannot
// be loaded, with the reason in `error` (when given).
const CurlLibrary* curlLibrary(QString* error = nullptr);
