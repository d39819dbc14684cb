#pragma once
// The three goods pickers ("选择商品"): the sale side TF_SelectSPck, the
// purchase side TF_SelectSP and the stock-out TF_SelectSP1. The calling
// sheet creates one for a use, sets its fields, runs SpeedButton6Click,
// shows it modally and reloads its own lines on OK. Picks go through the
// quantity dialogs into the staged lines of DocID; "保存" moves them into
// the sheet's lines in one unit of work.

#include "goods/Pickers.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TF_Temp_SL2;
struct GridEdit;

class GoodsPicker : public QDialog {
    Q_OBJECT
public:
    GoodsPicker(DbConnection& db, Pickers::Side side, QWidget* parent);

    // The caller's fields.
    Pickers::Fields fields;
    QString& DocID = fields.DocID;
    QString& DwName = fields.DwName;
    QString& DwID = fields.DwID;
    QString& WName = fields.WName;
    int& Tag = fields.Tag;

    QLineEdit* AdvEdit1 = nullptr;  // search box
    QLineEdit* Edit2 = nullptr;     // category box
    QPushButton* CategoryButton = nullptr;  // ">"
    QWidget* CategoryPanel = nullptr;
    QTreeWidget* RzTreeView1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 隐藏0库存商品
    QPushButton* SpeedButton6 = nullptr;  // 查询
    QPushButton* SpeedButton1 = nullptr;  // 选中
    QPushButton* SpeedButton4 = nullptr;  // 新增 (purchase side)
    QPushButton* SpeedButton2 = nullptr;  // 保存
    QPushButton* SpeedButton3 = nullptr;  // 退出
    QTabWidget* PageControl1 = nullptr;   // 所有商品 / the partner's goods
    DataGrid* DBGridEh1 = nullptr;        // all goods
    DataGrid* DBGridEh2 = nullptr;        // the partner's goods
    QTabWidget* PageControl2 = nullptr;   // staged lines and history tabs
    DataGrid* DBGridEh3 = nullptr;        // 已选择的商品
    DataGrid* DBGridEh4 = nullptr;        // the current goods' history
    DataGrid* DBGridEh5 = nullptr;        // the partner's history (filled by the caller)
    DataGrid* StockGrid = nullptr;        // purchase side: 该商品的详细库存
    QLabel* StatusBar1 = nullptr;

    // Restricts the staged grid's price (and discount) columns.
    void setPriceReadOnly(bool priceReadOnly, bool discountReadOnly = false);
    bool priceReadOnly() const { return priceReadOnly_; }
    bool discountReadOnly() const { return discountReadOnly_; }
    void setPartnerHistory(ResultSet rows);

    void SpeedButton6Click();  // search
    void pick();               // 选中
    void save();               // 保存
    void quit();               // 退出
    void reloadStaged();
    void deleteStaged();

    // The quantity dialog of the pick, for whoever wants to answer it (tests).
    static void setDialogHook(std::function<void(QDialog&)> hook);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    virtual void pickRow(const ResultSet& rows, int row) = 0;
    // Stages what the dialog gave; asks what must be asked first.
    void stage(const Pickers::Picked& p);
    int execDialog(QDialog& d);
    DataGrid* currentList() const;
    void choosePrice(int row);
    bool editStaged(const GridEdit& e);
    void currentGoodsChanged();
    void buildCategories();
    void categoryChosen();

    DbConnection& db_;
    Pickers::Side side_;
    QString categoryList_;
    bool priceReadOnly_ = false;
    bool discountReadOnly_ = false;
    bool closingBySave_ = false;
};

class TF_SelectSPck : public GoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSPck(DbConnection& db, QWidget* parent = nullptr);
    Money& DefaultDzl = fields.DefaultDzl;
    int& PriceLevel = fields.PriceLevel;

protected:
    void pickRow(const ResultSet& rows, int row) override;
};

class TF_SelectSP : public GoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP(DbConnection& db, QWidget* parent = nullptr);
    void addGoods();

protected:
    void pickRow(const ResultSet& rows, int row) override;
};

class TF_SelectSP1 : public GoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP1(DbConnection& db, QWidget* parent = nullptr);

protected:
    void pickRow(const ResultSet& rows, int row) override;
};
