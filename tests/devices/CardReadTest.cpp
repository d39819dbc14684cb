// The two card read routines on the card-image stand-in: a Mifare One card
// refusing its sector key says nothing; a key that cannot be unscrambled
// fails the read; the contact card's factory code is "ffffff".

#include "core/IniFile.h"
#include "core/Messages.h"
#include "core/Scramble.h"
#include "devices/CardReader.h"
#include "TestHome.h"

#include <gtest/gtest.h>

TEST(CardReadTest, KeysOfTheSettingsAndTheirFailures)
{
    TestHome home;
    RecordingMessageService msgs;
    setMessageService(&msgs);
    cardSettingsSaved();
    IniFile ini = IniFile::sys_Setup();
    ini.WriteString("IC", "ICPWD", "");
    ini.save();
    QString n;
    ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(CardKind::MifareOne), QByteArray::fromHex("a0a1a2a3a4a5"), "12345"));
    EXPECT_FALSE(ReadCardNoM1(n));  // the factory key is refused: no message
    EXPECT_TRUE(msgs.shown.empty());
    ini.WriteString("IC", "ICPWD", Scramble::ScrambleText("a0a1a2a3a4a5", cardKeyWord()));
    ini.save();
    EXPECT_TRUE(ReadCardNoM1(n));
    EXPECT_EQ(n, "12345");

    ASSERT_TRUE(ImageCardReader::writeImage(ImageCardReader::defaultImagePath(CardKind::Contact4442), QByteArray::fromHex("ffffff"), "00007"));
    ini.WriteString("IC", "ICPWD", "");
    ini.save();
    EXPECT_TRUE(ReadCardNo4442(n));
    EXPECT_EQ(n, "00007");
    EXPECT_TRUE(msgs.shown.empty());
    ini.WriteString("IC", "ICPWD", "XYZ");
    ini.save();
    EXPECT_FALSE(ReadCardNo4442(n));
    EXPECT_EQ(msgs.last(), "IC卡密码格式不正确，请重新设置IC卡密码！");
    setMessageService(nullptr);
}
