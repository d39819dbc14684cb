#pragma once
// The price adjustment sheet TF_Sptj ("商品调价"): the nine prices of every
// enabled goods in one grid over the operator's work table; "保存" writes
// the rows changed since the sheet opened.

#include "db/DbConnection.h"

#include <QDialog>
#include <QSet>

class DataGrid;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TF_Sptj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Sptj(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;  // 商品编号或名称：
    QPushButton* SearchButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QTreeWidget* RzTreeView1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QLabel* BuildPanel = nullptr;
    QProgressBar* Progress = nullptr;

    // Rebuilds the work table (done once, shortly after the sheet shows).
    void buildWorkTable();
    void search();
    void chooseCategory(QTreeWidgetItem* node);
    // "保存" after its question; true when it committed.
    bool save();
    // Codes edited since the last successful save.
    const QSet<QString>& changed() const { return changed_; }

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    DbConnection& db_;
    QString useId_;
    QSet<QString> changed_;
    bool built_ = false;
};

void registerPriceScreens();
