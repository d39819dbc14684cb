#pragma once
// The serial list of the goods pickers: one row per serial offered.

#include "core/Money.h"

#include <QString>
#include <vector>

struct SerialRow {
    bool xz = false;  // ticked
    QString ch;       // serial
    Money dj;         // price
    QString ys;       // colour
    QString pz;       // configuration
};

// Appends an unticked row.
void insertCH(std::vector<SerialRow>& rows, const QString& serial, const QString& colour, const QString& configuration,
              Money price);
