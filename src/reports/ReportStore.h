#pragma once
// The template files: <program folder>/report/<kind>.rmf. The defaults ship
// as resources (":/report/<kind>.rmf") and in report/ beside the program;
// the first start copies the missing ones into the program folder, never
// over a shop's own.

#include "ReportTemplate.h"

#include <QString>
#include <functional>

namespace ReportStore {

// "<program folder>/report/<kind>.rmf".
QString templatePath(const QString& kind);
// The default of a kind (from the resources); throws std::logic_error for
// a kind without one.
ReportTemplate defaultTemplate(const QString& kind);
// Copies the defaults that are missing into the program folder's report/;
// gives the number copied.
int installDefaults();

// The template of a kind as the shop keeps it. A file that is missing or
// does not parse gives the kind's default and one debug-log line.
ReportTemplate load(const QString& kind);
// A template file of any name (the designer's "save as"); the kind's
// default when it cannot be read (with the log line), nothing otherwise.
ReportTemplate loadFile(const QString& path, const QString& kind);
// Writes atomically; false when the file cannot be written.
bool save(const ReportTemplate& t, const QString& path);

// Where the debug-log lines go: DebugLog/report.log of the program folder,
// and the installed sink (the debug window) when one is set.
void setLogSink(std::function<void(const QString&)> sink);
void log(const QString& line);

}  // namespace ReportStore
