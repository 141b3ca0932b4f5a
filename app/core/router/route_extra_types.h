#pragma once

// The kinds of objects that pages receive as a navigation's extra value, and how the router tells
// them apart. The records themselves belong to higher layers (a saved word, a podcast result, the
// arguments of a batch import), so the route table names a kind and the composition root binds
// each kind to the type that carries it in a QVariant:
//
//     RouteExtraTypes types;
//     types.bind<UserWord>(RouteExtraKind::userWord);
//     types.bind<SentenceSnip>(RouteExtraKind::sentenceSnip,
//                              [](const SentenceSnip &snip, const QString &member) {
//                                  return member == u"sourceKey" ? snip.sourceKey : std::nullopt;
//                              });
//
// An unbound kind matches no value.

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace velmo {

enum class RouteExtraKind {
    userWord,
    linkImportResponse,
    linkImportPlatform,
    sentence,
    sentenceSnip,
    podcastResult,
    discoveryTopicSourcesRouteExtra,
    searchPageRouteExtra,
    batchTranscriptImportArgs,
    batchEpisodeTranscriptArgs,
    pdfAiImportTask,
    // A file the user picked in a file dialog.
    pickedFile,
};
inline constexpr std::size_t kRouteExtraKindCount = 12;

// The record's name, for log lines ("UserWord").
QString routeExtraKindName(RouteExtraKind kind);

class RouteExtraTypes
{
public:
    // Reads a text member of a value of the bound type; nothing when it has none.
    using TextMembers = std::function<std::optional<QString>(const QVariant &, const QString &)>;

    template<typename T>
    void bind(RouteExtraKind kind)
    {
        bind(kind, QMetaType::fromType<T>(), {});
    }
    template<typename T>
    void bind(RouteExtraKind kind,
              std::function<std::optional<QString>(const T &, const QString &)> textMembers)
    {
        bind(kind, QMetaType::fromType<T>(),
             [textMembers = std::move(textMembers)](const QVariant &value, const QString &member) {
                 return textMembers(*static_cast<const T *>(value.constData()), member);
             });
    }
    void bind(RouteExtraKind kind, QMetaType type, TextMembers textMembers);

    // True when `value` holds the type bound to `kind`.
    bool is(const QVariant &value, RouteExtraKind kind) const;
    // A text member of `value` when it holds the type bound to `kind`.
    std::optional<QString> textMember(const QVariant &value, RouteExtraKind kind,
                                      const QString &member) const;

private:
    struct Binding
    {
        QMetaType type;
        TextMembers textMembers;
    };
    std::array<Binding, kRouteExtraKindCount> m_bindings;
};

} // namespace velmo
