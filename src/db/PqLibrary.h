#pragma once
// The database server's client library (libpq), loaded at the first server
// connection rather than at the program's start (see core/SystemLibrary.h).
// Calls read `pq().PQexec(...)`: the table's members have libpq's names and
// types.

#include "core/SystemLibrary.h"

#include <libpq-fe.h>

#define QUTOVU_PQ_FUNCTIONS(X)                                                                         \
    X(PQclear) X(PQcmdTuples) X(PQconnectdb) X(PQconninfoFree) X(PQconninfoParse) X(PQenterPipelineMode) \
    X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQexecPrepared) X(PQexitPipelineMode) X(PQfinish)       \
    X(PQfname) X(PQfreemem) X(PQftable) X(PQftablecol) X(PQftype) X(PQgetResult) X(PQgetisnull)           \
    X(PQgetlength) X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQpipelineSync) X(PQprepare)                 \
    X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus) X(PQsendPrepare)                      \
    X(PQsendQueryParams) X(PQsendQueryPrepared) X(PQsetClientEncoding) X(PQstatus)                        \
    X(PQtransactionStatus) X(PQunescapeBytea)

struct PqLibrary {
    QUTOVU_PQ_FUNCTIONS(QUTOVU_FUNCTION_SLOT)
};

// The library of that soname, loaded at its first call. Throws DbError
// ("无法加载数据库服务器组件 ...") when it is not installed or lacks a
// function; a later call tries again.
const PqLibrary& pq(const char* soname);

// The installed libpq. Once loaded, the table stays where it is and a call
// costs one test.
inline const PqLibrary& pq()
{
    static const PqLibrary* const table = &pq("libpq.so.5");
    return *table;
}
