#pragma once

// The least raw reads of the stock list of all goods, read apart: the stock
// rows plain, and the goods and the categories each on their own. Shared by
// the benches that time that list.

#include "RawBaseline.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace StockReads {

// The stock rows read plain, to be summed per goods by the reader: the code
// as bytes (a key, not shown), quantity and cost as the integers they are.
inline void stockRows(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select P_ID, Part_SL, Part_CB from Stock", -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int64_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        n += sqlite3_column_bytes(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(n);
}

// The goods again without their category, whose code is read as the key
// it is, in the order they are kept (the history keeps them in code order,
// which is checked: the list's order without a sort); and the categories,
// their code a key and their name decoded.
inline void goodsAndCategories(sqlite3* db)
{
    const auto read = [db](const char* sql, int key, bool inOrder) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
        const int cols = sqlite3_column_count(st);
        int64_t n = 0;
        std::string last;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (inOrder) {
                const char* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                if (code && sqlite3_stricmp(last.c_str(), code) > 0) throw std::runtime_error("goods not kept in code order");
                last.assign(code ? code : "");
            }
            for (int c = 0; c < cols; ++c) n += RawBaseline::readCell(st, c, c != key);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(n);
    };
    read("select b.P_ID, b.P_Name, b.P_Unit, b.P_Specifications, b.P_Type, b.P_A_Unit, b.Unit_Connec_BZ, b.Unit_Connec, b.P_RetailPrice,"
         " b.P_Brand from PartBasic b",
         3, true);
    read("select Child_Num, NoteName from Part_Class", 0, false);
}

}  // namespace StockReads
