/*
 * Turns a caught failure into the sentence a message box shows. userText hands a DbError to
 * userMessage and reads another exception's what() as UTF-8. userMessage chooses by kind, and a
 * plain statement failure goes on to statementText, which tests one native code against SQLite
 * result codes and PostgreSQL SQLSTATEs alike, the first match winning.
 */
#include "data/DbError.h"
#include "data/Db.h"

namespace {
// SQLite's extended codes carry the primary code in their low byte.
int sqlitePrimary(const QString &code)
{
    bool ok = false;
    // An extended SQLite code such as 517 gives 517 & 0xff = 5 and so counts as its primary code.
    // An empty code, or one with letters such as 40P01, gives -1, which equals none of the tested
    // codes.
    const int n = code.toInt(&ok);
    return ok ? (n & 0xff) : -1;
}

QString statementText(const DbError &e)
{
    const QString code = e.nativeCode();
    const int lite = sqlitePrimary(code);
    if (e.isUniqueViolation())
        return QStringLiteral("已有相同的记录，不能保存。");
    if (lite == 5 || lite == 6 || code == QLatin1String("55P03") || code == QLatin1String("40001")
        || code == QLatin1String("40P01") || code == QLatin1String("57014"))
        return QStringLiteral("数据库正忙（其他用户正在写入），操作没有完成，请稍后再试。");
    if (code == QLatin1String("22001"))
        return QStringLiteral("文字超出了字段的长度，不能保存。");
    if (code == QLatin1String("22003"))
        return QStringLiteral("数值超出了字段的范围，不能保存。");
    if (lite == 13 || code == QLatin1String("53100"))
        return QStringLiteral("磁盘已满，数据没有保存。");
    if (lite == 8 || code == QLatin1String("25006"))
        return QStringLiteral("数据库是只读的，不能保存。");
    return QStringLiteral("数据库出错，操作没有完成（详细原因见错误日志）。");
}
}

QString DbError::userMessage() const
{
    switch (m_kind) {
    case Kind::Refusal:
        return m_driverText;
    case Kind::ConnectionLost:
        if (m_connection.isEmpty())   // a connection of its own, made for one task
            return QStringLiteral("与数据库服务器的连接已中断，操作没有完成。");
        return Db::isBroken(m_connection) ? noConnectionText() : reconnectedText();
    case Kind::NoConnection:
        return noConnectionText();
    case Kind::Statement:
        break;
    }
    return statementText(*this);
}

QString DbError::userText(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const DbError *>(&e))
        return d->userMessage();
    return QString::fromUtf8(e.what());
}
