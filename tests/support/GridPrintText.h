#pragma once
// What a list's 打印 puts on paper, as text: the grid preview is printed to
// a PDF file instead of opening, and pdftotext reads it back. (pdftotext
// loses the digits of a run that starts with letters, such as "GJ…"; the
// page itself shows them.)

#include "kit/ui/GridPrinter.h"

#include <QProcess>
#include <QPrinter>
#include <QString>

#include <functional>

inline QString printedGridText(const QString& pdf, const std::function<void()>& press)
{
    QString text;
    GridPrinter::setPreviewHook([&](const DataGrid& grid, const GridPrintOptions& o) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (GridPrinter::print(grid, &printer, o) <= 0) return;
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        text = QString::fromUtf8(p.readAllStandardOutput());
    });
    press();
    GridPrinter::setPreviewHook({});
    return text;
}
