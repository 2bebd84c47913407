/*
 * Keeps a set of widgets in step with the fields of one source, either the current row of a
 * DataSet or a RecordBuffer. The source's signals lead to applyMeta(), which sets read-only state
 * and input limits, and to show(), which puts the field's value in the box. User changes travel
 * the other way through store(), which writes the source and turns a refusal into a message. Two
 * shared members keep these paths from feeding each other: m_showing marks text set by the binder
 * so that it is not stored again, and m_source marks the box being stored so that it is not
 * redrawn under the user's cursor.
 */
#include "widgets/FieldBinder.h"
#include "platform/Prompt.h"
#include "widgets/DataSetModel.h"
#include "widgets/NullableDateEdit.h"
#include "widgets/TextLimit.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <stdexcept>


// One widget tied to one field. The binder creates it in add() and deletes it in unbind() or in
// its destructor. The kind decides which widget class applyMeta() and show() cast to, so it must
// match the widget that was bound.
struct FieldBinder::Binding {
    enum Kind { Line, Plain, Check, Date, Combo, CustomKind };
    Kind kind;
    // Guarded because the binder does not own the widget, which may be destroyed first.
    QPointer<QWidget> widget;
    QString field;
    Custom custom;
    QString inputError;   // why the field refused what the box holds; shown when the box is left
    QString listSql;
    SqlParams listParams;
    // Set by bindLookup() alone; reloadLookups() relies on it both to pick the boxes it fills and
    // to cast them to QComboBox.
    bool fromQuery = false;
    bool refusalOnSave = false;
};

FieldBinder::FieldBinder(DataSet *dataSet, QObject *parent) : QObject(parent), m_ds(dataSet)
{
    // A reset may bring other fields or limits, so the rules are applied before the values are
    // shown. In the other order a box still holding an old, shorter maximum length would cut the
    // new text.
    connect(dataSet, &DataSet::reset, this, [this] {
        for (Binding *b : std::as_const(m_bindings))
            applyMeta(*b);
        refresh();
    });
    connect(dataSet, &DataSet::currentChanged, this, &FieldBinder::refresh);
    connect(dataSet, &DataSet::fieldsChanged, this, [this] {
        for (Binding *b : std::as_const(m_bindings))
            applyMeta(*b);
    });
    // A change in a row other than the current one is ignored, while a negative row counts as
    // touching the current one. A field index outside the field list, such as -1, redraws every
    // box.
    connect(dataSet, &DataSet::dataChanged, this, [this](int row, int field) {
        if (!m_ds || (row >= 0 && row != m_ds->recNo()))
            return;
        if (field < 0 || field >= m_ds->fieldCount()) {
            refresh();
            return;
        }
        // Calculated and lookup fields follow other fields: show them all again.
        for (Binding *b : std::as_const(m_bindings)) {
            const int i = m_ds->fieldIndex(b->field);
            if (i == field || (i >= 0 && m_ds->field(i).kind != FieldKind::Data))
                show(*b);
        }
    });
}

FieldBinder::FieldBinder(RecordBuffer *buffer, QObject *parent) : QObject(parent), m_buffer(buffer)
{
    connect(buffer, &RecordBuffer::reset, this, [this] {
        for (Binding *b : std::as_const(m_bindings))
            applyMeta(*b);
        refresh();
    });
    // The buffer reports an index, but bindings are kept by field name, so the index is translated
    // before the boxes are looked up.
    connect(buffer, &RecordBuffer::valueChanged, this, [this](int field) {
        if (m_buffer)
            fieldChanged(m_buffer->field(field).name);
    });
}

FieldBinder::~FieldBinder()
{
    qDeleteAll(m_bindings);
}

// Gathers what the editors need to know about a field from whichever source is set. An unknown
// field keeps exists false, which makes applyMeta() lock the box and store() drop the write.
// Calculated and lookup fields of a DataSet count as read-only whatever their own flag says.
FieldBinder::FieldMeta FieldBinder::meta(const QString &field) const
{
    FieldMeta m;
    if (m_ds) {
        const int i = m_ds->fieldIndex(field);
        if (i >= 0) {
            const DataSet::Field &f = m_ds->field(i);
            m = {true, f.maxLength, f.readOnly || f.kind != FieldKind::Data, f.type, QString(f.caption).remove(QLatin1Char('\n'))};
        }
    } else if (m_buffer) {
        const int i = m_buffer->fieldIndex(field);
        if (i >= 0) {
            const RecordBuffer::Field &f = m_buffer->field(i);
            m = {true, f.maxLength, f.readOnly, f.type, f.caption.isEmpty() ? f.name : f.caption};
        }
    }
    return m;
}

// Gives an invalid QVariant when the source is gone or lacks the field, and show() then draws the
// box empty.
QVariant FieldBinder::current(const QString &field) const
{
    if (m_ds)
        return m_ds->hasField(field) ? m_ds->value(field) : QVariant();
    if (m_buffer)
        return m_buffer->hasField(field) ? m_buffer->value(field) : QVariant();
    return QVariant();
}

// The text a line box shows for a value. A time of midnight is left out, so 2025-03-05 00:00:00
// reads "2025-03-05", while 08:30 on that day keeps its time. Doubles get 15 significant digits,
// which hides binary rounding: 0.1 + 0.2 reads "0.3" and not "0.30000000000000004".
QString FieldBinder::editText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return QLocale::c().toString(dt, dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                                  : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

// Drops an earlier binding of the same widget first, so a widget has at most one and find() is
// unambiguous. The caller must set the kind before applyMeta() or show(), since both switch on it.
FieldBinder::Binding &FieldBinder::add(QWidget *w, const QString &field)
{
    unbind(w);
    auto *b = new Binding;
    b->widget = w;
    b->field = field;
    m_bindings << b;
    connect(w, &QObject::destroyed, this, [this, w] { unbind(w); });
    return *b;
}

FieldBinder::Binding *FieldBinder::find(QWidget *w)
{
    for (Binding *b : std::as_const(m_bindings))
        if (b->widget == w)
            return b;
    return nullptr;
}

void FieldBinder::tellRefusalOnSave(QWidget *widget)
{
    if (Binding *b = find(widget))
        b->refusalOnSave = true;
}

// Removes the widget's binding, its date handler and its signal connections to the binder. Entries
// whose widget is already gone are swept out too: when destroyed() is emitted, the guarded pointer
// has been cleared and no longer equals the address passed in.
void FieldBinder::unbind(QWidget *widget)
{
    m_invalidDate.remove(widget);
    for (int i = 0; i < m_bindings.size(); ++i) {
        if (m_bindings[i]->widget == widget || m_bindings[i]->widget.isNull()) {
            if (m_bindings[i]->widget)
                m_bindings[i]->widget->disconnect(this);
            delete m_bindings.takeAt(i);
            // The next entry has moved into this place, so the index steps back to look at it.
            --i;
        }
    }
}

// Listens to textEdited, which setText() does not emit, so showing a value is not mistaken for
// typing. The handlers look the binding up again by widget rather than keep the reference, because
// unbind() deletes it.
void FieldBinder::bind(QLineEdit *edit, const QString &field)
{
    Binding &b = add(edit, field);
    b.kind = Binding::Line;
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &text) {
        if (Binding *x = find(edit))
            store(*x, text);
    });
    // While typing the box keeps the user's text ("1." on the way to "1.5"); leaving shows the
    // value, or says why the field refused the text and keeps it for correcting.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
        Binding *x = find(edit);
        if (!x)
            return;
        if (!x->inputError.isEmpty()) {
            const QString text = x->inputError;
            warn(text);
            return;
        }
        // By now store() has released m_source, so the box can be redrawn with the value the field
        // really holds.
        show(*x);
    });
    applyMeta(b);
    show(b);
}

void FieldBinder::bind(QPlainTextEdit *edit, const QString &field)
{
    Binding &b = add(edit, field);
    b.kind = Binding::Plain;
    // Unlike textEdited of a line box, textChanged also fires when show() sets the text, hence the
    // test of m_showing.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        if (m_showing || edit->isReadOnly())
            return;
        if (Binding *x = find(edit))
            store(*x, edit->toPlainText());
    });
    applyMeta(b);
    show(b);
}

void FieldBinder::bind(QCheckBox *box, const QString &field)
{
    Binding &b = add(box, field);
    b.kind = Binding::Check;
    // The clicked signal comes from the user's action, whereas toggled would also fire for the
    // setChecked() call in show().
    connect(box, &QCheckBox::clicked, this, [this, box](bool on) {
        if (Binding *x = find(box))
            store(*x, on);
    });
    applyMeta(b);
    show(b);
}

void FieldBinder::bind(NullableDateEdit *edit, const QString &field)
{
    Binding &b = add(edit, field);
    b.kind = Binding::Date;
    // dateChanged is emitted for dates set by show() as well, so those are filtered out. A chosen
    // day is stored as a date and time at midnight, and an emptied box as a null value.
    connect(edit, &NullableDateEdit::dateChanged, this, [this, edit](const QDate &d) {
        if (m_showing)
            return;
        if (Binding *x = find(edit))
            store(*x, d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
    });
    // Typing marks the record changed at once, so that closing asks about a date not yet taken.
    connect(edit, &NullableDateEdit::edited, this, [this, edit] {
        Binding *x = find(edit);
        if (!x || !m_ds || !m_ds->isOpen() || m_ds->isEditing() || edit->isReadOnly())
            return;
        const FieldMeta m = meta(x->field);
        if (m.exists && !m.readOnly) {
            // A failure to enter Edit is not told while the user is typing; once the date is taken
            // it goes through store(), which reports its own failures.
            try {
                m_ds->edit();
            } catch (const std::exception &) {
            }
        }
    });
    connect(edit, &NullableDateEdit::invalidInput, this, [this, edit](const QString &text) {
        Binding *x = find(edit);
        if (!x)
            return;
        const QString caption = meta(x->field).caption;
        const QString message = (caption.isEmpty() ? QString() : caption + QStringLiteral("："))
                                + QStringLiteral("“%1”不是有效的日期，请按 年-月-日 重新输入。").arg(text);
        emit writeFailed(edit, message);
        // A handler set for this box replaces the message box and receives the bare typed text.
        // The writeFailed signal goes out in both cases.
        const auto own = m_invalidDate.constFind(edit);
        if (own != m_invalidDate.constEnd())
            (*own)(text);
        else
            warn(message);
    });
    applyMeta(b);
    show(b);
}

// Fills the box when items are given, then connects by its type: an editable box stores its text
// on each change, a fixed list stores the data of the chosen item. Whether the box is editable is
// read here once, so it must be settled before binding.
void FieldBinder::bind(QComboBox *box, const QString &field, const QList<Item> &items)
{
    Binding &b = add(box, field);
    b.kind = Binding::Combo;
    if (!items.isEmpty()) {
        m_showing = true;
        box->clear();
        // Each item shows the second part of the pair and carries the first as its data, which
        // show() later searches for the field's value.
        for (const Item &it : items)
            box->addItem(it.second, it.first);
        m_showing = false;
    }
    if (box->isEditable()) {
        // Leaving the box with text the field refused says so (the text stays for correcting).
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] {
            if (Binding *x = find(box); x && !x->inputError.isEmpty())
                warn(x->inputError);
        });
        connect(box, &QComboBox::editTextChanged, this, [this, box](const QString &text) {
            if (m_showing)
                return;
            if (Binding *x = find(box))
                store(*x, text);
        });
    } else {
        // activated is emitted for a choice made by the user and not for setCurrentIndex(), so
        // show() can move the selection without a write.
        connect(box, &QComboBox::activated, this, [this, box](int index) {
            if (Binding *x = find(box))
                store(*x, index < 0 ? QVariant() : box->itemData(index));
        });
    }
    applyMeta(b);
    show(b);
}

// Binds the box like a fixed list without items, then attaches the query. The reload at the end
// runs the query of every lookup bound so far, so binding a third one runs three queries.
void FieldBinder::bindLookup(QComboBox *box, const QString &field, const QString &listSql, const SqlParams &params)
{
    bind(box, field);
    Binding *b = find(box);
    b->listSql = listSql;
    b->listParams = params;
    b->fromQuery = true;
    reloadLookups();
}

void FieldBinder::reloadLookups()
{
    for (Binding *b : std::as_const(m_bindings)) {
        if (!b->fromQuery || !b->widget)
            continue;
        auto *box = static_cast<QComboBox *>(b->widget.data());
        // The list is read from the data set's own database; a binder on a RecordBuffer uses the
        // main one.
        Sql q(m_ds ? m_ds->database() : Db::main());
        q.setForwardOnly(true);
        q.exec(b->listSql, b->listParams);
        const bool two = q.record().count() > 1;
        // Emptying and filling an editable box changes its text, which would otherwise be stored
        // into the field as typing.
        m_showing = true;
        box->clear();
        while (q.next())
            box->addItem(q.value(two ? 1 : 0).toString(), q.value(0));
        m_showing = false;
        // clear() has dropped the selection, so the item matching the field's value is selected
        // again.
        show(*b);
    }
}

namespace {
// A money box takes a number with at most the decimals its column keeps: a key past them goes
// nothing in, a paste with more is refused and told (through `tooMany`, once the box is done).
class MoneyValidator : public QValidator {
public:
    // Both functions are called at validation time, not here. A negative number of decimals means
    // no limit, and an empty tooMany means a refusal goes untold.
    MoneyValidator(std::function<int()> decimals, std::function<void()> tooMany, QObject *parent)
        : QValidator(parent), m_decimals(std::move(decimals)), m_tooMany(std::move(tooMany)) {}

    // Accepts an optional minus, digits with commas, and a fraction whose length is checked apart.
    // With two decimals allowed, "1,234.56" passes, but "1,234.567" captures "567", three digits,
    // and is refused. An empty text or a lone "-" is Acceptable rather than Intermediate, since
    // QLineEdit holds back editingFinished for Intermediate text.
    State validate(QString &input, int &) const override
    {
        static const QRegularExpression number(QStringLiteral("^-?[\\d,]*(\\.(\\d*))?$"));
        const auto m = number.match(input);
        if (!m.hasMatch())
            return Invalid;
        const int allowed = m_decimals();
        if (allowed >= 0 && m.capturedLength(2) > allowed) {
            if (insertedAtOnce(m_last, input) && m_tooMany) {
                const auto tell = m_tooMany;
                // Queued, because the line edit is still in the middle of handling the input and a
                // message box now would interrupt it. The call is dropped if the validator is
                // destroyed first.
                QMetaObject::invokeMethod(const_cast<MoneyValidator *>(this), [tell] { tell(); }, Qt::QueuedConnection);
            }
            return Invalid;
        }
        // Only accepted text is remembered, so the next refusal is compared with what the box held
        // before the change.
        m_last = input;
        return Acceptable;
    }

private:
    std::function<int()> m_decimals;
    std::function<void()> m_tooMany;
    mutable QString m_last;   // the text the box holds
};
}

// Builds a money box on top of bindCustom(), because the grouped form shown differs from the text
// typed. The checks of open and not empty keep typing and leaving from touching a DataSet without
// a current row.
void FieldBinder::bindMoney(QLineEdit *edit, const QString &field)
{
    // A null value shows as an empty box rather than as zero.
    const auto shown = [](const QVariant &v) {
        return v.isNull() || !v.isValid() ? QString() : DataSetModel::groupedText(v.toDouble(), 2);
    };
    // The decimals of the column (numeric(19,4): 4), read when typed: the field is known once the
    // dataset is open.
    const auto decimals = [this, field] {
        // Gives -1, no limit, for an unknown field, a missing DataSet, or a column whose range is
        // not a decimal one.
        const int i = m_ds ? m_ds->fieldIndex(field) : -1;
        if (i < 0)
            return -1;
        const ValueRange &r = m_ds->field(i).range;
        return r.kind == ValueRange::Decimal ? r.scale : -1;
    };
    const auto tooMany = [this, field, decimals] {
        const QString caption = meta(field).caption;
        warn((caption.isEmpty() ? QString() : caption + QStringLiteral("：")) + QStringLiteral("最多 %1 位小数").arg(decimals()));
    };
    // Stays in place for the life of the box, as applyMeta() does not touch the validators of
    // custom editors.
    edit->setValidator(new MoneyValidator(decimals, tooMany, edit));
    bindCustom(edit, field, {[edit, shown](const QVariant &v) { edit->setText(shown(v)); },
                             [edit](bool ro) { edit->setReadOnly(ro); }});
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &text) {
        if (m_ds && m_ds->isOpen() && !m_ds->isEmpty())
            write(edit, text);
    });
    // When the box is left, refused text is reported and kept for correcting; otherwise the stored
    // value replaces the plain digits, so a typed 1234.5 becomes "1,234.50".
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, shown] {
        if (m_ds && m_ds->isOpen() && !m_ds->isEmpty() && !reportInputError(edit))
            edit->setText(shown(m_ds->value(field)));
    });
}

// Either function of the custom editor may be empty and is then skipped. Both are called here
// once, so whatever they capture must be ready before binding.
void FieldBinder::bindCustom(QWidget *widget, const QString &field, const Custom &custom)
{
    Binding &b = add(widget, field);
    b.kind = Binding::CustomKind;
    b.custom = custom;
    applyMeta(b);
    show(b);
}

void FieldBinder::write(QWidget *widget, const QVariant &value)
{
    if (Binding *b = find(widget))
        store(*b, value);
}

// Writes one user change to the source. It does nothing while the binder itself is showing values,
// or when the field is unknown or read-only. Exceptions thrown by setValue() are handled here by
// kind, so that callers in signal handlers need not catch them.
void FieldBinder::store(Binding &b, const QVariant &value)
{
    if (m_showing)
        return;
    const FieldMeta m = meta(b.field);
    if (!m.exists || m.readOnly)
        return;
    QWidget *const previous = m_source;
    // setValue() may signal the change before it returns, and show() would then rewrite the box
    // being typed into, moving its cursor. Other boxes bound to the same field are still updated.
    m_source = b.widget;
    // Puts the previous source back on every way out. It is declared outside the try block, so the
    // box also stays protected while a handler below shows its message, and a store() nested in
    // another leaves the outer one's source intact.
    struct Restore {
        QWidget *&slot;
        QWidget *value;
        ~Restore() { slot = value; }
    } restore{m_source, previous};
    // The handlers run from the particular to the general: std::invalid_argument is itself a
    // std::exception, so the last handler has to stay last or it would catch half-typed numbers as
    // failures.
    try {
        if (m_ds)
            m_ds->setValue(b.field, value);
        else if (m_buffer)
            m_buffer->setValue(b.field, value);
        // Reached when setValue() did not throw: the earlier refusal no longer applies, and
        // leaving the box stays silent.
        b.inputError.clear();
    } catch (const FieldValueError &e) {
        // The field keeps its value and refuses to be saved while the box holds this text: a
        // box being typed into says so when it is left, any other at once.
        const QString label = e.field().compare(b.field, Qt::CaseInsensitive) == 0 ? boxLabel(b) : QString();
        const QString message = label.isEmpty() ? e.message() : label + QStringLiteral("：") + e.reason();
        b.inputError = message;
        if (m_ds)
            m_ds->setInputError(b.field, message);
        else if (m_buffer)
            m_buffer->setInputError(b.field, message);
        emit writeFailed(b.widget, message);
        // Line and combo boxes tell the refusal when they are left, as does a money box, which is
        // a custom binding over a QLineEdit. A box marked by tellRefusalOnSave() leaves it to the
        // save. The rest have no later moment and warn now.
        if (b.kind != Binding::Line && b.kind != Binding::Combo && !qobject_cast<QLineEdit *>(b.widget) && !b.refusalOnSave)
            warn(message);
    } catch (const std::invalid_argument &e) {
        // A number being typed ("-", "1e") is not yet a value: keep the field as it was.
        emit writeFailed(b.widget, QString::fromStdString(e.what()));
    } catch (const SilentAbort &) {
    } catch (const std::exception &e) {
        // A database's failure (the row read for editing): its details go to the log only.
        Db::log(QString::fromUtf8(e.what()));
        emit writeFailed(b.widget, DbError::userText(e));
        Prompt::current()->message(Prompt::Icon::Critical, QStringLiteral("Tessaly"), DbError::userText(e),
                                   QMessageBox::Ok, QMessageBox::Ok);
    }
}

// A field without a caption of its own is named by the label of its box, without the colon;
// empty when the field has a caption or the box no label.
QString FieldBinder::boxLabel(const Binding &b) const
{
    // For a RecordBuffer, meta() puts the field's name where a caption is missing, so a caption
    // equal to the name counts as none.
    const QString caption = meta(b.field).caption;
    if (!caption.isEmpty() && caption.compare(b.field, Qt::CaseInsensitive) != 0)
        return QString();
    if (b.widget) {
        // Searches the whole window, since a label and its buddy need not share a parent.
        const QList<QLabel *> labels = b.widget->window()->findChildren<QLabel *>();
        for (QLabel *l : labels) {
            if (l->buddy() != b.widget)
                continue;
            // Removes the shortcut mark and any run of ASCII or full-width colons at the end, so
            // "&Price :" gives "Price". A label with nothing left is passed over.
            QString text = l->text().remove(QLatin1Char('&')).trimmed();
            while (text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':')))
                text.chop(1);
            if (!text.trimmed().isEmpty())
                return text.trimmed();
        }
    }
    return QString();
}

// Fits the widget to the field's current rules. It runs at binding and again whenever the fields
// change, so it must be repeatable: validators made by the binder are recognised by object name,
// kept when still right, and deleted when not.
void FieldBinder::applyMeta(Binding &b)
{
    QWidget *w = b.widget;
    if (!w)
        return;
    const FieldMeta m = meta(b.field);
    const bool ro = !m.exists || m.readOnly;
    switch (b.kind) {
    case Binding::Line: {
        auto *e = static_cast<QLineEdit *>(w);
        e->setReadOnly(ro);
        // Back to Qt's default first, so a limit set for an earlier field does not linger when the
        // new one has none.
        e->setMaxLength(32767);
        const QValidator *old = e->validator();
        // Text is held to the characters of the column.
        const bool limitOurs = old && old->objectName() == QLatin1String("FieldBinderLimit");
        if (m.type == FieldType::String && m.maxLength > 0) {
            // The validator already has the right limit, so it stays and nothing is rebuilt.
            if (limitOurs && static_cast<const CharLimitValidator *>(old)->limit() == m.maxLength)
                break;
            if (old && !limitOurs && old->objectName() != QLatin1String("FieldBinderValidator")) {
                e->setMaxLength(m.maxLength);   // the window's own validator stays
                break;
            }
            // Here the old validator is either null or one of the binder's own. It is a child of
            // the box and would otherwise stay alive, unused, until the box is destroyed.
            delete old;
            e->setValidator(new CharLimitValidator(m.maxLength, false, {}, e));
            break;
        }
        if (limitOurs) {
            delete old;
            e->setValidator(nullptr);
            old = nullptr;
        }
        // Numeric fields take only what can become a number.
        QString pattern;
        // A point gets in, so that "12.5" is refused in words rather than read as 125.
        if (m.type == FieldType::Int)
            pattern = QStringLiteral("-?\\d*\\.?\\d*");
        else if (m.type == FieldType::Double || m.type == FieldType::Money)
            pattern = QStringLiteral("-?[\\d,]*\\.?\\d*");
        const bool ours = old && old->objectName() == QLatin1String("FieldBinderValidator");
        if (ours && static_cast<const QRegularExpressionValidator *>(old)->regularExpression().pattern() == pattern)
            break;
        if (ours)
            delete old;
        // An empty pattern means the field is not a number, so just the binder's own validator is
        // taken away and a foreign one stays.
        if (pattern.isEmpty()) {
            if (ours)
                e->setValidator(nullptr);
            break;
        }
        auto *v = new QRegularExpressionValidator(QRegularExpression(pattern), e);
        v->setObjectName(QStringLiteral("FieldBinderValidator"));
        e->setValidator(v);
        break;
    }
    case Binding::Plain:
        static_cast<QPlainTextEdit *>(w)->setReadOnly(ro);
        break;
    case Binding::Check:
        // A check box has no read-only mode, so it is disabled instead; combo boxes are treated
        // the same way.
        w->setEnabled(!ro);
        break;
    case Binding::Combo: {
        w->setEnabled(!ro);
        auto *box = static_cast<QComboBox *>(w);
        if (!box->isEditable() || !box->lineEdit())
            break;
        // Text longer than the column is refused with a word, not cut without one.
        QLineEdit *e = box->lineEdit();
        const QValidator *old = e->validator();
        const bool ours = old && old->objectName() == QLatin1String("FieldBinderLimit");
        // Zero stands for no limit, used for fields that are not text.
        const int limit = m.type == FieldType::String ? m.maxLength : 0;
        if (ours && static_cast<const CharLimitValidator *>(old)->limit() == limit)
            break;
        if (ours)
            delete old;
        else if (old)
            break;   // the window's own
        if (limit > 0) {
            // The function lives in a validator owned by the inner line edit, so it holds the box
            // through a guarded pointer.
            QPointer<QComboBox> guarded(box);
            e->setValidator(new CharLimitValidator(limit, true, [this, guarded, limit] {
                if (guarded)
                    refuseTooLong(guarded, limit);
            }, e));
        } else {
            e->setValidator(nullptr);
        }
        break;
    }
    case Binding::Date:
        static_cast<NullableDateEdit *>(w)->setReadOnly(ro);
        break;
    case Binding::CustomKind:
        if (b.custom.setReadOnly)
            b.custom.setReadOnly(ro);
        break;
    }
}

// Draws the field's value into its box, skipping the box whose change is being stored. Everything
// in between runs with m_showing set, so signals raised by the setters, or a write() from a custom
// editor's show function, end in store() without effect.
void FieldBinder::show(Binding &b)
{
    QWidget *w = b.widget;
    if (!w || w == m_source)
        return;
    const QVariant v = current(b.field);
    // The earlier state is restored at the end rather than set to false, so a call made during
    // another show() does not lift the protection too early.
    const bool wasShowing = m_showing;
    m_showing = true;
    switch (b.kind) {
    case Binding::Line: {
        auto *e = static_cast<QLineEdit *>(w);
        const QString text = editText(v);
        if (e->text() != text)   // not while the user's own typing is what it shows
            e->setText(text);
        break;
    }
    case Binding::Plain: {
        auto *e = static_cast<QPlainTextEdit *>(w);
        const QString text = v.isNull() ? QString() : v.toString();
        // Setting the same text again would still throw away the cursor position and the undo
        // history.
        if (e->toPlainText() != text)
            e->setPlainText(text);
        break;
    }
    case Binding::Check:
        static_cast<QCheckBox *>(w)->setChecked(!v.isNull() && sqlBool(v));
        break;
    case Binding::Date:
        static_cast<NullableDateEdit *>(w)->setDate(v.isNull() ? QDate() : sqlDateTime(v).date());
        break;
    case Binding::Combo: {
        auto *box = static_cast<QComboBox *>(w);
        if (box->isEditable()) {
            const QString text = v.isNull() ? QString() : v.toString();
            if (box->currentText() != text)
                box->setEditText(text);
        } else {
            // Keys are compared as text, so a stored number 3 finds an item whose data is the
            // string "3". The first match wins if there are duplicates; a null or unlisted value
            // selects nothing.
            int found = -1;
            if (!v.isNull()) {
                const QString key = v.toString();
                for (int i = 0; i < box->count() && found < 0; ++i)
                    if (box->itemData(i).toString() == key)
                        found = i;
            }
            box->setCurrentIndex(found);
        }
        break;
    }
    case Binding::CustomKind:
        if (b.custom.show)
            b.custom.show(v);
        break;
    }
    m_showing = wasShowing;
}

void FieldBinder::fieldChanged(const QString &field)
{
    for (Binding *b : std::as_const(m_bindings))
        if (b->field.compare(field, Qt::CaseInsensitive) == 0)
            show(*b);
}

void FieldBinder::refresh()
{
    for (Binding *b : std::as_const(m_bindings))
        show(*b);
}

void FieldBinder::warn(const QString &text)
{
    Prompt::current()->message(Prompt::Icon::Warning, QStringLiteral("Tessaly"), text, QMessageBox::Ok, QMessageBox::Ok);
}

// Called by the length validator of an editable combo box. The signal goes out at once, while the
// message waits for the event loop.
void FieldBinder::refuseTooLong(QWidget *widget, int maxLength)
{
    Binding *b = find(widget);
    if (!b || m_showing)   // a stored text shown as it is: nothing typed
        return;
    const QString caption = meta(b->field).caption;
    const QString message = (caption.isEmpty() ? QString() : caption + QStringLiteral("："))
                            + QStringLiteral("最多可输入 %1 个字符，多出的文字没有输入。").arg(maxLength);
    emit writeFailed(widget, message);
    // Told after the key is handled: the box is still validating the text.
    QMetaObject::invokeMethod(this, [this, message] { warn(message); }, Qt::QueuedConnection);
}

// Stops at the first box that refuses its text: boxes before it have already stored their dates,
// those after it are not looked at. Boxes without pending text pass at once.
bool FieldBinder::commitTypedDates()
{
    const QList<Binding *> bindings = m_bindings;
    for (Binding *b : bindings)
        if (b->kind == Binding::Date && b->widget)
            if (!static_cast<NullableDateEdit *>(b->widget.data())->commit())
                return false;
    return true;
}

// Set the handler after bind(): binding a widget starts with unbind(), which discards a handler
// set earlier. An empty function brings back the binder's own message.
void FieldBinder::setInvalidDateHandler(NullableDateEdit *edit, std::function<void(const QString &)> handler)
{
    if (handler)
        m_invalidDate.insert(edit, std::move(handler));
    else
        m_invalidDate.remove(edit);
}

// The stored refusal is not cleared by telling it; it lasts until a write from this box succeeds.
bool FieldBinder::reportInputError(QWidget *widget)
{
    Binding *b = find(widget);
    if (!b || b->inputError.isEmpty())
        return false;
    warn(b->inputError);
    return true;
}
