#pragma once
// The SMS centre TF_SMS ("短信群发") with its pages 短信设置, 会员短信群发,
// 客户短信群发, 自定义短信群发 and 短信发送查询, and its three small dialogs:
// the number imports TF_SMS_Txt and TF_SMS_Excel and the gateway password
// change TF_SMS_Pass.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class DataGrid;
class DbConnection;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;

// Where the balance after a login goes (the main window's third status pane).
void setSmsStatusHook(std::function<void(const QString&)> hook);

class TF_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS(DbConnection& db, QWidget* parent = nullptr);

    // What openers use: the number list of page "自定义短信群发" (one number
    // a line, replacing what it held) and that page in front.
    void setNumbers(const QStringList& numbers);
    void showCustomPage();

    QTabWidget* PageControl1 = nullptr;
    // Page 短信设置.
    QLineEdit *AdvEdit1 = nullptr, *AdvEdit2 = nullptr;  // account, password
    QComboBox* ComboBox1 = nullptr;                      // network
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;
    QLabel *Label6 = nullptr, *PassState = nullptr;  // balance, password state
    QLineEdit *AdvEdit3 = nullptr, *AdvEdit4 = nullptr;  // test number, test text
    QLabel* Label10 = nullptr;                           // test result
    struct TemplateBox {
        QCheckBox* check = nullptr;
        QPlainTextEdit* memo = nullptr;
        QLabel* counter = nullptr;
        QPushButton *save = nullptr, *clear = nullptr;
    };
    std::vector<TemplateBox> templates;  // birthday, top-up, member purchase, points, customer sale
    QCheckBox* CheckBox5 = nullptr;      // automatic login
    // Page 会员短信群发.
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QPushButton *Button1 = nullptr, *Button3 = nullptr;
    // Page 客户短信群发.
    QLineEdit *Edit2 = nullptr, *Edit3 = nullptr;  // search, type
    QPushButton *SpeedButton5 = nullptr, *Button10 = nullptr, *Button12 = nullptr;
    QFrame* Panel1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    DataGrid* DBGridEh3 = nullptr;
    // Page 自定义短信群发.
    QPlainTextEdit *Memo5 = nullptr, *Memo6 = nullptr, *Memo7 = nullptr;  // numbers, text, result
    QLabel *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr;    // count, counter, 检查手机号
    QStackedWidget* ContentArea = nullptr;
    QPushButton *Button4 = nullptr, *Button5 = nullptr, *Button7 = nullptr, *Button8 = nullptr, *Button9 = nullptr;
    // Page 短信发送查询.
    QDateEdit *DateTimePicker1 = nullptr, *DateTimePicker2 = nullptr;
    QLineEdit* Edit4 = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    QPushButton *Button6 = nullptr, *Button13 = nullptr, *Button14 = nullptr, *PeriodButton = nullptr;

    void login();
    void showBalance();
    void sendTest();
    void saveTemplate(int index);
    void changePassword();
    void queryMembers();
    void queryCustomers();
    void chooseType();
    void takeAll(DataGrid* grid, const QString& phoneField);
    void takeCurrent(DataGrid* grid, const QString& phoneField);
    void onlyWithPhone(DataGrid* grid, const QString& phoneField);
    void checkNumbers();
    bool checkContent(bool tell);
    void send();
    void queryLog();
    void exportLog();
    void clearLog();
    void importText();
    void importSheet();

private:
    QWidget* settingsPage();
    QWidget* membersPage();
    QWidget* customersPage();
    QWidget* customPage();
    QWidget* logPage();
    void loadSettings();
    // 给当前选中的…发短信, 给当前查到的所有…, 只显示有电话的… and the page's 群发短信.
    void addTakeMenu(DataGrid* grid, QPushButton* sendAll, const QString& phoneField, const QString& who);

    DbConnection& db_;
    QStringList typeCodes_;
    bool loading_ = false;
};

// TF_SMS made for one showing, its number list filled with `numbers` and
// page "自定义短信群发" in front, shown modally and freed.
void runSmsCentre(DbConnection& db, const QStringList& numbers, QWidget* parent);

class TF_SMS_Txt : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Txt(QWidget* parent = nullptr);
    // Reads the file and keeps its trimmed text as the raw text.
    void load(const QString& path);
    QString listText() const;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr,
                 *RadioButton5 = nullptr;
    QLineEdit* Edit1 = nullptr;  // the other separator
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

private:
    void split(const QString& separator);
    QString raw_;
};

class TF_SMS_Excel : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Excel(QWidget* parent = nullptr);
    // Opens the workbook (its first worksheet) and reads the column; false
    // after telling why it could not be read.
    bool load(const QString& path);
    void readColumn();
    QString listText() const;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;  // column number
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

private:
    struct Book;
    std::shared_ptr<Book> book_;
};

class TF_SMS_Pass : public QDialog {
    Q_OBJECT
public:
    TF_SMS_Pass(DbConnection& db, QWidget* parent = nullptr);
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QPushButton *Button5 = nullptr, *Button6 = nullptr;
    void confirm();

private:
    DbConnection& db_;
};

// The non-empty phones of a list in its shown order, duplicates kept.
QStringList gridPhones(const DataGrid& grid, const QString& field);
