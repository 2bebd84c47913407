#include "admin/Sys_UIConfigure_Frm.h"
#include "common/Guard.h"
#include "data/Sql.h"
#include "platform/Prompt.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

namespace {
// Plain-text boxes have no length limit of their own: cut what is typed past the column width.
void limitLength(QPlainTextEdit *e, int n)
{
    // Runs after each change, whether typed, pasted or set by code: 60 characters pasted into an
    // empty box limited to 50 keep the first 50, and the cursor goes to the end.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, n] {
        const QString t = e->toPlainText();
        if (t.size() > n) {
            // setPlainText would otherwise emit textChanged and enter this handler again.
            const QSignalBlocker b(e);
            e->setPlainText(t.left(n));
            e->moveCursor(QTextCursor::End);
        }
    });
}
}

TSys_UIConfigure_Form::TSys_UIConfigure_Form(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSys_UIConfigure_Form"));
    setWindowTitle(QStringLiteral("用户界面配置"));

    m_company = new QPlainTextEdit(this);
    m_company->setObjectName(QStringLiteral("DBMemo_CompanyName"));
    m_soft = new QPlainTextEdit(this);
    m_soft->setObjectName(QStringLiteral("DBMemo_SoftName"));
    for (QPlainTextEdit *e : {m_company, m_soft}) {
        // Tab moves on to the next control instead of being typed into a name.
        e->setTabChangesFocus(true);
        e->setFixedHeight(60);
    }
    limitLength(m_company, 200);
    limitLength(m_soft, 50);

    auto *ok = new QPushButton(QStringLiteral("保存"), this);
    ok->setObjectName(QStringLiteral("RzBt_Save"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("RzBt_Cancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("单位名称："), m_company);
    form->addRow(QStringLiteral("软件名称："), m_soft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    resize(420, 220);

    Sql q;
    q.exec(QStringLiteral("SELECT ID, CompanyName, SoftName FROM S_UIConfigure ORDER BY ID"));
    // Without a row m_id stays invalid, which is how save tells an insert from an update.
    if (q.next()) {
        m_id = q.value(0);
        m_company->setPlainText(q.value(1).toString());
        m_soft->setPlainText(q.value(2).toString());
    }
    connect(ok, &QPushButton::clicked, this, [this] { guard(this, [this] { save(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSys_UIConfigure_Form::save()
{
    for (const auto &[box, name] : {std::pair{m_company, QStringLiteral("单位名称")}, std::pair{m_soft, QStringLiteral("软件名称")}}) {
        if (const QString why = unstorableTextReason(box->toPlainText()); !why.isEmpty()) {
            box->setFocus();
            throw std::runtime_error(QString(name + QStringLiteral("：") + why).toStdString());
        }
    }
    const SqlParams p = {{QStringLiteral(":c"), m_company->toPlainText()}, {QStringLiteral(":s"), m_soft->toPlainText()}};
    if (m_id.isValid()) {
        SqlParams withId = p;
        withId.push_back({QStringLiteral(":id"), m_id});
        const QString sql = QStringLiteral("UPDATE S_UIConfigure SET CompanyName = :c, SoftName = :s WHERE ID = :id");
        // The row deleted meanwhile: nothing was saved, the dialog stays with the input.
        if (Sql::execute(sql, withId) == 0)
            throw DbError::refusal(QStringLiteral("要更新的记录已不存在"), sql);
    } else if (!m_company->toPlainText().isEmpty() || !m_soft->toPlainText().isEmpty()) {
        // Nothing typed on an empty table makes no row.
        Sql::execute(QStringLiteral("INSERT INTO S_UIConfigure (CompanyName, SoftName) VALUES (:c, :s)"), p);
    }
    accept();
}

bool ShowUIConfigure(QWidget *parent)
{
    TSys_UIConfigure_Form dlg(parent);
    return Prompt::current()->execDialog(&dlg) == QDialog::Accepted;
}
