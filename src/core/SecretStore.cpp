/*
 * Encrypts secrets for the settings file and decrypts them again with AES-256-GCM. Writing goes
 * through protect, which fetches or creates the key, draws a nonce and joins nonce, ciphertext and
 * tag behind the mark; reading goes through unprotect, which takes the same layout apart. The key
 * is read from its file at each call, and nothing is cached here. Failures surface as SecretError,
 * whose texts name the problem but carry no value.
 */
#include "SecretStore.h"

#include "AppPaths.h"
#include "CryptoLibrary.h"
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A key of any other length is refused, since the cipher reads exactly 32 bytes from the buffer.
QByteArray readKeyFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw SecretError("the secret key file cannot be read");
    QByteArray key = f.readAll();
    if (key.size() != kKeyLen) throw SecretError("the secret key file is damaged");
    return key;
}

// The key of the program folder; made (0600, never replaced) when missing.
QByteArray key() {
    const QString path = SecretStore::keyFile();
    const QByteArray native = QFile::encodeName(path);
    if (QFileInfo::exists(path)) return readKeyFile(path);
    unsigned char raw[kKeyLen];
    if (cryptoLibrary().RAND_bytes(raw, kKeyLen) != 1) throw SecretError("no random key could be made");
    // O_EXCL makes creation fail when the file has appeared since the check above, so a key
    // already in use by another process is not overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == EEXIST) return readKeyFile(path);  // made meanwhile by another process
        throw SecretError("the secret key file cannot be written");
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // The key must be on disk before anything is encrypted with it; a value whose key was lost in
    // a crash could not be decrypted again.
    const bool ok = ::write(fd, raw, kKeyLen) == kKeyLen && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written file left behind would be refused as damaged at every later call.
    if (!ok) {
        ::unlink(native.constData());
        throw SecretError("the secret key file cannot be written");
    }
    return QByteArray(reinterpret_cast<const char*>(raw), kKeyLen);
}

const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

}  // namespace

namespace SecretStore {

QString keyFile() { return AppPaths::file(QStringLiteral("Secret.key")); }

bool isProtected(const QString& stored) { return stored.startsWith(QLatin1String(kMark)); }

QString protect(const QString& plain) {
    const CryptoLibrary& c = cryptoLibrary();
    const QByteArray k = key();
    const QByteArray text = plain.toUtf8();
    // GCM must not use a nonce twice under one key, so each call draws a new one; the same text is
    // therefore stored differently each time.
    QByteArray nonce(kNonceLen, '\0');
    if (c.RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLen) != 1)
        throw SecretError("no random nonce could be made");
    // The context is freed on the throwing paths too.
    CipherCtx ctx(c.EVP_CIPHER_CTX_new(), c.EVP_CIPHER_CTX_free);
    QByteArray out(text.size() + kTagLen, '\0');
    int len = 0, fin = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The order matters: cipher first, then the nonce length, then key and nonce. The tag exists
    // only after the final step and is written right behind the ciphertext.
    if (!ctx || c.EVP_EncryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1 ||
        c.EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(k), u(nonce)) != 1 ||
        c.EVP_EncryptUpdate(ctx.get(), o, &len, u(text), int(text.size())) != 1 ||
        c.EVP_EncryptFinal_ex(ctx.get(), o + len, &fin) != 1 ||
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, o + len + fin) != 1)
        throw SecretError("the value could not be protected");
    out.resize(len + fin + kTagLen);
    // A password of 5 bytes gives 12 + 5 + 16 = 33 bytes, which is 44 base64 characters, or 49
    // with the mark.
    return QLatin1String(kMark) + QString::fromLatin1((nonce + out).toBase64());
}

QString unprotect(const QString& stored) {
    if (!isProtected(stored)) return stored;
    const QByteArray blob = QByteArray::fromBase64(stored.mid(int(qstrlen(kMark))).toLatin1());
    // Exactly 28 bytes is valid: it is an empty text.
    if (blob.size() < kNonceLen + kTagLen) throw SecretError("a protected value is damaged");
    const CryptoLibrary& c = cryptoLibrary();
    const QByteArray k = key();
    const QByteArray nonce = blob.left(kNonceLen);
    const QByteArray cipher = blob.mid(kNonceLen, blob.size() - kNonceLen - kTagLen);
    QByteArray tag = blob.right(kTagLen);
    CipherCtx ctx(c.EVP_CIPHER_CTX_new(), c.EVP_CIPHER_CTX_free);
    QByteArray out(cipher.size() + 16, '\0');
    int len = 0, fin = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The tag is set before the final step, which compares it. Until that step succeeds the bytes
    // in `out` are unverified, so they are dropped by the throw.
    if (!ctx || c.EVP_DecryptInit_ex(ctx.get(), c.EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1 ||
        c.EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(k), u(nonce)) != 1 ||
        c.EVP_DecryptUpdate(ctx.get(), o, &len, u(cipher), int(cipher.size())) != 1 ||
        c.EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) != 1 ||
        c.EVP_DecryptFinal_ex(ctx.get(), o + len, &fin) != 1)
        throw SecretError("a protected value does not match its key");
    out.resize(len + fin);
    return QString::fromUtf8(out);
}

QString read(const IniFile& ini, const QString& section, const QString& key, const QString& def) {
    // The default is returned as given, without passing through unprotect.
    if (!ini.ValueExists(section, key)) return def;
    return unprotect(ini.ReadString(section, key, def));
}

void write(IniFile& ini, const QString& section, const QString& key, const QString& plain) {
    // protect runs first, so when it throws the settings keep their earlier value.
    ini.WriteString(section, key, protect(plain));
}

}  // namespace SecretStore
