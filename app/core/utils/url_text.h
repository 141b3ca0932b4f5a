#pragma once

// Addresses in pasted text and in stored paths: the link a paste holds, a pasted web address made
// fit to open, the shape of a link for product analytics, image paths on the CDN, YouTube video
// ids and which images go through the proxy.

#include <QString>

#include <optional>

namespace velmo {

// The first "http://" or "https://" (lower case) run of non-blank characters in the trimmed text;
// none for a blank text or one without such a run.
std::optional<QString> extractUrlFromPaste(const QString &text);
// extractUrlFromPaste, else the trimmed text.
QString urlFromPasteOrTrim(const QString &text);

// The first http or https address in the trimmed text (scheme in any case), cleaned of what a
// sentence puts after a link: trailing ASCII and full-width punctuation (. , ; : ! ? ' " and
// 。，；：！？、…“”‘’「」『』《》〈〉【】（）) and closing ) ] } that have no opening partner in
// the address; then without its fragment. None when there is no such address, or it has no host or
// carries user information.
std::optional<QString> parsePastedHttpUrl(const QString &text);

struct LinkShape
{
    // Lower-cased.
    QString host;
    // "/" and the path's segments of 1 to 32 characters joined with "/": "{num}" for digits only,
    // the segment itself when it matches ^[a-z][a-z-]{0,19}$, else "{id}"; "/" without segments.
    QString pathShape;
    // The distinct query keys of 1 to 32 characters, sorted, at most 12, joined with ",".
    QString queryKeys;

    bool operator==(const LinkShape &) const = default;
};

size_t qHash(const LinkShape &record, size_t seed = 0) noexcept;

// The shape of an http or https address with a host, with nothing of the user's values in it;
// none for anything else.
std::optional<LinkShape> linkShapeForAnalytics(const QString &link);

// A stored image path as a loadable address: a text holding "http" as it is, "" as "", any other
// text as `Constant::cdnUrl()`, "/", the text and "?x-oss-process=image/format,webp".
QString wrapUrl(const QString &text);

// The YouTube video id a text names: a bare 11-character id, or the id in a watch, short, live,
// embed or youtu.be address of YouTube's hosts. The text is trimmed; none when it names none.
std::optional<QString> youtubeVideoIdFromUrl(const QString &text);

// Whether the common network image sends an address through the proxying image cache: when the
// YouTube proxy rule selects it (`youtubeProxySelects`, the services' shouldUseProxyForUrl);
// otherwise, when images of other hosts may go through the proxy and the address is an absolute
// http or https address with a host, unless that host is the CDN's (case ignored); every such
// address when the CDN address has no host.
bool shouldProxyAppImage(const QString &address, bool proxyOtherHosts, bool youtubeProxySelects,
                         const QString &cdnUrl);

} // namespace velmo
