#pragma once
// The one sheet frame of the document sheets that follow the customer or
// supplier sheet pattern (sale, return, exchange; purchase receipt and
// return; the stock sheets): the header with the partner, date, number,
// warehouse, handler and payment method, the serial and sheet-discount
// boxes, the lines grid written through to T_Table, the amount boxes, the
// buttons and their keys. A sheet configures it by kind and fills in what
// its kind does on each operation; it keeps its own form class and object
// name.

#include "db/DbConnection.h"
#include "db/DocumentNumbers.h"
#include "db/PostingContract.h"
#include "kit/ui/ScreenRegistry.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class DataGrid;
struct GridEdit;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class RateEdit;

struct SheetKind {
    QString formName;       // "F_S_XS"
    QString caption;        // "商品销售"
    QString partnerLabel;   // "客户名称："
    QString partnerHint;    // the partner box's hint
    QString closeQuestion;  // asked when the sheet closes with lines
    QStringList amountLabels;  // due, received, discount, owed
    // What the kind leaves out or names differently.
    QString secondDateLabel;   // non-empty: a plain date under this caption instead of "还款日期"
    bool discountColumn = true;
    bool sheetDiscount = true;
    bool prepayment = true;
    bool invoice = true;
    bool openButton = true;
    bool customerMenu = true;
    // The stock sheets (transfer, damage, overage) have no partner, payment
    // method or amounts; their warehouse has its own caption, the transfer
    // a second (receiving) warehouse.
    QString title;             // non-empty: the heading over the sheet instead of the caption
    bool partner = true;       // the partner row with contact, phone, balance and address
    bool payment = true;       // 付款方式
    bool handlerAdd = true;    // the "+" beside the handler
    bool amounts = true;       // the amount row
    bool serialEntry = true;   // the serial box
    QString serialLabel = QStringLiteral("串号(F2)：");
    QString warehouseLabel = QStringLiteral("仓库：");
    QString secondWarehouseLabel;  // non-empty: AdvComboBox4 under this caption
    bool repaymentDate = true;  // false: no second date at all (the return)
    bool lockWarehouseWithLines = true;  // lines taken from the warehouse's stock fix it
    // The daily sequence of the sheet's numbers: the frame reserves its
    // number there while the sheet is open, moves it with the date and
    // gives it back when the sheet closes.
    std::optional<DocumentNumbers::Sequence> numbers;
};

// What a sheet hands the frame's posting flow: its posting service's two
// steps on the one posting contract, and what follows the commit besides
// the print (the customer message).
struct PostingSteps {
    std::function<Posting::Preparation()> prepare;                       // reads only
    std::function<Posting::PostResult(const Posting::Answers&)> post;    // one unit of work
    std::function<void()> afterCommit;
};

class SheetFrame : public QWidget, public SetSwitchAware {
    Q_OBJECT
public:
    SheetFrame(DbConnection& db, SheetKind kind, QWidget* parent = nullptr);
    ~SheetFrame() override;

    const SheetKind& kind() const { return kind_; }
    DbConnection& db() const { return db_; }

    // Header.
    QLineEdit* Edit1 = nullptr;         // partner name
    QPushButton* SpeedButton8 = nullptr;  // 查找客户
    QLineEdit* Edit2 = nullptr;         // contact
    QLineEdit* Edit3 = nullptr;         // phone
    QLabel* BalanceLabel = nullptr;     // "客户欠款：" / "客户预付："
    MoneyEdit* AdvEdit7 = nullptr;      // balance
    QLineEdit* Edit4 = nullptr;         // address
    QPushButton* DetailButton = nullptr;  // 显示详细信息
    QMenu* DetailMenu = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;  // 日期
    QLineEdit* Edit5 = nullptr;            // 单号
    QComboBox* AdvComboBox1 = nullptr;  // warehouse
    QComboBox* AdvComboBox2 = nullptr;  // handler
    QPushButton* HandlerAdd = nullptr;
    QComboBox* AdvComboBox3 = nullptr;  // payment method
    QComboBox* AdvComboBox4 = nullptr;  // second warehouse (shown when the kind names it)
    QPushButton* SettlementAdd = nullptr;
    QCheckBox* CheckBox1 = nullptr;        // 还款日期
    QLabel* SecondDateLabel = nullptr;     // the kind's own caption of the second date
    QDateEdit* DateTimePicker2 = nullptr;  // repayment date
    QLineEdit* Edit6 = nullptr;            // 串号(F2)
    RateEdit* AdvEdit6 = nullptr;          // 本单折扣(F3)
    // Amounts.
    MoneyEdit* AdvEdit1 = nullptr;  // due
    MoneyEdit* AdvEdit2 = nullptr;  // received
    MoneyEdit* AdvEdit3 = nullptr;  // discount
    MoneyEdit* AdvEdit4 = nullptr;  // owed
    QCheckBox* CheckBox3 = nullptr;  // 扣除预付款：
    MoneyEdit* AdvEdit5 = nullptr;   // prepayment used
    QLineEdit* Edit7 = nullptr;      // invoice
    QLineEdit* Edit8 = nullptr;      // remark
    QCheckBox* CheckBox2 = nullptr;  // 保存后打印单据
    // Hidden detail strip.
    QWidget* DetailStrip = nullptr;
    QLineEdit* TypeBox = nullptr;
    QLineEdit* SalesmanBox = nullptr;
    QLineEdit* NoteBox = nullptr;
    // Lines and buttons.
    DataGrid* DBGridEh1 = nullptr;
    QMenu* GridMenu = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // 添加商品
    QPushButton* SpeedButton2 = nullptr;  // 修改商品
    QPushButton* SpeedButton3 = nullptr;  // 删除商品
    QPushButton* SpeedButton4 = nullptr;  // 打印单据
    QPushButton* PriceButton = nullptr;   // 选择其它价格
    QPushButton* SpeedButton5 = nullptr;  // 保存(F5)
    QPushButton* SpeedButton6 = nullptr;  // 打开(F4)
    QPushButton* SpeedButton7 = nullptr;  // 退出(Esc)

    // The sheet's number; its lines are the T_Table lines under it.
    // Sets the sheet's date without the date-change handling.
    void setSheetDate(const QDate& d);
    QString sheetId() const;
    void setSheetId(const QString& id);
    // Gives back the number the sheet holds and reserves the next one of
    // the sheet's date (the sheet opens, or starts again after a posting or
    // a hold).
    void takeNumber();
    // OpenPJ: reloads the lines (p_OpenSpxx).
    void OpenPJ();
    const ResultSet& lines() const { return lines_; }
    // Makes the grid columns of these titles read-only.
    void setColumnsReadOnly(const QStringList& titles);
    bool hasLines() const { return lines_.rowCount() > 0; }
    Money lineTotal() const;     // sum of zje (the amount due)
    Money quantityTotal() const;

    // Remembered per machine: print after posting and the three lists.
    void restoreChoices();
    // Select a text in a list; one not in it leaves the list without a selection.
    static void selectText(QComboBox* box, const QString& text);

    // The close question and the lines' removal; true when it may close.
    // At an account-set switch the question was asked before (below).
    bool mayClose();
    // A switch of the account set: a sheet with lines asks its close
    // question and, when the clerk agrees, is closed with its lines given
    // up; a sheet without lines is made anew on the set switched to (its
    // lists, number and defaults are those of that set).
    bool mayCloseForSwitch() override;
    Follow followSwitch() const override;
    void setClosingWithOk(bool ok) { closingWithOk_ = ok; }

protected:
    // What the kind does.
    virtual void addGoods() {}
    virtual void editLine() {}
    // The current line goes after a question.
    virtual void deleteLine();
    virtual void printSheet() {}
    virtual void saveSheet() {}
    virtual void openSheet() {}
    virtual void serialEntered() {}
    // The checks before a save, in this order: lines, partner (`partnerId`
    // empty: `partnerMissing`), warehouse, handler, payment method. The
    // first that fails says so, takes the focus, and gives false.
    bool headerReady(const QString& partnerId, const QString& partnerMissing);
    // The save prompt (TF_Hint) under the sheet's own amount captions: 0
    // when cancelled, 1 to hold, 2 to post. Without `prepayment` its box
    // is hidden.
    int askSaveChoice(Money due, Money received, Money discount, Money owed, const Money* prepayment, bool postingAllowed);
    // 本单折扣 typed: blank is 1, above 1 is 1; every line takes the rate.
    virtual void discountEntered();
    // Every line of the sheet takes the rate (at most 1).
    void applySheetDiscount(Money rate);
    virtual void pickPartner() {}
    // False: the change failed and the sheet keeps its old date. By
    // default a numbered sheet takes a number of the new date and its
    // lines move to it (moveLines); when that fails, date, number and
    // lines stay.
    virtual bool dateChanged(const QDate& oldDate, const QDate& newDate);
    // The sheet's lines (and whatever else its kind keeps under its
    // number) move to another number.
    virtual void moveLines(const QString& from, const QString& to, const QDate& newDate);
    virtual void linesLoaded() {}  // after every reload of the lines
    // A typed cell the kind writes itself (colour, serial ...); true when
    // it took the edit (`written` says whether it was written).
    virtual bool commitCell(const GridEdit& e, bool& written) { (void)e; (void)written; return false; }
    // The lines the grid shows (the sheet's T_Table lines by default).
    virtual ResultSet loadLines();
    // Whether the sheet holds lines anywhere (the close question).
    virtual bool hasAnyLines() const { return hasLines(); }
    virtual void sheetClosing() {}
    // "退出" and Esc: the sheet's screen closes (the frame itself, or the
    // screen it is a page of).
    virtual void requestClose() { close(); }

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    // The serial in the serial box becomes a line (quantity 1, the goods'
    // retail price, `discount`) when it is in stock in the sheet's warehouse.
    void scanSerial(Money discount);

    // The posting of every sheet, in this order: a number another counter
    // has posted under meanwhile is replaced; the preparation; its refusal
    // (the grid on its line); the questions (a No stops); the manual costs
    // (a Cancel stops); the posting, with the save button disabled; its
    // refusal or failure; after the commit the print when 保存后打印单据 is
    // ticked, the sheet's follow-up, and a new sheet (startNextSheet). True
    // when posted. A failure after the commit never undoes the posting.
    bool runPosting(const PostingSteps& steps);
    // The control a refusal points at takes the focus.
    void focusOn(Posting::Focus focus);
    // The print after a posting, one place for every sheet: printPosted,
    // whose failure leaves the posting as it is.
    void printAfterPosting();
    // The sheet's print without preview (the print after saving, which
    // tells the clerk when it fails); false when nothing printed.
    virtual bool printPosted() { return false; }
    // The sheet starts again after its posting.
    virtual void startNextSheet() {}

private:
    // A number of that date for the sheet, its lines moved to it; false
    // (date, number and lines as they were) when that fails.
    bool renumberTo(const QDate& date);
    QStringList amountCaptions_;  // due, received, discount, owed as shown
    void build();
    DbConnection& db_;
    SheetKind kind_;
    ResultSet lines_;
    QDate shownDate_;
    bool closingWithOk_ = false;
    bool closed_ = false;
};

// A screen that has a sheet as one of its pages (the order screens) follows
// an account-set switch as that sheet does.
class FollowsSheetPage : public SetSwitchAware {
public:
    bool mayCloseForSwitch() override { return switchSheet()->mayCloseForSwitch(); }
    Follow followSwitch() const override { return switchSheet()->followSwitch(); }

protected:
    virtual SheetFrame* switchSheet() const = 0;
};
