#pragma once
// The points screens: the points scheme (TF_member_jffa, and the same
// settings on the member workplace's tab) with the category rate
// (TF_splxjf) and the special goods (TF_tssp, TF_tssp_set); the points
// management (TF_member_hyjf) with the changes by hand (TF_Integral_Add,
// TF_Integral_Dec); and the history page of a period both the points
// management and the member workplace show.

#include "db/DbConnection.h"
#include "members/Points.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class DataGrid;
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
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;

void registerPointsScreens();

// A history of a period: "查询日期：" from "至" to, "会员编号或姓名：",
// "查询", "更多查询", "导出", "打印", "退出", and the grid.
class HistoryPage : public QWidget {
    Q_OBJECT
public:
    using Query = std::function<ResultSet(const QDate&, const QDate&, const QString&)>;
    // `weekIsSevenDays`: "本周" is the last seven days instead of from Monday.
    HistoryPage(const QString& title, Query query, bool weekIsSevenDays, QWidget* parent = nullptr);
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit* AdvEdit1;
    DataGrid* Grid;
    QPushButton* Quit;
    void search();
    void exportClick();
    void printClick();

private:
    QString title_;
    Query query_;
};

// The points scheme's controls, saved group by group.
class PointsSchemePanel : public QWidget {
    Q_OBJECT
public:
    // `right`: every save and double-click tests U_Member 2.
    PointsSchemePanel(DbConnection& db, bool right, QWidget* parent = nullptr);
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    MoneyEdit *AdvEdit1, *AdvEdit2;  // "每消费" x "元积" y "分"
    QCheckBox* CheckBox4;            // "特价商品不参与积分"
    DataGrid* DBGridEh5;             // grades
    QTreeWidget* TreeList1;          // categories
    QCheckBox* CheckBox1;            // "启用双倍积分"
    QRadioButton *RadioButton4, *RadioButton5;  // dates / weekdays
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QCheckBox* Week[7];  // Sunday first
    QCheckBox* CheckBox2;  // birthday
    QSpinBox* AdvEdit3;    // multiple
    QCheckBox* CheckBox3;  // paying with points
    QSpinBox* AdvEdit4;    // points a yuan
    QCheckBox *CheckBox5, *CheckBox6;  // reset points / consumption
    QPushButton *Button1, *Button2, *Button5, *Button3, *Button6;
    void load();
    void reloadGrades();
    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button3Click();  // reset
    void Button6Click();  // special goods
    void categoryRate(QTreeWidgetItem* item);
    void editGrade();

private:
    bool allowed();
    DbConnection& db_;
    bool right_;
};

class TF_member_jffa : public QWidget {
    Q_OBJECT
public:
    explicit TF_member_jffa(DbConnection& db, QWidget* parent = nullptr);
    PointsSchemePanel* Panel;
};

class TF_splxjf : public QDialog {
    Q_OBJECT
public:
    TF_splxjf(const QString& name, Money rate, QWidget* parent = nullptr);
    MoneyEdit* AdvEdit7;
    QCheckBox* CheckBox1;  // "该商品类型下的类型都按此设置"
    QPushButton *Button1, *Button2;
};

class TF_tssp_set : public QDialog {
    Q_OBJECT
public:
    TF_tssp_set(DbConnection& db, const ResultSet& goods, int row, QWidget* parent = nullptr);
    QLabel* Label2;  // goods number
    QCheckBox* CheckBox1;
    QSpinBox* AdvEdit1;
    QPushButton *Button1, *Button2;
    void Button1Click();

private:
    DbConnection& db_;
};

class TF_tssp : public QDialog {
    Q_OBJECT
public:
    explicit TF_tssp(DbConnection& db, QWidget* parent = nullptr);
    QTreeWidget* RzTreeView1;
    QLineEdit* AdvEdit1;
    DataGrid* DBGridEh1;
    void query();
    void setClick();

private:
    DbConnection& db_;
    QString categoryList_;
};

// The change by hand; `deduct` makes it the deduction.
class PointsChangeDialog : public QDialog {
    Q_OBJECT
public:
    PointsChangeDialog(DbConnection& db, bool deduct, QWidget* parent = nullptr);
    void setMember(const QString& id, const QString& name, Money consume, int64_t points);
    int64_t CurrentPoints = 0;
    QLabel *Label5, *Label6, *Label7, *Label8;  // number, name, consumption, points
    QSpinBox* AdvEdit1;      // the points
    QLineEdit* AdvEdit3;     // "剩余积分："
    QComboBox* AdvEdit2;     // the note
    QFrame* Panel1;          // the note editor
    QPlainTextEdit* Memo1;
    QPushButton *Button1, *Button2, *SpeedButton1, *SpeedButton2, *SpeedButton3;
    void Button1Click();

private:
    DbConnection& db_;
    bool deduct_;
};
class TF_Integral_Add : public PointsChangeDialog {
    Q_OBJECT
public:
    explicit TF_Integral_Add(DbConnection& db, QWidget* parent = nullptr);
};
class TF_Integral_Dec : public PointsChangeDialog {
    Q_OBJECT
public:
    explicit TF_Integral_Dec(DbConnection& db, QWidget* parent = nullptr);
};

// Opens the increase or deduction for a member (right U_Member 8); true
// when it saved.
bool changePoints(DbConnection& db, QWidget* parent, bool deduct, const QString& id, const QString& name, Money consume,
                  int64_t points);

class TF_member_hyjf : public QWidget {
    Q_OBJECT
public:
    TF_member_hyjf(DbConnection& db, int page, QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    QLineEdit* AdvEdit1;
    QComboBox* AdvComboBox1;
    DataGrid* DBGridEh1;
    HistoryPage* History;
    void search();
    void change(bool deduct);

private:
    DbConnection& db_;
};
