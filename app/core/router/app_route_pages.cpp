#include "core/router/app_route_pages.h"

#include "core/router/page_arguments.h"
#include "core/utils/white_space.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace velmo {

namespace {

QVariant collectionIdQuery(const RouteState &state)
{
    return convertRouteParam(RouteParam{ParamSource::query, QStringLiteral("collectionId"),
                                        Conversion::integerOrNothing, QString()},
                             state);
}

// The numbers of a list member as whole numbers; nothing when the member is not a list.
QVariant wholeNumbers(const QVariant &member)
{
    if (member.metaType() == QMetaType::fromType<QStringList>())
        return QVariant::fromValue(QList<qint64>());
    if (member.metaType() != QMetaType::fromType<QVariantList>())
        return QVariant();
    QList<qint64> numbers;
    for (const QVariant &element : member.toList()) {
        if (const std::optional<qint64> number = wholeNumber(element))
            numbers.append(*number);
    }
    return QVariant::fromValue(numbers);
}

} // namespace

PageRequest generateContentPage(const RouteState &state, const RouteExtraTypes &types)
{
    const QVariantMap map = textKeyMap(state.extra).value_or(QVariantMap());
    const QVariant document = map.value(QStringLiteral("importDocument"));
    PageRequest request{PageKey::generateContent, {}};
    request.arguments.insert(QStringLiteral("collectionId"), collectionIdQuery(state));
    request.arguments.insert(QStringLiteral("prefilledText"),
                             textMember(map, QStringLiteral("prefilledText")));
    request.arguments.insert(QStringLiteral("skippedPages"),
                             wholeNumbers(map.value(QStringLiteral("skippedPages"))));
    request.arguments.insert(QStringLiteral("importDocument"),
                             types.is(document, RouteExtraKind::pickedFile) ? document
                                                                            : QVariant());
    request.arguments.insert(QStringLiteral("ocrReview"),
                             trueMember(map, QStringLiteral("ocrReview")));
    return request;
}

PageRequest ocrImportPage(const RouteState &state, const RouteExtraTypes &)
{
    const QVariantMap map = textKeyMap(state.extra).value_or(QVariantMap());
    PageRequest request{PageKey::ocrImport, {}};
    request.arguments.insert(QStringLiteral("collectionId"), collectionIdQuery(state));
    for (const QString &key : {QStringLiteral("imagePath"), QStringLiteral("imageName")})
        request.arguments.insert(key, textMember(map, key));
    for (const QString &key : {QStringLiteral("imagePaths"), QStringLiteral("imageNames")})
        request.arguments.insert(key, textListMember(map, key));
    request.arguments.insert(QStringLiteral("returnResult"),
                             trueMember(map, QStringLiteral("returnResult")));
    return request;
}

PageRequest sentenceSnipDetailPage(const RouteState &state, const RouteExtraTypes &types)
{
    const QVariant snip =
        types.is(state.extra, RouteExtraKind::sentenceSnip) ? state.extra : QVariant();
    std::optional<QString> sourceKey = state.location.query(QStringLiteral("sourceKey"));
    if (!sourceKey && snip.isValid())
        sourceKey =
            types.textMember(snip, RouteExtraKind::sentenceSnip, QStringLiteral("sourceKey"));
    if (isBlank(sourceKey))
        return wordBookWithoutBackButton();
    return PageRequest{PageKey::sentenceSnipDetail,
                       {{QStringLiteral("sourceKey"), *sourceKey}, {QStringLiteral("snip"), snip}}};
}

PageRequest sentenceSnipTranscriptPage(const RouteState &state, const RouteExtraTypes &)
{
    const std::optional<QString> id = state.pathParameter(QStringLiteral("transcriptId"));
    const std::optional<qint64> transcriptId = id ? parseDecimalInteger(*id) : std::nullopt;
    if (!transcriptId)
        return wordBookWithoutBackButton();
    return PageRequest{PageKey::sentenceSnipTranscript,
                       {{QStringLiteral("transcriptId"), QVariant::fromValue(*transcriptId)}}};
}

PageRequest wordBookWithoutBackButton()
{
    return PageRequest{PageKey::wordBook, {{QStringLiteral("backButton"), false}}};
}

} // namespace velmo
