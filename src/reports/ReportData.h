#pragma once
// What a print hands to its template: named variables (texts shown as they
// stand), datasets (row snapshots taken when they are bound, so that no
// query stays open while a preview is on screen) and pictures.
//
// Text objects hold fixed tokens, replaced once (a value is never scanned
// again; there is no expression language):
//   [变量]                      a variable (the template's default text when
//                               the print does not set it); an unknown name
//                               prints empty
//   [RMDBDataSet1.列]           a column of the current row (name without case)
//   [RMDBDataSet1.列|0.00]      the same with a number of decimals
//   [SUM(RMDBDataSet1.列)|0.00] the column's sum over all rows
//   [#]                         the row's number in its dataset (from 1)
//   [PAGE] [PAGES]              page number, page count
//   [DATE] [TIME]               the print's date and time
//   [[                          a bracket

#include "ReportTemplate.h"
#include "core/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

struct ReportPicture {
    QByteArray encoded;  // the picture file's bytes (JPEG, PNG ...) when known
    int width = 0, height = 0;
    QByteArray rgb;      // RGB888 rows, top to bottom, when decoded already
    bool isNull() const { return encoded.isEmpty() && (width <= 0 || height <= 0); }
};

class ReportData {
public:
    void setVariable(const QString& name, const QString& value);
    // Null when the variable is not set.
    const QString* variable(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& variables() const { return variables_; }
    void clearVariables() { variables_.clear(); }

    // A copy of the rows is kept ("RMDBDataSet1", "RMDBDataSet2").
    void bind(const QString& dataset, const ResultSet& rows);
    void unbind(const QString& dataset);
    // Null when not bound.
    const ResultSet* dataset(const QString& name) const;
    int rowCount(const QString& dataset) const;

    void setPicture(const QString& name, const ReportPicture& p);
    const ReportPicture* picture(const QString& name) const;

    void clear();

private:
    std::vector<std::pair<QString, QString>> variables_;  // in the order set
    std::map<QString, ResultSet> datasets_;                 // lower-case name
    std::map<QString, ReportPicture> pictures_;
};

// Where a text is expanded: the row of a data band, the page and the time.
struct TokenContext {
    const ReportData* data = nullptr;
    QString dataset;  // the data band's dataset, empty outside data bands
    int row = -1;     // its current row
    int page = 1, pages = 1;
    QDateTime now;
    // The template's declared variables: their default texts stand for
    // the variables a print does not set.
    const std::vector<ReportVariableDecl>* defaults = nullptr;
};

namespace ReportTokens {

// The text with every token replaced.
QString expand(const QString& text, const TokenContext& ctx);
// A value as a template shows it: money and numbers in their shortest form,
// or with `decimals` decimals (0..4) when that is 0 or more.
QString valueText(const Value& v, int decimals = -1);

}  // namespace ReportTokens
