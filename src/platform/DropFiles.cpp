/*
 * Turns what a drag, a drop or the clipboard offers into local file paths. localPaths() reads the
 * mime data and the rest builds on it: regularFiles() keeps what stat() confirms, clipboardFiles()
 * applies that to the clipboard, and the event filter installed by acceptDrops() uses the bare
 * paths to accept a drag and to feed the callback.
 */
#include "platform/DropFiles.h"
#include <QClipboard>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <sys/stat.h>

namespace {
const QString GnomeCopied = QStringLiteral("x-special/gnome-copied-files");

bool isLocal(const QUrl &url)
{
    return url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
}

QString pathOf(const QUrl &url)
{
    if (!isLocal(url))
        return {};
    QUrl u = url;
    u.setHost(QString());
    return u.toLocalFile();
}

class DropFilter : public QObject {
public:
    DropFilter(QWidget *target, std::function<void(const QStringList &)> dropped)
        : QObject(target), m_dropped(std::move(dropped))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves the
            // two.
            auto *d = static_cast<QDropEvent *>(e);
            if (DropFiles::localPaths(d->mimeData()).isEmpty()) {
                d->ignore();
            } else {
                d->setDropAction(Qt::CopyAction);   // the source is never moved
                d->accept();
            }
            // True ends the event here, even when ignored, so the widget's own drag handlers do
            // not see it.
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            const QStringList paths = DropFiles::localPaths(d->mimeData());
            if (paths.isEmpty()) {
                d->ignore();
                return true;
            }
            d->setDropAction(Qt::CopyAction);
            d->accept();
            if (m_dropped)
                m_dropped(paths);
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::function<void(const QStringList &)> m_dropped;
};
}

namespace DropFiles {

QStringList localPaths(const QMimeData *data)
{
    QStringList out;
    if (!data)
        return out;
    auto take = [&](const QUrl &url) {
        const QString p = pathOf(url);
        if (!p.isEmpty())
            out << p;
    };
    // URLs win even when none of them is local: the result is then empty and the other format is
    // not tried.
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls())
            take(url);
        return out;
    }
    if (data->hasFormat(GnomeCopied)) {
        const QList<QByteArray> lines = data->data(GnomeCopied).split('\n');
        // The first line says copy or cut; either way the files are only read.
        for (int i = 1; i < lines.size(); ++i) {
            // Trimming drops a carriage return left by the split. A malformed URL parses as
            // invalid in strict mode, gives an empty path and is skipped.
            const QByteArray line = lines.at(i).trimmed();
            if (!line.isEmpty())
                take(QUrl::fromEncoded(line, QUrl::StrictMode));
        }
    }
    return out;
}

bool isRegularFile(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList regularFiles(const QMimeData *data)
{
    QStringList out;
    for (const QString &p : localPaths(data))
        if (isRegularFile(p))
            out << p;
    return out;
}

QStringList clipboardFiles()
{
    const QClipboard *c = QGuiApplication::clipboard();
    return c ? regularFiles(c->mimeData()) : QStringList();
}

void acceptDrops(QWidget *target, std::function<void(const QStringList &)> dropped)
{
    // Without this the widget gets no drag events to filter. Call once per widget: the filter
    // installed last runs first and consumes the events, so an earlier callback would no longer be
    // reached.
    target->setAcceptDrops(true);
    target->installEventFilter(new DropFilter(target, std::move(dropped)));
}

}
