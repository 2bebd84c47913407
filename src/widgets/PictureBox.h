#pragma once
#include <QByteArray>
#include <QImage>
#include <QScrollArea>

class QLabel;

// A picture at its own size inside a scroll box, never stretched; empty it is 50 x 50.
// It remembers the JPEG bytes a picture was read from, so a save can write them unchanged, and
// whether the picture was loaded for the current record or changed by the user since: a save
// that finds neither must leave the stored picture alone.
class PictureBox : public QScrollArea {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    QLabel *imageControl() const { return m_label; }
    bool hasPicture() const { return !m_image.isNull(); }
    const QImage &image() const { return m_image; }
    // The JPEG bytes the shown picture was read from; empty for any other source.
    const QByteArray &jpegSource() const { return m_jpeg; }

    // Decodes stored bytes of the kind ext (".jpg" or ".bmp", any case). Any other kind, or no
    // bytes, gives a null image. Throws std::runtime_error when the bytes are not a picture of
    // that kind.
    static QImage decode(const QByteArray &bytes, const QString &ext);

    // Shows the picture (a null image clears the box). jpegSource: the JPEG bytes it came from.
    void setPicture(const QImage &image, const QByteArray &jpegSource = QByteArray());
    void clearPicture() { setPicture(QImage()); }

    // Loaded-or-changed state of the current record.
    void markLoaded() { m_loaded = true; }
    void markChanged() { m_changed = true; }
    bool isLoaded() const { return m_loaded; }
    bool isChanged() const { return m_changed; }
    bool isLoadedOrChanged() const { return m_loaded || m_changed; }
    // Another record became current: the box is emptied and both marks are cleared.
    void reset();
    // After a save: what is shown is what is stored.
    void markStored(const QByteArray &jpegSource);

private:
    QLabel *m_label;
    QImage m_image;
    QByteArray m_jpeg;
    bool m_loaded = false;
    bool m_changed = false;
};
