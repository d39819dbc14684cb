/*
 * Holds the program's one session object and decodes the company logo from JPEG to RGB rows.
 * DecodeJpeg() sets up libjpeg's error handling and cleans up, while decodeInto() does the steps
 * that may fail. A fatal libjpeg error leaves through jpegErrorExit() and lands at the setjmp
 * there.
 */
#include "Session.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

SessionState g_session;

// mgr must stay the first member: libjpeg holds just its address, and jpegErrorExit() casts that
// back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// The parts that must survive a longjmp live outside the jumping frame.
bool decodeInto(jpeg_decompress_struct& cinfo, JpegError& jerr, const QByteArray& bytes, TCompanyLogo& out)
{
    if (setjmp(jerr.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    // The limit of 67,108,864 pixels is tested before the buffer is allocated; three components
    // are required because rows are placed 3 * w bytes apart.
    if (w <= 0 || h <= 0 || cinfo.output_components != 3 || qint64(w) * h > qint64(64) * 1024 * 1024) return false;
    out.rgb.resize(qsizetype(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out.rgb.data() + qsizetype(cinfo.output_scanline) * w * 3);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    out.width = w;
    out.height = h;
    return true;
}

}  // namespace

SessionState& session() { return g_session; }

void resetSession() { g_session = SessionState{}; }

bool DecodeJpeg(const QByteArray& bytes, TCompanyLogo& out)
{
    out = TCompanyLogo{};
    if (bytes.isEmpty()) return false;
    jpeg_decompress_struct cinfo{};
    JpegError jerr{};
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = jpegErrorExit;
    jerr.mgr.output_message = jpegQuiet;
    // Decoding goes into a local logo, so a failure halfway leaves out null instead of partly
    // filled.
    TCompanyLogo logo;
    const bool ok = decodeInto(cinfo, jerr, bytes, logo);
    jpeg_destroy_decompress(&cinfo);
    if (ok) out = std::move(logo);
    return ok;
}
