#pragma once
// The counter's receipt printer: ESC/POS bytes in GBK, written to a printer
// device of the system (/dev/usb/lp0 ...) or to a network receipt printer
// "地址:端口" (port 9100 when none is given). The settings are SysSetup.ini
// [F_Print_Setup].

#include "core/Money.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class IniFile;

// The record of one member top-up, as the receipt prints it.
struct TPrint_Hycz {
    QString M_ID;        // member code
    QString M_Name;      // member name
    QString DateTime;    // time of the top-up
    Money Balance;       // stored value after the top-up
    Money Paid;          // amount paid
    Money Bonus;         // bonus credited on top
    QString Operator;
    QString Settlement;  // the account that took the payment
    QString Note;
};

struct ReceiptSettings {
    QString Print_Name, bt1, bt2, jz1, jz2;
    bool qx = false;  // open the cash drawer
    int kh = 10;      // blank lines after each receipt
    int fs = 1;       // copies

    static ReceiptSettings read(const IniFile& ini);
    void write(IniFile& ini) const;
};

namespace ReceiptPrinter {

// The bytes of a receipt (printTime: "yyyy-MM-dd hh:mm:ss").
QByteArray receiptBytes(const ReceiptSettings& s, const TPrint_Hycz& r, const QString& printTime);

// The printer devices of the system, as full paths.
QStringList printerDevices();
// Where printerDevices() looks (tests point it at a folder of their own;
// empty restores /dev/usb and /dev).
void setDeviceFolders(const QStringList& folders);

// "地址" or "地址:端口" of a network printer; false for anything else.
bool parseNetworkPrinter(const QString& name, QString* host = nullptr, quint16* port = nullptr);
// A name the receipt can go to: one of the printer devices or a network printer.
bool isUsablePrinter(const QString& name);

// Writes the bytes; false (and nothing written) when the printer is not
// usable, cannot be opened, or a network printer does not answer in 3 s.
bool write(const QString& printer, const QByteArray& bytes);

}  // namespace ReceiptPrinter

// Prints the receipt with the settings of SysSetup.ini; does nothing (and
// says nothing) without a usable printer.
void PrintTopUpReceipt(const TPrint_Hycz& record);
