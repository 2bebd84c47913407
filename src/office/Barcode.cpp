/*
 * Turns a short text into Code 128 bar rectangles. The text is checked first, libzint then encodes
 * it and lays it out as vectors, and the bars are copied out, so nothing returned points into the
 * zint symbol.
 */
#include "office/Barcode.h"
#include <zint.h>
#include <memory>

namespace Barcode {

bool code128Carries(const QString &text)
{
    // Longer codes no longer fit a label at a width a scanner resolves.
    if (text.isEmpty() || text.size() > 80)
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

std::optional<Bars> code128(const QString &text)
{
    if (!code128Carries(text))
        return std::nullopt;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s)
        return std::nullopt;
    s->symbology = BARCODE_CODE128;
    s->input_mode = DATA_MODE;
    s->show_hrt = 0;
    s->height = 40;
    s->whitespace_width = 10;   // the quiet zones scanners need on either side
    s->scale = 1;
    // Lossless, since only 0x20 to 0x7e got past the check.
    const QByteArray data = text.toLatin1();
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    // Codes below ZINT_ERROR are warnings and still leave a symbol.
    if (rc >= ZINT_ERROR)
        return std::nullopt;
    if (ZBarcode_Buffer_Vector(s.get(), 0) >= ZINT_ERROR || !s->vector)
        return std::nullopt;
    Bars out;
    out.size = QSizeF(s->vector->width, s->vector->height);
    for (const zint_vector_rect *r = s->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            out.bars << QRectF(r->x, r->y, r->width, r->height);
    // No bars or a zero side counts as failure, not as an empty symbol.
    if (out.bars.isEmpty() || out.size.isEmpty())
        return std::nullopt;
    return out;
}

}
