/*
 * Checks how passwords are kept in settings: encrypted under a key file, stored as text with the
 * prefix enc1:, and refused when altered or read with another key. Each test that stores something
 * makes a TestHome first, since the key belongs to the program folder; two homes in turn give two
 * keys. The last test covers the loading of the cipher library itself.
 */
#include "core/CryptoLibrary.h"
#include "core/IniFile.h"
#include "core/SecretStore.h"

#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(SecretStore, RoundTripOfTextsWithAFreshNonceEachTime)
{
    TestHome home;
    for (const QString& plain : {QString(), QStringLiteral("secret"), QStringLiteral("口令 with 'quotes'; and = signs")}) {
        SCOPED_TRACE(plain.toStdString());
        const QString a = SecretStore::protect(plain);
        const QString b = SecretStore::protect(plain);
        EXPECT_TRUE(SecretStore::isProtected(a));
        // The same text gives two different stored values, and both must still open to it.
        EXPECT_NE(a, b);
        if (!plain.isEmpty()) EXPECT_FALSE(a.contains(plain));
        EXPECT_EQ(SecretStore::unprotect(a), plain);
        EXPECT_EQ(SecretStore::unprotect(b), plain);
    }
}

TEST(SecretStore, KeyFileIsTheOwnersOnlyAndKeptAcrossUses)
{
    TestHome home;
    const QString stored = SecretStore::protect(QStringLiteral("pw"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(SecretStore::keyFile()).constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(SecretStore::keyFile()).size(), 32);
    EXPECT_EQ(SecretStore::unprotect(stored), QStringLiteral("pw"));
}

TEST(SecretStore, AlteredValueOrOtherKeyIsRefused)
{
    QString stored;
    {
        TestHome home;
        stored = SecretStore::protect(QStringLiteral("pw-123"));
        // The five characters of enc1: are taken off, as the rest is plain base64.
        QByteArray blob = QByteArray::fromBase64(stored.mid(5).toLatin1());
        for (int at : {0, 13, int(blob.size()) - 1}) {  // nonce, ciphertext, tag
            QByteArray bad = blob;
            // One flipped bit in any of the three parts must make the whole value fail, rather
            // than give back a changed password.
            bad[at] = char(bad[at] ^ 0x01);
            EXPECT_THROW(SecretStore::unprotect("enc1:" + QString::fromLatin1(bad.toBase64())), SecretError) << at;
        }
        // AAAA is valid base64 but decodes to just three bytes, so the refusal must come from the
        // length or the check, not from the decoding.
        EXPECT_THROW(SecretStore::unprotect(QStringLiteral("enc1:AAAA")), SecretError);
    }
    TestHome other;  // another program folder, another key
    EXPECT_THROW(SecretStore::unprotect(stored), SecretError);
}

TEST(SecretStore, PlainValueIsReadAsItStandsAndWrittenProtected)
{
    TestHome home;
    IniFile ini(home.file("SysSetup.ini"));
    ini.WriteString("Server", "S_Pass", "old-plain");
    EXPECT_EQ(SecretStore::read(ini, "Server", "S_Pass"), QStringLiteral("old-plain"));
    EXPECT_EQ(SecretStore::read(ini, "Server", "Missing", "def"), QStringLiteral("def"));

    // Reading and writing back is how an old plain entry becomes a protected one; the file is then
    // read raw to see that the plain text is gone from it.
    SecretStore::write(ini, "Server", "S_Pass", SecretStore::read(ini, "Server", "S_Pass"));
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("old-plain"));
    EXPECT_TRUE(text.contains("S_Pass=enc1:"));
    // A second IniFile on the same path shows that the value can be read back from disk, not just
    // from the first object.
    IniFile again(home.file("SysSetup.ini"));
    EXPECT_EQ(SecretStore::read(again, "Server", "S_Pass"), QStringLiteral("old-plain"));
}

TEST(SecretStore, ACipherLibraryThatCannotServeIsAReadableFailureEachTime)
{
    // Not there at all, or there without the cipher functions.
    for (const char* soname : {"libqutovu-no-crypto.so.3", "libz.so.1"}) {
        SCOPED_TRACE(soname);
        // The second attempt shows that a failed load leaves nothing behind that would pass for a
        // loaded library.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                cryptoLibrary(soname);
                FAIL() << "loaded a library that cannot serve";
            } catch (const SecretError& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法加载加密组件 ") + QLatin1String(soname)))
                    << e.what();
            }
        }
    }
    // Successful calls share one library object.
    EXPECT_EQ(&cryptoLibrary(), &cryptoLibrary());
}
