#pragma once
// Data maintenance windows: the backup window with the timed backup and
// its e-mail (TF_Bf), the exit backup (TF_AutoBf), the restore
// (TF_Restore) and the data initialisation (TF_Set_Initialization).

#include "db/DbConnection.h"
#include "settings/Backup.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QProgressDialog;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

using UseLogWriter = std::function<void(const QString&)>;

// A progress dialog over `window` fed by the steps of a backup (they hold
// no write transaction): it opens at the first step, keeps painting as the
// steps come (input stays out meanwhile) and closes with this object. With
// no window, or a hidden one, nothing shows.
class BackupProgress {
public:
    BackupProgress(QWidget* window, QString label);
    ~BackupProgress();
    BackupProgress(const BackupProgress&) = delete;
    BackupProgress& operator=(const BackupProgress&) = delete;
    // The steps' receiver, on the user-interface thread.
    BackupSteps steps();

private:
    void step(qint64 done, qint64 total);
    QPointer<QWidget> window_;
    QString label_;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer sincePaint_;
};

// The steps of the backup e-mail's packing, told on the mail thread: shown
// in a dialog of their own over `window` (when it shows), which closes when
// the packing is over; the window stays usable meanwhile.
BackupSteps packingProgress(QWidget* window);

class TF_Bf : public QDialog {
    Q_OBJECT
public:
    // `setPath` is the open set's database, which each backup reads through
    // a connection of its own.
    explicit TF_Bf(QString setPath, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;            // 请选择备份的路径： (manual backup, not kept)
    QPushButton* SpeedButton1 = nullptr;   // its folder chooser
    QPushButton* Button1 = nullptr;        // 开始备份
    QCheckBox* CheckBox1 = nullptr;        // 启用自动备份功能
    QLineEdit* AdvEdit2 = nullptr;         // folder of the timed backups
    QPushButton* SpeedButton2 = nullptr;   // its folder chooser
    QLineEdit* AdvEdit3 = nullptr;         // hours
    QCheckBox* CheckBox2 = nullptr;        // 软件退出时提示备份
    QCheckBox* CheckBox3 = nullptr;        // 备份后上传备份文件至邮箱
    QLineEdit* AdvEdit8 = nullptr;         // 接收邮箱地址：
    QLineEdit* AdvEdit4 = nullptr;         // 发送服务器
    QLineEdit* AdvEdit5 = nullptr;         // 端口
    QLineEdit* AdvEdit6 = nullptr;         // 邮箱账号
    QLineEdit* AdvEdit7 = nullptr;         // 邮箱密码 (empty: the stored one stays)
    QPushButton* Button2 = nullptr;        // 保存
    QPushButton* Button3 = nullptr;        // 保存并测试发送
    QPushButton* Button4 = nullptr;        // 退出(Esc)

    // The folder chooser; tests replace it.
    std::function<QString(const QString& start)> chooseFolder;

    void Button1Click();  // 开始备份
    bool Button2Click();  // 保存; false when refused
    void Button3Click();  // 保存并测试发送

private:
    QString setPath_;
};

class TF_AutoBf : public QDialog {
    Q_OBJECT
public:
    explicit TF_AutoBf(QString setPath, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;           // 备份提示
    QCheckBox* CheckBox1 = nullptr;     // 软件退出时显示该窗口
    QPushButton* Button1 = nullptr;     // 备份
    QPushButton* Button2 = nullptr;     // 退出

    // The save dialog (proposes the stamp; empty = cancelled); tests replace it.
    std::function<QString(const QString& proposed)> chooseFile;
    void Button1Click();

private:
    QString setPath_;
};

class TF_Restore : public QDialog {
    Q_OBJECT
public:
    TF_Restore(DbConnection& db, UseLogWriter writeUseLog, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;          // 请选择恢复的文件：
    QPushButton* SpeedButton1 = nullptr; // file chooser
    QPushButton* Button1 = nullptr;      // 开始恢复
    QPushButton* Button2 = nullptr;      // 退出(Esc)

    std::function<QString()> chooseFile;
    void Button1Click();

private:
    DbConnection& db_;
    UseLogWriter log_;
};

class TF_Set_Initialization : public QDialog {
    Q_OBJECT
public:
    TF_Set_Initialization(DbConnection& db, QString useName, QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;  // 营业时间
    QDateEdit* DateTimePicker2 = nullptr;  // 至
    QPushButton* Button1 = nullptr;        // 确定
    QPushButton* Button2 = nullptr;        // 退出

    void Button1Click();

private:
    DbConnection& db_;
    QString useName_;
};

// Registers F_Bf, F_AutoBf, F_Restore and F_Set_Initialization.
void registerMaintenanceScreens();
