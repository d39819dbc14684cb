#pragma once
// The handset word lists of Sys_Setup: colours (p_ys), configurations
// (p_pz) and functions (p_gn), one entry a line, CR LF between the lines.

#include "db/DbConnection.h"

#include <QString>

namespace PhoneLists {

// The column of a list editor's mode: 1 p_ys, 2 p_pz, 3 p_gn; "" otherwise.
QString columnOf(int tag);

// The stored text of the list ("" for an unknown mode).
QString load(DbConnection& db, int tag);

// The stored form of a typed text: lines joined with CR LF, blanks and
// line breaks around the whole text removed; blank lines inside stay.
QString normalize(const QString& text);

// Writes the list of the mode; false (nothing written) for an unknown mode.
bool save(DbConnection& db, int tag, const QString& text);

}  // namespace PhoneLists
