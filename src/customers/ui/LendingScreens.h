#pragma once
// The lending screen TF_khjh ("客户借货管理"): the loan sheet, the open
// loans and the returns; from the open loans the return dialog TF_khhh
// ("客户还货") and the sale dialog TF_jzxs ("借货转销售"). All three post
// through the lending services of the customers core.

#include "customers/Lending.h"
#include "db/DbConnection.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

void registerLendingScreens();

// The open loan lines a dialog starts with (a row of the open-loan list).
struct OpenLoanLine {
    int64_t loanRow = 0;
    QString goods, name, unit, colour, serial, config, note;
    Money quantity, price;
};

// The return (sale == false) or the sale of lent goods.
class TF_khhh : public QDialog {
    Q_OBJECT
public:
    TF_khhh(DbConnection& db, bool sale, QWidget* parent = nullptr);

    QString KhID;
    QLineEdit *NameBox, *TelBox, *LinkmanBox, *AddressBox, *NumberBox, *RemarkBox;
    QComboBox *HandlerList, *WarehouseList, *SettlementList;
    QDateEdit* DatePicker;
    QTableWidget* Lines;
    QLabel* ReceivableLabel = nullptr;
    MoneyEdit *ReceivedBox = nullptr, *DiscountBox = nullptr;
    QLabel* DebtLabel = nullptr;
    QPushButton *DeleteButton, *SaveButton, *ExitButton;

    void setLines(const std::vector<OpenLoanLine>& lines);
    void deleteLine();
    void SaveDJ();
    ~TF_khhh() override;

private:
    void renumber();
    void recalc();
    Money receivable() const;
    DbConnection& db_;
    bool sale_;
    std::vector<OpenLoanLine> lines_;
    QString reserved_;
};

class TF_khjh : public QWidget {
    Q_OBJECT
public:
    explicit TF_khjh(DbConnection& db, QWidget* parent = nullptr);

    QString KhID, KhAddress;
    QTabWidget* PageControl1;
    // Sheet
    QLineEdit *CustomerBox, *TelBox, *LinkmanBox, *BalanceBox, *AddressBox, *NumberBox, *SerialBox, *RemarkBox;
    QLabel* BalanceLabel;
    QComboBox *WarehouseList, *HandlerList;
    QDateEdit* DatePicker;
    QTableWidget* Lines;
    QPushButton *FindCustomer, *DeleteButton, *SaveButton, *ExitButton;
    QCheckBox* PrintAfterSave;
    // Open loans and returns
    QDateEdit *LoanFrom, *LoanTo, *ReturnFrom, *ReturnTo;
    QLineEdit *LoanText, *ReturnText;
    DataGrid *LoanGrid, *ReturnGrid;
    QPushButton *LoanQuery, *ReturnQuery, *ReturnButton, *SaleButton;
    QComboBox* ModeList;  // 选中商品 / 该单据 / 该客户

    QString Getjhid();
    void SelectKH(const QString& id);
    void NextSheet();
    void scanSerial();
    void deleteLine();
    void saveClick();
    void SaveDJ();
    void queryLoans();
    void queryReturns();
    void Open_khhh(int mode);
    void Open_khjzxs(int mode);

private:
    void openLent(bool sale, int mode);
    void chooseCustomer();
    DbConnection& db_;
    ResultSet loans_;
};
