/*
 * Adds serials to a picker's list in call order, keeping duplicates.
 */
#include "SerialList.h"

void insertCH(std::vector<SerialRow>& rows, const QString& serial, const QString& colour, const QString& configuration,
              Money price)
{
    rows.push_back(SerialRow{false, serial, price, colour, configuration});
}
