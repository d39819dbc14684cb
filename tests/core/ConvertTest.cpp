/*
 * Tests the conversion helpers, the stream packing and the ini files. The conversions are checked
 * as tables of input and expected text, with malformed input expected to throw. Packing is checked
 * by a round trip and then by damaging packed data. The ini tests write through one IniFile object
 * and read through another, so that values have to pass through the disk; each creates a TestHome
 * first, which gives the settings file a place of its own.
 */
#include "core/Convert.h"
#include "core/IniFile.h"
#include "core/StreamPack.h"
#include "TestHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace TDMConv;

TEST(Convert, DXRmbTable)
{
    // The odd cases are deliberate: 10001 gets a single 零 for its three zeros, 12.05 gets 零 in
    // place of the missing 角, 3.456 is cut to 3.45 and not rounded to 3.46, and 0.5 starts with 元
    // and no leading zero.
    const std::pair<const char*, const char*> table[] = {
        {"0", "零元整"}, {"1", "壹元整"}, {"10", "壹拾元整"}, {"101", "壹佰零壹元整"},
        {"1010", "壹仟零壹拾元整"}, {"10001", "壹万零壹元整"}, {"100000", "壹拾万元整"},
        {"100100", "壹拾万零壹佰元整"}, {"12345678", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元整"},
        {"100000000", "壹亿元整"}, {"100010000", "壹亿零壹万元整"}, {"1000000000", "壹拾亿元整"},
        {"12.5", "壹拾贰元伍角"}, {"12.34", "壹拾贰元叁角肆分"}, {"12.05", "壹拾贰元零伍分"},
        {"2000.06", "贰仟元零陆分"}, {"1.00", "壹元整"}, {"3.456", "叁元肆角伍分"}, {"0.5", "元伍角"},
        {"-12.5", "负壹拾贰元伍角"},
    };
    for (const auto& [in, out] : table) EXPECT_EQ(DXRmb(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    EXPECT_THROW(DXRmb("12a"), std::invalid_argument);
    EXPECT_THROW(DXRmb("1.x"), std::invalid_argument);
}

TEST(Convert, ChangeDateTimeAcceptsStoredFormsOnly)
{
    EXPECT_EQ(ChangeDateTime("2024-03-05"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(ChangeDateTime("2024-03-05 14:07:00"), QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    // Covers a wrong order, impossible months, days and hours, an empty text and a date without
    // dashes; none may fall back to a default date.
    for (const char* bad : {"05/03/2024", "2024-13-01", "2024-02-30", "", "2024-03-05 25:00:00", "20240305"})
        EXPECT_THROW(ChangeDateTime(bad), std::invalid_argument) << bad;
}

TEST(Convert, VariantToFloatIsEmptySafe)
{
    EXPECT_EQ(VariantToFloat(Value()), Money());
    EXPECT_EQ(VariantToFloat(Value("")), Money());
    EXPECT_EQ(VariantToFloat(Value("12.5")), Money::parse("12.5"));
    EXPECT_EQ(VariantToFloat(Value(Money::parse("3.3333"))), Money::parse("3.3333"));
    // The double sum is 0.30000000000000004; rounding to four decimals gives exactly 0.3.
    EXPECT_EQ(VariantToFloat(Value(0.1 + 0.2)), Money::parse("0.3"));
}

TEST(Pack, RoundTripEmptyAndForgedHeaders)
{
    QByteArray data;
    // The text repeats every 97 rounds, so packing has to make it shorter, as checked below.
    for (int i = 0; i < 5000; ++i) data += QByteArray::number(i % 97) + "串号";
    QByteArray s = data;
    PackStream(s);
    quint64 size = 0;
    // The first eight bytes of a packed stream hold the unpacked size, lowest byte first.
    for (int i = 0; i < 8; ++i) size |= quint64(quint8(s[i])) << (8 * i);
    EXPECT_EQ(size, quint64(data.size()));
    EXPECT_LT(s.size(), data.size());
    UnpackStream(s);
    EXPECT_EQ(s, data);

    QByteArray empty;
    PackStream(empty);
    // Empty data gets no header: it stays empty in both directions.
    EXPECT_TRUE(empty.isEmpty());
    UnpackStream(empty);
    EXPECT_TRUE(empty.isEmpty());

    QByteArray forged = data;
    PackStream(forged);
    // The header becomes 0 0 0 0 1 0 0 0, that is 4294967296, while the packed data holds far
    // less. Such a claim has to end in PackError.
    const quint64 huge = quint64(4) << 30;  // 4 GB
    for (int i = 0; i < 8; ++i) forged[i] = char((huge >> (8 * i)) & 0xFF);
    EXPECT_THROW(UnpackStream(forged), PackError);

    QByteArray truncated = data;
    PackStream(truncated);
    // The size header survives and half of the packed bytes are missing, so the fault shows only
    // while unpacking.
    truncated.chop(truncated.size() / 2);
    EXPECT_THROW(UnpackStream(truncated), PackError);
    // Two bytes are too short even for the eight-byte header.
    QByteArray tiny("\x01\x02", 2);
    EXPECT_THROW(UnpackStream(tiny), PackError);
}

TEST(SmallFunctions, SplitText)
{
    QStringList l;
    SplitText("select *  from t", l, ' ');
    // Two separators in a row yield an empty item, but one at the very end does not, as "a b "
    // shows. Each call replaces what the list held before.
    EXPECT_EQ(l, QStringList({"select", "*", "", "from", "t"}));
    SplitText("a b ", l, ' ');
    EXPECT_EQ(l, QStringList({"a", "b"}));
    SplitText("abc", l, ' ');
    EXPECT_EQ(l, QStringList({"abc"}));
    EXPECT_EQ(GetDateText().size(), 8);
    EXPECT_EQ(GetTimeText().size(), 6);
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
}

TEST(Ini, RoundTripWithChineseValuesAndBooleanRule)
{
    TestHome home;
    {
        IniFile ini = IniFile::sysSetup();
        ini.WriteString("F_Bf", "AdvEdit2", "/备份/每日");
        ini.WriteBool("F_Bf", "CheckBox1", true);
        ini.WriteInteger("F_Bf", "AdvEdit3", 4);
        ini.WriteString("F_Hint", "RadioGroup1", "挂单");
        ini.WriteString("F_Bf", "advedit2", "/备份/新");  // same key, any case
    }
    IniFile ini = IniFile::sysSetup();
    EXPECT_EQ(ini.ReadString("f_bf", "AdvEdit2"), "/备份/新");
    EXPECT_TRUE(ini.ReadBool("F_Bf", "CheckBox1"));
    EXPECT_EQ(ini.ReadInteger("F_Bf", "AdvEdit3"), 4);
    // Three keys and not four: advedit2 overwrote AdvEdit2 instead of adding an entry.
    EXPECT_EQ(ini.ReadSection("F_Bf").size(), 3);
    EXPECT_FALSE(ini.ReadBool("F_Remind", "CheckBox1", false));
    EXPECT_TRUE(ini.ReadBool("F_Remind", "CheckBox1", true));  // missing: default

    QFile f(home.file("Sys_Setup.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[IC]\nICzt=0\nIClx=yes\n");
    f.close();
    IniFile s = IniFile::sys_Setup();
    EXPECT_FALSE(s.ReadBool("IC", "ICzt"));
    EXPECT_TRUE(s.ReadBool("IC", "IClx"));  // anything but "0" is true
    // "yes" is no number, so the default 3 comes back.
    EXPECT_EQ(s.ReadInteger("IC", "IClx", 3), 3);
}

TEST(Ini, ASaveOfUnchangedSettingsLeavesTheFileAsItIs)
{
    TestHome home;
    const QString path = home.file("Sys_Setup.ini");
    // Tells whether the file was replaced: a new file put in its place has another inode number,
    // even if the content is the same. 0 stands for a missing file.
    auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    IniFile ini = IniFile::sys_Setup();
    // With automatic saving off, only the explicit save() calls can touch the file, so each check
    // belongs to one save.
    ini.setAutoSave(false);
    ini.WriteString("IC", "ICPWD", "口令");
    ini.save();
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    ini.WriteString("IC", "ICPWD", "口令");
    ini.save();
    EXPECT_EQ(inode(), first);  // not replaced

    // A changed value, or a file that others may read, is written anew (and
    // the owner's alone).
    ini.WriteString("IC", "ICPWD", "新口令");
    ini.save();
    EXPECT_NE(inode(), first);
    EXPECT_EQ(IniFile::sys_Setup().ReadString("IC", "ICPWD"), "新口令");
    const ino_t changed = inode();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ini.save();
    // Nothing was changed since the last save, so the wider permissions alone caused this rewrite.
    // The comparison is with the latest inode, since the number of a replaced file may be used
    // again.
    EXPECT_NE(inode(), changed);
    EXPECT_FALSE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}
