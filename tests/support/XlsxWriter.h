/*
 * Cells and shared strings collect in memory, and nothing reaches the disk until save() builds the
 * parts and zips them. The map keyed by (row, column) keeps the cells sorted, so they may be added
 * in any order, and a second write to a cell replaces the first. The workbook names two sheets,
 * and the collected cells go to the first one, whose part is goods.xml.
 */
#pragma once
// A small .xlsx writer for tests: one worksheet of cells given as their
// XML (shared strings for texts, numbers as typed, formulas with a cached
// value), zipped with libzip.

#include <QByteArray>
#include <QString>
#include <map>
#include <stdexcept>
#include <vector>
#include <zip.h>

class XlsxWriter {
public:
    // Row and column 0-based.
    void text(int row, int col, const QString& t)
    {
        // The index is taken before the push, so the third text gets 2. Equal texts are not
        // merged, and a replaced cell leaves its string in the table, which keeps the later
        // indexes valid.
        int i = int(strings_.size());
        strings_.push_back(t);
        cells_[{row, col}] = QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref(row, col)).arg(i);
    }
    void number(int row, int col, const QString& asStored)
    {
        cells_[{row, col}] = QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref(row, col), asStored);
    }
    void formula(int row, int col, const QString& f, const QString& cached)
    {
        // The formula and cached value go in unescaped, so the caller passes them ready for XML.
        // One arg() call fills all three places in a single pass, so a %1 inside the formula stays
        // as it is.
        cells_[{row, col}] = QStringLiteral("<c r=\"%1\"><f>%2</f><v>%3</v></c>").arg(ref(row, col), f, cached);
    }
    void inlineText(int row, int col, const QString& t)
    {
        cells_[{row, col}] = QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref(row, col), t.toHtmlEscaped());
    }

    void save(const QString& path) const
    {
        QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                                       "spreadsheetml/2006/main\"><sheetData>");
        // No row is open yet; -1 differs from every 0-based row, so the first cell opens one. Rows
        // without cells get no element.
        int row = -1;
        for (const auto& [rc, xml] : cells_) {
            if (rc.first != row) {
                if (row >= 0) sheet += QStringLiteral("</row>");
                row = rc.first;
                sheet += QStringLiteral("<row r=\"%1\">").arg(row + 1);
            }
            sheet += xml;
        }
        if (row >= 0) sheet += QStringLiteral("</row>");
        sheet += QStringLiteral("</sheetData></worksheet>");
        QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
                                     "spreadsheetml/2006/main\">");
        for (const QString& s : strings_) sst += QStringLiteral("<si><t>") + s.toHtmlEscaped() + QStringLiteral("</t></si>");
        sst += QStringLiteral("</sst>");
        const QString types = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        const QString book = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
            " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"商品\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"other\" sheetId=\"2\" r:id=\"rId8\"/></sheets></workbook>");
        // The ids stand in the reverse order of the sheets, and sheet1.xml is the empty second
        // sheet. A reader finds the cells only by following rId7, not by guessing the part name.
        const QString rels = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId8\" Type=\"ws\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId7\" Type=\"ws\" Target=\"worksheets/goods.xml\"/></Relationships>");
        const QString empty = QStringLiteral("<?xml version=\"1.0\"?><worksheet><sheetData/></worksheet>");
        int err = 0;
        zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!z) throw std::runtime_error("zip_open");
        // With a last argument of 0, zip_source_buffer() neither copies nor frees the bytes, and
        // libzip reads them only in zip_close(). They must therefore live here until then.
        std::vector<QByteArray> keep;
        auto add = [&](const char* name, const QString& text) {
            keep.push_back(text.toUtf8());
            zip_source_t* src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
            if (!src || zip_file_add(z, name, src, ZIP_FL_OVERWRITE) < 0) throw std::runtime_error("zip_file_add");
        };
        keep.reserve(8);
        add("[Content_Types].xml", types);
        add("xl/workbook.xml", book);
        add("xl/_rels/workbook.xml.rels", rels);
        add("xl/worksheets/goods.xml", sheet);
        add("xl/worksheets/sheet1.xml", empty);
        add("xl/sharedStrings.xml", sst);
        if (zip_close(z) != 0) throw std::runtime_error("zip_close");
    }

private:
    static QString ref(int row, int col)
    {
        QString letters;
        // Letters count from 1 with no zero digit, hence the c - 1: column 25 gives Z, and column
        // 27 (c = 28) gives B, then A in front, so AB.
        for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
        return letters + QString::number(row + 1);
    }
    std::vector<QString> strings_;
    std::map<std::pair<int, int>, QString> cells_;
};
