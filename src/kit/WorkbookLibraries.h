#pragma once
// The workbook readers' libraries (libfreexl for .xls, libzip for .xlsx),
// loaded at the first workbook read rather than at the program's start (see
// core/SystemLibrary.h). Calls read `lib.zip_open(...)`: the tables' members
// have the libraries' names and types.

#include "core/SystemLibrary.h"

#include <freexl.h>
#include <zip.h>

#define QUTOVU_FREEXL_FUNCTIONS(X)                                                                  \
    X(freexl_open) X(freexl_close) X(freexl_select_active_worksheet) X(freexl_worksheet_dimensions) \
    X(freexl_get_cell_value)

#define QUTOVU_ZIP_FUNCTIONS(X)                                                                  \
    X(zip_open) X(zip_discard) X(zip_error_init_with_code) X(zip_error_strerror) X(zip_error_fini) \
    X(zip_name_locate) X(zip_stat_init) X(zip_stat) X(zip_fopen) X(zip_fread) X(zip_fclose)

struct FreexlLibrary {
    QUTOVU_FREEXL_FUNCTIONS(QUTOVU_FUNCTION_SLOT)
};

struct ZipLibrary {
    QUTOVU_ZIP_FUNCTIONS(QUTOVU_FUNCTION_SLOT)
};

// The library of that soname, loaded at its first call (from any thread).
// Throws Spreadsheet::Error ("无法加载表格读取组件 ...") when it is not
// installed or lacks a function; a later call tries again.
const FreexlLibrary& freexlLibrary(const char* soname = "libfreexl.so.1");
const ZipLibrary& zipLibrary(const char* soname = "libzip.so.4");
