#pragma once
// The business report TF_yybb (a tab screen), its owner SMS dialog
// TF_yybb_sms and the shift handover TF_jb.

#include "money/Takings.h"
#include "reports/ReportData.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class DataGrid;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TF_ReportPreview;

class TF_yybb_sms : public QDialog {
    Q_OBJECT
public:
    TF_yybb_sms(DbConnection& db, QWidget* parent);
    QPlainTextEdit* Memo1;  // the message (read-only)
    QPlainTextEdit* Memo2;  // the numbers, one a line
    QPushButton* Button1;   // 发送
    QPushButton* Button2;   // 退出
    void Button1Click();

private:
    DbConnection& db_;
};

class TF_yybb : public QWidget {
    Q_OBJECT
public:
    TF_yybb(DbConnection& db, QWidget* parent);

    // One tab: daily (0) or monthly (1).
    struct Tab {
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        QComboBox* warehouse = nullptr;
        QPushButton* query = nullptr;
        QPushButton* sms = nullptr;    // "给老板发短信"
        QPushButton* phone = nullptr;  // "设置电话"
        DataGrid* grid = nullptr;
        QPushButton* print = nullptr;  // the panel's "打印"
        QLabel* date = nullptr;
        QLabel* ware = nullptr;
        std::map<QString, QLabel*> values;  // by caption
        std::vector<Takings::Row> rows;
    };
    Tab tabs[2];
    QTabWidget* PageControl1;
    QFrame* Panel3;           // the phone panel
    QPlainTextEdit* Memo1;    // the owner's numbers
    QPushButton* SpeedButton6;  // 保存
    QPushButton* SpeedButton7;  // 取消

    void BitBtn3Click() { runQuery(0); }
    void BitBtn1Click() { runQuery(1); }
    void runQuery(int tab);
    // Fills the tab's panel from its current row.
    void fillDetail(int tab);
    void sendSms(int tab);
    void SpeedButton10Click();  // export
    void SpeedButton12Click();  // print the grid
    void printPanel(int tab);
    // The panel's print, prepared (tests read it).
    ReportData panelData(int tab) const;
    // The period shortcuts of a tab by caption ("上月" ...).
    void applyShortcut(int tab, const QString& caption);

private:
    QWidget* makeTab(int t);
    DbConnection& db_;
};

// The change of operator behind "开始交班": shows the login dialog (a change,
// not a start) and gives true after a login; the main window sets it.
using ShiftLogin = std::function<bool(QWidget* parent)>;
void setShiftLogin(ShiftLogin login);

class TF_jb : public QDialog {
    Q_OBJECT
public:
    TF_jb(DbConnection& db, QWidget* parent);
    ~TF_jb() override;
    QDateTimeEdit* AdvDateTimePicker1;
    QDateTimeEdit* AdvDateTimePicker2;
    QComboBox* AdvComboBox2;  // operators
    QPushButton* Button1;     // 查询
    QPushButton* Button2;     // 打印
    QPushButton* Button3;     // 开始交班
    QPushButton* Button4;     // 退出

    void Button1Click();
    void Button2Click();
    void Button3Click();
    const ReportData& reportData() const { return data_; }
    TF_ReportPreview* preview() const { return preview_; }

private:
    DbConnection& db_;
    ReportData data_;
    TF_ReportPreview* preview_ = nullptr;
    QVBoxLayout* lay_ = nullptr;
};
