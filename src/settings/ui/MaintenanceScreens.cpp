/*
 * Holds the screens for backing up, restoring and initializing the database, and registers them
 * under their names. The backup screens TF_Bf and TF_AutoBf work from the path of the set file and
 * show a BackupProgress dialog, while TF_Restore and TF_Set_Initialization work on the open
 * connection and report through showStatus. In each case the long work runs within the click
 * handler, and its exceptions end there as messages. Packing a backup for mailing outlives its
 * handler, so packingProgress keeps its state in a shared object instead.
 */
#include "MaintenanceScreens.h"
#include "core/AppPaths.h"

#include "kit/ui/ScreenRegistry.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "kit/ui/Controls.h"
#include "kit/ui/EditBoxes.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "settings/Backup.h"
#include "settings/Initialization.h"
#include "settings/Restore.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Makes a wrapped line of explanation, in red for warnings. The parent owns the label.
QLabel* note(QWidget* parent, const QString& text, bool red = false)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (red) l->setStyleSheet(QStringLiteral("color:#c00000"));
    return l;
}

// Progress of work inside a unit of work: the main window's status bar (no
// dialog opens while a transaction is open). It is painted at once; the
// event loop does not run, so that no timer's work (the timed backup, the
// reminders) gets into the open transaction.
void showStatus(const QString& text)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* mw = qobject_cast<QMainWindow*>(w)) {
            // The message goes away by itself after five seconds; an empty text clears it at once,
            // which the handlers below do before they open a message box.
            mw->statusBar()->showMessage(text, 5000);
            mw->statusBar()->repaint();
        }
}

QString pickFolder(QWidget* parent, const QString& start)
{
    // An empty result means that the user cancelled. Without a start folder the dialog opens in
    // the program's backup folder.
    return QFileDialog::getExistingDirectory(parent, S("选择备份的路径"), start.isEmpty() ? AppPaths::backupDir() : start);
}

}  // namespace

// ---------------------------------------------------------------- progress

BackupProgress::BackupProgress(QWidget* window, QString label) : window_(window), label_(std::move(label)) {}

// The pointer is a guarded one: if the window has been destroyed and took the dialog along, it is
// null and the delete does nothing.
BackupProgress::~BackupProgress() { delete dialog_.data(); }

BackupSteps BackupProgress::steps()
{
    // The returned function points back to this object, so the object has to outlive the work it
    // is given to. The callers declare it just before the backup call in the same scope.
    return [this](qint64 done, qint64 total) { step(done, total); };
}

// Shows how far the backup has come. The dialog is created on the first step that finds a visible
// window, so without one the work simply runs unseen. The work occupies the user-interface thread,
// and painting has to be let through from here.
void BackupProgress::step(qint64 done, qint64 total)
{
    if (!dialog_) {
        if (!window_ || !window_->isVisible()) return;
        // The empty text for the cancel button leaves the button out, since steps() has no way to
        // stop the work.
        dialog_ = new QProgressDialog(label_, QString(), 0, 1000, window_);
        dialog_->setObjectName(S("BackupProgress"));
        dialog_->setWindowTitle(S("系统信息"));
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setMinimumDuration(0);
        // Without these two settings the dialog would close or reset itself on reaching 1000,
        // while the backup may still be finishing. It stays until the destructor.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
        // An invalid timer makes the first step paint at once instead of waiting for the interval.
        sincePaint_.invalidate();
    }
    // A total of 0: the server's tool runs, how far is not known.
    if (total <= 0) dialog_->setRange(0, 0);
    else {
        // Sets the range again because an earlier step without a known total may have turned the
        // bar into a busy indicator.
        dialog_->setRange(0, 1000);
        // Scaled to thousandths, so byte counts beyond the range of int still fit: 250 of 2000
        // gives 125. A count past the total is held at 1000.
        dialog_->setValue(int(qMin<qint64>(1000, done * 1000 / total)));
    }
    if (!sincePaint_.isValid() || sincePaint_.elapsed() >= 50) {
        // Limited to once in 50 ms so that frequent steps do not slow the backup. User input is
        // left out of this pass and waits in the queue, which keeps a click from starting
        // something else in the middle of the work.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sincePaint_.start();
    }
}

// Returns a step function that may be called from another thread and after the dialog that started
// the mail has closed. Each call only queues its numbers to the user-interface thread, where the
// dialog is created, moved and removed. The relay is held by the function and by each queued call,
// so it lasts until the last of them is gone.
BackupSteps packingProgress(QWidget* window)
{
    // Touched on the user-interface thread only.
    struct Relay {
        // Guarded pointers: a window closed during the packing turns them null, and the later
        // steps then do nothing.
        QPointer<QWidget> window;
        QPointer<QProgressDialog> dialog;
        // Set by the finishing step. Steps that are still delivered after it would otherwise open
        // a new dialog that nothing removes.
        bool over = false;
    };
    auto relay = std::make_shared<Relay>();
    relay->window = window;
    return [relay](qint64 done, qint64 total) {
        // With the application object as the target, the queued call runs in the thread of the
        // user interface. done and total are captured by value, because the caller has moved on by
        // then.
        QMetaObject::invokeMethod(qApp, [relay, done, total] {
            Relay& r = *relay;
            if (r.over) return;
            // A total of 0 means the end here, unlike in BackupProgress::step, where it means that
            // the extent is unknown.
            if (total <= 0 || done >= total) {
                r.over = true;
                if (r.dialog) r.dialog->deleteLater();
                return;
            }
            if (!r.dialog) {
                if (!r.window || !r.window->isVisible()) return;
                r.dialog = new QProgressDialog(S("正在压缩备份文件，准备发送邮件..."), QString(), 0, 1000, r.window);
                r.dialog->setObjectName(S("PackingProgress"));
                r.dialog->setWindowTitle(S("系统信息"));
                // The user goes on working while the file is packed, so this dialog blocks
                // nothing.
                r.dialog->setWindowModality(Qt::NonModal);
                r.dialog->setMinimumDuration(0);
                r.dialog->setAutoClose(false);
                r.dialog->setAutoReset(false);
                r.dialog->show();
            }
            r.dialog->setValue(int(qMin<qint64>(1000, done * 1000 / total)));
        }, Qt::QueuedConnection);
    };
}

// ---------------------------------------------------------------- TF_Bf

TF_Bf::TF_Bf(QString setPath, QWidget* parent) : QDialog(parent), setPath_(std::move(setPath))
{
    setObjectName(S("F_Bf"));
    setWindowTitle(S("数据备份"));
    // Both folder buttons go through this function object, so another way of choosing can be put
    // in its place.
    chooseFolder = [this](const QString& start) { return pickFolder(this, start); };

    auto* manual = new QGroupBox(S("手动备份"), this);
    Edit1 = makeEdit(manual, "Edit1");
    SpeedButton1 = makeButton(manual, "SpeedButton1", S("..."));
    SpeedButton1->setFixedWidth(32);
    Button1 = makeButton(manual, "Button1", S("开始备份"));
    auto* mg = new QGridLayout(manual);
    mg->addWidget(new QLabel(S("请选择备份的路径："), manual), 0, 0);
    mg->addWidget(Edit1, 0, 1);
    mg->addWidget(SpeedButton1, 0, 2);
    mg->addWidget(Button1, 0, 3);
    mg->addWidget(note(manual, S("建议用户每天都要做数据库备份。将备份好的文件保存好。")), 1, 0, 1, 4);
    mg->addWidget(note(manual, S("备份数据库时请不要操作其它功能！"), true), 2, 0, 1, 4);

    auto* timed = new QGroupBox(S("自动备份"), this);
    CheckBox1 = makeCheck(timed, "CheckBox1", S("启用自动备份功能"));
    CheckBox2 = makeCheck(timed, "CheckBox2", S("软件退出时提示备份"));
    AdvEdit2 = makeEdit(timed, "AdvEdit2");
    SpeedButton2 = makeButton(timed, "SpeedButton2", S("..."));
    SpeedButton2->setFixedWidth(32);
    AdvEdit3 = makeEdit(timed, "AdvEdit3");
    AdvEdit3->setValidator(new QIntValidator(0, 1193, AdvEdit3));
    AdvEdit3->setFixedWidth(60);
    CheckBox3 = makeCheck(timed, "CheckBox3", S("备份后上传备份文件至邮箱"));
    AdvEdit8 = makeEdit(timed, "AdvEdit8");
    AdvEdit8->setMaxLength(500);
    auto* tg = new QGridLayout(timed);
    tg->addWidget(CheckBox1, 0, 0, 1, 2);
    tg->addWidget(CheckBox2, 0, 2, 1, 2);
    tg->addWidget(new QLabel(S("请选择备份的路径："), timed), 1, 0);
    tg->addWidget(AdvEdit2, 1, 1, 1, 2);
    tg->addWidget(SpeedButton2, 1, 3);
    auto* hours = new QHBoxLayout;
    hours->addWidget(new QLabel(S("每隔"), timed));
    hours->addWidget(AdvEdit3);
    hours->addWidget(new QLabel(S("个小时备份一次"), timed));
    hours->addStretch();
    tg->addLayout(hours, 2, 0, 1, 4);
    tg->addWidget(CheckBox3, 3, 0, 1, 4);
    tg->addWidget(new QLabel(S("接收邮箱地址："), timed), 4, 0);
    tg->addWidget(AdvEdit8, 4, 1, 1, 3);
    tg->addWidget(note(timed, S("多个收件人请用分号隔开。")), 5, 1, 1, 3);

    auto* mail = new QGroupBox(S("发送邮箱"), this);
    AdvEdit4 = makeEdit(mail, "AdvEdit4");
    AdvEdit4->setMaxLength(200);
    AdvEdit5 = makeEdit(mail, "AdvEdit5");
    // The range of TCP ports. An empty field is still possible while typing, and Button2Click
    // deals with it.
    AdvEdit5->setValidator(new QIntValidator(1, 65535, AdvEdit5));
    AdvEdit5->setFixedWidth(60);
    AdvEdit6 = makeEdit(mail, "AdvEdit6");
    AdvEdit6->setMaxLength(200);
    AdvEdit7 = makeEdit(mail, "AdvEdit7", true);
    AdvEdit7->setMaxLength(200);
    auto* eg = new QGridLayout(mail);
    eg->addWidget(new QLabel(S("发送服务器："), mail), 0, 0);
    eg->addWidget(AdvEdit4, 0, 1);
    eg->addWidget(new QLabel(S("端口："), mail), 0, 2);
    eg->addWidget(AdvEdit5, 0, 3);
    eg->addWidget(new QLabel(S("邮箱账号："), mail), 1, 0);
    eg->addWidget(AdvEdit6, 1, 1, 1, 3);
    eg->addWidget(new QLabel(S("邮箱密码："), mail), 2, 0);
    eg->addWidget(AdvEdit7, 2, 1, 1, 3);
    eg->addWidget(note(mail, S("密码加密保存，只通过加密连接发送。")), 3, 1, 1, 3);

    Button2 = makeButton(this, "Button2", S("保存"));
    Button3 = makeButton(this, "Button3", S("保存并测试发送"));
    Button4 = makeButton(this, "Button4", S("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(manual);
    lay->addWidget(timed);
    lay->addWidget(mail);
    lay->addLayout(buttons);
    resize(560, 520);

    // The boxes are filled before the signals are connected, and the manual path Edit1 starts
    // empty because it is not among the settings.
    const BackupSettings b = readBackupSettings(IniFile::sysSetup());
    CheckBox1->setChecked(b.CheckBox1);
    CheckBox2->setChecked(b.CheckBox2);
    AdvEdit2->setText(b.AdvEdit2);
    AdvEdit3->setText(QString::number(b.AdvEdit3));
    CheckBox3->setChecked(b.CheckBox3);
    AdvEdit8->setText(b.AdvEdit8);
    AdvEdit4->setText(b.mail.host);
    AdvEdit5->setText(QString::number(b.mail.port));
    AdvEdit6->setText(b.mail.user);
    // The stored password is not put into the field; the placeholder only tells that there is one.
    if (!b.mail.password.isEmpty()) AdvEdit7->setPlaceholderText(S("（已保存）"));

    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const QString d = chooseFolder(Edit1->text().trimmed());
        // Cancelling gives an empty path, and the one already typed is then kept.
        if (!d.isEmpty()) Edit1->setText(d);
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        const QString d = chooseFolder(AdvEdit2->text().trimmed());
        if (!d.isEmpty()) AdvEdit2->setText(d);
    });
    // Written at the moment of the click, without the save button. Button2Click accordingly does
    // not copy this box into its record.
    connect(CheckBox2, &QCheckBox::clicked, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        setExitBackupOffer(ini, on);
    });
    connect(Button1, &QPushButton::clicked, this, &TF_Bf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, &TF_Bf::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

// Backs up to the folder typed in Edit1, saved or not. The file name is settled first, so a path
// that is refused is reported before the work begins. The screen closes only after a success.
void TF_Bf::Button1Click()
{
    QString file;
    try {
        file = manualBackupFile(Edit1->text(), QDateTime::currentDateTime());
    } catch (const std::invalid_argument& e) {
        // An unusable path is a matter of input, so it is shown as a notice; failures of the
        // backup itself are shown as errors.
        messages().info(QString::fromUtf8(e.what()));
        return;
    }
    try {
        WaitCursor wait;
        // Declared inside the try block, so the progress dialog and the wait cursor are gone
        // before a message box opens, on success and on failure alike.
        BackupProgress progress(this, S("正在备份数据库，请稍候..."));
        backupSetFile(setPath_, file, progress.steps());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    messages().info(S("备份完成！"));
    accept();
}

// Saves the timed backup and mail settings. The result tells Button3Click whether it may go on; on
// false the message has already been shown and the fields are unchanged.
bool TF_Bf::Button2Click()
{
    BackupSettings b;
    b.CheckBox1 = CheckBox1->isChecked();
    b.AdvEdit2 = AdvEdit2->text();
    b.AdvEdit3 = AdvEdit3->text().toInt();
    b.CheckBox3 = CheckBox3->isChecked();
    b.AdvEdit8 = AdvEdit8->text();
    b.mail.host = AdvEdit4->text();
    // Empty or unreadable text converts to 0 and becomes port 25, the standard SMTP port; 465 is
    // taken as typed.
    b.mail.port = AdvEdit5->text().toInt() > 0 ? AdvEdit5->text().toInt() : 25;
    b.mail.user = AdvEdit6->text();
    IniFile ini = IniFile::sysSetup();
    // An empty password field keeps the stored password.
    b.mail.password = AdvEdit7->text().isEmpty() ? backupMailSettings(ini).password : AdvEdit7->text();
    try {
        saveBackupSettings(ini, b);
    } catch (const std::exception& e) {
        messages().info(QString::fromUtf8(e.what()));
        return false;
    }
    // The typed password does not stay on the screen. Saving again with the field empty keeps the
    // stored one, so clearing it loses nothing.
    AdvEdit7->clear();
    if (!b.mail.password.isEmpty()) AdvEdit7->setPlaceholderText(S("（已保存）"));
    messages().info(S("保存成功！"));
    return true;
}

// Saves the settings, makes a fresh backup and mails it, so the test goes through the same stored
// settings as they will be read later. A refused save or recipient list ends it before a backup is
// made.
void TF_Bf::Button3Click()
{
    if (!Button2Click()) return;
    // The test sends to the recipients as typed, also with CheckBox3 unticked.
    const QString why = checkRecipients(AdvEdit8->text());
    if (!why.isEmpty()) {
        messages().info(why);
        return;
    }
    // Opened after the save, so that it reads what Button2Click has just written.
    const IniFile ini = IniFile::sysSetup();
    try {
        // The test uses the folder of the automatic backup and not Edit1, the one for manual
        // backups.
        const QString file = manualBackupFile(AdvEdit2->text(), QDateTime::currentDateTime());
        {
            // The inner block closes the backup dialog before the mail is prepared, so it does not
            // stand beside the packing dialog.
            WaitCursor wait;
            BackupProgress progress(this, S("正在备份数据库，请稍候..."));
            backupSetFile(setPath_, file, progress.steps());
        }
        // The password has to come from the file, because Button2Click has already emptied the
        // field.
        const MailSettings m = backupMailSettings(ini);
        auto mail = std::make_unique<TEmail>();
        mail->SetHost(m.host);
        mail->SetPort(m.port);
        mail->SetUserName(m.user);
        mail->SetPassword(m.password);
        mail->SetToAddress(AdvEdit8->text());
        mail->SetFileName(file);
        mail->SetCaFile(m.caFile);
        // The packing dialog is attached to the parent window where there is one, so closing this
        // screen does not take the progress away.
        mail->SetPackingSteps(packingProgress(parentWidget() ? parentWidget() : this));
        // Ownership passes to Start; mail is empty afterwards and must not be used again.
        TEmail::Start(std::move(mail));
    } catch (const std::exception&) {
        messages().info(S("备份数据库失败！"));
        return;
    }
    messages().info(S("邮件已经发送，请稍后查看邮箱！"));
}

// ---------------------------------------------------------------- TF_AutoBf

TF_AutoBf::TF_AutoBf(QString setPath, QWidget* parent) : QDialog(parent), setPath_(std::move(setPath))
{
    setObjectName(S("F_AutoBf"));
    setWindowTitle(S("备份数据"));
    // Proposes the given name in the backup folder. The file dialog does not ask about
    // overwriting, and the chosen path goes through exitBackupFile before it is written.
    chooseFile = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, S("备份数据"), QDir(AppPaths::backupDir()).filePath(proposed), S("数据备份文件 (*.Dat)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    Label1 = new QLabel(S("备份提示"), this);
    Label1->setObjectName(S("Label1"));
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    Label1->setFont(f);
    CheckBox1 = makeCheck(this, "CheckBox1", S("软件退出时显示该窗口"));
    CheckBox1->setChecked(true);
    Button1 = makeButton(this, "Button1", S("备份"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(note(this, S("为了保证数据安全，建议您在退出软件前备份数据库，并将备份文件妥善保存。")));
    lay->addStretch();
    lay->addLayout(buttons);
    resize(420, 180);
    // Stores the same setting as CheckBox2 in TF_Bf, at once and whether or not a backup follows.
    connect(CheckBox1, &QCheckBox::clicked, this, [](bool on) {
        IniFile ini = IniFile::sysSetup();
        setExitBackupOffer(ini, on);
    });
    connect(Button1, &QPushButton::clicked, this, &TF_AutoBf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Makes the backup offered on leaving the program. A cancelled file choice or a failure keeps the
// window open, so the user can try again or leave with Button2.
void TF_AutoBf::Button1Click()
{
    // The proposed name is derived from the present time, so each click offers a new one.
    const QString chosen = chooseFile(backupNameStamp(QDateTime::currentDateTime()));
    if (chosen.isEmpty()) return;
    try {
        WaitCursor wait;
        BackupProgress progress(this, S("正在备份数据库，请稍候..."));
        backupSetFile(setPath_, exitBackupFile(chosen), progress.steps());
    } catch (const std::exception& e) {
        messages().error(QString::fromUtf8(e.what()));
        return;
    }
    messages().info(S("备份完成！"));
    accept();
}

// ---------------------------------------------------------------- TF_Restore

TF_Restore::TF_Restore(DbConnection& db, UseLogWriter writeUseLog, QWidget* parent)
    : QDialog(parent), db_(db), log_(std::move(writeUseLog))
{
    setObjectName(S("F_Restore"));
    setWindowTitle(S("数据恢复"));
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, S("数据恢复"), AppPaths::backupDir(), S("数据备份文件 (*.Dat *.zipx)"));
    };
    Edit1 = makeEdit(this, "Edit1");
    SpeedButton1 = makeButton(this, "SpeedButton1", S("..."));
    SpeedButton1->setFixedWidth(32);
    Button1 = makeButton(this, "Button1", S("开始恢复"));
    Button2 = makeButton(this, "Button2", S("退出(Esc)"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("请选择恢复的文件："), this));
    row->addWidget(Edit1, 1);
    row->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(note(this, S("注意：恢复数据库将用备份文件中的数据替换当前正在使用的全部数据！"), true));
    lay->addWidget(note(this, S("恢复完成后必须重新启动软件。")));
    lay->addLayout(row);
    lay->addStretch();
    lay->addLayout(buttons);
    resize(520, 180);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const QString f = chooseFile();
        if (!f.isEmpty()) Edit1->setText(f);
    });
    connect(Button1, &QPushButton::clicked, this, &TF_Restore::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs the restore on the open connection with the path as it stands in Edit1. Both outcomes close
// the screen: accepted after a success, rejected after a failure.
void TF_Restore::Button1Click()
{
    RestoreOptions o;
    o.progress = [](int copied, int total) {
        // The multiplication is done in 64 bits, and 30 of 120 gives 25%. A total of 0 shows 0%
        // instead of dividing by zero.
        showStatus(S("正在恢复数据库：%1%").arg(total > 0 ? qint64(copied) * 100 / total : 0));
        return true;
    };
    try {
        WaitCursor wait;
        Restore::run(db_, Edit1->text(), log_, o);
    } catch (const std::exception& e) {
        // The progress text is cleared first, so that no percentage stands in the status bar
        // behind the message.
        showStatus(QString());
        messages().info(QString::fromUtf8(e.what()));
        reject();
        return;
    }
    showStatus(QString());
    messages().info(Restore::doneText());
    accept();
}

// ---------------------------------------------------------------- TF_Set_Initialization

TF_Set_Initialization::TF_Set_Initialization(DbConnection& db, QString useName, QWidget* parent)
    : QDialog(parent), db_(db), useName_(std::move(useName))
{
    setObjectName(S("F_Set_Initialization"));
    setWindowTitle(S("系统初始化"));
    using Initialization::Mode;
    // Buttons and modes are matched by index, and Button1Click repeats the same pairing by hand. A
    // change of order here has to be made there as well.
    QRadioButton** radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    const Mode modes[] = {Mode::KeepBasics, Mode::KeepAdmin, Mode::KeepStock, Mode::Period};
    auto* box = new QGroupBox(S("初始化方式"), this);
    auto* bl = new QVBoxLayout(box);
    for (int i = 0; i < 4; ++i) {
        *radios[i] = new QRadioButton(Initialization::caption(modes[i]), box);
        (*radios[i])->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        bl->addWidget(*radios[i]);
    }
    // The choice at the start is the mode that Button1Click falls back to when none of the other
    // three is checked.
    RadioButton1->setChecked(true);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), box);
    DateTimePicker1->setObjectName(S("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(QDate::currentDate(), box);
    DateTimePicker2->setObjectName(S("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(S("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        // The dates belong to the fourth mode only, so they stay disabled until RadioButton4 is
        // chosen.
        d->setEnabled(false);
    }
    auto* dates = new QHBoxLayout;
    dates->addSpacing(20);
    dates->addWidget(new QLabel(S("营业时间"), box));
    dates->addWidget(DateTimePicker1);
    dates->addWidget(new QLabel(S("至"), box));
    dates->addWidget(DateTimePicker2);
    dates->addStretch();
    bl->addLayout(dates);
    // toggled fires in both directions, so choosing another mode disables the dates again.
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
    });
    Button1 = makeButton(this, "Button1", S("确定"));
    Button2 = makeButton(this, "Button2", S("退出"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addWidget(note(this, S("初始化数据库之前请先备份数据库"), true));
    lay->addLayout(buttons);
    resize(440, 260);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Initialization::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the chosen button into a mode and runs the initialization without a further question.
// After a failure the screen stays open with its choices, unlike TF_Restore.
void TF_Set_Initialization::Button1Click()
{
    using Initialization::Mode;
    const Mode mode = RadioButton2->isChecked()   ? Mode::KeepAdmin
                      : RadioButton3->isChecked() ? Mode::KeepStock
                      : RadioButton4->isChecked() ? Mode::Period
                                                  : Mode::KeepBasics;
    try {
        WaitCursor wait;
        // Both dates are passed in each mode, also when the pickers are disabled and still hold
        // today's date.
        Initialization::run(db_, mode, DateTimePicker1->date(), DateTimePicker2->date(), useName_, [](int done, int total) {
            showStatus(S("正在初始化数据库：%1/%2").arg(done).arg(total));
        });
    } catch (const std::exception& e) {
        showStatus(QString());
        messages().saveFailed(QString::fromUtf8(e.what()));
        return;
    }
    showStatus(QString());
    messages().info(Initialization::doneText());
    accept();
}

// Ties each screen name to a function that builds the screen. The functions run when a screen is
// opened, so the connection, its path and the user name are those of that moment and not of the
// registration.
void registerMaintenanceScreens()
{
    screens().registerScreen(QStringLiteral("F_Bf"), [](const OpenRequest& q) -> QWidget* {
        return new TF_Bf(DM()->ADOConnection1().path(), q.parent);
    });
    screens().registerScreen(QStringLiteral("F_AutoBf"), [](const OpenRequest& q) -> QWidget* {
        return new TF_AutoBf(DM()->ADOConnection1().path(), q.parent);
    });
    screens().registerScreen(QStringLiteral("F_Restore"), [](const OpenRequest& q) -> QWidget* {
        // The log writer looks up the data module at each call instead of holding a pointer to it.
        return new TF_Restore(DM()->ADOConnection1(), [](const QString& t) { DM()->WriteUseLog(t); }, q.parent);
    });
    screens().registerScreen(QStringLiteral("F_Set_Initialization"), [](const OpenRequest& q) -> QWidget* {
        // The screen keeps the name in a member of its own, so a later change in the session does
        // not reach a screen that is already open.
        return new TF_Set_Initialization(DM()->ADOConnection1(), session().UseName, q.parent);
    });
}
