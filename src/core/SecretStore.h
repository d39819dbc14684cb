#pragma once
// The one store of the program's secrets at rest (server password, mail and
// SMS passwords). A value is kept as "enc1:" + base64 of nonce (12 bytes) |
// ciphertext | tag (16 bytes), AES-256-GCM with a random key held in the
// file "Secret.key" of the program folder, readable only by its owner
// (made on first use). A value without the mark was written before it was
// protected: it is read as it stands and written protected at the next save.
// Values never go to a log or an error text.

#include <QByteArray>
#include <QString>
#include <stdexcept>

class IniFile;

class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace SecretStore {

inline constexpr const char* kMark = "enc1:";

// The key file of the program folder.
QString keyFile();

bool isProtected(const QString& stored);
// Throws SecretError when the key cannot be made or read.
QString protect(const QString& plain);
// A marked value is decrypted; one that fails (altered, other key) throws
// SecretError. An unmarked value is returned as is.
QString unprotect(const QString& stored);

// The same through a settings file.
QString read(const IniFile& ini, const QString& section, const QString& key, const QString& def = QString());
void write(IniFile& ini, const QString& section, const QString& key, const QString& plain);

}  // namespace SecretStore
