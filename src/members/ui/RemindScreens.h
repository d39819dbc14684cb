/*
 * Declares the reminders dialog and the two member statistics windows, along with the date hook
 * they share. The windows keep a reference to the caller's DbConnection and expose their controls
 * and query methods publicly. The constructors create the widgets, connect them to those methods
 * and leave them in the window's widget tree, so Qt deletes them with it.
 */
#pragma once
// The reminders window TF_Remind ("提醒查询") and the member statistics tabs
// TF_hygztj ("会员跟踪统计") and TF_MemberXF ("会员消费统计").

#include <QDate>
#include <QDialog>
#include <QWidget>
#include <functional>

class DataGrid;
class DbConnection;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class ReportFrame;

// The reminders' "today" (tests fix it; null restores the clock).
QDate remindToday();
void setRemindToday(std::function<QDate()> today);

class TF_Remind : public QDialog {
    Q_OBJECT
public:
    // The connection is held by reference and must outlive the dialog. Construction already runs
    // two queries on it.
    explicit TF_Remind(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    // 客户还款提醒
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    // 客户销售提醒
    QCheckBox *CheckBox2 = nullptr, *CheckBox3 = nullptr;
    QLineEdit *Edit2 = nullptr, *Edit3 = nullptr;
    DataGrid* DBGridEh4 = nullptr;
    // 库存报警提醒
    QLineEdit* Edit4 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    // 会员生日提醒
    QRadioButton *RadioButton5 = nullptr, *RadioButton6 = nullptr;
    QLineEdit* Edit5 = nullptr;
    DataGrid* DBGridEh5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // 系统启动时显示该窗口
    QPushButton *BitBtn7 = nullptr, *BitBtn8 = nullptr, *BitBtn10 = nullptr;  // 群发短信 of the three pages

    // The four query methods read the controls of their page and replace the rows of its grid, so
    // they can be called directly once the controls are set.
    void queryRepayments();
    void queryInactive();
    void queryAlarms();
    void queryBirthdays();
    // phoneField names the result field to take the numbers from, C_Tel or M_Tel.
    void sendSms(DataGrid* grid, const QString& phoneField);
    void exportPage();
    void printPage();
    void viewDocument();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Maps the tab in front to its grid for export and printing.
    DataGrid* currentGrid() const;
    DbConnection& db_;
    // Set at the first showEvent and kept, so the birthday query there runs once.
    bool shown_ = false;
};

class TF_hygztj : public QWidget {
    Q_OBJECT
public:
    explicit TF_hygztj(DbConnection& db, QWidget* parent = nullptr);
    ReportFrame* frame = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // One input line for each ComboBox1 item, at the same index.
    QStackedWidget* Lines = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QPushButton* SmsButton = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    // Reads the day box that belongs to the chosen kind.
    void query();
    void sendSms();

private:
    DbConnection& db_;
};

class TF_MemberXF : public QWidget {
    Q_OBJECT
public:
    explicit TF_MemberXF(DbConnection& db, QWidget* parent = nullptr);
    ReportFrame* frame = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;  // member, goods
    QTabWidget* PageControl1 = nullptr;
    DataGrid *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;  // detail, summary
    // Fills both grids from the same filters.
    void query();

private:
    DbConnection& db_;
};

// Registers TF_SMS, the reminders and the member statistics screens.
void registerSmsCentreScreens();
