#pragma once
// A print template of our own: report/<name>.rmf, UTF-8 JSON.
//
//   {"format": "QuTovu report", "version": 1, "kind": "xsd",
//    "page": {"width": 210, "height": 297, "left": 10, "top": 10, "right": 10, "bottom": 10},
//    "variables": [{"name": "单号", "default": ""}, ...],
//    "bands": [{"type": "title", "height": 30, "objects": [
//        {"kind": "text", "name": "Memo1", "x": 0, "y": 0, "w": 60, "h": 6,
//         "text": "单号：[单号]", "size": 10, "bold": false, "align": "left", "frame": false}]}]}
//
// Lengths are millimetres; a band's objects sit relative to the band's top
// left corner. The bands print in a fixed order: page header (every page),
// title (first page), column header (every page that prints lines), the
// lines of RMDBDataSet1, the data footer, the lines of RMDBDataSet2, the
// summary, and the page footer at the bottom of every page.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ReportObject {
    enum class Kind { Text, Picture, Line, Rect };
    enum class Align { Left, Centre, Right };
    Kind kind = Kind::Text;
    QString name;
    double x = 0, y = 0, w = 30, h = 6;
    QString text;           // texts: fixed text with tokens; pictures: the picture's name
    double fontSize = 10;   // points
    bool bold = false;
    Align align = Align::Left;
    bool frame = false;     // texts: a box drawn around
    double lineWidth = 0.2; // lines, rectangles and frames
};

struct ReportBand {
    enum class Type { PageHeader, Title, ColumnHeader, MasterData, DataFooter, DetailData, Summary, PageFooter };
    Type type = Type::Title;
    double height = 10;
    std::vector<ReportObject> objects;

    // The dataset whose rows a data band repeats ("" for the others).
    QString dataset() const;
};

struct ReportPageSetup {
    double width = 210, height = 297;
    double left = 10, top = 10, right = 10, bottom = 10;
};

struct ReportVariableDecl {
    QString name;
    QString defaultText;
};

class ReportTemplate {
public:
    static constexpr int kVersion = 1;
    QString kind;
    ReportPageSetup page;
    std::vector<ReportVariableDecl> variables;
    std::vector<ReportBand> bands;  // kept in print order

    // The band of that type, or null.
    ReportBand* band(ReportBand::Type t);
    const ReportBand* band(ReportBand::Type t) const;
    // Adds the band when missing (at its place in the print order).
    ReportBand& ensureBand(ReportBand::Type t);
    ReportObject* findObject(const QString& name);
    // A name "Memo<n>" / "Picture<n>" ... not used yet.
    QString newObjectName(ReportObject::Kind kind) const;

    QByteArray toJson() const;
    // Nothing when the text is not a template of ours (with the reason).
    static std::optional<ReportTemplate> fromJson(const QByteArray& json, QString* error = nullptr);

    static QString bandTypeName(ReportBand::Type t);
    static std::optional<ReportBand::Type> bandTypeFromName(const QString& s);
    static QString bandCaption(ReportBand::Type t);
};

// The fifteen document kinds with a template: rkd thd xsd xsthd xshhd xsdd
// cgdd dbd bsd byd wxd gjd skd fkd khjh.
namespace ReportKinds {
const QStringList& all();
bool isKind(const QString& kind);
// What the document is called ("销售单").
QString caption(const QString& kind);
// The variables a kind's printing hands over (the company block included
// where the kind has it), for the designer's picker.
QStringList variables(const QString& kind);
// The columns of RMDBDataSet1 / RMDBDataSet2 (empty when the kind has none).
QStringList columns(const QString& kind, int dataset);
// Whether the kind's printing adds the company block.
bool hasCompanyBlock(const QString& kind);
}  // namespace ReportKinds
