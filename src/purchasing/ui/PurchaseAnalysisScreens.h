/*
 * Declares seven report screens as widgets over one base, TF_PurchaseReport, which holds the
 * database connection, the report frame and a list of grids. Code that works with a screen can
 * therefore reach its frame and grids the same way whichever screen it is. Screens with more
 * controls keep public pointers to them, and some offer chart points computed on request together
 * with a title returned through a pointer.
 */
#pragma once
// The purchase analysis screens on the report frame: 采购汇总报表 TF_P_cghz,
// 商品进价分析 TF_p_jjfx, 商品进货月分析 TF_p_jhyfx, 供货商串号库存情况
// TF_ghschkc, 供货商串号销售情况 TF_ghschxsqk, 供货商商品销售查询
// TF_p_ghsspxs and 供货商事件跟踪 TF_p_ghssjgz.

#include "PurchaseReportFrame.h"
#include "kit/GridModel.h"

#include <QWidget>

class DataGrid;
class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTabWidget;

// One screen: the frame, its grids and its query.
class TF_PurchaseReport : public QWidget {
    Q_OBJECT
public:
    TF_PurchaseReport(DbConnection& db, const char* form, const QString& caption, const PurchaseReportFrame::Parts& parts,
                      QWidget* parent);
    PurchaseReportFrame* frame() const { return frame_; }
    // Uses at(), so an index outside 0 to gridCount() - 1 throws std::out_of_range; grid(-1) does
    // too, as the cast turns it into a huge size_t. The default argument needs at least one grid
    // to exist.
    DataGrid* grid(int i = 0) const { return grids_.at(size_t(i)); }
    int gridCount() const { return int(grids_.size()); }

protected:
    DataGrid* addGrid(const char* name, std::vector<GridColumn> cols, int stretch = 1);
    // Held by reference, so the connection must outlive the screen.
    DbConnection& db_;
    PurchaseReportFrame* frame_;
    std::vector<DataGrid*> grids_;
};

class TF_P_cghz : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_P_cghz(DbConnection& db, QWidget* parent);
    QTabWidget* tabs = nullptr;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox4;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    std::vector<ChartPanel*> charts;
    std::vector<QStackedWidget*> books;
    std::vector<DataGrid*> summaries, details;
    std::vector<QLabel*> captions;

private:
    void query();
    // Takes a tab number, unlike query(), which has to find its own context.
    void drill(int tab);
    void refillChart(int tab);
    PurchaseAnalyses::Filter current() const;
};

class TF_p_jjfx : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_p_jjfx(DbConnection& db, QWidget* parent);
    // The trend of the current row's goods over the rows in their shown order.
    std::vector<PurchaseAnalyses::Point> trendPoints(QString* title) const;
};

class TF_p_jhyfx : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_p_jhyfx(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox2;
    std::vector<PurchaseAnalyses::Point> chartPoints(bool quantities, QString* title) const;
};

class TF_ghschkc : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_ghschkc(DbConnection& db, QWidget* parent);
};

class TF_ghschxsqk : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_ghschxsqk(DbConnection& db, QWidget* parent);
};

class TF_p_ghsspxs : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_p_ghsspxs(DbConnection& db, QWidget* parent);
    QButtonGroup* kinds;
    QLabel* caption;

private:
    void detail();
};

class TF_p_ghssjgz : public TF_PurchaseReport {
    Q_OBJECT
public:
    TF_p_ghssjgz(DbConnection& db, QWidget* parent);
    QComboBox* AdvComboBox1;
    void showDocument();
};


void registerPurchaseAnalysisScreens();
