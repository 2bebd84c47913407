#pragma once
#include "data/DataSet.h"
#include "data/RecordBuffer.h"
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class NullableDateEdit;

// Binds editors to the fields of a DataSet (its current row) or of a RecordBuffer: each editor
// shows the field and follows row changes, typing into it writes the field (a DataSet goes into
// Edit), the field's maximum length becomes the editor's, and a read-only field makes a
// read-only editor. A binder serves one source; bindings end when their widget is destroyed.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    // A list entry: the stored value and the text shown.
    using Item = QPair<QVariant, QString>;
    // Another kind of editor (the picture box): show() receives the field's value whenever the
    // row or the value changes; the editor reports the user's changes through write().
    struct Custom {
        std::function<void(const QVariant &value)> show;
        std::function<void(bool readOnly)> setReadOnly;
    };

    explicit FieldBinder(DataSet *dataSet, QObject *parent = nullptr);
    explicit FieldBinder(RecordBuffer *buffer, QObject *parent = nullptr);
    ~FieldBinder() override;

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QCheckBox *box, const QString &field);
    void bind(NullableDateEdit *edit, const QString &field);
    // An editable box writes its text; a fixed list writes the chosen item's stored value
    // (items: stored value, text; empty keeps the box's own items and their data).
    void bind(QComboBox *box, const QString &field, const QList<Item> &items = {});
    // A fixed list from a dictionary query: first column the stored value, second the text shown
    // (one column: both). Run now and by reloadLookups().
    void bindLookup(QComboBox *box, const QString &field, const QString &listSql, const SqlParams &params = {});
    void bindCustom(QWidget *widget, const QString &field, const Custom &custom);
    // A money box: "#,#00.00" (grouped, at least two integer digits, two decimals) while shown,
    // the plain number while typed; a number the field refuses is told when the box is left.
    void bindMoney(QLineEdit *edit, const QString &field);
    void write(QWidget *widget, const QVariant &value);
    void unbind(QWidget *widget);

    void reloadLookups();
    // Takes the text typed into the bound date boxes and not yet taken (a save before the box
    // was left). False when a box holds no date: its message was shown, the box went back.
    bool commitTypedDates();
    // Says why the field refused what the box holds (a number past its range), when it did; for
    // boxes bound with bindCustom that take typed text. False when there is nothing to say.
    bool reportInputError(QWidget *widget);
    // A window's own answer to a date box's impossible date, in place of the binder's message
    // (the box has already gone back to its date).
    void setInvalidDateHandler(NullableDateEdit *edit, std::function<void(const QString &typed)> handler);
    // A memo's (or another box's) refused text is told by the save that finds it, as a line box
    // tells it when left, rather than at once while it is being typed or pasted.
    void tellRefusalOnSave(QWidget *widget);
    // Shows the current values in every bound editor.
    void refresh();

signals:
    // The source refused what was typed (for example text that is not a number).
    void writeFailed(QWidget *widget, const QString &message);

private:
    struct Binding;
    struct FieldMeta {
        bool exists = false;
        int maxLength = 0;
        bool readOnly = false;
        FieldType type = FieldType::String;
        QString caption;
    };
    void warn(const QString &text);
    void refuseTooLong(QWidget *widget, int maxLength);
    FieldMeta meta(const QString &field) const;
    QString boxLabel(const Binding &b) const;
    QVariant current(const QString &field) const;
    void store(Binding &b, const QVariant &value);
    void show(Binding &b);
    void applyMeta(Binding &b);
    void fieldChanged(const QString &field);
    Binding &add(QWidget *w, const QString &field);
    Binding *find(QWidget *w);
    static QString editText(const QVariant &v);

    QPointer<DataSet> m_ds;
    QPointer<RecordBuffer> m_buffer;
    QList<Binding *> m_bindings;
    bool m_showing = false;
    QHash<QObject *, std::function<void(const QString &)>> m_invalidDate;
    QWidget *m_source = nullptr;   // the editor whose typing is being stored: it is not re-shown
};
