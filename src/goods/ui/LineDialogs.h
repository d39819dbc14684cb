#pragma once
// The dialogs through which a line gets its quantity, price, discount and
// serials: TF_Temp_SL2 (outbound, 输入数量), TF_Temp_SL1 (inbound, 输入数量),
// TF_sl (输入商品数量), TF_XG_SL (修改商品), and the small sheet dialogs
// TF_SelectPrice (选择价格), TF_Cbj (输入成本价), TF_Delete_dj (删除单据) and
// TF_bdzk (设置本单折扣). None of them writes a document line: the caller
// reads the boxes after OK.

#include "goods/LineDialogs.h"
#include "kit/SheetLines.h"
#include "kit/ui/CoreDialogs.h"

#include <QComboBox>
#include <QDialog>

class MoneyEdit;
class RateEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QWidget;

// A drop-down check list: its text is the ticked items as "[a,b]".
class CheckCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CheckCombo(QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QString checkedText() const;
    void setCheckedText(const QString& text);
    void hidePopup() override;

private:
    void refreshText();
    QStandardItemModel* model_;
    bool keepOpen_ = false;
};

// The goods labels every line dialog heads with.
struct GoodsHeading {
    QString code, name, function;
};

class TF_Temp_SL2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Temp_SL2(QWidget* parent = nullptr);
    QLabel* Label4 = nullptr;  // goods code
    QLabel* Label5 = nullptr;  // goods name
    QLabel* Label6 = nullptr;  // main function
    QLabel* Label7 = nullptr;  // prompt
    QLabel* PriceLabel = nullptr;   // 单价：
    MoneyEdit* AdvEdit1 = nullptr;  // 单价
    QToolButton* SpeedButton1 = nullptr;  // 选择其它价格
    QMenu* PopupMenu1 = nullptr;
    RateEdit* AdvEdit2 = nullptr;   // 折扣率
    MoneyEdit* AdvEdit3 = nullptr;  // 数量
    MoneyEdit* AdvEdit4 = nullptr;  // 总金额
    QLineEdit* Edit1 = nullptr;     // 备注
    QWidget* SerialPart = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit2 = nullptr;        // 快速选择串号
    QTableWidget* StringGrid1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;    // 全选
    QPlainTextEdit* Memo1 = nullptr;   // paste box
    QLabel* Label10 = nullptr;         // 共0个串号
    QPushButton* Button1 = nullptr;    // 保存(F5)
    QPushButton* Button2 = nullptr;    // 退出(Esc)

    void setGoods(const GoodsHeading& g);
    void addPriceEntry(const QString& name, Money price);
    // Fills the serial list; no row hides the serial part and sets quantity 1.
    void setSerials(std::vector<Pickers::SerialRow> rows);
    bool serialPartShown() const;
    LineDialogs::SerialPick& pick() { return pick_; }
    void setPriceColumnVisible(bool on);
    void setQuantityReadOnly(bool on);
    // What the picker reads after OK.
    Pickers::Picked picked() const;
    void save();

private:
    void fillList();
    void updateQuantity();
    void updateTotal();
    LineDialogs::SerialPick pick_;
    bool filling_ = false;
    bool serialShown_ = true;
};

class TF_Temp_SL1 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Temp_SL1(DbConnection& db, QWidget* parent = nullptr);
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* PriceLabel = nullptr;       // 进价：/ 报溢价：
    MoneyEdit* AdvEdit1 = nullptr;      // price
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    MoneyEdit* AdvEdit2 = nullptr;      // 数量
    MoneyEdit* AdvEdit3 = nullptr;      // 总金额
    QLineEdit* Edit1 = nullptr;         // 备注
    QCheckBox* CheckBox1 = nullptr;     // 该商品有串号
    QWidget* SerialPart = nullptr;      // 串号录入
    QRadioButton* RadioButton1 = nullptr;  // 单个
    QRadioButton* RadioButton2 = nullptr;  // 批量
    QLabel* SerialPriceLabel = nullptr;
    MoneyEdit* AdvEdit4 = nullptr;      // serial price
    QComboBox* ComboBox1 = nullptr;     // 颜色
    CheckCombo* ComboBox2 = nullptr;    // 配置
    QCheckBox* CheckBox2 = nullptr;     // 锁定下列内容
    QLineEdit* Edit2 = nullptr;         // 串号
    QPushButton* SpeedButton2 = nullptr;  // 添加串号
    QPushButton* Button3 = nullptr;     // 编辑串号
    QPushButton* Button4 = nullptr;     // 保存串号
    QLabel* Label12 = nullptr;          // count of the batch
    QWidget* Panel2 = nullptr;          // batch panel
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label13 = nullptr;          // 共0个串号
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;     // 保存(F5)
    QPushButton* Button2 = nullptr;     // 退出(Esc)

    void setGoods(const GoodsHeading& g);
    void addPriceEntry(const QString& name, Money price);
    void setOverage();  // labels "报溢价："
    LineDialogs::SerialEntry& entry() { return entry_; }
    void addSerial();
    void saveBatch();
    Pickers::Picked picked() const;
    void save();

private:
    void fillList();
    void showSerialPart(bool on);
    LineDialogs::SerialEntry entry_;
};

class TF_sl : public QDialog {
    Q_OBJECT
public:
    explicit TF_sl(QWidget* parent = nullptr);
    QLabel* Label5 = nullptr;  // code
    QLabel* Label6 = nullptr;  // name
    QLabel* Label7 = nullptr;  // type
    QLabel* Label8 = nullptr;  // brand
    QLabel* PriceLabel = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;  // 进价
    MoneyEdit* AdvEdit2 = nullptr;  // 数量
    RateEdit* AdvEdit3 = nullptr;   // 折扣率 (hidden by default)
    QLabel* DiscountLabel = nullptr;
    MoneyEdit* AdvEdit4 = nullptr;  // 总金额
    QLineEdit* Edit1 = nullptr;     // 备注
    QTableWidget* UnitList = nullptr;  // unit kind, unit name, conversion
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    Money RetailPrice;
    int UnitConnec = 1;

    void setUnits(const QString& baseUnit, const QString& auxUnit, const QString& relation, const QString& current);
    QString unitName() const;
    void save();

private:
    void updateTotal();
};

class TF_XG_SL : public QDialog {
    Q_OBJECT
public:
    explicit TF_XG_SL(DbConnection& db, QWidget* parent = nullptr);
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;  // 单价
    RateEdit* AdvEdit2 = nullptr;   // 折扣率
    MoneyEdit* AdvEdit3 = nullptr;  // 数量
    MoneyEdit* AdvEdit4 = nullptr;  // 总金额
    QLineEdit* Edit2 = nullptr;     // 串号
    QComboBox* ComboBox1 = nullptr; // 颜色
    CheckCombo* ComboBox2 = nullptr;// 配置
    QLineEdit* Edit1 = nullptr;     // 备注
    QPushButton* SpeedButton1 = nullptr;  // 编辑内容
    QWidget* Panel1 = nullptr;            // 编辑基本配置
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void setGoods(const GoodsHeading& g);
    // Fills every box from the line; a serial line's quantity is read-only.
    void setLine(const SheetLines::LineValues& v, bool leavesStock, bool priceRight);
    SheetLines::LineValues values() const;
    void save();
    // The caller's write back; a refused discount keeps the dialog open.
    static bool editLine(DbConnection& db, int64_t autoId, QWidget* parent, const GoodsHeading& g,
                         const SheetLines::LineValues& v, bool leavesStock, bool priceRight);

private:
    void updateTotal();
    DbConnection& db_;
    Money lineQuantity_;  // the line's quantity as it came (its side)
};

class TF_SelectPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectPrice(QWidget* parent = nullptr);
    QTableWidget* StringGrid1 = nullptr;
    void setPrices(const std::vector<Pickers::PriceEntry>& prices);
    // The chosen row (1 = the first price), 0 when none.
    int chosenRow() const;
    // Opens the choice; gives the chosen price (false on Cancel).
    static bool choose(QWidget* parent, const std::vector<Pickers::PriceEntry>& prices, Money& out);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::vector<Pickers::PriceEntry> prices_;
};

class TF_Delete_dj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Delete_dj(QWidget* parent = nullptr);
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QString reason() const;
    void save();
};

class TF_bdzk : public QDialog {
    Q_OBJECT
public:
    explicit TF_bdzk(QWidget* parent = nullptr);
    RateEdit* AdvEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    void save();
};
