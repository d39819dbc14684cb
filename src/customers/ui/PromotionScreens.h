#pragma once
// The promotion screen (TF_cxfa) with its three pages, the price change of
// one goods (TF_selectcxsp) and of many (TF_pltj), and the buy-N-get-gifts
// scheme dialog (TF_cxfa_set).

#include "customers/Promotions.h"
#include "db/DbConnection.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTreeWidget;

void registerPromotionScreens();

// The special-price period controls both price dialogs share.
struct PeriodControls {
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QStackedWidget* Pages;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QCheckBox* Week[7];  // Sunday first
    int period() const;
    Promotions::Week week() const;
    void setEnabled(bool on);
};

class TF_selectcxsp : public QDialog {
    Q_OBJECT
public:
    TF_selectcxsp(DbConnection& db, QWidget* parent = nullptr);
    // Fills the dialog from the goods row of the promotion screen.
    void fill(const DataGrid& goods, int row);
    QString ClassID;
    QLabel *Label10, *Label11;  // goods number, name
    MoneyEdit *AdvEdit0, *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4;  // retail, member, discount, special, member special
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox9;  // special, grades, grades for the category, discount for it
    QRadioButton *RadioButton4, *RadioButton5;                 // lowest rate / discount on discount
    PeriodControls period;
    QTableWidget* DBGridEh3;  // the grades
    QFrame* Panel3;           // the note of "详细说明"
    QPushButton *Button1, *Button2;
    void Button1Click();
    void CheckBox1Click();

private:
    DbConnection& db_;
};

class TF_pltj : public QDialog {
    Q_OBJECT
public:
    TF_pltj(int count, QWidget* parent = nullptr);
    MoneyEdit *AdvEdit2, *AdvEdit3, *AdvEdit4;  // discount, special rate, member special rate
    QCheckBox* CheckBox1;
    PeriodControls period;
    QPushButton *Button1, *Button2;
    void Button1Click();
    Promotions::BulkInput input() const;
};

class TF_cxfa_set : public QDialog {
    Q_OBJECT
public:
    TF_cxfa_set(DbConnection& db, QWidget* parent = nullptr);
    // Edit: fills the dialog with the scheme and its gift lines.
    void loadScheme(const QString& id);
    QString SchemeID, BuyPID;
    Money GiftPrice;
    QLineEdit *AdvEditBtn2, *AdvEditBtn1;  // buy box, gift box
    QLabel *BuyName, *BuyUnit, *BuyPrice, *GiftName, *GiftUnit, *GiftRetail;
    MoneyEdit *AdvEdit1, *AdvEdit3;  // quantity to buy, gift quantity
    QLineEdit *AdvEdit2, *AdvEdit4;  // buy note, gift note
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;  // period, enabled, continue adding
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QTableWidget* DBGridEh1;  // the gift lines
    QFrame* Panel1;           // the goods list panel
    DataGrid* DBGridEh4;
    QPushButton *Button1, *Button2;
    // Enter in a goods box (buy: true).
    void search(bool buy);
    void takeCurrent();
    void addGift();
    void deleteGift();
    void Button1Click();

private:
    DbConnection& db_;
    bool forBuy_ = true;
};

class TF_cxfa : public QWidget {
    Q_OBJECT
public:
    TF_cxfa(DbConnection& db, int page, QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    // Page 1.
    QLineEdit *AdvEditBtn1, *AdvEdit1;  // category, search
    QFrame* Panel1;                     // the category panel
    QTreeWidget* RzTreeView1;
    DataGrid* DBGridEh2;     // goods
    QTableWidget* Preview;   // the final prices of the current goods
    // Page 2.
    QLineEdit* AdvEdit2;
    QCheckBox* CheckBox1;  // "显示禁用设置"
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    DataGrid *DBGridEh3, *DBGridEh4;  // schemes, gifts
    QLabel *Label5, *Label6;          // the scheme's goods name and offer
    // Page 3.
    QLineEdit* AdvEdit3;
    QDateEdit *DateTimePicker3, *DateTimePicker4;
    DataGrid* DBGridEh5;

    void goodsQuery();
    void applyCategory();
    void priceChange();
    void preview();
    void schemeQuery();
    void gifts();
    void addScheme();
    void editScheme();
    void deleteScheme();
    void enableScheme(bool on);
    void logQuery();

private:
    QString categoryList_;
    DbConnection& db_;
};
