#include "core/router/route_extra_types.h"

namespace velmo {

QString routeExtraKindName(RouteExtraKind kind)
{
    switch (kind) {
    case RouteExtraKind::userWord:
        return QStringLiteral("UserWord");
    case RouteExtraKind::linkImportResponse:
        return QStringLiteral("LinkImportResponse");
    case RouteExtraKind::linkImportPlatform:
        return QStringLiteral("LinkImportPlatform");
    case RouteExtraKind::sentence:
        return QStringLiteral("Sentence");
    case RouteExtraKind::sentenceSnip:
        return QStringLiteral("SentenceSnip");
    case RouteExtraKind::podcastResult:
        return QStringLiteral("PodcastResult");
    case RouteExtraKind::discoveryTopicSourcesRouteExtra:
        return QStringLiteral("DiscoveryTopicSourcesRouteExtra");
    case RouteExtraKind::searchPageRouteExtra:
        return QStringLiteral("SearchPageRouteExtra");
    case RouteExtraKind::batchTranscriptImportArgs:
        return QStringLiteral("BatchTranscriptImportArgs");
    case RouteExtraKind::batchEpisodeTranscriptArgs:
        return QStringLiteral("BatchEpisodeTranscriptArgs");
    case RouteExtraKind::pdfAiImportTask:
        return QStringLiteral("PdfAiImportTask");
    case RouteExtraKind::pickedFile:
        return QStringLiteral("PickedFile");
    }
    return QString();
}

void RouteExtraTypes::bind(RouteExtraKind kind, QMetaType type, TextMembers textMembers)
{
    m_bindings[static_cast<std::size_t>(kind)] = Binding{type, std::move(textMembers)};
}

bool RouteExtraTypes::is(const QVariant &value, RouteExtraKind kind) const
{
    const QMetaType bound = m_bindings[static_cast<std::size_t>(kind)].type;
    return bound.isValid() && value.isValid() && value.metaType() == bound;
}

std::optional<QString> RouteExtraTypes::textMember(const QVariant &value, RouteExtraKind kind,
                                                   const QString &member) const
{
    const Binding &binding = m_bindings[static_cast<std::size_t>(kind)];
    if (!is(value, kind) || !binding.textMembers)
        return std::nullopt;
    return binding.textMembers(value, member);
}

} // namespace velmo
