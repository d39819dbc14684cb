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

// The key word the card key is scrambled with in the settings ([IC]
// KeyWord of Sys_Setup.ini; a word of the system's own when not set).
QString cardKeyWord();

// The read routines of the two readers, on the settings of Sys_Setup.ini
// [IC] (port ICdk, scrambled key ICPWD, empty for the factory key; the
// Mifare One reads block adr of sector SecNr). True with the trimmed card
// number; false after the reader's message (a Mifare One card refusing its
// key says nothing). A contact card's memory reads without its code: a
// wrong code is told ("卡片密码错误！") and the read goes on, and that code is
// not presented to a card again until the card settings are saved, since
// the card locks itself after three wrong codes.
bool ReadCardNo4442(QString& number);
bool ReadCardNoM1(QString& number);
// The card settings were saved: the contact card's code is presented again.
void cardSettingsSaved();

// The reader of a kind the program uses; replaceable for tests.
std::unique_ptr<ICardReader> makeCardReader(CardKind kind);
void setCardReaderFactory(std::unique_ptr<ICardReader> (*factory)(CardKind));
