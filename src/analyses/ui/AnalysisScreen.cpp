/*
 * Gives the analysis screens a common window around a ReportFrame, plus helpers for their grid
 * columns, pickers, filter lists and charts. A derived screen passes its frame parts to the
 * constructor, then adds filters and sets its own target and query. Summary rows go into a grid
 * through showRows, and SummaryView::fillChart reads them back from that grid through gridPoints,
 * so the grid must be filled before the chart.
 */
#include "AnalysisScreen.h"

#include "analyses/SalesAnalyses.h"
#include "kit/ui/DataGrid.h"
#include "kit/ui/ChartPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TF_Analysis::TF_Analysis(DbConnection& db, const char* form, const QString& caption, const ReportFrame::Parts& parts, QWidget* parent)
    : QWidget(parent), db_(db)
{
    setObjectName(QLatin1String(form));
    setWindowTitle(caption);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    frame_ = new ReportFrame(db, parts, this);
    l->addWidget(frame_);
    connect(frame_->SpeedButton13, &QPushButton::clicked, this, &QWidget::close);
    // A placeholder target without a grid; a derived screen calls setTarget again once its own
    // grid exists. The title is read at call time, so a later caption change is picked up.
    frame_->setTarget([] { return nullptr; }, [this] { return windowTitle(); });
    resize(1180, 600);
}

namespace analysis {

GridColumn col(const char* field, const char* title, int width, const char* format) { return GridColumn::of(field, title, width, format); }

GridColumn sum(const char* field, const char* title, int width, const char* format)
{
    GridColumn g = GridColumn::of(field, title, width, format);
    g.footer = GridColumn::Footer::Sum;
    return g;
}

// Puts a fixed label in the footer; it is meant to stand to the left of a column made with count,
// so that together they read as label and number.
GridColumn countLabel(const char* field, const char* title, int width)
{
    GridColumn g = GridColumn::of(field, title, width);
    g.footer = GridColumn::Footer::Text;
    g.footerText = QStringLiteral("记录数：");
    return g;
}

GridColumn count(const char* field, const char* title, int width)
{
    GridColumn g = GridColumn::of(field, title, width);
    g.footer = GridColumn::Footer::Count;
    return g;
}

// The label and hint arrive as UTF-8 bytes. The column fields and nameField must match the field
// names that partnersMatching returns, since rows are looked up by them.
ReportFrame::PartnerPicker customerPicker(bool members, const char* label, const char* hint)
{
    ReportFrame::PartnerPicker p;
    p.label = QString::fromUtf8(label);
    p.hint = QString::fromUtf8(hint);
    p.columns = {countLabel("id", "编号", 90), count("mc", "名称", 150), col("lx", "类型", 50), col("dh", "联系电话", 100),
                 col("dz", "联系地址", 140)};
    p.nameField = QStringLiteral("mc");
    // `members` is captured by value because the picker calls this long after customerPicker has
    // returned.
    p.rows = [members](DbConnection& db, const QString& text) { return SalesAnalyses::partnersMatching(db, text, members); };
    return p;
}

QComboBox* warehouseFilter(QWidget* owner, ReportFrame* frame, const QStringList& names, const char* name)
{
    QComboBox* box = choiceList(owner, name, QStringLiteral("所有仓库"), names);
    frame->addFilter(new QLabel(QStringLiteral("仓库名称："), owner));
    frame->addFilter(box);
    // The activated signal comes from a user's choice only, so filling the box or setting its
    // index in code does not start a query.
    QObject::connect(box, &QComboBox::activated, frame, [frame] { frame->runQuery(); });
    return box;
}

// The "all" entry must stay at index 0, because chosen treats that position as no condition.
QComboBox* choiceList(QWidget* parent, const char* name, const QString& all, const QStringList& names)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->addItem(all);
    b->addItems(names);
    return b;
}

// An employee whose Personnel_Stop is null counts as not stopped. The query has no order by, so
// the order of the names is up to the database.
QStringList staffNames(DbConnection& db)
{
    QStringList out;
    const ResultSet r = db.select(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"));
    for (int i = 0; i < r.rowCount(); ++i) out << r.at(i, 0).toString();
    return out;
}

// Both the first entry (index 0) and no selection (index -1) give an empty string. With names A
// and B, index 2 gives "B". A list built without a leading "all" entry would lose its first name
// here.
QString chosen(const QComboBox* box) { return box->currentIndex() > 0 ? box->currentText() : QString(); }

void showRows(DataGrid* grid, ResultSet rows)
{
    // Cleared before the rows go in, so that a sort left from an earlier title click does not
    // reorder the query's own ranking.
    grid->setSortKeys({});
    grid->setResultSet(std::move(rows));
}

std::vector<ChartPoint> gridPoints(const DataGrid* grid, const QString& label, const QString& value)
{
    std::vector<ChartPoint> out;
    const GridModel* m = grid->model();
    for (int r = 0; r < grid->rowCount(); ++r) out.push_back({m->value(r, label).toString(), m->value(r, value).toMoney()});
    return out;
}

void SummaryView::fillChart() const
{
    // Needs a summary grid whose rows carry both zje and zsl; the method can be const because only
    // the widgets behind the pointers change.
    fillBarChart(chart, gridPoints(summary, labelField, byAmount->isChecked() ? QStringLiteral("zje") : QStringLiteral("zsl")));
}

SummaryView makeSummaryView(QWidget* parent, const char* summaryName, std::vector<GridColumn> summaryCols, const QString& chartTitle,
                            const QString& labelField, const char* detailName, std::vector<GridColumn> detailCols)
{
    SummaryView v;
    v.labelField = labelField;
    v.book = new QStackedWidget(parent);
    auto* page = new QWidget(v.book);
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    v.summary = new DataGrid(page);
    v.summary->setObjectName(QLatin1String(summaryName));
    v.summary->setColumns(std::move(summaryCols));
    pl->addWidget(v.summary, 3);
    // Without a detail name, caption and detail stay null, so code using the view has to check
    // them first.
    if (detailName) {
        v.caption = new QLabel(page);
        v.caption->setStyleSheet(QStringLiteral("background: #d9f3ff; padding: 3px;"));
        pl->addWidget(v.caption);
        v.detail = new DataGrid(page);
        v.detail->setObjectName(QLatin1String(detailName));
        v.detail->setColumns(std::move(detailCols));
        v.detail->setFrozenColumns(2);
        pl->addWidget(v.detail, 2);
    }
    v.book->addWidget(page);
    auto* chartPage = new QWidget(v.book);
    auto* cl = new QVBoxLayout(chartPage);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* modes = new QHBoxLayout;
    v.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    v.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    auto* g = new QButtonGroup(chartPage);
    g->addButton(v.byAmount);
    g->addButton(v.byQuantity);
    // Checked before the toggled signal is connected, so building the view does not trigger a
    // chart fill.
    v.byAmount->setChecked(true);
    modes->addWidget(v.byAmount);
    modes->addWidget(v.byQuantity);
    modes->addStretch();
    cl->addLayout(modes);
    v.chart = makeChartPanel(chartTitle, chartPage);
    cl->addWidget(v.chart, 1);
    v.book->addWidget(chartPage);
    // The lambda outlives the local v, so it holds its own copy. The copy is taken after the last
    // pointer is set; taken earlier, it would hold a null chart. It shares the widgets, which
    // belong to their Qt parents.
    const SummaryView copy = v;
    // One connection serves both buttons: they exclude each other, so choosing either one toggles
    // byAmount exactly once. Connecting both would fill the chart twice.
    QObject::connect(v.byAmount, &QRadioButton::toggled, v.chart, [copy] { copy.fillChart(); });
    return v;
}

}  // namespace analysis
