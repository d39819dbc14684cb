/*
 * Reads the number off a member card: open the reader on the configured port, unscramble the card
 * key, present it, read the number and close again. The two read routines at the end drive that
 * sequence through whatever reader makeCardReader hands them, by default one that takes key and
 * number from an image file. That reader's open and verified flags enforce the order of calls.
 * Between reads only the reader factory and the mark of a refused contact card code are kept.
 */
#include "CardReader.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "core/Scramble.h"

#include <QFile>

namespace {
std::unique_ptr<ICardReader> (*g_factory)(CardKind) = nullptr;
// A contact card's code that the card refused, until the settings change.
bool g_codeRefused = false;
}

ImageCardReader::ImageCardReader(CardKind kind, const QString& imagePath)
    : kind_(kind), path_(imagePath.isEmpty() ? defaultImagePath(kind) : imagePath)
{
}

QString ImageCardReader::defaultImagePath(CardKind kind)
{
    return AppPaths::file(kind == CardKind::Contact4442 ? QStringLiteral("IC_Card_4442.img")
                                                        : QStringLiteral("IC_Card_M1.img"));
}

bool ImageCardReader::writeImage(const QString& path, const QByteArray& key, const QString& number)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write("key=" + key.toHex() + "\nnumber=" + number.toUtf8() + "\n");
    return true;
}

// Fills only what the file supplies: an absent line leaves its argument as it was, a repeated one
// overwrites the earlier value. False means the file would not open, which the callers report as
// no card.
bool ImageCardReader::readImage(QByteArray& key, QString& number) const
{
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("key=")) key = QByteArray::fromHex(line.mid(4));
        else if (line.startsWith("number=")) number = QString::fromUtf8(line.mid(7)).trimmed();
    }
    return true;
}

int ImageCardReader::open(int port)
{
    // The image file is not touched here, so a missing card shows up only in verifyKey or
    // readCardNo. Opening again forgets an earlier verification.
    if (port < 0) return CardCode::OpenFailed;
    open_ = true;
    verified_ = false;
    return CardCode::Ok;
}

int ImageCardReader::verifyKey(const QByteArray& key)
{
    if (!open_) return CardCode::NotOpen;
    QByteArray cardKey;
    QString number;
    if (!readImage(cardKey, number)) return CardCode::NoCard;
    if (cardKey != key) return CardCode::WrongKey;
    verified_ = true;
    return CardCode::Ok;
}

int ImageCardReader::readCardNo(QString& number)
{
    if (!open_) return CardCode::NotOpen;
    QByteArray cardKey;
    QString n;
    // An image without a number counts as no card, and this is decided before the key check.
    if (!readImage(cardKey, n) || n.isEmpty()) return CardCode::NoCard;
    // A Mifare One card gives its block only after its sector key; the
    // contact card's memory reads without its code.
    if (!verified_ && kind_ == CardKind::MifareOne) return CardCode::WrongKey;
    number = n;
    return CardCode::Ok;
}

void ImageCardReader::close()
{
    open_ = false;
    verified_ = false;
}

std::unique_ptr<ICardReader> makeCardReader(CardKind kind)
{
    if (g_factory) return g_factory(kind);
    return std::make_unique<ImageCardReader>(kind);
}

void setCardReaderFactory(std::unique_ptr<ICardReader> (*factory)(CardKind)) { g_factory = factory; }

QString cardKeyWord()
{
    const QString w = IniFile::sys_Setup().ReadString(QStringLiteral("IC"), QStringLiteral("KeyWord")).trimmed();
    // A setting of blanks only counts as unset, since it is trimmed first.
    return w.isEmpty() ? QStringLiteral("mbtqxe") : w;
}

void cardSettingsSaved() { g_codeRefused = false; }

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The card key of the settings as hex text: the factory key when none is
// set; false when the stored key cannot be unscrambled.
bool cardKey(const IniFile& ini, const QString& factory, QString& key)
{
    const QString stored = ini.ReadString(S("IC"), S("ICPWD"));
    if (stored.isEmpty()) {
        key = factory;
        return true;
    }
    return Scramble::UnscrambleText(stored, cardKeyWord(), key);
}

}  // namespace

bool ReadCardNo4442(QString& number)
{
    const IniFile ini = IniFile::sys_Setup();
    std::unique_ptr<ICardReader> reader = makeCardReader(CardKind::Contact4442);
    if (reader->open(ini.ReadInteger(S("IC"), S("ICdk"), 0)) != CardCode::Ok) {
        messages().info(S("打开读卡器失败！"));
        return false;
    }
    QString key;
    if (!cardKey(ini, S("ffffff"), key)) {
        messages().info(S("IC卡密码格式不正确，请重新设置IC卡密码！"));
        reader->close();
        return false;
    }
    // Once a code was refused, verifyKey is skipped on later calls until cardSettingsSaved clears
    // the mark.
    if (!g_codeRefused) {
        // Six hex digits make the three bytes of this card's code: "ffffff" becomes FF FF FF.
        // Anything longer is cut off.
        const int v = reader->verifyKey(QByteArray::fromHex(key.left(6).toLatin1()));
        if (v == CardCode::NoCard) {
            messages().info(S("没找到卡片，请插入4442卡！"));
            reader->close();
            return false;
        }
        if (v != CardCode::Ok) {
            g_codeRefused = true;
            messages().info(S("卡片密码错误！"));
        }
    }
    QString n;
    const int rc = reader->readCardNo(n);
    reader->close();
    // With the code withheld, readCardNo is the first to find the reader empty, so the request to
    // insert a card is made here; after an accepted code the same result gets the general read
    // error.
    if (rc == CardCode::NoCard && g_codeRefused) {
        messages().info(S("没找到卡片，请插入4442卡！"));
        return false;
    }
    if (rc != CardCode::Ok) {
        messages().info(S("读IC卡数据失败！"));
        return false;
    }
    number = n.trimmed();
    return true;
}

bool ReadCardNoM1(QString& number)
{
    const IniFile ini = IniFile::sys_Setup();
    std::unique_ptr<ICardReader> reader = makeCardReader(CardKind::MifareOne);
    if (reader->open(ini.ReadInteger(S("IC"), S("ICdk"), 0)) != CardCode::Ok) {
        messages().info(S("打开读卡器失败！"));
        return false;
    }
    QString key;
    if (!cardKey(ini, S("ffffffffffff"), key)) {
        messages().info(S("IC卡密码格式不正确，请重新设置IC卡密码！"));
        reader->close();
        return false;
    }
    // The whole key is presented, twelve hex digits giving six bytes for the factory key, and on
    // each call: no refusal is remembered for this kind of card.
    const int v = reader->verifyKey(QByteArray::fromHex(key.toLatin1()));
    if (v == CardCode::NoCard) {
        messages().info(S("没有发现IC卡或读卡器关闭！"));
        reader->close();
        return false;
    }
    if (v != CardCode::Ok) {  // the sector refused its key: no message
        reader->close();
        return false;
    }
    QString n;
    const bool ok = reader->readCardNo(n) == CardCode::Ok;
    reader->close();
    if (!ok) {
        messages().info(S("读IC卡失败！"));
        return false;
    }
    number = n.trimmed();
    return true;
}
