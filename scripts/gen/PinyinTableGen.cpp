// Build-time generator of the pinyin reading index.
//
//   pinyin_table_gen <code point readings file> <output .cpp>
//
// The readings file is a published code point -> readings table (lines of
// the form `0x5F20: "zhāng",` with the readings separated by ','; the first
// is the most common one). For every two-byte GBK code (lead 0x81..0xFE,
// trail 0x40..0xFE) the code is converted to Unicode with glibc iconv "GBK",
// the character is looked up and its first reading that is in the syllable
// list (tones removed) gives the syllable number; 0 when there is none.

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Syllables the data set carries that are not in the standard list of the
// 393 toneless syllables (interjections and dialect readings).
const std::set<std::string> kNotInList = {"chua", "den", "eng", "fiao", "fo",  "hm", "lo", "m",     "nun",
                                          "rua",  "ei",  "n",   "yo",   "o",   "lia", "me", "zhuai", "ng",
                                          "hng",  "biang", "cei", "dei", "dia", "din", "kei", "len", "nia",
                                          "shei", "tei", "wong", "zhei"};

// Readings fixed by the shop's own usage where a character has several.
// Value 0 = the code has no reading.
const std::map<unsigned, std::string> kOverrides = {
    {0xD5C5, "zhang"}, {0xC0EE, "li"},    {0xCDF5, "wang"}, {0xC8FD, "san"}, {0xCAD6, "shou"}, {0xBBFA, "ji"},
    {0xBAC5, "hao"},   {0xD0D0, "hang"},  {0xB3A4, "zhang"}, {0xD6D8, "zhong"}, {0xC0D6, "le"}, {0xA996, ""},
};

// UTF-8 reading -> toneless ASCII (u with diaeresis written v).
std::string toneless(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        unsigned cp = 0;
        int len = (c >= 0xF0) ? 4 : (c >= 0xE0) ? 3 : 2;
        cp = c & (0xFF >> (len + 1));
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += size_t(len);
        switch (cp) {
        case 0x101: case 0xE1: case 0x1CE: case 0xE0: out += 'a'; break;
        case 0x113: case 0xE9: case 0x11B: case 0xE8: case 0xEA: case 0x1EBF: case 0x1EC1: out += 'e'; break;
        case 0x12B: case 0xED: case 0x1D0: case 0xEC: out += 'i'; break;
        case 0x14D: case 0xF3: case 0x1D2: case 0xF2: out += 'o'; break;
        case 0x16B: case 0xFA: case 0x1D4: case 0xF9: out += 'u'; break;
        case 0xFC: case 0x1D6: case 0x1D8: case 0x1DA: case 0x1DC: out += 'v'; break;
        case 0x144: case 0x148: case 0x1F9: out += 'n'; break;
        case 0x1E3F: out += 'm'; break;
        default: out += '?'; break;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pinyin_table_gen <readings file> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<unsigned, std::vector<std::string>> readings;
    std::string line;
    while (std::getline(in, line)) {
        const size_t hx = line.find("0x");
        const size_t colon = line.find(':');
        const size_t q1 = line.find('"');
        const size_t q2 = line.rfind('"');
        if (hx == std::string::npos || colon == std::string::npos || q1 == std::string::npos || q2 <= q1) continue;
        const unsigned cp = unsigned(std::stoul(line.substr(hx + 2, colon - hx - 2), nullptr, 16));
        std::stringstream list(line.substr(q1 + 1, q2 - q1 - 1));
        std::string r;
        while (std::getline(list, r, ',')) readings[cp].push_back(toneless(r));
    }

    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == iconv_t(-1)) {
        std::cerr << "iconv GBK unavailable\n";
        return 1;
    }
    auto gbkToCodePoint = [&](unsigned char lead, unsigned char trail) -> unsigned {
        char inBuf[2] = {char(lead), char(trail)};
        uint32_t outBuf[4] = {};
        char* ip = inBuf;
        char* op = reinterpret_cast<char*>(outBuf);
        size_t il = 2, ol = sizeof outBuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return 0;
        if (sizeof outBuf - ol != 4) return 0;
        return outBuf[0];
    };

    // Pass 1: the chosen reading of every code.
    std::vector<std::string> chosen(126 * 191);
    std::set<std::string> used;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const unsigned code = (lead << 8) | trail;
            std::string pick;
            auto ov = kOverrides.find(code);
            if (ov != kOverrides.end()) {
                pick = ov->second;
            } else if (trail != 0x7F) {
                const unsigned cp = gbkToCodePoint(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                auto it = readings.find(cp);
                if (cp && it != readings.end()) {
                    for (const std::string& r : it->second) {
                        if (!kNotInList.count(r) && r.find('?') == std::string::npos) {
                            pick = r;
                            break;
                        }
                    }
                }
            }
            chosen[(lead - 0x81) * 191 + (trail - 0x40)] = pick;
            if (!pick.empty()) used.insert(pick);
        }
    }
    iconv_close(cd);

    const std::vector<std::string> syllables(used.begin(), used.end());
    if (syllables.size() != 393) {
        std::cerr << "expected 393 syllables, the data gives " << syllables.size() << "\n";
        return 1;
    }
    std::map<std::string, int> number;
    for (size_t i = 0; i < syllables.size(); ++i) {
        if (syllables[i].size() > 6) {
            std::cerr << "syllable too long: " << syllables[i] << "\n";
            return 1;
        }
        number[syllables[i]] = int(i + 1);
    }

    std::ostringstream out;
    out << "// Generated at build time from the pinyin readings data; do not edit.\n"
           "#include \"core/PinyinTable.h\"\n\nnamespace PinyinTable {\n\n"
           "const char kSyllables[kSyllableCount + 1][8] = {\n    \"\",";
    for (size_t i = 0; i < syllables.size(); ++i) out << (i % 12 == 0 ? "\n    " : " ") << '"' << syllables[i] << "\",";
    out << "\n};\n\nconst uint16_t kIndex[kRows * kColumns] = {";
    for (size_t i = 0; i < chosen.size(); ++i) {
        out << (i % 24 == 0 ? "\n    " : " ") << (chosen[i].empty() ? 0 : number[chosen[i]]) << ',';
    }
    out << "\n};\n\n}  // namespace PinyinTable\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    return file ? 0 : 1;
}
