#pragma once
// Libraries that only a few features use (the database server's client, the
// mail sender) are loaded when first used, not at start: the program's start
// then does not map and relocate them and the libraries they pull in. A
// table of the functions called is filled from the installed library, found
// by its soname; the installed headers still give the functions' types.

#include <QString>

#include <curl/curl.h>

namespace SystemLibrary {

// Opens the library `soname` (kept open for the life of the process) and
// fills `addresses[i]` with the address of `names[i]`, for `count` names.
// Returns false, with a readable reason in `error`, when the library cannot
// be opened or a function is missing; the addresses are then left null.
bool load(const char* soname, const char* const* names, void** addresses, int count, QString* error);

}  // namespace SystemLibrary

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
