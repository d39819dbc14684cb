#pragma once
// The pinyin tables (generated at build time): the 393 toneless syllables
// in alphabetical order, numbered from 1 (0 = no reading), and the reading
// index over the two-byte GBK codes, row (lead - 0x81) of 191 entries for
// the trail bytes 0x40..0xFE.

#include <cstdint>

namespace PinyinTable {
constexpr int kSyllableCount = 393;
constexpr int kRows = 126;
constexpr int kColumns = 191;
extern const char kSyllables[kSyllableCount + 1][8];
extern const uint16_t kIndex[kRows * kColumns];

inline int syllableOf(unsigned char lead, unsigned char trail)
{
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
    return kIndex[(lead - 0x81) * kColumns + (trail - 0x40)];
}
}  // namespace PinyinTable
