#pragma once
// 供货商价保 TF_Ghsjb: the entry of one price-protection record (serials of
// the supplier still in its purchase batches, their adjusted prices, the
// refund in cash or as a prepayment) and the record query.

#include "PurchaseReportFrame.h"
#include "purchasing/PriceProtection.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// 价保信息: the serials of one goods still held in the supplier's purchase
// batches, ticked and given the adjusted price, with one remark.
class TF_Ghsjb_je : public QDialog {
    Q_OBJECT
public:
    struct Goods {
        QString code, name, type, maker;
    };
    TF_Ghsjb_je(DbConnection& db, const QString& providerId, const Goods& goods, QWidget* parent = nullptr);
    // The ticked serials with their adjusted prices and the remark.
    std::vector<PriceProtection::Line> chosen() const;
    // "确定": the adjusted price of every ticked row.
    void setTickedPrice(Money price);
    void setTicked(int row, bool on);
    const std::vector<PriceProtection::Line>& rows() const { return rows_; }

    QLabel *codeLabel, *nameLabel, *typeLabel, *makerLabel;
    DataGrid* DBGridEh1;
    MoneyEdit* AdvEdit1;  // 调整后进价
    QLineEdit* AdvEdit2;  // 备注信息
    QPushButton *Button1, *Button2, *Button3;  // 确定, 保存, 退出(Esc)

private:
    void showRows();
    Goods goods_;
    std::vector<PriceProtection::Line> rows_;
    std::vector<bool> ticked_;
};

// 选择商品: the goods the supplier delivered; choosing one opens the price
// dialog, whose ticked serials gather in 已选中的商品.
class TF_Ghsjb_spxx : public QDialog {
    Q_OBJECT
public:
    TF_Ghsjb_spxx(DbConnection& db, const QString& providerId, const QString& supplierName, QWidget* parent = nullptr);
    void search();
    // The current goods into the price dialog.
    void choose();
    const std::vector<PriceProtection::Line>& lines() const { return chosen_; }

    QLineEdit* Edit1;  // 商品编码或名称
    DataGrid *DBGridEh1, *DBGridEh2;  // goods, 已选中的商品
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4;  // 查询, 选中, 保存, 退出

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showChosen();
    void save();
    DbConnection& db_;
    QString providerId_;
    std::vector<PriceProtection::Line> chosen_;
    bool shown_ = false;
};

class TF_Ghsjb : public QWidget {
    Q_OBJECT
public:
    TF_Ghsjb(DbConnection& db, QWidget* parent = nullptr);
    // Shows the supplier (the default supplier for an empty id).
    void Open_Ghsxx(const QString& providerId);
    void NextSheet();
    void addSerial();
    // 添加商品: the goods chooser; its lines merge into the record's.
    void addGoods();
    void chooseSupplier();
    void save();
    const std::vector<PriceProtection::Line>& lines() const { return lines_; }

    QTabWidget* tabs;
    QLineEdit *supplierName, *linkman, *phone, *serialBox, *remark;
    QPushButton *findSupplier, *addGoodsButton, *deleteLine, *saveButton, *quitButton;
    DataGrid* DBGridEh1;
    QLabel* payableLabel;
    MoneyEdit* paidEdit;
    QComboBox *AdvComboBox_fkfs, *AdvComboBox_jbr;
    QRadioButton *cashRadio, *prepayRadio;
    PurchaseReportFrame* records;
    DataGrid *recordGrid, *recordLines;

private:
    void showLines();
    DbConnection& db_;
    QString providerId_;
    std::vector<PriceProtection::Line> lines_;
};

void registerPriceProtectionScreen();
