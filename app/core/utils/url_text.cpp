#include "core/utils/url_text.h"

#include "core/config/constant.h"
#include "core/utils/record_hash.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace velmo {
namespace {

// Blanks as pasted text has them: Unicode white space and the byte-order mark.
const QString &nonBlankRun()
{
    static const QString run = QStringLiteral("[^\\s\\x{FEFF}]+");
    return run;
}

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

bool unbalancedCloser(const QString &address, QChar closer)
{
    QChar opener;
    if (closer == u')')
        opener = u'(';
    else if (closer == u']')
        opener = u'[';
    else if (closer == u'}')
        opener = u'{';
    else
        return false;
    return address.count(closer) > address.count(opener);
}

QString withoutTrailingSentencePunctuation(QString address)
{
    static const QString punctuation =
        QStringLiteral(".,;:!?'\"。，；：！？、…“”‘’「」『』《》〈〉【】（）");
    while (!address.isEmpty()) {
        const QChar last = address.back();
        if (punctuation.contains(last) || unbalancedCloser(address, last))
            address.chop(1);
        else
            break;
    }
    return address;
}

QString segmentShape(const QString &segment)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    static const QRegularExpression word(QStringLiteral("\\A[a-z][a-z-]{0,19}\\z"));
    if (digits.match(segment).hasMatch())
        return QStringLiteral("{num}");
    if (word.match(segment).hasMatch())
        return segment;
    return QStringLiteral("{id}");
}

bool isVideoId(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("\\A[A-Za-z0-9_-]{11}\\z"));
    return id.match(text).hasMatch();
}

bool isYoutubeHost(const QString &host)
{
    static const QStringList domains{QStringLiteral("youtube.com"),
                                     QStringLiteral("youtube-nocookie.com")};
    return std::any_of(domains.cbegin(), domains.cend(), [&host](const QString &domain) {
        return host == domain || host.endsWith(QLatin1Char('.') + domain);
    });
}

} // namespace

VELMO_RECORD_HASH(LinkShape)

std::optional<QString> extractUrlFromPaste(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("https?://") + nonBlankRun(),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch match = link.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

QString urlFromPasteOrTrim(const QString &text)
{
    return extractUrlFromPaste(text).value_or(text.trimmed());
}

std::optional<QString> parsePastedHttpUrl(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("https?://") + nonBlankRun(),
                                         QRegularExpression::UseUnicodePropertiesOption |
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = link.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QUrl url(withoutTrailingSentencePunctuation(match.captured()));
    if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    url.setFragment(QString());
    return url.toString(QUrl::RemoveFragment | QUrl::FullyEncoded);
}

std::optional<LinkShape> linkShapeForAnalytics(const QString &link)
{
    const QUrl url(link.trimmed());
    if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty())
        return std::nullopt;
    LinkShape shape;
    shape.host = url.host().toLower();
    QStringList segments;
    for (const QString &segment :
         url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment.size() <= 32)
            segments.append(segmentShape(segment));
    }
    shape.pathShape = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    QSet<QString> seen;
    QStringList keys;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (!key.isEmpty() && key.size() <= 32 && !seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    shape.queryKeys = keys.mid(0, 12).join(QLatin1Char(','));
    return shape;
}

QString wrapUrl(const QString &text)
{
    if (text.isEmpty() || text.contains(QStringLiteral("http")))
        return text;
    return Constant::cdnUrl() + QLatin1Char('/') + text +
           QStringLiteral("?x-oss-process=image/format,webp");
}

std::optional<QString> youtubeVideoIdFromUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (isVideoId(trimmed))
        return trimmed;
    QString address = trimmed;
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("https://"));
    const QUrl url(address);
    if (!url.isValid() || !isHttpScheme(url))
        return std::nullopt;
    const QString host = url.host().toLower();
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    std::optional<QString> candidate;
    if (host == u"youtu.be" || host == u"www.youtu.be") {
        if (!segments.isEmpty())
            candidate = segments.first();
    } else if (isYoutubeHost(host)) {
        static const QStringList idPaths{QStringLiteral("embed"), QStringLiteral("shorts"),
                                         QStringLiteral("live"), QStringLiteral("v"),
                                         QStringLiteral("e")};
        if (segments.size() >= 2 && idPaths.contains(segments.first()))
            candidate = segments.at(1);
        else if (!segments.isEmpty() && segments.first() == u"watch")
            candidate = QUrlQuery(url).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    }
    if (candidate && isVideoId(*candidate))
        return candidate;
    return std::nullopt;
}

bool shouldProxyAppImage(const QString &address, bool proxyOtherHosts, bool youtubeProxySelects,
                         const QString &cdnUrl)
{
    if (youtubeProxySelects)
        return true;
    if (!proxyOtherHosts)
        return false;
    const QUrl url(address);
    if (!url.isValid() || url.isRelative() || !isHttpScheme(url) || url.host().isEmpty())
        return false;
    const QString cdnHost = QUrl(cdnUrl).host();
    if (cdnHost.isEmpty())
        return true;
    return url.host().compare(cdnHost, Qt::CaseInsensitive) != 0;
}

} // namespace velmo
