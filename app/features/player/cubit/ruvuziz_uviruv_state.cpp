#include "features/player/cubit/ruvuziz_uviruv_state.h"

#include <QHashFunctions>

namespace velmo {

namespace {

template<typename T>
QString optionalText(const std::optional<T> &value, auto &&describe)
{
    return value ? describe(*value) : QStringLiteral("null");
}

} // namespace

size_t qHash(const RuvuzizUviruvInitialState &, size_t seed) noexcept
{
    return ::qHash(0, seed);
}

size_t qHash(const RuvuzizUviruvLoadingState &, size_t seed) noexcept
{
    return ::qHash(1, seed);
}

size_t qHash(const RuvuzizUviruvSuccessState &record, size_t seed) noexcept
{
    size_t hash = qHashMulti(seed, quintptr(record.adapter), int(record.mediaType),
                             record.lastPosition.has_value(), record.lastPosition.value_or(0),
                             record.isSwitchingAudio);
    hash = ::qHash(record.transcript.has_value(), hash);
    if (record.transcript)
        hash = qHash(*record.transcript, hash);
    hash = ::qHash(record.sentences.has_value(), hash);
    if (record.sentences)
        hash = qHashRange(record.sentences->begin(), record.sentences->end(), hash);
    hash = ::qHash(record.segments.has_value(), hash);
    if (record.segments)
        hash = qHashRange(record.segments->begin(), record.segments->end(), hash);
    hash = ::qHash(record.contentBlocks.has_value(), hash);
    if (record.contentBlocks)
        hash = qHashRange(record.contentBlocks->begin(), record.contentBlocks->end(), hash);
    return hash;
}

size_t qHash(const RuvuzizUviruvErrorState &, size_t seed) noexcept
{
    return ::qHash(3, seed);
}

std::optional<qint64> subtitleLearningTranscriptId(const RuvuzizUviruvState &state)
{
    const auto *success = std::get_if<RuvuzizUviruvSuccessState>(&state);
    if (!success || !success->transcript || success->transcript->status == TranscriptStatus::failed)
        return std::nullopt;
    return success->transcript->id;
}

QString stateTypeName(const RuvuzizUviruvState &state)
{
    static const char *const names[] = {"RuvuzizUviruvInitialState", "RuvuzizUviruvLoadingState",
                                        "RuvuzizUviruvSuccessState", "RuvuzizUviruvErrorState"};
    return QString::fromLatin1(names[state.index()]);
}

QString stateText(const RuvuzizUviruvState &state)
{
    switch (state.index()) {
    case 0:
        return QStringLiteral("RuvuzizUviruvState.initial()");
    case 1:
        return QStringLiteral("RuvuzizUviruvState.loading()");
    case 3:
        return QStringLiteral("RuvuzizUviruvState.error(error: %1)")
            .arg(std::get<RuvuzizUviruvErrorState>(state).error);
    default:
        break;
    }
    const auto &success = std::get<RuvuzizUviruvSuccessState>(state);
    const auto count = [](const auto &list) {
        return QStringLiteral("[%1 items]").arg(list.size());
    };
    return QStringLiteral("RuvuzizUviruvState.success(adapter: %1, mediaType: %2, transcript: %3, "
                          "sentences: %4, segments: %5, contentBlocks: %6, lastPosition: %7, "
                          "isSwitchingAudio: %8)")
        .arg(success.adapter ? QStringLiteral("TPlayerAdapter") : QStringLiteral("null"))
        .arg(int(success.mediaType))
        .arg(optionalText(success.transcript,
                          [](const Transcript &t) { return QString::number(t.id); }))
        .arg(optionalText(success.sentences, count))
        .arg(optionalText(success.segments, count))
        .arg(optionalText(success.contentBlocks, count))
        .arg(optionalText(success.lastPosition, [](qint64 s) { return QString::number(s); }))
        .arg(success.isSwitchingAudio ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace velmo
