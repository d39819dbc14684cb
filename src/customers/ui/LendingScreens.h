#pragma once
// The lending screen TF_khjh ("客户借货管理"): the loan sheet, the open
// loans and the returns; from the open loans the return dialog TF_khhh
// ("客户还货") and the sale dialog TF_jzxs ("借货转销售"). All three post
// through the lending services of the customers core.

#include "customers/Lending.h"
#include "db/DbConnection.h"
#include "goods/LineDialogs.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class ReportHost;

void registerLendingScreens();

// The open loan lines a dialog starts with (a row of the open-loan list).
struct OpenLoanLine {
    int64_t loanRow = 0;
    QString goods, name, unit, colour, serial, config, note;
    Money quantity, price;
    QString function;  // the goods' main function (the line dialog shows it)
};

// The lines of a query in the shape of the open-loan list.
std::vector<OpenLoanLine> openLoanLines(const ResultSet& rows);

// The return (sale == false) or the sale of lent goods.
class TF_khhh : public QDialog {
    Q_OBJECT
public:
    TF_khhh(DbConnection& db, bool sale, QWidget* parent = nullptr);

    QString KhID;
    QLineEdit *NameBox, *TelBox, *LinkmanBox, *AddressBox, *NumberBox, *RemarkBox;
    QComboBox *HandlerList, *WarehouseList, *SettlementList;
    QPushButton* HandlerAdd = nullptr;  // sale: a new employee as handler
    QDateEdit* DatePicker;
    QTableWidget* Lines;
    QLabel* ReceivableLabel = nullptr;
    MoneyEdit *ReceivedBox = nullptr, *DiscountBox = nullptr;
    QLabel* DebtLabel = nullptr;
    QPushButton *DeleteButton, *ScanButton, *SaveButton, *ExitButton;
    QPushButton* EditButton = nullptr;  // sale: 修改商品
    // The serial panel: the customer's lent serials to tick, or pasted.
    QFrame* SerialPanel;
    QTabWidget* SerialPages;
    QTableWidget* SerialGrid;  // 选择 串号 颜色 配置
    QPlainTextEdit* PasteMemo;
    QCheckBox* SelectAll;
    QPushButton *SerialOk, *SerialCancel;

    void setLines(const std::vector<OpenLoanLine>& lines);
    // The serials the panel offers (all unticked).
    void setSerialChoices(const std::vector<OpenLoanLine>& choices);
    void showSerialPanel();
    // "确定" of the panel: pasted serials are ticked (the first unknown one
    // stops with its message), then every ticked serial not yet among the
    // lines becomes a line of one piece.
    void serialPanelOk();
    void deleteLine();
    void editLine();  // sale: price, quantity and remark through the line dialog
    void SaveDJ();
    ~TF_khhh() override;

private:
    void appendLine(const OpenLoanLine& l);
    void fillSerialGrid();
    void renumber();
    void recalc();
    Money receivable() const;
    DbConnection& db_;
    bool sale_;
    std::vector<OpenLoanLine> lines_;
    std::vector<OpenLoanLine> choices_;
    LineDialogs::SerialPick pick_;
    bool fillingSerials_ = false;
    QString reserved_;
};

class TF_khjh : public QWidget {
    Q_OBJECT
public:
    explicit TF_khjh(DbConnection& db, QWidget* parent = nullptr);
    ~TF_khjh() override;

    QString KhID, KhAddress;
    QString LoanTypeIDs, ReturnTypeIDs;  // customer-type lists of the two query pages
    QTabWidget* PageControl1;
    // Sheet
    QLineEdit *CustomerBox, *TelBox, *LinkmanBox, *BalanceBox, *AddressBox, *NumberBox, *SerialBox, *RemarkBox;
    QLabel* BalanceLabel;
    QComboBox *WarehouseList, *HandlerList;
    QDateEdit* DatePicker;
    QTableWidget* Lines;
    QPushButton *FindCustomer, *HandlerAdd, *AddButton, *EditButton, *DeleteButton, *PrintButton, *SaveButton, *ExitButton;
    QToolButton* MenuButton;  // drops the grid's menu
    QMenu* GridMenu;
    QCheckBox* PrintAfterSave;
    // Open loans and returns
    QDateEdit *LoanFrom, *LoanTo, *ReturnFrom, *ReturnTo;
    QLineEdit *LoanText, *ReturnText, *LoanTypeBox, *ReturnTypeBox;
    QPushButton *LoanTypeButton, *ReturnTypeButton;
    DataGrid *LoanGrid, *ReturnGrid;
    QPushButton *LoanQuery, *ReturnQuery, *ReturnButton, *SaleButton, *ViewButton;
    // The customer-type panel of the query pages.
    QFrame* TypePanel;
    QTreeWidget* TypeTree;

    // The next loan number of the sheet's date, reserved while the sheet
    // shows it (the one shown before is given back).
    QString Getjhid();
    void SelectKH(const QString& id);
    void NextSheet();
    // Appends the rows of a query (the picker's staged lines, a serial
    // scan) as sheet lines; a serial already on the sheet is skipped.
    void InsertSpxx(const ResultSet& rows);
    void addGoods();
    void scanSerial();
    void editLine();
    void deleteLine();
    void printSheet();
    void saveClick();
    void SaveDJ();
    void queryLoans();
    void queryReturns();
    // The type panel's choice for the active query page.
    void applyCustomerType();
    void viewLoan();  // 查看单据
    void Open_khhh(int mode);
    void Open_khjzxs(int mode);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setUpReport(ReportHost& host) const;
    void openLent(bool sale, int mode);
    void chooseCustomer();
    void addHandler();
    DbConnection& db_;
    ResultSet loans_;
    QString shownNumber_;  // the number whose picker lines may still be staged
};
