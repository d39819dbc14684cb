/*
 * Narrows the access rights of existing files and folders to their owner, changing the mode only
 * where it differs.
 */
#include "PrivateFiles.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace PrivateFiles {

void narrow(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // lstat sees the link itself; links are skipped because chmod would change their target.
    if (::lstat(p.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    // A file of mode 0644 becomes 0600, one of 0755 becomes 0700.
    if (S_ISDIR(st.st_mode)) {
        if ((st.st_mode & 07777) != S_IRWXU) ::chmod(p.constData(), S_IRWXU);
    } else if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        ::chmod(p.constData(), st.st_mode & S_IRWXU);
    }
}

void narrowProgramFolder()
{
    const QString data = AppPaths::sqlDataDir();
    narrow(data);
    for (const QString& f : QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System)) narrow(data + QLatin1Char('/') + f);
    for (const char* ini : {"SysSetup.ini", "Sys_Setup.ini"}) narrow(AppPaths::file(QString::fromLatin1(ini)));
}

}  // namespace PrivateFiles
