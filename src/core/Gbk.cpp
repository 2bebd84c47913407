/*
 * Converts text to and from GBK and measures text by the bytes it takes there. toGbk and fromGbk
 * each keep a Converter per thread that lives on between calls, with UTF-8 as the step between
 * QString and GBK. gbkLength and gbkLeft do not convert: both count with charGbkLength, so they
 * agree with each other even for characters that toGbk replaces with '?'.
 */
#include "core/Gbk.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace {

// One converter per direction and thread; iconv descriptors are not thread-safe.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; on a sequence the target cannot take, appends `bad` and skips
    // `skip(pointer, remaining)` input bytes.
    template <typename Skip>
    QByteArray convert(const QByteArray &in, const QByteArray &bad, Skip skip)
    {
        QByteArray out;
        // Without a working descriptor the result is empty, the same as for empty input.
        if (!valid() || in.isEmpty())
            return out;
        // The descriptor is reused, so the state left by the previous call is reset first.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 16);
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        size_t used = 0;
        while (srcLeft > 0) {
            // iconv moves src and srcLeft on even when it stops early, and a resize may move the
            // buffer, so the target pointer is worked out anew from used in each pass.
            char *dst = out.data() + used;
            size_t dstLeft = size_t(out.size()) - used;
            size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            used = size_t(out.size()) - dstLeft;
            if (r != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (cut off at the end): mark it and go on after it.
            out.resize(qsizetype(used));
            out.append(bad);
            used = size_t(out.size());
            out.resize(out.size() + qsizetype(srcLeft) * 2 + 16);
            // skip returns between 1 and srcLeft, so each bad sequence shortens the input and the
            // loop ends.
            size_t n = skip(src, srcLeft);
            src += n;
            srcLeft -= n;
        }
        out.resize(qsizetype(used));
        return out;
    }

private:
    iconv_t m_cd;
};

size_t utf8SequenceLength(const char *p, size_t left)
{
    const auto b = static_cast<unsigned char>(*p);
    size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return n < left ? n : left;
}

int charGbkLength(char32_t c) { return c < 0x80 ? 1 : 2; }

} // namespace

QByteArray toGbk(const QString &text)
{
    thread_local Converter conv("CP936", "UTF-8");
    return conv.convert(text.toUtf8(), QByteArrayLiteral("?"), utf8SequenceLength);
}

QString fromGbk(const QByteArray &bytes)
{
    thread_local Converter conv("UTF-8", "CP936");
    const QByteArray utf8 = conv.convert(bytes, QByteArrayLiteral("\xEF\xBF\xBD"),
                                         [](const char *, size_t) { return size_t(1); });
    return QString::fromUtf8(utf8);
}

int gbkLength(const QString &text)
{
    int n = 0;
    for (char32_t c : text.toUcs4())
        n += charGbkLength(c);
    return n;
}

QString gbkLeft(const QString &text, int bytes)
{
    int n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype step = 1;
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            step = 2;
        }
        // With a limit of 2, "A中" gives "A": 1 + 2 is over the limit, so the cut falls before the
        // second character.
        if (n + charGbkLength(c) > bytes)
            break;
        n += charGbkLength(c);
        i += step;
    }
    return text.left(i);
}
