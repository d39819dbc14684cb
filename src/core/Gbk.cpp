/*
 * Converts text between UTF-8 and GBK through iconv, and compares UTF-8 texts by their GBK bytes.
 * Both directions run through a Converter, which is given one function to measure a unit that
 * iconv refuses and one to supply its substitute, so bad input costs single characters and not the
 * whole text. If iconv_open failed, the result is empty.
 */
#include "Gbk.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    bool ok() const { return cd_ != iconv_t(-1); }

    // Converts, skipping one input unit at a time where the input cannot be
    // converted; `skipUnit` tells how many bytes the bad unit has.
    template <class SkipFn, class BadFn>
    QByteArray run(const char* data, size_t len, SkipFn skipUnit, BadFn onBad)
    {
        QByteArray out;
        if (!ok() || len == 0) return out;
        // Puts the reused descriptor back in its initial state, so that nothing of an earlier text
        // affects this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(qsizetype(len * 2 + 8));
        char* in = const_cast<char*>(data);
        size_t inLeft = len;
        char* o = out.data();
        size_t outLeft = size_t(out.size());
        while (inLeft > 0) {
            const size_t r = iconv(cd_, &in, &inLeft, &o, &outLeft);
            if (r != size_t(-1)) break;
            // The output is full. iconv has already moved in and inLeft past what it converted, so
            // the loop goes on from there; o must be set again because resize may move the buffer.
            if (errno == E2BIG) {
                const qsizetype used = o - out.data();
                out.resize(out.size() * 2);
                o = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: skip the offending unit.
            const size_t n = std::min(inLeft, skipUnit(reinterpret_cast<const unsigned char*>(in), inLeft));
            in += n;
            inLeft -= n;
            const QByteArray rep = onBad();
            if (!rep.isEmpty()) {
                if (outLeft < size_t(rep.size())) {
                    const qsizetype used = o - out.data();
                    out.resize(out.size() * 2 + rep.size());
                    o = out.data() + used;
                    outLeft = size_t(out.size() - used);
                }
                std::memcpy(o, rep.constData(), size_t(rep.size()));
                o += rep.size();
                outLeft -= size_t(rep.size());
            }
        }
        out.resize(o - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

// A character outside GBK is skipped whole: a four-byte one starting with 0xF0 gives 4, hence one
// replacement and not four. The result is at least 1, so run moves on.
size_t utf8Unit(const unsigned char* p, size_t left)
{
    size_t n = 1;
    if (p[0] >= 0xF0) n = 4;
    else if (p[0] >= 0xE0) n = 3;
    else if (p[0] >= 0xC0) n = 2;
    return std::max<size_t>(1, std::min(n, left));
}

size_t gbkUnit(const unsigned char* p, size_t left) { return (p[0] >= 0x81 && left >= 2) ? 2 : 1; }

}  // namespace

namespace Gbk {

QByteArray fromUtf8(const char* data, int len, char replacement)
{
    // A descriptor holds conversion state and must not serve two threads at once, so each thread
    // opens its own and keeps it.
    thread_local Converter conv("GBK", "UTF-8");
    return conv.run(data, size_t(len), utf8Unit, [replacement] {
        return replacement ? QByteArray(1, replacement) : QByteArray();
    });
}

QString decode(const QByteArray& gbk)
{
    thread_local Converter conv("UTF-8", "GBK");
    const QByteArray u = conv.run(gbk.constData(), size_t(gbk.size()), gbkUnit,
                                  [] { return QByteArray("\xEF\xBF\xBD"); });
    return QString::fromUtf8(u);
}

int compareUtf8(const char* a, int alen, const char* b, int blen)
{
    // With '?' a character outside GBK still counts in the order; dropped, it would compare as if
    // it were not there.
    const QByteArray ga = fromUtf8(a, alen, '?');
    const QByteArray gb = fromUtf8(b, blen, '?');
    const int n = int(std::min(ga.size(), gb.size()));
    const int c = n > 0 ? std::memcmp(ga.constData(), gb.constData(), size_t(n)) : 0;
    if (c != 0) return c;
    // Equal up to the shorter length, so the shorter one comes first: 4 bytes against 6 give -2.
    return int(ga.size() - gb.size());
}

}  // namespace Gbk
