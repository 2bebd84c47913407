#pragma once
// Files handed over by the desktop: dropped from a file manager or copied (or cut) there and
// pasted here. Only the files' paths are taken; the sources are read by the caller and never
// moved or deleted, so a cut is pasted as a copy.
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;
class QObject;
class QWidget;

namespace DropFiles {
// The local paths the data names, in their order: text/uri-list, else the file managers'
// x-special/gnome-copied-files ("copy" or "cut", then one URL a line). URLs of other schemes or
// hosts and plain text name nothing.
QStringList localPaths(const QMimeData *data);
// A regular file (a link counts as what it points to): no folder, pipe, device or socket, which
// reading could hang on or make no sense of.
bool isRegularFile(const QString &path);
// The regular files among localPaths(), in order.
QStringList regularFiles(const QMimeData *data);
// The regular files on the system clipboard.
QStringList clipboardFiles();

// Lets the widget take drops of files: a drag that names local paths is accepted, and a drop
// calls dropped with localPaths() in their order (folders and missing files included: the
// caller skips them). The filter lives as long as the widget.
void acceptDrops(QWidget *target, std::function<void(const QStringList &paths)> dropped);
}
