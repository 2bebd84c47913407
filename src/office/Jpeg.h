#pragma once
#include <QByteArray>
#include <QImage>

// JPEG encoding in memory through libjpeg-turbo (pictures are decoded with QImage).
namespace Jpeg {
// The quality stored pictures are written with.
inline constexpr int StoreQuality = 70;

// Baseline JPEG of the image; transparency is flattened onto white. Throws std::runtime_error
// for a null image or when the library refuses (for example sides above 65500 pixels).
QByteArray encode(const QImage &image, int quality = StoreQuality);

// The bytes start with a JPEG start-of-image marker (FF D8 FF).
bool looksLikeJpeg(const QByteArray &bytes);
// The bytes start with a Windows bitmap file header ("BM").
bool looksLikeBmp(const QByteArray &bytes);
}
