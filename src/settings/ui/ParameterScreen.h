#pragma once
// The system parameter dialog "参数设置": the checks of the sales and
// purchase sheets, the numbering switches, the POS front end's settings.

#include "db/DbConnection.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class MoneyEdit;

class TF_Set_Parameter : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Parameter(DbConnection& db, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // purchase price tolerance
    MoneyEdit* AdvEdit2 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QComboBox* AdvComboBox6 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CheckBox22 = nullptr;
    QComboBox* AdvComboBox1 = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    QPushButton* Button1 = nullptr;  // 保存(F5)
    QPushButton* Button2 = nullptr;  // 退出(Esc)

    void save();
    void addAccount();

private:
    void priceBoxClicked();
    DbConnection& db_;
};

void registerSettingsScreens();
