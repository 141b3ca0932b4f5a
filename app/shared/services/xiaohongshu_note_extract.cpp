#include "shared/services/xiaohongshu_note_extract.h"

#include "core/utils/record_hash.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace velmo {

VELMO_RECORD_HASH(XiaohongshuStreamCandidate)
VELMO_RECORD_HASH(XiaohongshuNoteExtract)

namespace {

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The index just past the quoted string that opens at `start`, or -1 when it never closes.
qsizetype skipString(const QString &text, qsizetype start)
{
    const QChar quote = text[start];
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == quote)
            return i + 1;
    }
    return -1;
}

std::optional<QString> extractBalancedObject(const QString &text, qsizetype start)
{
    if (start >= text.size() || text[start] != QLatin1Char('{'))
        return std::nullopt;
    int depth = 0;
    for (qsizetype i = start; i < text.size();) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = skipString(text, i);
            if (i < 0)
                return std::nullopt;
            continue;
        }
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth == 0)
                return text.mid(start, i - start + 1);
        }
        ++i;
    }
    return std::nullopt;
}

QString replaceBareUndefined(const QString &text)
{
    static const QString word = QStringLiteral("undefined");
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = skipString(text, i);
            if (end < 0)
                end = text.size();
            out.append(QStringView(text).mid(i, end - i));
            i = end;
            continue;
        }
        if (c == QLatin1Char('u') && QStringView(text).mid(i).startsWith(word) &&
            (i == 0 || !isIdentifierChar(text[i - 1])) &&
            (i + word.size() >= text.size() || !isIdentifierChar(text[i + word.size()]))) {
            out.append(QStringLiteral("null"));
            i += word.size();
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

const json::Value *noteMember(const json::Value &value, std::string_view key)
{
    if (!value.is_object())
        return nullptr;
    return value.get_object().if_contains(key);
}

const json::Value *notePath(const json::Value &value, std::initializer_list<std::string_view> keys)
{
    const json::Value *at = &value;
    for (std::string_view key : keys) {
        at = noteMember(*at, key);
        if (!at)
            return nullptr;
    }
    return at;
}

std::optional<QString> stringField(const json::Value *value)
{
    if (!value || !value->is_string() || value->get_string().empty())
        return std::nullopt;
    return json::toQString(value->get_string());
}

std::optional<qint64> intField(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64())
        return qint64(value->get_uint64());
    if (value->is_double() && std::isfinite(value->get_double()))
        return qint64(std::round(value->get_double()));
    return std::nullopt;
}

bool isOnDomain(const QString &host, const QString &domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

QList<XiaohongshuStreamCandidate> collectStreamCandidates(const std::optional<json::Value> &note,
                                                          const XiaohongshuHosts &hosts)
{
    QList<XiaohongshuStreamCandidate> candidates;
    if (!note)
        return candidates;
    const json::Value *stream = notePath(*note, {"video", "media", "stream"});
    if (!stream || !stream->is_object())
        return candidates;
    for (const auto &entry : stream->get_object()) {
        if (!entry.value().is_array())
            continue;
        for (const json::Value &element : entry.value().get_array()) {
            if (!element.is_object())
                continue;
            XiaohongshuStreamCandidate base;
            base.width = intField(noteMember(element, "width"));
            base.height = intField(noteMember(element, "height"));
            base.bitrate = intField(noteMember(element, "videoBitrate"));
            if (!base.bitrate)
                base.bitrate = intField(noteMember(element, "avgBitrate"));
            base.videoCodec = stringField(noteMember(element, "videoCodec"));
            base.streamType = stringField(noteMember(element, "streamType"));
            const auto pushUrl = [&](const json::Value *value, XiaohongshuStreamSource source) {
                if (!value || !value->is_string())
                    return;
                if (auto url =
                        toTrustedXiaohongshuMediaUrl(json::toQString(value->get_string()), hosts)) {
                    XiaohongshuStreamCandidate candidate = base;
                    candidate.url = *url;
                    candidate.source = source;
                    candidates.append(std::move(candidate));
                }
            };
            pushUrl(noteMember(element, "masterUrl"), XiaohongshuStreamSource::master);
            const json::Value *backups = noteMember(element, "backupUrls");
            if (backups && backups->is_array()) {
                for (const json::Value &backup : backups->get_array())
                    pushUrl(&backup, XiaohongshuStreamSource::backup);
            }
        }
    }
    return candidates;
}

std::optional<QString> extractMeta(const QString &html, const QString &name)
{
    const QRegularExpression pattern(
        QStringLiteral("<meta\\b[^>]*?\\b(?:name|property)\\s*=\\s*[\"']") +
            QRegularExpression::escape(name) +
            QStringLiteral("[\"'][^>]*?\\bcontent\\s*=\\s*[\"']([^\"']*)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(html);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QList<XiaohongshuStreamCandidate> collectPageFallbackCandidates(const QString &html,
                                                                const XiaohongshuHosts &hosts)
{
    QList<XiaohongshuStreamCandidate> candidates;
    const auto add = [&](const QString &raw, XiaohongshuStreamSource source) {
        if (auto url = toTrustedXiaohongshuMediaUrl(raw, hosts)) {
            XiaohongshuStreamCandidate candidate;
            candidate.url = *url;
            candidate.source = source;
            candidates.append(std::move(candidate));
        }
    };
    static const QRegularExpression videoSrc(QStringLiteral("<video\\b[^>]*?\\bsrc=\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto it = videoSrc.globalMatch(html); it.hasNext();) {
        const QString src = it.next().captured(1);
        if (!src.isEmpty())
            add(src, XiaohongshuStreamSource::video);
    }
    if (const auto og = extractMeta(html, QStringLiteral("og:video")))
        add(*og, XiaohongshuStreamSource::og);
    if (!candidates.isEmpty())
        return candidates;
    static const QRegularExpression mp4(
        QStringLiteral("https?://[^\\s\"']*?\\.mp4(?:\\?[^\\s\"']*)?"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = mp4.globalMatch(html); it.hasNext();) {
        const QString match = it.next().captured(0);
        if (match.contains(hosts.mediaCdnDomain, Qt::CaseInsensitive))
            add(match, XiaohongshuStreamSource::og);
    }
    return candidates;
}

bool isMp4Like(const XiaohongshuStreamCandidate &candidate)
{
    static const QRegularExpression mp4(QStringLiteral("\\.mp4(?:$|\\?)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return !candidate.streamType ||
           candidate.streamType->toLower().contains(QStringLiteral("mp4")) ||
           mp4.match(candidate.url).hasMatch();
}

int codecRank(const XiaohongshuStreamCandidate &candidate)
{
    const QString codec = candidate.videoCodec.value_or(QString()).toLower();
    if (codec.contains(QStringLiteral("h264")) || codec.contains(QStringLiteral("avc")))
        return 2;
    for (const char *newer : {"h265", "hevc", "h266", "av1"}) {
        if (codec.contains(QLatin1String(newer)))
            return 0;
    }
    return 1;
}

int sourceRank(XiaohongshuStreamSource source)
{
    switch (source) {
    case XiaohongshuStreamSource::master:
        return 0;
    case XiaohongshuStreamSource::video:
        return 1;
    default:
        return 2;
    }
}

} // namespace

std::optional<json::Value> parseXiaohongshuInitialState(const QString &html)
{
    const qsizetype marker = html.indexOf(QStringLiteral("__INITIAL_STATE__"));
    if (marker < 0)
        return std::nullopt;
    const qsizetype equals = html.indexOf(QLatin1Char('='), marker);
    if (equals < 0)
        return std::nullopt;
    const qsizetype brace = html.indexOf(QLatin1Char('{'), equals);
    if (brace < 0 || brace - equals > 40)
        return std::nullopt;
    const auto object = extractBalancedObject(html, brace);
    if (!object)
        return std::nullopt;
    try {
        return json::parse(replaceBareUndefined(*object).toUtf8());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> extractXiaohongshuNoteId(const QString &url)
{
    const QUrl address(url);
    if (!address.isValid())
        return std::nullopt;
    static const QRegularExpression pathId(
        QStringLiteral("/(?:explore|discovery/item|item)/([a-z0-9]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pathId.match(address.path());
    if (match.hasMatch())
        return match.captured(1);
    static const QRegularExpression plainId(QStringLiteral("^[a-z0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QUrlQuery query(address);
    for (const QString &key : {QStringLiteral("noteId"), QStringLiteral("note_id")}) {
        if (!query.hasQueryItem(key))
            continue;
        const QString value = query.queryItemValue(key, QUrl::FullyDecoded);
        if (plainId.match(value).hasMatch())
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<json::Value> getXiaohongshuTargetNote(const json::Value &state, const QString &noteId)
{
    if (noteId.isEmpty())
        return std::nullopt;
    const std::string id = noteId.toStdString();
    const json::Value *map = notePath(state, {"note", "noteDetailMap"});
    const json::Value *entry = map ? noteMember(*map, id) : nullptr;
    const json::Value *note = entry ? noteMember(*entry, "note") : nullptr;
    if (note && note->is_object())
        return *note;
    const json::Value *data = notePath(state, {"noteData", "data", "noteData"});
    if (data && data->is_object()) {
        const json::Value *dataId = noteMember(*data, "noteId");
        if (dataId && dataId->is_string() && json::toQString(dataId->get_string()) == noteId)
            return *data;
    }
    return std::nullopt;
}

XiaohongshuNoteKind classifyXiaohongshuNote(const std::optional<json::Value> &note,
                                            const XiaohongshuHosts &hosts)
{
    if (!note)
        return XiaohongshuNoteKind::missing;
    const auto type = stringField(noteMember(*note, "type"));
    if (type == QLatin1String("normal"))
        return XiaohongshuNoteKind::graphic;
    if (type == QLatin1String("video"))
        return XiaohongshuNoteKind::video;
    if (!collectStreamCandidates(note, hosts).isEmpty())
        return XiaohongshuNoteKind::video;
    return XiaohongshuNoteKind::missing;
}

std::optional<QString> toTrustedXiaohongshuMediaUrl(const QString &url,
                                                    const XiaohongshuHosts &hosts)
{
    QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const int port = address.port(scheme == QLatin1String("https") ? 443 : 80);
    if (port != 80 && port != 443)
        return std::nullopt;
    if (!isOnDomain(address.host().toLower(), hosts.mediaCdnDomain))
        return std::nullopt;
    address.setScheme(QStringLiteral("https"));
    address.setPort(-1);
    address.setFragment(QString());
    return address.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
}

QList<XiaohongshuStreamCandidate>
rankXiaohongshuStreamCandidates(const QList<XiaohongshuStreamCandidate> &candidates)
{
    QList<XiaohongshuStreamCandidate> unique;
    QSet<QString> seen;
    for (const XiaohongshuStreamCandidate &candidate : candidates) {
        if (seen.contains(candidate.url))
            continue;
        seen.insert(candidate.url);
        unique.append(candidate);
    }
    std::stable_sort(unique.begin(), unique.end(),
                     [](const XiaohongshuStreamCandidate &a, const XiaohongshuStreamCandidate &b) {
                         const bool mp4A = isMp4Like(a);
                         if (mp4A != isMp4Like(b))
                             return mp4A;
                         const int codecA = codecRank(a), codecB = codecRank(b);
                         if (codecA != codecB)
                             return codecA > codecB;
                         const qint64 areaA = a.width.value_or(0) * a.height.value_or(0);
                         const qint64 areaB = b.width.value_or(0) * b.height.value_or(0);
                         if (areaA != areaB)
                             return areaA > areaB;
                         if (a.bitrate.value_or(0) != b.bitrate.value_or(0))
                             return a.bitrate.value_or(0) > b.bitrate.value_or(0);
                         return sourceRank(a.source) < sourceRank(b.source);
                     });
    return unique;
}

QString extractXiaohongshuPageTitle(const QString &html, const std::optional<QString> &noteTitle,
                                    const QString &noteId)
{
    QString title = noteTitle.value_or(QString()).trimmed();
    if (title.isEmpty())
        title = extractMeta(html, QStringLiteral("og:title")).value_or(QString()).trimmed();
    if (title.isEmpty())
        title = extractMeta(html, QStringLiteral("og:description")).value_or(QString()).trimmed();
    if (title.isEmpty())
        title = noteId.isEmpty() ? QStringLiteral("xhs") : QStringLiteral("xhs_") + noteId;
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|]"));
    title.replace(unsafe, QStringLiteral("_"));
    return title;
}

bool looksLikeXiaohongshuLoginPage(const QString &url)
{
    const QUrl address(url);
    return address.isValid() && address.path() == QLatin1String("/login");
}

XiaohongshuNoteExtract XiaohongshuNoteExtract::fromState(const QString &html, const QString &noteId,
                                                         const std::optional<json::Value> &state,
                                                         const XiaohongshuHosts &hosts)
{
    XiaohongshuNoteExtract extract;
    if (noteId.isEmpty()) {
        extract.candidates =
            rankXiaohongshuStreamCandidates(collectPageFallbackCandidates(html, hosts));
        extract.kind = extract.candidates.isEmpty() ? XiaohongshuNoteKind::missing
                                                    : XiaohongshuNoteKind::video;
        extract.title = extractXiaohongshuPageTitle(html);
        return extract;
    }
    const std::optional<json::Value> note =
        state ? getXiaohongshuTargetNote(*state, noteId) : std::nullopt;
    const XiaohongshuNoteKind kind = classifyXiaohongshuNote(note, hosts);
    extract.noteId = noteId;
    extract.title = extractXiaohongshuPageTitle(
        html, note ? stringField(noteMember(*note, "title")) : std::nullopt, noteId);
    if (kind == XiaohongshuNoteKind::graphic) {
        extract.kind = kind;
        return extract;
    }
    QList<XiaohongshuStreamCandidate> candidates = collectStreamCandidates(note, hosts);
    if (candidates.isEmpty())
        candidates = collectPageFallbackCandidates(html, hosts);
    extract.candidates = rankXiaohongshuStreamCandidates(candidates);
    extract.kind = extract.candidates.isEmpty() ? kind : XiaohongshuNoteKind::video;
    return extract;
}

} // namespace velmo
