#pragma once
// The one set of line rules of every document sheet and goods picker: the
// lines of the open document (T_Table) and the staged lines of a picker
// (T_Table1) are edited through here, so that a serial line keeps its
// quantity, a discount rate stays within 0..1 and a line in the goods'
// auxiliary unit moves the right number of base units everywhere.

#include "core/Money.h"
#include "db/DbConnection.h"

#include <QString>

namespace SheetLines {

enum class Table { Sheet, Staged };  // T_Table, T_Table1
enum class Field { Price, Quantity, Discount };

// The refusal of a discount rate ("" when it lies in 0..1).
QString discountRefusal(Money rate);
// The refusal of a negative price or quantity ("" when it may stand). A
// price is never below 0; a quantity keeps the side of its line: one that
// comes back (below 0 already, `current`) stays so, any other stays 0 or more.
QString negativeRefusal(Field field, Money value, Money current = Money());

// The quantity of a serial line: 1, or -1 on the side that comes back.
Money serialQuantity(bool returnedSide);
inline bool isSerialLine(const QString& serial) { return !serial.trimmed().isEmpty(); }

// The whole-number part of a typed quantity (2.5 gives 2, -2.5 gives -2).
Money wholePart(Money quantity);

// Base units one entered unit stands for: the goods' Unit_Connec when the
// line is in its auxiliary unit P_A_Unit and the relation is at least 1,
// else 1. Stock, batches, stock checks, KC_sl and Unit_SL move
// quantity x factor base units; cost is per base unit; Sl keeps the
// entered quantity.
Money unitFactor(const QString& lineUnit, const QString& auxUnit, Money unitConnec);
Money baseQuantity(Money quantity, const QString& lineUnit, const QString& auxUnit, Money unitConnec);

enum class EditOutcome { Written, Refused, ReadOnly, NoLine };
struct EditResult {
    EditOutcome outcome = EditOutcome::Written;
    QString message;  // the refusal to show
};

// A typed price, quantity or discount of one line, written at once by its
// Auto_ID. The quantity of a serial line cannot be changed; a discount
// outside 0..1 is refused; nothing is written then. Empty text gives 0.
EditResult editLine(DbConnection& db, Table table, int64_t autoId, Field field, const QString& typed);
// The same with a chosen value (the price choice).
EditResult setLineValue(DbConnection& db, Table table, int64_t autoId, Field field, Money value);

// Colour, configuration and note of a line, edited in place.
enum class TextField { Colour, Configuration, Note };
void setLineText(DbConnection& db, Table table, int64_t autoId, TextField field, const QString& text);

// What the line edit (修改商品) gives back for one line of the open sheet.
struct LineValues {
    Money dj, sl, dzl = Money(1);
    QString ch, ys, bz, pz;
};
// Writes the line edit back: price, quantity, discount, serial, colour,
// note and configuration. A serial line keeps quantity 1 (-1 when stored
// negative); a discount outside 0..1 is refused with nothing written.
EditResult writeBack(DbConnection& db, int64_t autoId, const LineValues& v);

// Removes the staged lines of a document number (the sheets call it when
// they post, hold or close).
void dropStaged(DbConnection& db, const QString& docId);
bool hasStaged(DbConnection& db, const QString& docId);

// A sheet's lines and its staged lines move to another number in one unit
// of work (a date change gives the sheet a new number).
void renumber(DbConnection& db, const QString& from, const QString& to);
// The lines of the open document with their goods, as the sheets show them.
ResultSet lines(DbConnection& db, const QString& docId);
// Removes one line of the open document, or all its lines; one staged line.
void deleteLine(DbConnection& db, int64_t autoId);
void deleteStagedLine(DbConnection& db, int64_t autoId);
void clearLines(DbConnection& db, const QString& docId);
// One discount rate for every line of the sheet.
void setSheetDiscount(DbConnection& db, const QString& docId, Money rate);
// A scanned serial in stock in `warehouse` becomes a line of quantity 1 at
// the goods' retail price and the given discount; false when no such serial
// is in stock there (nothing written).
bool addScannedSerial(DbConnection& db, const QString& docId, const QString& serial, const QString& warehouse,
                      const QString& userName, Money discount);
// The same at a given price (the transfer's lines carry price 0 however
// they were entered).
bool addScannedSerial(DbConnection& db, const QString& docId, const QString& serial, const QString& warehouse,
                      const QString& userName, Money discount, Money price);
// A serial is one handset: a sheet holds it once. Scanning refuses one that
// is on the sheet already.
bool serialOnSheet(DbConnection& db, const QString& docId, const QString& serial);
QString serialOnSheetText();  // "该串号已经录入过了！"
// Why a scanned serial was not added: on the sheet already, sold (to whom,
// on which document), or not in stock in that warehouse.
QString serialRefusal(DbConnection& db, const QString& docId, const QString& typed, const QString& warehouse);

// A serial typed on the side that comes back (the exchange): its sale line
// whose serial is still out with the customer becomes a line of quantity -1
// at the goods' retail price; false when the serial was not sold (nothing
// written).
bool addReturnedSerial(DbConnection& db, const QString& docId, const QString& serial, const QString& userName);

// A sheet line as the postings read it (exec p_OpenSpxx).
struct PostingLine {
    QString goods, name, lineUnit, unit, auxUnit, barcode, brand, type, costing;
    QString note, serial, colour, config, life;
    bool keepsStock = true;
    int tc = 0;
    Money tcMoney, dj, sl, dzl, zje, unitConnec;
    bool isSerial() const { return isSerialLine(serial); }
    Money factor() const { return unitFactor(lineUnit, auxUnit, unitConnec); }
    // Base units the line moves: 1 for a serial line.
    Money baseQuantity() const { return isSerial() ? Money(1) : sl * factor(); }
};

// Row `r` of the sheet's lines as read by exec p_OpenSpxx.
void readPostingLine(const ResultSet& rs, int r, PostingLine& l);

}  // namespace SheetLines
