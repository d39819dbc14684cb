#pragma once
// The goods category tree as the goods screens show it, the goods editor
// TF_PartBasic ("添加商品信息" / "修改商品信息") and the unit list editor
// TF_Unit ("编辑信息").

#include "goods/Goods.h"

#include <QDialog>
#include <QTreeWidget>

class DbConnection;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QGroupBox;
class DataGrid;

// The goods category tree (RzTreeView1): built from the program's goods
// category tree, every change stored at once through the category-tree
// routines; every open tree follows a change made in any of them.
class GoodsCategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    GoodsCategoryTree(DbConnection& db, QWidget* parent = nullptr);
    ~GoodsCategoryTree() override;
    // Rebuilds from the program's tree, keeping the selected code.
    void rebuild();
    QString currentCode() const;
    QString currentName() const;
    bool selectCode(const QString& code);
    bool selectName(const QString& name);
    // The tree menu's commands.
    void addChild();
    void addRoot();
    void renameCurrent();
    void deleteCurrent();
    QMenu* menu() const { return menu_; }
    // True while rebuilding (the selection changes then are not the operator's).
    bool rebuilding() const { return rebuilding_; }

signals:
    void categoryChosen(const QString& code);

private:
    void add(const QString& parentCode);
    void onItemChanged(QTreeWidgetItem* item, int column);
    DbConnection& db_;
    QMenu* menu_;
    bool building_ = false;
    bool rebuilding_ = false;
};

class TF_Unit;

class TF_PartBasic : public QDialog {
    Q_OBJECT
public:
    // tag 0 when the goods list opens it, 1 for any other caller.
    TF_PartBasic(DbConnection& db, QWidget* parent = nullptr, int tag = 0);

    // Edit mode: every box from the row of the goods list's query.
    void loadForEdit(const ResultSet& rows, int row);
    bool adding() const;
    // 保存(F5): true when the goods was saved.
    bool Button1Click();
    QString GetNewPID();
    void UpdateBasic();
    // The editor's boxes as a record.
    Goods::PartBasicRecord record() const;
    QString savedCode() const { return savedCode_; }

    // Called after a save when the dialog stays open for the next goods.
    std::function<void()> onContinue;

    QString ClassNum;
    QLineEdit* Edit1 = nullptr;   // 商品编码
    QLineEdit* Edit2 = nullptr;   // 商品名称
    QLineEdit* Edit3 = nullptr;   // 商品类别 (its name)
    QPushButton* SpeedButton1 = nullptr;  // opens the category panel
    QComboBox* ComboBox1 = nullptr;       // 单位
    QPushButton* SpeedButton2 = nullptr;  // 编辑规格
    QLineEdit* Edit4 = nullptr;   // 名称简码
    QLineEdit* Edit5 = nullptr;   // 生产厂商
    QSpinBox* SpinUp = nullptr;   // 库存上限
    QSpinBox* SpinDown = nullptr; // 库存下限
    QListWidget* CheckListPz = nullptr;  // 基本配置
    QListWidget* CheckListGn = nullptr;  // 主要功能
    QRadioButton* RadioStock = nullptr;    // 库存商品
    QRadioButton* RadioNoStock = nullptr;  // 不计库存
    QLineEdit* Edit6 = nullptr;   // 商品条码
    QSpinBox* SpinBxq = nullptr;  // 保修期
    QLineEdit* Edit7 = nullptr;   // 备注信息
    QCheckBox* CheckBox1 = nullptr;  // 是否禁用
    MoneyEdit* Price[Goods::kPriceCount] = {};
    QRadioButton* RadioTc[4] = {};
    MoneyEdit* EditTc1 = nullptr;  // 元 per piece
    MoneyEdit* EditTc2 = nullptr;  // % of sales
    MoneyEdit* EditTc3 = nullptr;  // % of profit
    QCheckBox* CheckBox2 = nullptr;  // 该类别商品都按该提成模式
    QCheckBox* CheckBox3 = nullptr;  // 保存后继续添加
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // Category panel.
    QWidget* Panel1 = nullptr;
    GoodsCategoryTree* RzTreeView1 = nullptr;
    // List text panel.
    QWidget* Panel2 = nullptr;
    QLabel* Panel2Title = nullptr;
    QLabel* Panel2Hint = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    void openCategoryPanel();
    void takeCategory();
    void openListPanel(Goods::SetupList which);
    void saveListPanel();
    void openUnitList();
    // The unit list editor's changes to the unit and auxiliary-unit lists.
    void unitAdded(const QString& unit);
    void unitRenamed(const QString& from, const QString& to);
    void unitDeleted(const QString& unit);

private:
    void setCommissionMode(int mode);
    void categoryTextChanged(const QString& name);
    void resetForNext();
    DbConnection& db_;
    int tag_;
    Goods::SetupList listEdited_ = Goods::SetupList::Configuration;
    QStringList pzItems_, gnItems_;
    QStringList auxUnits_;
    // Columns the editor keeps without showing them.
    QString type_, brand_, auxUnit_, auxBarcode_;
    int relation_ = 1;
    int costMode_ = 0;  // -1: a stored text that is not one of the three
    QString savedCode_;
};

class TF_Unit : public QDialog {
    Q_OBJECT
public:
    TF_Unit(DbConnection& db, TF_PartBasic* editor, QWidget* parent = nullptr);
    DataGrid* DBGridEh1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    void addClick();
    void editClick();
    void saveClick();
    void deleteClick();
    void reload();

private:
    DbConnection& db_;
    TF_PartBasic* editor_;
    bool adding_ = true;
    QString old_;
};
