#pragma once
// The backup of the open account set: the backup file itself, the ".zipx"
// packing of the backup e-mail, the e-mail thread TEmail and the timed
// backup the main window's timer runs.

#include "db/DbConnection.h"
#include "core/IniFile.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// Told the steps of a backup or a packing as they pass: done of total
// (pages, bytes); a total of 0 when it is not known (the server's tool).
using BackupSteps = std::function<void(qint64 done, qint64 total)>;

// "2024_3_5_9_7": year, month, day, hour and minute without leading zeros.
QString backupNameStamp(const QDateTime& now);

// Online backup of the open database into `file` (on the server engine a
// pg_dump of the set's database in its custom format). The copy is written under
// a temporary name beside it and renamed when complete, so that a failed
// backup never leaves a broken file under the final name; an existing file
// of that name is replaced. The file is its owner's alone (0600). Throws DbError on failure. `steps` is told the
// pages copied after each step of the copy (and ticks, without a total,
// while the server's tool runs).
void backupDatabase(DbConnection& db, const QString& file, const BackupSteps& steps = {});

// ".zipx": 4 bytes little-endian length (low 32 bits) + one zlib stream at
// level 9. On success `result` is file + ".zipx"; on any failure nothing
// raises and `result` is `file` unchanged. `steps` is told the bytes
// packed as it goes (on the calling thread).
void PackFileZipx(const QString& file, QString& result, const BackupSteps& steps = {});
// Inflates x.zipx into x (replacing it); `result` is x. Throws
// std::runtime_error on a missing or damaged file.
void UnpackFileZipx(const QString& file, QString& result);
// Inflates `file` into `target` (replacing it; the owner's alone). Throws
// std::runtime_error like UnpackFileZipx.
void unpackZipxTo(const QString& file, const QString& target);

// The mail settings of the backup e-mail (SysSetup.ini [F_Bf]).
struct MailSettings {
    QString host;
    int port = 25;
    QString user;      // also the sender address
    QString password;  // sent only over TLS
    QString caFile;    // certificates to trust besides the system's (SmtpCaFile)
};
// The password is read through the secret store (a clear value written
// before it was protected is read as it stands).
MailSettings backupMailSettings(const IniFile& sysSetup);

// What the backup window reads and its "保存" writes ([F_Bf]).
struct BackupSettings {
    bool CheckBox1 = false;  // timed backup on
    QString AdvEdit2;        // folder of the timed backups
    int AdvEdit3 = 0;        // hours between them
    bool CheckBox3 = false;  // e-mail each timed backup
    QString AdvEdit8;        // recipients, ';'-separated
    bool CheckBox2 = false;  // offer the exit backup
    MailSettings mail;
};
BackupSettings readBackupSettings(const IniFile& sysSetup);
// Empty when every recipient (split at ';' and ',') has the form
// name@domain and none holds a line break; else the refusal's text.
QString checkRecipients(const QString& recipients);
// "保存": CheckBox1, AdvEdit2, AdvEdit3, CheckBox3 and the mail settings
// (the password protected); AdvEdit8 only while CheckBox3 is ticked.
// Throws std::invalid_argument (nothing written) for bad recipients.
void saveBackupSettings(IniFile& sysSetup, const BackupSettings& s);
// Written at once when the tick box is clicked in either window.
void setExitBackupOffer(IniFile& sysSetup, bool on);

// The manual backup's file: folder + "/" + stamp + ".Dat". An empty folder
// is refused with "请选择备份的路径！" (std::invalid_argument).
QString manualBackupFile(const QString& folder, const QDateTime& now);
// The exit backup's file: the chosen name + ".Dat", always appended.
QString exitBackupFile(const QString& chosen);
// A backup of the set at `setPath` through a connection of its own, so
// that the copy holds the committed data of one moment while others write.
void backupSetFile(const QString& setPath, const QString& file, const BackupSteps& steps = {});

// The backup e-mail thread: given its fields through the setters, started,
// it packs the file, sends it (STARTTLS required, or SMTPS on port 465; a
// server that offers neither gets no password), deletes the packed copy and
// frees itself. It touches no database; a failure goes to the failure
// callback, called on the mail thread.
class TEmail {
public:
    using FailureCallback = std::function<void(const QString&)>;

    void SetHost(const QString& v) { host_ = v; }
    void SetPort(int v) { port_ = v; }
    void SetUserName(const QString& v) { user_ = v; }
    void SetPassword(const QString& v) { password_ = v; }
    void SetToAddress(const QString& v) { to_ = v; }
    void SetFileName(const QString& v) { file_ = v; }
    void SetCaFile(const QString& v) { caFile_ = v; }
    void SetFailureCallback(FailureCallback f) { onFailure_ = std::move(f); }
    // Told the packing's steps on the mail thread, and (total, total) once
    // the packing is over, whether it worked or not.
    void SetPackingSteps(BackupSteps f) { packing_ = std::move(f); }

    // The thread body, run on the calling thread: true when the server
    // took the message.
    bool Execute();
    // Runs Execute on a thread of its own, which frees the object at the end.
    static void Start(std::unique_ptr<TEmail> mail);

private:
    void fail(const QString& why) const;
    int port_ = 25;
    QString host_, password_, to_, user_, file_, caFile_;
    FailureCallback onFailure_;
    BackupSteps packing_;
};

// The timer interval of the timed backup in ms: 0 (off) unless [F_Bf]
// CheckBox1 is set and AdvEdit3 hours is above 0; capped to what an int holds.
int timedBackupInterval(const IniFile& sysSetup);

// The file a timed backup at `now` writes: [F_Bf] AdvEdit2 (a folder or a
// path and name prefix) + the stamp + ".Dat"; a relative name is taken in
// the program folder.
QString timedBackupFileName(const IniFile& sysSetup, const QDateTime& now);

// One tick of the timed backup: the backup file (read through a connection
// of its own on the set of `db`); a failure goes to
// `writeUseLog` as "自动备份数据库失败：" + the error. Then, when [F_Bf]
// CheckBox3 is set, the backup e-mail starts (also after a failed backup)
// with `mailFailed` as its failure callback. Returns the file name.
// `steps` follows the backup, `packing` the e-mail's packing (mail thread).
QString runTimedBackup(const QDateTime& now, const IniFile& sysSetup, DbConnection& db,
                       const std::function<void(const QString&)>& writeUseLog,
                       const TEmail::FailureCallback& mailFailed = {}, const BackupSteps& steps = {},
                       const BackupSteps& packing = {});
