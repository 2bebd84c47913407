/*
 * Compresses a QImage to JPEG bytes in memory with libjpeg, and recognises JPEG and BMP data by
 * their first bytes. encode() first brings the picture to packed 24-bit RGB, then feeds it to the
 * library line by line. Library errors come back through a longjmp and leave as
 * std::runtime_error.
 */
#include "office/Jpeg.h"
#include <QPainter>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <jpeglib.h>

namespace {
// pub must stay the first member: the library keeps a pointer to it, and onError() casts that
// pointer back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library's default handler would exit the process; jump back into encode() instead.
void onError(j_common_ptr cinfo)
{
    auto *e = reinterpret_cast<ErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void onMessage(j_common_ptr) {}   // warnings are not printed to stderr

QImage asRgb888(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    // Painted over white, since a plain conversion would drop the alpha and show whatever colour
    // the transparent pixels hold.
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat;
}
}

namespace Jpeg {

QByteArray encode(const QImage &image, int quality)
{
    if (image.isNull())
        throw std::runtime_error("JPEG: no picture to encode");
    const QImage rgb = asRgb888(image);
    if (rgb.isNull())
        throw std::runtime_error("JPEG: the picture could not be converted");

    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw std::runtime_error(std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Lines are fetched one at a time because QImage pads them to 4 bytes: 5 pixels take 15
        // bytes in a 16-byte line.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied after jpeg_finish_compress(), which settles out and outSize; the library leaves
    // freeing that buffer to the caller.
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

bool looksLikeJpeg(const QByteArray &bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

bool looksLikeBmp(const QByteArray &bytes)
{
    return bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M';
}

}
