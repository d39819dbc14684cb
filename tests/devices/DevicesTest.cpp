/*
 * Exercises the SMS gateway and the card reader that work on local files, through the result codes
 * their callers see. Both keep a session: the gateway refuses requests before a successful SkInit,
 * and the reader needs open() before a card can be checked or read.
 */
#include "devices/CardReader.h"
#include "devices/SmsGateway.h"
#include "TestHome.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(LocalSmsGateway, LoginBalanceCheckSendAndPasswordChange)
{
    TestHome home;
    LocalSmsGateway gw;
    gw.createAccount("shop01", "secret", 125);
    long long balance = 0;
    QString msg, failed;
    EXPECT_EQ(gw.SkQueryAccu(balance), SmsCode::NotLoggedIn);
    EXPECT_EQ(gw.SkCheckContent("你好", msg), SmsCode::NotLoggedInCheck);
    EXPECT_EQ(gw.SkMultiSend("13800000000", "你好", failed), SmsCode::NotLoggedIn);
    EXPECT_EQ(gw.SkInit("127.0.0.1:8080", "nobody", "secret"), SmsCode::NoAccount);
    EXPECT_EQ(gw.SkInit("127.0.0.1:8080", "shop01", "wrong"), SmsCode::WrongPassword);
    ASSERT_EQ(gw.SkInit("127.0.0.1:8080", "shop01", "secret"), SmsCode::Ok);
    EXPECT_EQ(gw.SkQueryAccu(balance), SmsCode::Ok);
    // The balance counts tenths of a message: 125 pays for 12, and the division drops the rest.
    EXPECT_EQ(balance / 10, 12);

    gw.addForbiddenWord("发票");
    EXPECT_EQ(gw.SkCheckContent("代开发票", msg), SmsCode::BadContent);
    EXPECT_TRUE(msg.contains("发票"));
    EXPECT_EQ(gw.SkCheckContent("生日快乐", msg), SmsCode::Ok);

    // A bad number does not fail the call. It is returned in failed and not charged: two messages
    // at 10 each take 125 down to 105, and the outbox gains two lines.
    EXPECT_EQ(gw.SkMultiSend("13800000000,123,13900000000", "生日快乐", failed), SmsCode::Ok);
    EXPECT_EQ(failed, "123");
    gw.SkQueryAccu(balance);
    EXPECT_EQ(balance, 105);
    QFile out(gw.outboxPath());
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll().count('\n'), 2);

    // 5 is less than the 10 one message costs.
    gw.setBalance("shop01", 5);
    EXPECT_EQ(gw.SkMultiSend("13800000000", "x", failed), SmsCode::NoBalance);

    // The password is never kept in the clear.
    QFile acc(home.file("SMSGateway/accounts.ini"));
    ASSERT_TRUE(acc.open(QIODevice::ReadOnly));
    EXPECT_FALSE(acc.readAll().contains("secret"));

    EXPECT_EQ(gw.SkModifyPwd("wrong", "new"), SmsCode::WrongPassword);
    EXPECT_EQ(gw.SkModifyPwd("secret", "new"), SmsCode::Ok);
    // The new password holds at once, and the old one no longer logs in.
    EXPECT_EQ(gw.SkInit("s", "shop01", "secret"), SmsCode::WrongPassword);
    EXPECT_EQ(gw.SkInit("s", "shop01", "new"), SmsCode::Ok);
}

TEST(ImageCardReader, ReadsTheCardNumberAfterTheKey)
{
    TestHome home;
    for (CardKind kind : {CardKind::Contact4442, CardKind::MifareOne}) {
        ImageCardReader reader(kind);
        QString no;
        EXPECT_EQ(reader.readCardNo(no), CardCode::NotOpen);
        ASSERT_EQ(reader.open(1), CardCode::Ok);
        EXPECT_EQ(reader.verifyKey(QByteArray::fromHex("FFFFFF")), CardCode::NoCard);  // no card yet
        // The card is written while the reader is already open, so verifyKey has to look for the
        // image at each call.
        ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(kind), QByteArray::fromHex("FFFFFF"), "8800123"));
        // After a wrong key the reader stays open, and the right key is still accepted below.
        EXPECT_EQ(reader.verifyKey(QByteArray::fromHex("000000")), CardCode::WrongKey);
        // The contact card's memory reads without its code, a Mifare One block does not.
        EXPECT_EQ(reader.readCardNo(no), kind == CardKind::Contact4442 ? CardCode::Ok : CardCode::WrongKey);
        EXPECT_EQ(reader.verifyKey(QByteArray::fromHex("FFFFFF")), CardCode::Ok);
        EXPECT_EQ(reader.readCardNo(no), CardCode::Ok);
        EXPECT_EQ(no, "8800123");
        reader.close();
        EXPECT_EQ(reader.readCardNo(no), CardCode::NotOpen);
    }
}
