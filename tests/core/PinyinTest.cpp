/*
 * Checks the pinyin code made from a customer or goods name, and the reading table under it. The
 * first two tests call PinyinInitials with flags and a length limit; the last goes past it to the
 * table, turning a GBK code into a syllable index and that into a spelling. A shifted table
 * therefore shows there as wrong readings, apart from faults in the text handling.
 */
#include "core/Gbk.h"
#include "core/Pinyin.h"
#include "core/PinyinTable.h"

#include <gtest/gtest.h>

namespace {
// Splits a two-byte GBK code into its lead and trail byte: 0xD5C5 gives 0xD5 and 0xC5, whose
// reading is "zhang".
QString syllable(unsigned code) { return PinyinTable::kSyllables[PinyinTable::syllableOf(code >> 8, code & 0xFF)]; }
}  // namespace

TEST(Pinyin, NamesAndForms)
{
    const struct {
        const char* text;
        int flags;
        const char* code;
    } cases[] = {
        {"张三", 0, "ZS"},
        {"手机A-1 型", 0, "SJA1X"},
        {"银行", 0, "YH"},
        {"长城", 0, "ZC"},
        {"⑩号", 0, "10H"},
        {"Ω", 0, "O"},
        {"θ", 0, "TH"},
        {"ａｂ", 0, "ab"},
        {"（", 0, ""},
        {"〇", 0, ""},
        {"〇", 2, "?"},
        {"", 0, ""},
        {"张三", 1, "ZHANGSAN"},
        {"a-b（", 4, "A-B("},
        {"ⅻ", 0, ""},  // not in GBK: gives nothing
        {"Ⅻ㈩⒇⒛ⅹ①", 0, "12102020101"},
        {"张三", -1, ""},
        {"😀张", 2, "Z"},  // outside GBK: nothing, not even "?"
    };
    for (const auto& c : cases) EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text), c.flags, 50), QString(c.code)) << c.text;
}

TEST(Pinyin, CutToMaximumLength)
{
    const QString sixty = QString(QStringLiteral("张")).repeated(60);
    EXPECT_EQ(PinyinInitials(sixty, 0, 50), QString(QLatin1Char('Z')).repeated(50));
    // The limit counts letters of the result, not characters read: ZHANGSANLISI is cut at 7,
    // inside the second syllable.
    EXPECT_EQ(PinyinInitials(QStringLiteral("张三李四"), 1, 7), "ZHANGSA");
}

TEST(Pinyin, ReadingIndexAgreesWithTheTellingEntries)
{
    const struct {
        unsigned code;
        const char* reading;
    } entries[] = {{0xD5C5, "zhang"}, {0xC0EE, "li"}, {0xCDF5, "wang"}, {0xC8FD, "san"},   {0xCAD6, "shou"},
                   {0xBBFA, "ji"},    {0xBAC5, "hao"}, {0xD0D0, "hang"}, {0xB3A4, "zhang"}, {0xD6D8, "zhong"},
                   {0xC0D6, "le"},    {0xA996, ""}};
    for (const auto& e : entries) EXPECT_EQ(syllable(e.code), QString(e.reading)) << std::hex << e.code;

    EXPECT_STREQ(PinyinTable::kSyllables[1], "a");
    EXPECT_STREQ(PinyinTable::kSyllables[5], "ao");
    EXPECT_STREQ(PinyinTable::kSyllables[6], "ba");
    EXPECT_STREQ(PinyinTable::kSyllables[393], "zuo");
    EXPECT_STREQ(PinyinTable::kSyllables[389], "zu");
    int empty = 0;
    // 72 lead bytes by 94 trail bytes make 6768 codes; index 0 means no reading.
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead)
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) empty += PinyinTable::syllableOf(lead, trail) == 0;
    EXPECT_EQ(empty, 8);
}
