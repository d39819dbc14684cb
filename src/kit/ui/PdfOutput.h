#pragma once
// What every PDF the program writes gets: its title and the program as its
// creator, and a text layer that gives the characters drawn.
//
// Qt maps each glyph of an embedded font back to the lowest code point the
// font draws with it. The CJK fonts draw a Kangxi radical (U+2F00..) or a
// CJK radical supplement form (U+2E80..) with the glyph of the ideograph it
// looks like, so 金 would read back as ⾦ (U+2FA6), 页 as ⻚, 户 as ⼾:
// searching and copying would not find the text as printed. The mend puts
// the ideograph the font draws with that glyph in place of the radical, in
// the ToUnicode maps of the file. Each code keeps its four hex digits, so
// the file keeps its length and its cross-reference table stays right.

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;
class QPdfWriter;

namespace PdfOutput {

inline QString creator() { return QStringLiteral("QuTovu"); }

// Title and creator of a PDF to be written by that writer or printer (a
// device that is no printer is left alone).
void describe(QPdfWriter& writer, const QString& title);
void describe(QPagedPaintDevice& printer, const QString& title);

// The mended bytes of a PDF written by Qt (unchanged when nothing needs it).
QByteArray mendTextLayer(QByteArray pdf);
// Mends the file in place; false when it cannot be read or written.
bool mendTextLayer(const QString& path);
// After painting on a device: mends the file when the device wrote a PDF
// file (a QPdfWriter's file is named by the caller, so pass it).
void finished(QPagedPaintDevice& device, const QString& pdfPath = {});

}  // namespace PdfOutput
