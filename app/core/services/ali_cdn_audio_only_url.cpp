#include "core/services/ali_cdn_audio_only_url.h"

#include "core/config/constant.h"

#include <QStringDecoder>
#include <QUrl>

namespace velmo {

namespace {

using std::chrono::microseconds;

const QString kAudioOnly = QStringLiteral("ali_audio_only");
const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A query component decoded: "+" as a space, percent escapes as UTF-8. None for a broken escape
// or bytes that are not UTF-8.
std::optional<QString> decodeQueryComponent(const QString &text)
{
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            if (i + 2 >= raw.size())
                return std::nullopt;
            const int high = hexValue(raw[i + 1]);
            const int low = hexValue(raw[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString encodeQueryComponent(const QString &text)
{
    QByteArray encoded = QUrl::toPercentEncoding(text);
    encoded.replace("%20", "+");
    return QString::fromLatin1(encoded);
}

// Every value of `name` in the query, none when the query does not decode.
std::optional<QStringList> queryValues(const QString &query, const QString &name)
{
    QStringList values;
    if (query.isEmpty())
        return values;
    for (const QString &piece : query.split(QLatin1Char('&'))) {
        if (piece.isEmpty())
            continue;
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const auto key = decodeQueryComponent(equals < 0 ? piece : piece.left(equals));
        const auto value = decodeQueryComponent(equals < 0 ? QString() : piece.mid(equals + 1));
        if (!key || !value)
            return std::nullopt;
        if (*key == name)
            values.append(*value);
    }
    return values;
}

microseconds notNegative(microseconds value)
{
    return value < microseconds::zero() ? microseconds::zero() : value;
}

} // namespace

QString AliCdnAudioOnlyUrl::formatSeconds(microseconds duration)
{
    const qint64 millis = duration.count() / 1000;
    if (millis % 1000 == 0)
        return QString::number(millis / 1000);
    QString text = QString::number(double(millis) / 1000.0, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString AliCdnAudioOnlyUrl::rewriteQuery(const QString &url,
                                         const QList<std::pair<QString, QString>> &parameters,
                                         const QStringList &removed)
{
    QString rest = url;
    QString fragment;
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = rest.mid(hash);
        rest.truncate(hash);
    }
    QString before = rest;
    QString query;
    if (const qsizetype question = rest.indexOf(QLatin1Char('?')); question >= 0) {
        before = rest.left(question);
        query = rest.mid(question + 1);
    }
    QStringList pieces;
    if (!query.isEmpty()) {
        for (const QString &piece : query.split(QLatin1Char('&'))) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const auto name = decodeQueryComponent(equals < 0 ? piece : piece.left(equals));
            if (name && removed.contains(*name))
                continue;
            pieces.append(piece);
        }
    }
    for (const auto &[name, value] : parameters)
        pieces.append(encodeQueryComponent(name) + QLatin1Char('=') + encodeQueryComponent(value));
    return before + QLatin1Char('?') + pieces.join(QLatin1Char('&')) + fragment;
}

bool AliCdnAudioOnlyUrl::isSupportedCdnMp4(const std::optional<QString> &url)
{
    if (!url || url->isEmpty())
        return false;
    const QUrl address(*url);
    const QUrl base(Constant::cdnUrl().trimmed());
    if (!address.isValid() || !base.isValid())
        return false;
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (address.host().isEmpty() || base.host().isEmpty() ||
        address.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        return false;
    return address.path(QUrl::FullyEncoded).toLower().endsWith(QStringLiteral(".mp4"));
}

bool AliCdnAudioOnlyUrl::isAudioOnly(const QString &url)
{
    if (!isSupportedCdnMp4(url))
        return false;
    const QUrl address(url);
    const auto values = queryValues(address.query(QUrl::FullyEncoded), kAudioOnly);
    return values && values->contains(QStringLiteral("1"));
}

QString AliCdnAudioOnlyUrl::withStart(const QString &url, microseconds start)
{
    if (!isAudioOnly(url))
        return url;
    return rewriteQuery(url, {{kStart, formatSeconds(notNegative(start))}}, {kStart, kEnd});
}

QString AliCdnAudioOnlyUrl::withRange(const QString &url, microseconds start, microseconds end)
{
    if (!isAudioOnly(url))
        return url;
    start = notNegative(start);
    end = notNegative(end);
    if (start >= end)
        return withStart(url, start);
    return rewriteQuery(url, {{kStart, formatSeconds(start)}, {kEnd, formatSeconds(end)}},
                        {kStart, kEnd});
}

std::optional<QString> AliCdnAudioOnlyUrl::resolveMediaUrl(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    const QString text = path->trimmed();
    if (text.isEmpty() || text.startsWith(QStringLiteral("file://")))
        return std::nullopt;
    const QUrl address(text);
    if (!address.isValid())
        return std::nullopt;
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return text;
    if (!scheme.isEmpty())
        return std::nullopt;
    QString base = Constant::cdnUrl().trimmed();
    if (base.isEmpty())
        return std::nullopt;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString relative = text;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return base + QLatin1Char('/') + relative;
}

} // namespace velmo
