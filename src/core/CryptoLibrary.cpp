/*
 * Loads the table of libcrypto functions for one soname and turns a failed load into a SecretError
 * carrying the reason.
 */
#include "CryptoLibrary.h"

#include "SecretStore.h"

const CryptoLibrary& cryptoLibrary(const char* soname)
{
    return QUTOVU_LOAD_TABLE(CryptoLibrary, QUTOVU_CRYPTO_FUNCTIONS, soname, [soname](const QString& why) {
        throw SecretError(QStringLiteral("无法加载加密组件 %1（请安装 OpenSSL 的 libcrypto）：%2")
                              .arg(QString::fromLatin1(soname), why)
                              .toStdString());
    });
}
