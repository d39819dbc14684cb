#pragma once
// The handset repair register TF_fcwx ("手机维修登记"): a handset found by
// its serial is registered as a case; the records tab lists the cases and
// the edit dialog TF_fcwx_xg ("修改信息") changes or finishes one.

#include "db/DbConnection.h"
#include "repairs/HandsetRegister.h"

#include <QDialog>
#include <functional>

class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class ReportFrame;

class TF_fcwx_xg : public QDialog {
    Q_OBJECT
public:
    explicit TF_fcwx_xg(DbConnection& db, QWidget* parent = nullptr);
    int64_t caseId = 0;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;  // customer, contact, phone, goods code
    QLabel *Label5, *Label6, *Label7, *Label8, *Label9;  // name, unit, type, brand, serial
    QDateEdit* DateTimePicker1 = nullptr;  // 返厂日期：
    QSpinBox* Edit5 = nullptr;             // 维修时间：
    QPlainTextEdit* Memo1 = nullptr;       // 维修说明：
    QRadioButton *RadioButton1, *RadioButton2;  // 正在维修 / 维修完成
    QPushButton *Button1, *Button2;
    void Button1Click();
    QDate today = QDate::currentDate();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    DbConnection& db_;
};

class TF_fcwx : public QDialog {
    Q_OBJECT
public:
    explicit TF_fcwx(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // 串号查询：
    QPushButton* SpeedButton2 = nullptr;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8;  // name, unit, serial, colour, bought, months, end, status
    QLineEdit *Edit2, *Edit3, *Edit4;  // customer, contact, phone
    QDateEdit* DateTimePicker1 = nullptr;
    QSpinBox* Edit5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton *Button1, *Button2;
    ReportFrame* frame = nullptr;
    QComboBox* ComboBox1 = nullptr;  // 客户名称：
    QLineEdit* Edit6 = nullptr;      // 商品名称：
    DataGrid* DBGridEh1 = nullptr;
    QDate today = QDate::currentDate();

    void SpeedButton2Click();  // serial lookup
    void Button1Click();       // 保存(F5)
    void BitBtn4Click();       // 查询
    void SpeedButton7Click();  // 修改
    // Tests answer the edit dialog through this hook.
    static void setEditHook(std::function<int(TF_fcwx_xg&)> hook);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clearRegistration();
    DbConnection& db_;
    QString goods_;
};
