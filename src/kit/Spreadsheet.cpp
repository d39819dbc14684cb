/*
 * Turns the first worksheet of a workbook into a grid of text cells. readFirstSheet looks at the
 * leading bytes and hands the path to readXlsx for a zip archive, else to readXls. Both fill a
 * Sheet through set and setProblem and pass numeric cells to setNumber, so the two formats share
 * one rule for dates and digits. An .xls file is read in two passes, plain cells first and formula
 * results after. An .xlsx file needs its shared strings and cell formats loaded before the
 * worksheet, whose cells refer to them by index.
 */
#include "Spreadsheet.h"

#include "kit/CellFormats.h"
#include "kit/WorkbookLibraries.h"
#include "kit/XlsFormulas.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

namespace Spreadsheet {

void Sheet::set(int row, int col, const QString& text)
{
    // Empty text stores nothing: the grid does not grow, and a value already in the cell stays.
    // Rows are lengthened just as far as a written column needs, so they differ in length and
    // cell() has to check both bounds.
    if (row < 0 || col < 0 || text.isEmpty()) return;
    if (row >= int(rows_.size())) rows_.resize(size_t(row) + 1);
    auto& r = rows_[size_t(row)];
    if (col >= int(r.size())) r.resize(size_t(col) + 1);
    r[size_t(col)] = text;
}

QString Sheet::problem(int row, int col) const
{
    const auto it = problems_.find({row, col});
    return it == problems_.end() ? QString() : it->second;
}

void Sheet::setProblem(int row, int col, const QString& why)
{
    if (row < 0 || col < 0) return;
    problems_[{row, col}] = why;
    // The row must exist even when a problem is all it holds, otherwise rowCount() would end
    // before it and a caller looping over the rows would miss the reason.
    if (row >= int(rows_.size())) rows_.resize(size_t(row) + 1);
}

bool Sheet::rowIsBlank(int row) const
{
    if (row >= 0 && row < int(rows_.size()))
        for (const QString& t : rows_[size_t(row)])
            if (!t.trimmed().isEmpty()) return false;
    // The map is ordered by row, then column, so the first entry from (row, 0) on tells whether
    // the row has a problem. With a single problem at (4, 2), row 3 finds that entry, sees row 4
    // and is blank; row 4 is not.
    const auto it = problems_.lower_bound({row, 0});
    return it == problems_.end() || it->first.first != row;
}

QString unreadableCell() { return QStringLiteral("无法读取单元格的值"); }
QString numberTooLong() { return QStringLiteral("数字超过15位，请把该列设为文本格式后重新输入"); }

QString numberText(double v)
{
    // Beyond 15 digits a spreadsheet shows other digits than it keeps.
    if (!std::isfinite(v) || std::fabs(v) >= 1e15) return {};
    // A whole number needs no decimals, and below 1e15 it fits qint64 exactly. This path also
    // turns a negative zero into "0".
    if (v == std::floor(v)) return QString::number(qint64(v));
    // Fifteen significant digits, as the number was typed.
    const double a = std::fabs(v);
    // Digits before the point decide how many may follow: 12.5 has 2, so 13 decimals give
    // "12.5000000000000", trimmed below to "12.5". Values under 1 count one digit, the leading 0,
    // and get 14 decimals.
    const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    const int decimals = std::max(0, 15 - intDigits);
    QString t = QString::number(v, 'f', decimals);
    // Zeros may be cut just after a decimal point. 100000000000000.4 has 15 integer digits and
    // prints without a point; trimming it would leave "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative such as -1e-20 rounds to zeros with a minus sign, which the trimming leaves
    // as "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

namespace {

// A number cell: its date text when the format shows a date, else the
// number's text; a number too long to keep is a problem.
void setNumber(Sheet& s, int row, int col, double v, CellFormats::DateKind date, bool date1904)
{
    if (date != CellFormats::DateKind::None) {
        const QString d = CellFormats::serialText(v, date, date1904);
        // An empty date text means the value could not be shown as a date; the cell then falls
        // through to its plain number instead of being lost.
        if (!d.isEmpty()) return s.set(row, col, d);
    }
    const QString t = numberText(v);
    // numberText returns empty both for overlong numbers and for infinities or NaN, so the value
    // is tested again here to pick the matching reason.
    if (t.isEmpty()) s.setProblem(row, col, std::isfinite(v) ? numberTooLong() : unreadableCell());
    else s.set(row, col, t);
}

// ---- .xls

Sheet readXls(const QString& path, int maxRows, int maxCols)
{
    const FreexlLibrary& xl = freexlLibrary();
    const void* h = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = xl.freexl_open(name.constData(), &h);
    if (rc != FREEXL_OK) {
        // A failed open may still have handed out a handle. The guard below does not exist yet at
        // this point, so it is closed by hand before the throw.
        if (h) xl.freexl_close(h);
        throw Error("cannot read the .xls workbook (error " + std::to_string(rc) + ")");
    }
    // From here on each throw and return closes the workbook through the guard.
    std::unique_ptr<const void, int (*)(const void*)> guard(h, xl.freexl_close);
    if (xl.freexl_select_active_worksheet(h, 0) != FREEXL_OK) throw Error("the workbook has no worksheet");
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (xl.freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) throw Error("cannot read the worksheet");
    Sheet s;
    const unsigned int nr = std::min<unsigned int>(rows, unsigned(maxRows));
    if (rows > nr) s.countBeyond(int(rows - nr));
    const unsigned int nc = std::min<unsigned int>(cols, unsigned(maxCols));
    for (unsigned int r = 0; r < nr; ++r)
        for (unsigned int c = 0; c < nc; ++c) {
            FreeXL_CellValue v;
            if (xl.freexl_get_cell_value(h, r, (unsigned short)c, &v) != FREEXL_OK) {
                // One cell that fails is marked and the loop goes on, so the rest of the sheet is
                // still read.
                s.setProblem(int(r), int(c), unreadableCell());
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: s.set(int(r), int(c), QString::number(v.value.int_value)); break;
            // No date kind is passed because libfreexl reports date and time cells under types of
            // their own, already formatted as text; those are taken over as they are below.
            case FREEXL_CELL_DOUBLE: setNumber(s, int(r), int(c), v.value.double_value, CellFormats::DateKind::None, false); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: s.set(int(r), int(c), QString::fromUtf8(v.value.text_value)); break;
            default: break;
            }
        }
    // Formulas: libfreexl gives no value, the records hold the last result.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return s;
    // This pass has to follow the cell loop, since its results are written over whatever that loop
    // left in the formula cells.
    const XlsFormulas::Sheet formulas = XlsFormulas::read(f.readAll());
    for (const XlsFormulas::Result& res : formulas.results) {
        // The results come from the whole worksheet, not from the clamped loop above, so the row
        // and column limits are applied again.
        if (res.row >= maxRows || res.col >= maxCols) continue;
        switch (res.kind) {
        case XlsFormulas::Result::Kind::Number: setNumber(s, res.row, res.col, res.number, res.date, formulas.date1904); break;
        case XlsFormulas::Result::Kind::Text: s.set(res.row, res.col, res.text); break;
        case XlsFormulas::Result::Kind::Boolean:
            s.set(res.row, res.col, res.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        case XlsFormulas::Result::Kind::Error: s.setProblem(res.row, res.col, unreadableCell()); break;
        }
    }
    return s;
}

// ---- .xlsx

class Zip {
public:
    explicit Zip(const QString& path)
    {
        int err = 0;
        z_ = lib_.zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!z_) {
            zip_error_t e;
            // libzip reports a failed open as a bare code; an error object is needed to get its
            // text. The text is copied into a std::string first, because zip_error_fini may free
            // the buffer it points to.
            lib_.zip_error_init_with_code(&e, err);
            const std::string text = lib_.zip_error_strerror(&e);
            lib_.zip_error_fini(&e);
            throw Error("cannot open the .xlsx workbook: " + text);
        }
    }
    // Discard closes the archive without writing anything back. A constructor that throws does not
    // run this destructor, so z_ is set here.
    ~Zip() { lib_.zip_discard(z_); }
    // A copy would hold the same archive handle and discard it a second time.
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool has(const QString& name) const { return lib_.zip_name_locate(z_, name.toUtf8().constData(), 0) >= 0; }
    QByteArray read(const QString& name) const
    {
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        lib_.zip_stat_init(&st);
        if (lib_.zip_stat(z_, n.constData(), 0, &st) != 0) throw Error("the workbook lacks " + n.toStdString());
        // The declared sizes are checked before the member is opened, so an oversized one is
        // refused without unpacking a byte.
        checkUnpackedSize(name, st);
        zip_file_t* f = lib_.zip_fopen(z_, n.constData(), 0);
        if (!f) throw Error("cannot read " + n.toStdString());
        QByteArray out;
        char buf[65536];
        zip_int64_t got;
        while ((got = lib_.zip_fread(f, buf, sizeof buf)) > 0) {
            // The sizes in the archive may lie: what is unpacked counts.
            if (quint64(out.size()) + quint64(got) > kMaxMemberBytes) {
                lib_.zip_fclose(f);
                throw Error(tooLargeText(name).toStdString());
            }
            out.append(buf, int(got));
        }
        lib_.zip_fclose(f);
        // zip_fread gives 0 at the end and a negative count on failure. The member is closed
        // first, then a failed read throws, so that a partial member is not returned as a whole
        // one.
        if (got < 0) throw Error("cannot read " + n.toStdString());
        return out;
    }

    // What a member may unpack to: some tens of MB (a worksheet of 65,535
    // full rows stays well below), and no more than kMaxRatio times its
    // packed size once it is larger than a few MB.
    static constexpr quint64 kMaxMemberBytes = 64ull << 20;
    // Below this size the ratio is not looked at: 3 MB packed into 1 KB passes, as short
    // repetitive XML can shrink a great deal.
    static constexpr quint64 kRatioFrom = 4ull << 20;
    static constexpr quint64 kMaxRatio = 200;
    static QString tooLargeText(const QString& name)
    {
        return QStringLiteral("表格文件中的 %1 解压后超过 %2 MB，不能读取。").arg(name).arg(kMaxMemberBytes >> 20);
    }
    static void checkUnpackedSize(const QString& name, const zip_stat_t& st)
    {
        // Without a declared size there is nothing to compare; the running count in read() still
        // holds the member to kMaxMemberBytes.
        if (!(st.valid & ZIP_STAT_SIZE)) return;
        if (quint64(st.size) > kMaxMemberBytes) throw Error(tooLargeText(name).toStdString());
        // The test multiplies rather than divides, so a packed size of 0 needs no special case
        // here. 10 MB packed into 40 KB is 256 times its size and is refused.
        if ((st.valid & ZIP_STAT_COMP_SIZE) && quint64(st.size) > kRatioFrom &&
            quint64(st.size) > quint64(st.comp_size) * kMaxRatio)
            throw Error(QStringLiteral("表格文件中的 %1 压缩比异常（%2 倍），不是正常的工作簿，不能读取。")
                            .arg(name)
                            .arg(quint64(st.size) / qMax<quint64>(1, quint64(st.comp_size)))
                            .toStdString());
    }

private:
    // Initialised before the constructor body, which already calls through it. A library that
    // cannot be loaded therefore throws before any archive is opened.
    const ZipLibrary& lib_ = zipLibrary();
    zip_t* z_ = nullptr;
};

// The text of an element with rich runs (<r><t>), phonetic runs left out.
QString elementText(QXmlStreamReader& x)
{
    QString text;
    // The reader must stand on the start tag of the element; its name is kept to recognise the end
    // tag. On return the reader stands on that end tag, so the caller's loop goes on right after
    // the element.
    const QString end = x.name().toString();
    int skip = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // Texts inside rPh are skipped while the counter is above 0: a run "AB" followed by a
            // phonetic "x" gives "AB".
            if (x.name() == QLatin1String("rPh")) ++skip;
            else if (x.name() == QLatin1String("t") && !skip) text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh")) --skip;
            else if (x.name() == end) break;
        }
    }
    return text;
}

// What each cell format (the s attribute of a cell) says about dates.
std::vector<CellFormats::DateKind> cellDateKinds(const Zip& zip)
{
    std::vector<CellFormats::DateKind> kinds;
    // With no styles part the list stays empty, and readXlsx then treats each number as a plain
    // one.
    if (!zip.has(QStringLiteral("xl/styles.xml"))) return kinds;
    QHash<int, QString> codes;
    QXmlStreamReader x(zip.read(QStringLiteral("xl/styles.xml")));
    // The styles part also has xf elements under cellStyleXfs. Counting those would shift the
    // list, whose positions must match the s attribute of the cells.
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A built-in format id has no numFmt entry, so its code is empty here and dateKind
                // has the id alone to go by. The numFmt entries come before cellXfs in the part,
                // so custom codes are known by now.
                kinds.push_back(CellFormats::dateKind(id, codes.value(id)));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return kinds;
}

// Takes the relationship id of the first sheet element in the workbook part and looks up its
// target in the relationships part. Sets date1904 on the way and leaves it unchanged when the
// workbook does not state it.
QString firstSheetPath(const Zip& zip, bool& date1904)
{
    QString rid;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd() && rid.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("workbookPr")) {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                // The local name is compared, so the id is found whatever prefix its namespace
                // has; sheetId is a different name and does not match.
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
            }
        }
    }
    if (!rid.isEmpty() && zip.has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                && x.attributes().value(QLatin1String("Id")) == rid) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                // A target with a leading slash counts from the archive's root, any other from
                // xl/: "/xl/worksheets/a.xml" and "worksheets/a.xml" both give
                // "xl/worksheets/a.xml".
                if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// "BC12" -> column 54 (0-based), or -1.
int columnOf(QStringView ref)
{
    int col = 0, n = 0;
    for (QChar ch : ref) {
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) {
            // Letters are base-26 digits running from 1 to 26: B gives 2, C gives 2 * 26 + 3 = 55,
            // and the result is one less, 54.
            col = col * 26 + (ch.unicode() - 'A' + 1);
            ++n;
        } else {
            break;
        }
    }
    return n ? col - 1 : -1;
}

Sheet readXlsx(const QString& path, int maxRows, int maxCols)
{
    Zip zip(path);
    std::vector<QString> shared;
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            // Each si adds one entry, even an empty one, because cells name a string by its
            // position.
            if (x.isStartElement() && x.name() == QLatin1String("si")) shared.push_back(elementText(x));
        }
    }
    const std::vector<CellFormats::DateKind> dateKinds = cellDateKinds(zip);
    bool date1904 = false;
    const QString sheetPath = firstSheetPath(zip, date1904);
    Sheet s;
    QXmlStreamReader x(zip.read(sheetPath));
    // Start before the first position, so that a row or cell without an r attribute simply follows
    // the previous one: the first such cell of a row becomes column 0.
    int row = -1, col = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const auto r = x.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
            if (row >= maxRows) {
                // Rows past the last one read are only counted.
                s.countBeyond(row - maxRows + 1);
                continue;
            }
        } else if (x.name() == QLatin1String("c")) {
            const auto attrs = x.attributes();
            const auto ref = attrs.value(QLatin1String("r"));
            col = ref.isEmpty() ? col + 1 : columnOf(ref);
            const QString type = attrs.value(QLatin1String("t")).toString();
            const int style = attrs.value(QLatin1String("s")).toInt();
            QString value, inlineText;
            bool hasInline = false, hasFormula = false, hasValue = false;
            // Consumes the cell up to its end tag before anything is decided, as value, formula
            // and inline text are separate children.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("f")) hasFormula = true;
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    hasValue = true;
                }
                else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    inlineText = elementText(x);
                    hasInline = true;
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) break;
            }
            // Cells of rows past the limit also arrive here, since the continue in the row branch
            // skips just the row tag.
            if (col < 0 || col >= maxCols || row < 0 || row >= maxRows) continue;
            // hasValue tells a formula with no stored result from one whose stored result is
            // empty; the latter reads as an empty cell.
            if (type == QLatin1String("e") || (hasFormula && !hasValue)) {
                s.setProblem(row, col, unreadableCell());
                continue;
            }
            QString text;
            if (type == QLatin1String("s")) {
                const int i = value.toInt();
                // An index outside the table leaves the text empty, and set() then stores nothing.
                if (i >= 0 && i < int(shared.size())) text = shared[size_t(i)];
            } else if (type == QLatin1String("inlineStr") || hasInline) {
                text = inlineText;
            } else if (type == QLatin1String("str")) {
                text = value;
            } else if (type == QLatin1String("d")) {
                // An ISO 8601 date-time kept as text.
                const QDateTime dt = QDateTime::fromString(value.left(19), Qt::ISODate);
                // Cutting at 19 characters drops fractions and zone marks.
                // "2024-03-05T00:00:00.000" gives "2024-03-05", "2024-03-05T08:30:00Z" gives
                // "2024-03-05 08:30:00", and text that is no date stays as it is.
                text = !dt.isValid() ? value
                       : dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                                  : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (!value.isEmpty()) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok) {
                    s.setProblem(row, col, unreadableCell());
                    continue;
                }
                // A cell without an s attribute has style 0, the first format; a style past the
                // list counts as no date.
                const auto date = style >= 0 && style < int(dateKinds.size()) ? dateKinds[size_t(style)] : CellFormats::DateKind::None;
                setNumber(s, row, col, d, date, date1904);
                continue;
            }
            s.set(row, col, text);
        }
    }
    // The loop also ends on malformed XML, so without this test a sheet cut off halfway would pass
    // for a complete one.
    if (x.hasError()) throw Error("the worksheet is damaged: " + x.errorString().toStdString());
    return s;
}

}  // namespace

Sheet readFirstSheet(const QString& path, int maxRows, int maxCols)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error("cannot open " + QFile::encodeName(path).toStdString() + ": " + f.errorString().toStdString());
    const QByteArray head = f.read(4);
    f.close();
    // The content decides, not the file name: a zip archive named .xls is still read as .xlsx.
    // Anything else goes to libfreexl, whose failure to open it becomes the Error.
    if (head.startsWith("PK")) return readXlsx(path, maxRows, maxCols);
    return readXls(path, maxRows, maxCols);
}

}  // namespace Spreadsheet
