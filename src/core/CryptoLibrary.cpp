#include "CryptoLibrary.h"

#include "SecretStore.h"
#include "SystemLibrary.h"

const CryptoLibrary& cryptoLibrary(const char* soname)
{
#define QUTOVU_CRYPTO_NAME(name) #name,
    static const char* const names[] = {QUTOVU_CRYPTO_FUNCTIONS(QUTOVU_CRYPTO_NAME)};
#undef QUTOVU_CRYPTO_NAME
    return SystemLibrary::table<CryptoLibrary>(
        soname, names,
        [](CryptoLibrary& t, void* const* a) {
            int i = 0;
#define QUTOVU_CRYPTO_FILL(name) t.name = reinterpret_cast<decltype(t.name)>(a[i++]);
            QUTOVU_CRYPTO_FUNCTIONS(QUTOVU_CRYPTO_FILL)
#undef QUTOVU_CRYPTO_FILL
        },
        [soname](const QString& why) {
            throw SecretError(QStringLiteral("无法加载加密组件 %1（请安装 OpenSSL 的 libcrypto）：%2")
                                  .arg(QString::fromLatin1(soname), why)
                                  .toStdString());
        });
}
