#pragma once

// What a Xiaohongshu note page yields, read without any request: the page's embedded initial
// state, the note in it, its kind, and every video stream the note or the page offers, ranked
// best first. Only addresses on Xiaohongshu's media CDN are taken, each rebuilt as plain https.

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

// Xiaohongshu's web hosts: the main site, its two short-link domains and the media CDN.
struct XiaohongshuHosts
{
    QString mainDomain = QStringLiteral("xiaohongshu.com");
    QStringList shortLinkDomains = {QStringLiteral("xhslink.com"), QStringLiteral("xhs.cn")};
    QString mediaCdnDomain = QStringLiteral("xhscdn.com");
    QString homeUrl = QStringLiteral("https://www.xiaohongshu.com/");
};

enum class XiaohongshuNoteKind { video, graphic, missing };

enum class XiaohongshuStreamSource { master, backup, video, og };

struct XiaohongshuStreamCandidate
{
    QString url;
    XiaohongshuStreamSource source = XiaohongshuStreamSource::og;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> bitrate;
    std::optional<QString> videoCodec;
    std::optional<QString> streamType;

    bool operator==(const XiaohongshuStreamCandidate &) const = default;
};

size_t qHash(const XiaohongshuStreamCandidate &record, size_t seed = 0) noexcept;

struct XiaohongshuNoteExtract
{
    XiaohongshuNoteKind kind = XiaohongshuNoteKind::missing;
    // Empty when the page address carries none.
    QString noteId;
    QString title;
    // Ranked, best first.
    QList<XiaohongshuStreamCandidate> candidates;

    bool operator==(const XiaohongshuNoteExtract &) const = default;

    static XiaohongshuNoteExtract fromState(const QString &html, const QString &noteId,
                                            const std::optional<json::Value> &state,
                                            const XiaohongshuHosts &hosts = {});
};

size_t qHash(const XiaohongshuNoteExtract &record, size_t seed = 0) noexcept;

// The object assigned to "__INITIAL_STATE__", its bare `undefined` words read as null; none when
// the page has none or it does not decode.
std::optional<json::Value> parseXiaohongshuInitialState(const QString &html);
std::optional<QString> extractXiaohongshuNoteId(const QString &url);
// The note object of that id in the state, or none.
std::optional<json::Value> getXiaohongshuTargetNote(const json::Value &state,
                                                    const QString &noteId);
XiaohongshuNoteKind classifyXiaohongshuNote(const std::optional<json::Value> &note,
                                            const XiaohongshuHosts &hosts = {});
// The address as plain https on the media CDN (no port, no fragment), or none.
std::optional<QString> toTrustedXiaohongshuMediaUrl(const QString &url,
                                                    const XiaohongshuHosts &hosts = {});
QList<XiaohongshuStreamCandidate>
rankXiaohongshuStreamCandidates(const QList<XiaohongshuStreamCandidate> &candidates);
// The note's title, else the page's og:title or og:description, else "xhs_<id>" (or "xhs"), with
// the characters a file name cannot hold as "_".
QString extractXiaohongshuPageTitle(const QString &html,
                                    const std::optional<QString> &noteTitle = std::nullopt,
                                    const QString &noteId = QString());
bool looksLikeXiaohongshuLoginPage(const QString &url);

} // namespace velmo
