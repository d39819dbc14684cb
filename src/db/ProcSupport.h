#pragma once
// Small helpers shared by the stored procedures.

#include "DbConnection.h"
#include "Procedures.h"

#include <QDate>
#include <QString>

namespace proc {

// Kinds that take goods out of a warehouse. (The batch kinds and the
// in-stock rule: StockBatches.h.)
bool isOutboundKind(int zt);

inline QString text(const Params& a, int i) { return a.at(size_t(i)).toString(); }
inline Money money(const Params& a, int i) { return a.at(size_t(i)).toMoney(); }
inline int64_t integer(const Params& a, int i) { return a.at(size_t(i)).toInt(); }

// A "contains" pattern for `like :p escape '\'`: the typed text is searched
// for literally, its % and _ included.
QString containsPattern(const QString& typed);

// Rows whose date part (the first ten characters of Date_Time) lies from
// `from` to `to` inclusive, written as a range an index can serve: the
// bounds to bind are `from` and the day after `to`.
QString dayAfter(const QString& yyyyMmDd);

// Appends " and (c1 like :p escape '\' or c2 like ...)" for a filter over
// several columns, binding the pattern once per column.
void addContains(QString& sql, Params& params, const QStringList& columns, const QString& typed);

// Appends " and <column> in (?,?,...)" for a category list as produced by
// the category tree ("'00000002','00000005'"), each code bound as a value.
// An empty list adds nothing.
void addCodeList(QString& sql, Params& params, const QString& column, const QString& list);

}  // namespace proc

// Registration of the procedure groups (called from the built-in list).
void registerSheetProcedures(ProcedureRegistry& reg);
void registerPostingProcedures(ProcedureRegistry& reg);
void registerLookupProcedures(ProcedureRegistry& reg);

namespace proc {
// Registers a procedure whose parameter names are given as one text
// ("id,P_ID,SL").
void add(ProcedureRegistry& reg, const char* name, const char* params, ProcedureFn fn, int required = -1);
// The same for a procedure that only reads (Procedure::reads).
void addReading(ProcedureRegistry& reg, const char* name, const char* params, ProcedureFn fn, int required = -1);
}  // namespace proc
