#pragma once
// The member screens: the member list (TF_Member), the editor with its
// joining fee (TF_MemberBasic, TF_M_BasicMoney), the member types
// (TF_M_TypeBasic, TF_member_hylx), the card change (TF_M_Change) and the
// import (TF_M_InputMerber_New).

#include "db/DbConnection.h"
#include "members/MemberImport.h"
#include "members/Members.h"
#include "MemberTypeDialog.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class HistoryPage;
class PointsSchemePanel;
class TF_ic;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTabWidget;

void registerMemberScreens();

// The card read of F12 (TDM.Read_IC): the number into the box, its text
// selected; false (the box unchanged) when no card was read.
bool readCardInto(QLineEdit* box);

class TF_Member : public QWidget {
    Q_OBJECT
public:
    explicit TF_Member(DbConnection& db, QWidget* parent = nullptr);
    ~TF_Member() override;

    QTabWidget* PageControl1;
    QLineEdit* AdvEdit1;  // "会员编号或姓名："
    QComboBox* AdvComboBox1;  // type filter
    QCheckBox* CheckBox1;     // "显示禁用会员"
    DataGrid* DBGridEh1;
    QLabel* StatusBar1;
    // The tabs after the list.
    HistoryPage *TopUpHistory, *PointsHistory;
    DataGrid *TypeGrid, *TierGrid;  // "会员类型及储值优惠"
    PointsSchemePanel* SchemePanel;
    TF_ic* CardSettings;

    void search();
    void addClick();
    void editClick();
    void deleteClick();
    void topUpClick();
    void exportClick();
    void importClick();
    void printClick();
    void cardChangeClick();
    void readCard();  // F12
    // Re-reads the list and goes to the member (the last row when empty).
    void reopen(const QString& id);
    void pointsClick(bool deduct);
    // "补打小票" of the top-up history: today's balance.
    void reprintClick();
    void reloadTypes(const QString& name = QString());
    void addTypeClick();
    void editTypeClick();
    void deleteTypeClick();
    void addTierClick();
    void editTierClick();
    void deleteTierClick();
    void reloadTiers(int64_t id = -1);
    // A type added from the editor: appended to the filter.
    void typeAdded(const QString& name);

private:
    QString currentId() const;
    DbConnection& db_;
};

// The joining fee: what was received and into which account.
class TF_M_BasicMoney : public QDialog {
    Q_OBJECT
public:
    TF_M_BasicMoney(DbConnection& db, const QString& id, const QString& name, const QString& type, Money stored,
                    QWidget* parent = nullptr);
    MoneyEdit* AdvEdit1;     // "实收金额："
    QComboBox* AdvComboBox1;  // "收款账户："
    QPushButton *Button1, *Button2;
    void Button1Click();
    Money received() const;
    QString account() const;

private:
    DbConnection& db_;
};

class TF_MemberBasic : public QDialog {
    Q_OBJECT
public:
    explicit TF_MemberBasic(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit *AdvEdit1, *AdvEdit2;  // number, name
    QComboBox* AdvComboBox1;         // type (name and rate)
    QSpinBox* AdvEdit3;              // points
    MoneyEdit *AdvEdit4, *AdvEdit5;  // stored value, consumption
    QLineEdit *AdvEdit6, *AdvEdit7;  // password, confirmation
    QDateEdit* DateTimePicker1;      // joining date
    QRadioButton *RadioButton1, *RadioButton2;  // 可用 / 禁用
    QCheckBox* CheckBox1;                        // expiry
    QDateEdit* DateTimePicker2;
    QComboBox *AdvComboBox2, *AdvComboBox3;  // sex, calendar
    QSpinBox *AdvEdit8, *AdvEdit9;           // month, day
    QCheckBox* CheckBox2;                    // automatic upgrade
    QLineEdit *AdvEdit10, *AdvEdit11, *AdvEdit12;  // phone, ID, address
    QPlainTextEdit* Memo1;
    QCheckBox* CheckBox3;  // "保存后继续添加"
    QPushButton *Button1, *Button2, *SpeedButton1;

    // Edit mode: loads the member's row.
    void loadForEdit(const ResultSet& rs, int row);
    bool editing() const { return editing_; }
    void Button1Click();  // save
    void addType();
    // Called after each save in continue-adding mode.
    std::function<void(const QString&)> onContinue;

private:
    Members::MemberInput input() const;
    void clearForNext();
    void fillTypes(const QString& select = QString());
    DbConnection& db_;
    bool editing_ = false;
};

class TF_member_hylx : public QWidget {
    Q_OBJECT
public:
    explicit TF_member_hylx(DbConnection& db, QWidget* parent = nullptr);
    DataGrid* DBGridEh1;
    void reload(const QString& name = QString());
    void addClick();
    void editClick();
    void deleteClick();

private:
    DbConnection& db_;
};

class TF_M_Change : public QDialog {
    Q_OBJECT
public:
    TF_M_Change(DbConnection& db, const QString& id, const QString& name, Money balance, int64_t points, QWidget* parent = nullptr);
    QLabel* Label2;  // old number after "原卡号："
    QLineEdit *AdvEdit1, *AdvEdit2;  // new number, note
    QPushButton *Button1, *Button2;
    void Button1Click();

private:
    DbConnection& db_;
};

class TF_M_InputMerber_New : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_InputMerber_New(DbConnection& db, QWidget* parent = nullptr);
    QStackedWidget* Pages;
    QLineEdit* AdvEdit1;  // path
    QTableWidget* Mapping;
    QPushButton *ImportButton, *Button3;
    QPlainTextEdit* Memo1;
    // Opens the workbook and maps its columns; false (import disabled) when
    // it cannot be read.
    bool openFile(const QString& path);
    void importClick();
    void setMapping(int field, int column);

private:
    DbConnection& db_;
    SheetImport::Workbook book_;
    MemberImport::ColMap map_{};
    bool broken_ = false;
};
