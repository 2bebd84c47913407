#pragma once
#include "data/Db.h"
#include <QByteArray>
#include <QImage>
#include <QWidget>

class PictureBox;
class QAction;
class QMenu;
class QPrinter;

// Where a record keeps its one picture: the table, its key, the picture's bytes and their kind
// (".jpg" or ".bmp"; empty for none). Names are the program's constants, never user text.
struct PictureColumns {
    QString table;
    QString key;
    QString picture = QStringLiteral("Picture");
    QString ext = QStringLiteral("Ext");
};

// A picture page over any PictureColumns: the current record's one picture in a scroll box, with
// its context menu (zoom, import, print, copy, paste, delete).
//
// How a register uses it:
//   - reset() whenever the current record changes (browse, 增加, 取消, delete);
//   - load(key) when the picture tab is shown, and on every refresh of the details while it
//     is shown, for a record with a key;
//   - changed() means the user changed the picture: put the record into Edit;
//   - in the save, while the record is in Edit or Insert and just before it is posted, inside the
//     same transaction: store(key). It writes only when the picture was changed, or loaded from a
//     bitmap row (which is then stored as JPEG); a picture that was neither loaded nor changed is
//     never written, so the stored bytes stay as they are.
//   - setMayEdit(the edit right): without it the picture has no context menu.
// The register's list should not select the picture (blobs stay out of lists).
class PicturePage : public QWidget {
    Q_OBJECT
public:
    explicit PicturePage(PictureColumns columns, QWidget *parent = nullptr);

    const PictureColumns &columns() const { return m_columns; }
    PictureBox *box() const { return m_box; }
    QMenu *menu() const { return m_menu; }
    QAction *action(const QString &objectName) const;   // menu items by objectName
    void setMayEdit(bool mayEdit);
    bool mayEdit() const { return m_mayEdit; }

    // The current record changed: an empty box and no loaded or changed state.
    void reset();
    // Shows the stored picture of the record ("Ext" ".jpg" or ".bmp"; any other kind shows
    // none), dropping any unsaved change of the box. A picture that cannot be shown (unknown kind, bytes that do not match the kind) is
    // not counted as loaded, so a later save keeps it. Errors go to the default error box;
    // false then.
    bool load(int key, QSqlDatabase db = Db::main());

    bool hasPicture() const;
    bool isLoaded() const;
    bool isChanged() const;
    // Whether the save must write Picture and Ext.
    bool needsStore() const;
    // What a save writes: JPEG bytes (quality 70; bytes read from a JPEG unchanged) and ".jpg",
    // or empty bytes and "" when no picture is shown.
    QByteArray pictureBytes() const;
    QString pictureExt() const;
    // The picture step of the save; see above. Returns whether it wrote. Throws DbError.
    bool store(int key, QSqlDatabase db = Db::main());

    // The menu's actions, callable directly.
    void importPicture();   // 导入图片
    void pastePicture();    // 粘贴图片
    void copyPicture();     // 复制图片
    void deletePicture();   // 删除图片
    void zoomPicture();     // 放大图片: the picture viewer over a temporary JPEG
    void printPicture();    // 打印图片: the print dialog, then one page
    // The shown picture as a JPEG file with a name of this process (two running copies never
    // share one), for the viewer; empty when no picture is shown. The caller deletes it.
    QString saveToTempJpeg() const;
    // Whether the clipboard offers a picture.
    static bool clipboardHasPicture();

signals:
    void changed();

private:
    void updateMenu();

    PictureColumns m_columns;
    PictureBox *m_box;
    QMenu *m_menu = nullptr;
    bool m_mayEdit = false;
    bool m_sameAsStored = false;   // loaded, and a save would write back exactly what is stored
};
