/*
 * Shows an image unscaled through a label in a scroll area and keeps the image, its JPEG source
 * bytes and two state marks together. decode() only turns bytes into an image and does not touch a
 * box; setPicture() changes image and label, and clearPicture() and reset() go through it. Setting
 * a picture leaves both marks as they are, so the caller sets them.
 */
#include "widgets/PictureBox.h"
#include <QLabel>
#include <QPixmap>
#include <stdexcept>

PictureBox::PictureBox(QWidget *parent) : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setObjectName(QStringLiteral("Image_Picture"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setScaledContents(false);
    m_label->resize(50, 50);
    setWidget(m_label);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QImage PictureBox::decode(const QByteArray &bytes, const QString &ext)
{
    const QString kind = ext.trimmed().toLower();
    const char *format = nullptr;
    if (kind == QLatin1String(".jpg"))
        format = "JPEG";
    else if (kind == QLatin1String(".bmp"))
        format = "BMP";
    if (!format || bytes.isEmpty())
        return {};
    QImage image;
    if (!image.loadFromData(bytes, format) || image.isNull())
        throw std::runtime_error(QStringLiteral("图片数据不是有效的%1格式！").arg(kind).toStdString());
    return image;
}

void PictureBox::setPicture(const QImage &image, const QByteArray &jpegSource)
{
    m_image = image;
    // Without an image no source bytes are kept, so the two cannot disagree; markStored() keeps
    // the same rule.
    m_jpeg = image.isNull() ? QByteArray() : jpegSource;
    if (image.isNull()) {
        m_label->clear();
        m_label->resize(50, 50);
    } else {
        m_label->setPixmap(QPixmap::fromImage(image));
        m_label->resize(image.size());
        m_label->raise();
    }
}

void PictureBox::reset()
{
    clearPicture();
    m_loaded = false;
    m_changed = false;
}

void PictureBox::markStored(const QByteArray &jpegSource)
{
    if (hasPicture())
        m_jpeg = jpegSource;
    m_loaded = true;
    m_changed = false;
}
