#pragma once
// TF_Print_Setup ("小票设置"): the receipt printer and the texts of the
// member top-up receipt, SysSetup.ini [F_Print_Setup].

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TF_Print_Setup : public QDialog {
    Q_OBJECT
public:
    explicit TF_Print_Setup(QWidget* parent = nullptr);

    QComboBox* ComboBox1 = nullptr;  // "选择打印机："
    QLineEdit* Edit1 = nullptr;      // "小票标题1："
    QLineEdit* Edit2 = nullptr;      // "小票标题2："
    QLineEdit* Edit3 = nullptr;      // "小票脚注1："
    QLineEdit* Edit4 = nullptr;      // "小票脚注2："
    QCheckBox* CheckBox1 = nullptr;  // "打印小票时打开钱箱"
    QSpinBox* SpinEdit1 = nullptr;   // "小票结尾空" ... "行"
    QSpinBox* SpinEdit2 = nullptr;   // "小票打印" ... "份"
    QPushButton* Button1 = nullptr;  // "保存"
    QPushButton* Button2 = nullptr;  // "退出"

    // "保存": refuses without a printer, else writes and closes.
    void Button1Click();
};
