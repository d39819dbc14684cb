#pragma once
// Member-card readers: the contact SLE4442 reader and the RF Mifare One
// reader, as the program calls them (open, verify the card key, read the
// card number, close). The reader libraries are not available on this
// platform; the stand-in reads a card image file from the program folder
// (IC_Card_4442.img / IC_Card_M1.img), whose lines are "key=<hex>" and
// "number=<card number>"; no file means no card on the reader.

#include <QByteArray>
#include <QString>
#include <memory>

enum class CardKind { Contact4442 = 0, MifareOne = 1 };

namespace CardCode {
constexpr int Ok = 0;
constexpr int OpenFailed = -1;
constexpr int NoCard = -2;
constexpr int WrongKey = -3;
constexpr int NotOpen = -4;
}  // namespace CardCode

class ICardReader {
public:
    virtual ~ICardReader() = default;
    virtual int open(int port) = 0;
    virtual int verifyKey(const QByteArray& key) = 0;
    virtual int readCardNo(QString& number) = 0;
    virtual void close() = 0;
};

class ImageCardReader : public ICardReader {
public:
    explicit ImageCardReader(CardKind kind, const QString& imagePath = QString());
    int open(int port) override;
    int verifyKey(const QByteArray& key) override;
    int readCardNo(QString& number) override;
    void close() override;

    static QString defaultImagePath(CardKind kind);
    // Writes a card image (for set-up and tests).
    static bool writeImage(const QString& path, const QByteArray& key, const QString& number);

private:
    bool readImage(QByteArray& key, QString& number) const;
    CardKind kind_;
    QString path_;
    bool open_ = false;
    bool verified_ = false;
};

// The reader of a kind the program uses; replaceable for tests.
std::unique_ptr<ICardReader> makeCardReader(CardKind kind);
void setCardReaderFactory(std::unique_ptr<ICardReader> (*factory)(CardKind));
