#pragma once
// The member top-up (TF_M_Money) with its bonus tier dialog (TF_hyczyh),
// the stored-value screen (TF_member_hycz), the single SMS confirmation
// (TF_Send_SMS) and the card settings (TF_ic).

#include "db/DbConnection.h"
#include "members/TopUp.h"

#include <QDialog>
#include <QWidget>

class DataGrid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TF_M_Money : public QDialog {
    Q_OBJECT
public:
    explicit TF_M_Money(DbConnection& db, QWidget* parent = nullptr);
    // Filled by the opener: number, name, type, stored value ("0.00").
    QLabel *Label2, *Label4, *Label6, *Label8;
    QString M_Tel;
    MoneyEdit *AdvEdit2, *AdvEdit1, *AdvEdit3;  // received, bonus, credited
    QComboBox* AdvComboBox1;
    QPushButton* SpeedButton11;
    QLineEdit* AdvEdit4;
    QCheckBox* CheckBox1;
    QLabel* Label9;
    QPushButton *Button1, *Button2;

    void setMember(const QString& id, const QString& name, const QString& type, Money balance, const QString& tel);
    void AdvEdit2Exit();  // the bonus proposal
    void Button1Click();  // save

private:
    DbConnection& db_;
};

class TF_hyczyh : public QDialog {
    Q_OBJECT
public:
    explicit TF_hyczyh(DbConnection& db, QWidget* parent = nullptr);
    QLineEdit* AdvEdit1;
    MoneyEdit *AdvEdit2, *AdvEdit3;
    QPushButton *Button1, *Button2;
    int64_t tierId = 0;  // Tag
    void Button1Click();

private:
    DbConnection& db_;
};

class TF_Send_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_Send_SMS(DbConnection& db, QWidget* parent = nullptr);
    QGroupBox* GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label8;
    QLineEdit* AdvEdit1;
    QPlainTextEdit* Memo1;
    QPushButton *Button1, *Button2;
    QCheckBox* CheckBox1;
    void setRecipient(const QString& id, const QString& name, const QString& tel, const QString& text);
    void Label6Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    DbConnection& db_;
};

// An automatic member message: confirmed in TF_Send_SMS while SMS_TX is
// set, then sent and logged in SMS_Record with `bz`. False when the
// operator cancelled (nothing sent, nothing logged).
bool sendConfirmedSms(DbConnection& db, QWidget* parent, const QString& id, const QString& name, const QString& tel,
                      const QString& text, const QString& bz);

class TF_member_hycz : public QWidget {
    Q_OBJECT
public:
    TF_member_hycz(DbConnection& db, int page, QWidget* parent = nullptr);
    ~TF_member_hycz() override;
    QTabWidget* PageControl1;
    QLineEdit *AdvEdit1, *AdvEdit2;
    QComboBox* AdvComboBox1;
    DataGrid *DBGridEh1, *DBGridEh2;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    void BitBtn1Click();  // member query
    void BitBtn2Click();  // records query
    void SpeedButton1Click();  // top-up

private:
    DbConnection& db_;
};

class TF_ic : public QDialog {
    Q_OBJECT
public:
    explicit TF_ic(DbConnection& db, QWidget* parent = nullptr);
    QCheckBox* CheckBox1;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit* Edit1;
    QLabel* Label4;
    QPushButton *Button1, *Button2;
    void Button1Click();

private:
    DbConnection& db_;
};
