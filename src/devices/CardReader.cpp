#include "CardReader.h"

#include "core/AppPaths.h"

#include <QFile>

namespace {
std::unique_ptr<ICardReader> (*g_factory)(CardKind) = nullptr;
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
    if (!readImage(cardKey, n) || n.isEmpty()) return CardCode::NoCard;
    // The card gives its memory only after its key was verified.
    if (!verified_) return CardCode::WrongKey;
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
