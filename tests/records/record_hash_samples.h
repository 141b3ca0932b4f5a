// The samples behind the record hash checks: how a value of every record type is built in
// different ways, and the table of the types checked.
#pragma once

#include "core/api_client/api_result.h"
#include "core/api_client/sse_message.h"
#include "core/json/shared_object.h"
#include "core/services/audio_handler.h"
#include "core/services/bilibili_offline_download_service.h"
#include "core/services/device_info_service.h"
#include "core/services/oss_multipart_upload_service.h"
#include "core/services/player_control_diagnostics.h"
#include "core/services/youtube_client.h"
#include "core/services/youtube_explode_service.h"
#include "core/services/youtube_offline_download.h"
#include "core/time/date_time.h"
#include "core/utils/link_import_type.h"
#include "core/utils/record_hash.h"
#include "core/utils/string_map.h"
#include "core/utils/url_text.h"
#include "core/utils/word_text.h"
#include "features/app_config/app_config_state.h"
#include "features/app_shell/sidebar_cubit.h"
#include "features/audio_player/audio_player_state.h"
#include "features/auth/auth_state.h"
#include "features/hooks/media_source_fallback_hook.h"
#include "features/notices/announcement_dialog.h"
#include "features/notices/changelog_sections.h"
#include "features/notices/version_update_dialog.h"
#include "features/notifications/reminder_state.h"
#include "features/onboarding/onboarding_cubit.h"
#include "features/player/cubit/fullscreen_cubit.h"
#include "features/player/cubit/media_source_params.h"
#include "features/player/cubit/player_layout_cubit.h"
#include "features/player/cubit/player_render_cubit.h"
#include "features/player/cubit/player_render_state.h"
#include "features/player/cubit/ruvuziz_uviruv_sleep_timer_cubit.h"
#include "features/player/cubit/ruvuziz_uviruv_state.h"
#include "features/player/cubit/transcript_speakers_cubit.h"
#include "features/player/cubit/transcription_range_cubit.h"
#include "features/player/logic/sentence_merge_split_logic.h"
#include "features/player/logic/subtitle_save_session.h"
#include "features/player/models/hidden_content_range.h"
#include "features/player/models/learning_config_state.h"
#include "features/player/models/loop_defaults_snapshot.h"
#include "features/player/models/subtitle_highlight_color.h"
#include "features/player/models/subtitle_highlight_mode.h"
#include "features/player/models/subtitle_mask_session.h"
#include "features/player/models/watch_segment_completion.h"
#include "features/player/play_loop/modes/ab_loop.h"
#include "features/player/play_loop/modes/full_loop.h"
#include "features/player/play_loop/modes/single_sentence_loop.h"
#include "features/player/play_loop/seek_transaction.h"
#include "features/player/play_loop/single_sentence_countdown_timer.h"
#include "features/player/playback_runtime/playback_adapter_fact.h"
#include "features/player/playback_runtime/playback_runtime_event.h"
#include "features/player/playback_runtime/playback_runtime_types.h"
#include "features/player/playback_runtime/playback_ui_intent.h"
#include "features/player/services/baidu_netdisk_playback_sources.h"
#include "features/player/services/learning_config_font_service.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "features/player/services/loop_defaults_store.h"
#include "features/player/services/media_playback_source.h"
#include "features/player/services/play_progress_reporter.h"
#include "features/player/services/play_segment_recorder.h"
#include "features/player/services/sentence_auto_scroller.h"
#include "features/player/services/sentence_position.h"
#include "features/player/services/subtitle_mask_settings_store.h"
#include "features/player/services/transcript_display_override_store.h"
#include "features/player/services/volatile_playback_url_resolver.h"
#include "features/upload/cubit/background_upload_state.h"
#include "features/user/user_state.h"
#include "l10n/app_locale.h"
#include "shared/models/ai/ai.h"
#include "shared/models/ai/sentence_understanding.h"
#include "shared/models/announcement/announcement.h"
#include "shared/models/announcement/app_version_info.h"
#include "shared/models/announcement/changelog.h"
#include "shared/models/audio/my_media_item.h"
#include "shared/models/book.h"
#include "shared/models/book/book_audio.h"
#include "shared/models/book/book_overview.h"
#include "shared/models/book/book_render.h"
#include "shared/models/book/book_word_boundaries.h"
#include "shared/models/cloud_drive/baidu_netdisk_auth_status.h"
#include "shared/models/cloud_drive/baidu_netdisk_file.h"
#include "shared/models/cloud_drive/baidu_netdisk_fs_id_item.h"
#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"
#include "shared/models/collection.h"
#include "shared/models/config/channel_flags.h"
#include "shared/models/config/language_config.h"
#include "shared/models/config/transcription_audio_config.h"
#include "shared/models/config/wecom_config.h"
#include "shared/models/content/podcast_search_result.h"
#include "shared/models/content/rss_feed.h"
#include "shared/models/content/search_result.h"
#include "shared/models/content_source.h"
#include "shared/models/discovery/discover.h"
#include "shared/models/expression_catalog.h"
#include "shared/models/font/font_catalog.h"
#include "shared/models/kind_union.h"
#include "shared/models/library/library_entry.h"
#include "shared/models/library/listen_list.h"
#include "shared/models/link_import/douyin_mix_import.h"
#include "shared/models/link_import/link_import_response.h"
#include "shared/models/link_import/link_info.h"
#include "shared/models/oss/sts_token.h"
#include "shared/models/practice/retelling.h"
#include "shared/models/practice/speech_evaluation.h"
#include "shared/models/review/review.h"
#include "shared/models/review/review_profile.h"
#include "shared/models/review/review_scope.h"
#include "shared/models/session.h"
#include "shared/models/shortcut/desktop_shortcuts.h"
#include "shared/models/transcript/content_block.h"
#include "shared/models/transcript/fullscreen_subtitle_position.h"
#include "shared/models/transcript/listen_media_item.h"
#include "shared/models/transcript/practice.h"
#include "shared/models/transcript/practice_resume.h"
#include "shared/models/transcript/sentence_practice.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/transcript.h"
#include "shared/models/transcript/transcript_loop_snapshot.h"
#include "shared/models/transcript/transcript_media.h"
#include "shared/models/transcript/transcription_range.h"
#include "shared/models/transcript/translation.h"
#include "shared/models/user/ai_preferences.h"
#include "shared/models/user/user.h"
#include "shared/models/user/user_setting.h"
#include "shared/models/user/user_word.h"
#include "shared/models/word/expression_highlight.h"
#include "shared/models/word/personal_word_tag.h"
#include "shared/models/word/translate.h"
#include "shared/models/word/vocabulary.h"
#include "shared/models/word/word_detail_stream_event.h"
#include "shared/models/word/word_morphology.h"
#include "shared/models/youtube/youtube_audio_selection.h"
#include "shared/models/youtube/yt.h"
#include "shared/repository/content_repository.h"
#include "shared/repository/expression_repository.h"
#include "shared/repository/library_entry_repository.h"
#include "shared/repository/play_stats_repository.h"
#include "shared/repository/review_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "shared/repository/translate_repository.h"
#include "shared/repository/word_tags_repository.h"
#include "shared/services/crash_reporting/crash_event.h"
#include "shared/services/crash_reporting/crash_reporting_client.h"
#include "shared/services/crash_reporting/native_crash_handler.h"
#include "shared/services/xiaohongshu_note_extract.h"
#include "shared/storage/import_source_cache.h"
#include "shared/storage/learning_config_storage.h"
#include "shared/storage/persisted_state_diagnostics.h"
#include "shared/storage/preferences_store.h"
#include "shared/storage/youtube_proxy_config_storage.h"
#include "shared/sync/outbox_record.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QVariant>

#include <boost/pfr/core.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <type_traits>
#include <variant>

using namespace velmo;

// A share of the checks uses the hand-built samples of its own types only.
#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Wunused-function"
#endif

namespace {

// How a sample is built. Samples of one variant are equal whichever way they are built; the
// twisted way stores the same values differently. Nesting stops at kMaxDepth, where optionals and
// lists stay empty, so records that hold one another stay finite.
struct Build
{
    int variant = 0;
    bool twisted = false;
    int depth = 0;

    Build deeper(int shift = 0) const { return {variant + shift, twisted, depth + 1}; }
    bool nests() const { return depth < 3; }
};

template<typename T>
T sample(const Build &build);

template<typename... Fields>
void fillEach(const Build &build, Fields &...fields)
{
    ((fields = sample<Fields>(build)), ...);
}

// A type whose variant alternatives each convert to it.
template<typename T, typename Variant>
T fromAlternative(const Build &build)
{
    const auto alternative = sample<Variant>(build);
    return std::visit([](const auto &value) { return T(value); }, alternative);
}

// Types with constructors or private fields, and records whose fields the reflection cannot
// count, are built by hand.
DateTime make(std::type_identity<DateTime>, const Build &build)
{
    return DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + build.variant,
                                                build.variant % 2 == 0);
}

json::Object jsonSample(const Build &build)
{
    json::Object object;
    const json::Value number(build.variant);
    const json::Value list(json::Array{json::Value(build.twisted ? -0.0 : 0.0), json::Value("x")});
    if (build.twisted) {
        object["list"] = list;
        object["number"] = number;
    } else {
        object["number"] = number;
        object["list"] = list;
    }
    return object;
}

json::SharedObject make(std::type_identity<json::SharedObject>, const Build &build)
{
    return json::SharedObject(jsonSample(build));
}

StringMap make(std::type_identity<StringMap>, const Build &build)
{
    const StringMap::Entry first{QStringLiteral("a"), sample<QString>(build)};
    const StringMap::Entry second{QStringLiteral("b"), sample<QString>(build.deeper(5))};
    StringMap map;
    for (const StringMap::Entry &entry :
         build.twisted ? QList{second, first} : QList{first, second})
        map.insert(entry.first, entry.second);
    return map;
}

template<typename V>
KeyedMap<V> make(std::type_identity<KeyedMap<V>>, const Build &build)
{
    KeyedMap<V> map;
    const std::pair first{QStringLiteral("a"), sample<V>(build.deeper())};
    const std::pair second{QStringLiteral("b"), sample<V>(build.deeper(5))};
    for (const auto &entry : build.twisted ? QList{second, first} : QList{first, second})
        map.insert(entry.first, entry.second);
    return map;
}

template<typename V>
SharedOptional<V> make(std::type_identity<SharedOptional<V>>, const Build &build)
{
    if (!build.nests())
        return std::nullopt;
    return sample<V>(build.deeper());
}

ExpressionHighlightMap make(std::type_identity<ExpressionHighlightMap>, const Build &build)
{
    const auto first = sample<QList<ExpressionHighlight>>(build);
    const auto second = sample<QList<ExpressionHighlight>>(build.deeper(5));
    ExpressionHighlightMap map;
    if (build.twisted) {
        map.insert(2, second);
        map.insert(1, first);
    } else {
        map.insert(1, first);
        map.insert(2, second);
    }
    return map;
}

AppLocale make(std::type_identity<AppLocale>, const Build &build)
{
    return AppLocale(sample<QString>(build), sample<QString>(build.deeper(1)),
                     sample<QString>(build.deeper(2)));
}

LibraryEntryBacking make(std::type_identity<LibraryEntryBacking>, const Build &build)
{
    return fromAlternative<LibraryEntryBacking, LibraryEntryBacking::Alternative>(build);
}

ChapterRenderItem make(std::type_identity<ChapterRenderItem>, const Build &build)
{
    return fromAlternative<ChapterRenderItem, decltype(ChapterRenderItem::value)>(build);
}

ExpressionTypeSet make(std::type_identity<ExpressionTypeSet>, const Build &build)
{
    const QString first = sample<QString>(build.deeper());
    const QString second = sample<QString>(build.deeper(5));
    return build.twisted ? ExpressionTypeSet{second, first} : ExpressionTypeSet{first, second};
}

// The scroll controller is a handle compared by identity; the other fields vary.
LearningConfigState make(std::type_identity<LearningConfigState>, const Build &build)
{
    LearningConfigState state;
    state.playSpeed = sample<double>(build);
    state.currentSegment = sample<std::optional<TranscriptSegment>>(build);
    state.disabledExpressionTypes = sample<ExpressionTypeSet>(build);
    state.subtitleMaskSession = sample<SubtitleMaskSession>(build);
    state.wordTextFamily = sample<QString>(build.deeper(2));
    state.lastCustomSubtitleHighlightColor = sample<std::optional<SubtitleHighlightColor>>(build);
    return state;
}

SubtitleHighlightColor make(std::type_identity<SubtitleHighlightColor>, const Build &build)
{
    return SubtitleHighlightColor::custom(static_cast<quint32>(build.variant + 1));
}

RuntimeLoopPolicy make(std::type_identity<RuntimeLoopPolicy>, const Build &build)
{
    return fromAlternative<RuntimeLoopPolicy, RuntimeLoopPolicy::Value>(build);
}

PlaybackRuntimeRange make(std::type_identity<PlaybackRuntimeRange>, const Build &build)
{
    return fromAlternative<PlaybackRuntimeRange, PlaybackRuntimeRange::Value>(build);
}

ArrivalCondition make(std::type_identity<ArrivalCondition>, const Build &build)
{
    return ArrivalCondition(sample<ArrivalNearPosition>(build));
}

WordDetailStreamEvent make(std::type_identity<WordDetailStreamEvent>, const Build &build)
{
    return fromAlternative<WordDetailStreamEvent, decltype(WordDetailStreamEvent::value)>(build);
}

SseMessage make(std::type_identity<SseMessage>, const Build &build)
{
    return fromAlternative<SseMessage, SseMessage::Alternative>(build);
}

PlaybackRuntimeState make(std::type_identity<PlaybackRuntimeState>, const Build &build)
{
    PlaybackRuntimeState state(sample<QString>(build), sample<PlaybackRuntimeContext>(build));
    fillEach(build, state.currentSentenceIndex, state.loopPolicy, state.pendingUserSeek,
             state.pendingLoopSeek, state.pendingCompletionSeek, state.activeTransientRangeSession,
             state.settle, state.currentOccurrenceId, state.completedOccurrenceIds,
             state.processedEffectKeys, state.nextGeneration, state.isPlaying,
             state.loadedSentenceRanges);
    return state;
}

Transcript make(std::type_identity<Transcript>, const Build &build)
{
    Transcript t;
    fillEach(build, t.id, t.name, t.createdAt, t.updatedAt, t.collectionId, t.contentSourceId,
             t.contentEpisodeId, t.transcriptionRange, t.contentSource, t.contentEpisode, t.status,
             t.basePath, t.subtitle, t.subtitleMasks, t.fullscreenSubtitleMasks, t.showSubtitleMask,
             t.translationTargetLanguage, t.learnConfig, t.media, t.translate, t.playProgress,
             t.stats, t.type, t.error, t.collection, t.languageHints, t.generationMeta, t.book);
    return t;
}

AiPreferences make(std::type_identity<AiPreferences>, const Build &build)
{
    AiPreferences p;
    fillEach(build, p.sentenceQuickQuestions, p.sentenceQuickQuestionItems,
             p.wordDetailSectionOrders);
    return p;
}

VocabularyWords make(std::type_identity<VocabularyWords>, const Build &build)
{
    VocabularyWords w;
    fillEach(build, w.word, w.definition, w.id, w.phonetic, w.americanPhonetic, w.britishPhonetic,
             w.romaji, w.koreanRomanization, w.thaiRomanization, w.example, w.translation,
             w.partOfSpeech, w.masteryStatus);
    return w;
}

ChannelFlags make(std::type_identity<ChannelFlags>, const Build &build)
{
    ChannelFlags f;
    fillEach(build, f.hiddenCloudBackupPlatforms, f.hideYoutubeSync, f.hiddenLinkImportPlatforms,
             f.enablePosthogLifecycleEvents, f.enablePosthogScreenEvents,
             f.enablePosthogRageclickEvents, f.disableMediaKitAndroidAudiotrack);
    return f;
}

AppConfigState make(std::type_identity<AppConfigState>, const Build &build)
{
    AppConfigState s;
    fillEach(
        build, s.firstLaunch, s.visibleTips, s.hasSeenTranscriptionGuide, s.privacyConsent,
        s.languageConfig, s.languageSelectConfig, s.recentTranscriptionLanguages,
        s.recentLanguagesUserId, s.networkAvailable, s.collectionId, s.collectionName,
        s.starterEpisodeId, s.starterEpisodeUserId, s.youtubeEnhanced, s.autoScrollToLastPlayed,
        s.desktopShortcutBindings, s.hideYoutubeSync, s.hiddenLinkImportPlatforms,
        s.hiddenCloudBackupPlatforms, s.enablePosthogLifecycleEvents, s.enablePosthogScreenEvents,
        s.enablePosthogRageclickEvents, s.disableMediaKitAndroidAudiotrack, s.expressionCatalog);
    return s;
}

// The state only names its adapter; a distinct address per variant serves, never dereferenced.
RuvuzizUviruvSuccessState make(std::type_identity<RuvuzizUviruvSuccessState>, const Build &build)
{
    RuvuzizUviruvSuccessState s;
    s.adapter = reinterpret_cast<TPlayerAdapter *>(quintptr(build.variant + 1) * 64);
    fillEach(build, s.mediaType, s.transcript, s.sentences, s.segments, s.contentBlocks,
             s.lastPosition, s.isSwitchingAudio);
    return s;
}

BookVoice make(std::type_identity<BookVoice>, const Build &build)
{
    BookVoice v;
    fillEach(build, v.voiceId, v.gender, v.label, v.labelZh, v.language, v.isPreferred,
             v.sampleAudio, v.traits);
    return v;
}

Vocabulary make(std::type_identity<Vocabulary>, const Build &build)
{
    Vocabulary v;
    fillEach(build, v.level, v.pos, v.phonetic, v.americanPhonetic, v.britishPhonetic, v.frq,
             v.translations, v.tags, v.examples);
    return v;
}

// The kinds of value the hash itself tells apart.
using record_hash_detail::isDuration;
using record_hash_detail::isOptional;
using record_hash_detail::isVariant;
template<typename T>
constexpr bool isList = record_hash_detail::isSequence<T>;
template<typename T>
constexpr bool isSet = record_hash_detail::isUnorderedSet<T>;
template<typename T>
constexpr bool isMap = record_hash_detail::isOrderedMap<T> || record_hash_detail::isUnorderedMap<T>;

template<typename Variant, size_t... I>
Variant variantSample(const Build &build, std::index_sequence<I...>)
{
    Variant value;
    const size_t chosen = size_t(build.variant) % sizeof...(I);
    ((I == chosen ? void(value.template emplace<I>(
                        sample<std::variant_alternative_t<I, Variant>>(build.deeper())))
                  : void()),
     ...);
    return value;
}

// An aggregate built field by field, so that fields without a default value are built too.
template<typename T, size_t... I>
T aggregateSample(const Build &build, std::index_sequence<I...>)
{
    return T{sample<boost::pfr::tuple_element_t<I, T>>(build)...};
}

template<typename T>
T sample(const Build &build)
{
    if constexpr (requires { make(std::type_identity<T>{}, build); }) {
        return make(std::type_identity<T>{}, build);
    } else if constexpr (std::is_same_v<T, QString>) {
        // The twisted way builds the text from other pieces.
        return build.twisted ? QString::number(build.variant).prepend(u'v')
                             : QStringLiteral("v%1").arg(build.variant);
    } else if constexpr (std::is_same_v<T, bool>) {
        return build.variant % 2 == 1;
    } else if constexpr (std::is_floating_point_v<T>) {
        return build.variant == 0 ? (build.twisted ? T(-0.0) : T(0.0)) : T(build.variant) + 0.25;
    } else if constexpr (std::is_integral_v<T>) {
        return T(build.variant + 1);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(build.variant % 2);
    } else if constexpr (isOptional<T>) {
        if (!build.nests())
            return std::nullopt;
        return sample<typename T::value_type>(build.deeper());
    } else if constexpr (isList<T>) {
        if (!build.nests())
            return T();
        return T{sample<typename T::value_type>(build.deeper()),
                 sample<typename T::value_type>(build.deeper(5))};
    } else if constexpr (isSet<T>) {
        const auto first = sample<typename T::value_type>(build.deeper());
        const auto second = sample<typename T::value_type>(build.deeper(5));
        return build.twisted ? T{second, first} : T{first, second};
    } else if constexpr (isMap<T>) {
        const auto k1 = sample<typename T::key_type>(build.deeper());
        const auto k2 = sample<typename T::key_type>(build.deeper(5));
        const auto v1 = sample<typename T::mapped_type>(build.deeper());
        const auto v2 = sample<typename T::mapped_type>(build.deeper(5));
        T map;
        if (build.twisted) {
            map.insert(k2, v2);
            map.insert(k1, v1);
        } else {
            map.insert(k1, v1);
            map.insert(k2, v2);
        }
        return map;
    } else if constexpr (isVariant<T>) {
        return variantSample<T>(build, std::make_index_sequence<std::variant_size_v<T>>{});
    } else if constexpr (isDuration<T>) {
        return T(build.variant + 1);
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return QUrl(QStringLiteral("https://example.org/%1").arg(build.variant));
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return QVariant(build.variant);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return QByteArray::number(build.variant);
    } else if constexpr (std::is_same_v<T, json::Value>) {
        return json::Value(jsonSample(build));
    } else if constexpr (std::is_same_v<T, json::Object>) {
        return jsonSample(build);
    } else if constexpr (std::is_same_v<T, UnionKindTag>) {
        return UnionKindTag{sample<QString>(build)};
    } else {
        static_assert(std::is_aggregate_v<T>, "build this type by hand above");
        if constexpr (std::is_default_constructible_v<T>) {
            T record{};
            boost::pfr::for_each_field(record, [&build](auto &field) {
                field = sample<std::remove_cvref_t<decltype(field)>>(build);
            });
            return record;
        } else {
            return aggregateSample<T>(build,
                                      std::make_index_sequence<boost::pfr::tuple_size_v<T>>{});
        }
    }
}

// What the table checks of one type, gathered without assertions so that each type adds only
// the building and hashing of its samples.
struct HashFacts
{
    struct Twins
    {
        bool equal = false;
        size_t plainHash[2]{};
        size_t twistedHash[2]{};
    };
    Twins twins[2];
    bool variantsEqual = false;
    size_t variantHash[2]{};
};

constexpr size_t kSeeds[2]{0, 7};

template<typename T>
HashFacts hashFacts()
{
    HashFacts facts;
    for (int variant : {0, 1}) {
        const T plain = sample<T>({variant, false});
        const T twisted = sample<T>({variant, true});
        HashFacts::Twins &twins = facts.twins[variant];
        twins.equal = plain == twisted;
        for (int seed : {0, 1}) {
            twins.plainHash[seed] = qHash(plain, kSeeds[seed]);
            twins.twistedHash[seed] = qHash(twisted, kSeeds[seed]);
        }
    }
    const T first = sample<T>({0, false});
    const T second = sample<T>({1, false});
    facts.variantsEqual = first == second;
    facts.variantHash[0] = qHash(first, 0);
    facts.variantHash[1] = qHash(second, 0);
    return facts;
}

void expectHashFollowsEquality(const char *type, const HashFacts &facts)
{
    SCOPED_TRACE(type);
    for (int variant : {0, 1}) {
        const HashFacts::Twins &twins = facts.twins[variant];
        EXPECT_TRUE(twins.equal) << "variant " << variant;
        for (int seed : {0, 1})
            EXPECT_EQ(twins.plainHash[seed], twins.twistedHash[seed])
                << "variant " << variant << ", seed " << kSeeds[seed];
    }
    // Records without fields (and the tag every union carries) are all equal.
    if (facts.variantsEqual)
        EXPECT_EQ(facts.variantHash[0], facts.variantHash[1]);
    else
        EXPECT_NE(facts.variantHash[0], facts.variantHash[1]);
}

#define VELMO_HASHED_TYPES(X)                                                                      \
    X(AbLoopState)                                                                                 \
    X(AbLoopTransition)                                                                            \
    X(Account)                                                                                     \
    X(ActiveTransientRangeSession)                                                                 \
    X(AiPreferences)                                                                               \
    X(AppliedLearningDefaults)                                                                     \
    X(Announcement)                                                                                \
    X(AnnouncementCta)                                                                             \
    X(ApiFailure)                                                                                  \
    X(AppConfigState)                                                                              \
    X(AppLocale)                                                                                   \
    X(AppVersionInfo)                                                                              \
    X(ArrivalCondition)                                                                            \
    X(ArrivalNearPosition)                                                                         \
    X(AudioMediaItem)                                                                              \
    X(AudioPlaybackState)                                                                          \
    X(AudioPlayerState)                                                                            \
    X(AuthState)                                                                                   \
    X(BackgroundUploadFileInfo)                                                                    \
    X(BackgroundUploadPartInfo)                                                                    \
    X(BackgroundUploadState)                                                                       \
    X(BaiduNetdiskAccount)                                                                         \
    X(BaiduNetdiskAuthStatus)                                                                      \
    X(BaiduNetdiskFile)                                                                            \
    X(BaiduNetdiskFileMeta)                                                                        \
    X(BaiduNetdiskFileThumb)                                                                       \
    X(BaiduNetdiskFsIdItem)                                                                        \
    X(BaiduNetdiskImportResponse)                                                                  \
    X(BaseChapterRenderModel)                                                                      \
    X(BilibiliImportResult)                                                                        \
    X(BilibiliOfflineVideoDownloadOption)                                                          \
    X(BilibiliOfflineVideoDownloadRequest)                                                         \
    X(BookChapter)                                                                                 \
    X(BookOverview)                                                                                \
    X(BookProgress)                                                                                \
    X(BookTtsLocalVoicePreference)                                                                 \
    X(BookTtsPreferences)                                                                          \
    X(BookVoice)                                                                                   \
    X(BookWordBoundariesResponse)                                                                  \
    X(BookWordBoundaryBlock)                                                                       \
    X(BookWordBoundaryRange)                                                                       \
    X(BookWordContext)                                                                             \
    X(Category)                                                                                    \
    X(Changelog)                                                                                   \
    X(ChangelogSection)                                                                            \
    X(ChannelFlags)                                                                                \
    X(ChapterBlockStyle)                                                                           \
    X(ChapterHtmlRenderItem)                                                                       \
    X(ChapterImageRenderItem)                                                                      \
    X(ChapterImageStyle)                                                                           \
    X(ChapterRenderDocument)                                                                       \
    X(ChapterRenderItem)                                                                           \
    X(ChapterTextRenderItem)                                                                       \
    X(CheckYoutubeChannelResult)                                                                   \
    X(Collection)                                                                                  \
    X(CommonUsage)                                                                                 \
    X(ContentEpisode)                                                                              \
    X(ContentEpisodeTranslation)                                                                   \
    X(ContentSource)                                                                               \
    X(ContentSourceInfo)                                                                           \
    X(ContentSourceListing)                                                                        \
    X(ContentSourceTranslation)                                                                    \
    X(ContentTag)                                                                                  \
    X(ContentTagTranslation)                                                                       \
    X(CrashBreadcrumb)                                                                             \
    X(CrashDebugImage)                                                                             \
    X(CrashEvent)                                                                                  \
    X(CrashException)                                                                              \
    X(CrashHostFacts)                                                                              \
    X(CrashMessage)                                                                                \
    X(CrashReportingDsn)                                                                           \
    X(CrashRequest)                                                                                \
    X(CrashSdk)                                                                                    \
    X(CrashStackFrame)                                                                             \
    X(CrashStackTrace)                                                                             \
    X(CrashThrown)                                                                                 \
    X(CrashUser)                                                                                   \
    X(DateTime)                                                                                    \
    X(DesktopShortcutBinding)                                                                      \
    X(DesktopShortcutKeyPress)                                                                     \
    X(DesktopShortcutProblem)                                                                      \
    X(DeviceMetadata)                                                                              \
    X(DiscoverBrowse)                                                                              \
    X(DiscoverBrowseShelf)                                                                         \
    X(DouyinSignedDetail)                                                                          \
    X(EditableSentence)                                                                            \
    X(EnglishDefinitionCompletion)                                                                 \
    X(EpisodeStatusPair)                                                                           \
    X(EpubBlock)                                                                                   \
    X(EpubBlockSelection)                                                                          \
    X(ExportScopeSentences)                                                                        \
    X(ExportTranslations)                                                                          \
    X(ExportTranslationStatus)                                                                     \
    X(ExpressionCatalog)                                                                           \
    X(ExpressionCatalogLanguage)                                                                   \
    X(ExpressionHighlight)                                                                         \
    X(ExpressionHighlightMap)                                                                      \
    X(ExpressionTypeSet)                                                                           \
    X(ExpressionTypeStyle)                                                                         \
    X(ExpressionWindowAnalysis)                                                                    \
    X(FontCatalog)                                                                                 \
    X(FontDefinition)                                                                              \
    X(FontWeightFile)                                                                              \
    X(FontWeightUrl)                                                                               \
    X(FullLoopState)                                                                               \
    X(FullLoopTransition)                                                                          \
    X(FullscreenFullscreen)                                                                        \
    X(FullscreenInitial)                                                                           \
    X(FullscreenNormal)                                                                            \
    X(FullscreenSubtitlePosition)                                                                  \
    X(FullscreenSubtitleScope)                                                                     \
    X(ImportSourceCache::Entry)                                                                    \
    X(HiddenContentRange)                                                                          \
    X(LanguageConfig)                                                                              \
    X(LanguageSelectConfig)                                                                        \
    X(LearningConfigState)                                                                         \
    X(LoopDefaultsSnapshot)                                                                        \
    X(LearningDefaults)                                                                            \
    X(LearningLanguageLevel)                                                                       \
    X(Liaison)                                                                                     \
    X(LiaisonWord)                                                                                 \
    X(LibraryEntry)                                                                                \
    X(LibraryEntryListResult)                                                                      \
    X(LibraryEntryBacking)                                                                         \
    X(LibraryEntryContentSourceBacking)                                                            \
    X(LibraryEntryFolderBacking)                                                                   \
    X(LibraryFolderParent)                                                                         \
    X(LibraryEntryTranscriptBacking)                                                               \
    X(LinkImportResponse)                                                                          \
    X(LinkImportTarget)                                                                            \
    X(LinkInfo)                                                                                    \
    X(LinkShape)                                                                                   \
    X(ListenList)                                                                                  \
    X(ListenListPlaybackProgress)                                                                  \
    X(ListenMediaItem)                                                                             \
    X(MergeResult)                                                                                 \
    X(MyMediaItem)                                                                                 \
    X(NativeCrashReport)                                                                           \
    X(OtherPreference)                                                                             \
    X(OutboxRecord)                                                                                \
    X(PauseInfo)                                                                                   \
    X(Phoneme)                                                                                     \
    X(Phonic)                                                                                      \
    X(PlayerLayoutState)                                                                           \
    X(PlayProgress)                                                                                \
    X(PlaybackAdapterCompletedChanged)                                                             \
    X(PlaybackAdapterPlayingChanged)                                                               \
    X(PlaybackAdapterPositionChanged)                                                              \
    X(PlaybackCandidate)                                                                           \
    X(PlaybackCommandMetadata)                                                                     \
    X(PlaybackDescriptor)                                                                          \
    X(PlayLoopInfo)                                                                                \
    X(PlaySegmentDimensions)                                                                       \
    X(PlaySegmentRecord)                                                                           \
    X(PlaybackRuntimeCompleted)                                                                    \
    X(PlaybackRuntimeDecision)                                                                     \
    X(PlaybackRuntimeLoopConfigChanged)                                                            \
    X(PlaybackRuntimeManualSeekCancelled)                                                          \
    X(PlaybackRuntimeManualSeekEnded)                                                              \
    X(PlaybackRuntimeManualSeekStarted)                                                            \
    X(PlaybackRuntimePauseCommand)                                                                 \
    X(PlaybackRuntimePlayCommand)                                                                  \
    X(PlaybackRuntimePlayingChanged)                                                               \
    X(PlaybackRuntimePositionChanged)                                                              \
    X(PlaybackRuntimeRange)                                                                        \
    X(PlaybackRuntimeRangeEnded)                                                                   \
    X(PlaybackRuntimeRecordSentencePlayCommand)                                                    \
    X(PlaybackRuntimeSaveLoopSnapshotCommand)                                                      \
    X(PlaybackRuntimeSeekCommand)                                                                  \
    X(PlaybackRuntimeStartSentenceRange)                                                           \
    X(PlaybackRuntimeStartTransientRange)                                                          \
    X(PlaybackRuntimeState)                                                                        \
    X(PlaybackRuntimeTapSentence)                                                                  \
    X(PlaybackSeekPositionIntent)                                                                  \
    X(PlaybackSeekSentenceIntent)                                                                  \
    X(PlayedSentence)                                                                              \
    X(PlayerControlDiagnosticReport)                                                               \
    X(Plosion)                                                                                     \
    X(PodcastResult)                                                                               \
    X(PodcastSearchResponse)                                                                       \
    X(PracticeProgress)                                                                            \
    X(PracticeResumeCursor)                                                                        \
    X(RemoveSentenceResult)                                                                        \
    X(ResolvedContentLanguageFont)                                                                 \
    X(ResolvedWordFont)                                                                            \
    X(RecentLanguageUsage)                                                                         \
    X(RecentTranscriptionLanguages)                                                                \
    X(RetellingExpressionSuggestion)                                                               \
    X(RetellingSession)                                                                            \
    X(RetellingSessionMessage)                                                                     \
    X(ReviewExercise)                                                                              \
    X(ReviewFreeConfig)                                                                            \
    X(ReviewItem)                                                                                  \
    X(ReviewPreviewIntervals)                                                                      \
    X(ReviewProfile)                                                                               \
    X(ReviewQueueSummary)                                                                          \
    X(ReviewResult)                                                                                \
    X(ReviewScope)                                                                                 \
    X(ReviewScopeOptions)                                                                          \
    X(ReviewScopeTag)                                                                              \
    X(ReviewStats)                                                                                 \
    X(ReviewTodayQueue)                                                                            \
    X(ReviewWordProgress)                                                                          \
    X(RuntimeAbLoop)                                                                               \
    X(RuntimeAbRange)                                                                              \
    X(RuntimeFullLoop)                                                                             \
    X(RuntimeLoopPolicy)                                                                           \
    X(RuntimeNoneLoop)                                                                             \
    X(RuntimeSeekTransaction)                                                                      \
    X(RuntimeSegmentLoop)                                                                          \
    X(RuntimeSentenceRange)                                                                        \
    X(RuntimeSentenceWindow)                                                                       \
    X(RuntimeSettleWindow)                                                                         \
    X(RuntimeSingleSentenceLoop)                                                                   \
    X(RuntimeWordRange)                                                                            \
    X(RuvuzizUviruvErrorState)                                                                     \
    X(RuvuzizUviruvInitialState)                                                                   \
    X(RuvuzizUviruvLoadingState)                                                                   \
    X(RuvuzizUviruvSleepTimerState)                                                                \
    X(RuvuzizUviruvSuccessState)                                                                   \
    X(SearchResponse)                                                                              \
    X(SearchResultItem)                                                                            \
    X(SeekTransaction)                                                                             \
    X(SegmentBoundaryTransition)                                                                   \
    X(SemanticBlock)                                                                               \
    X(Sentence)                                                                                    \
    X(SentenceAutoScrollPlan)                                                                      \
    X(SentenceLearningAnalysis)                                                                    \
    X(SentenceLearningChunk)                                                                       \
    X(SentenceLearningExpression)                                                                  \
    X(SentenceLearningQuiz)                                                                        \
    X(SentenceLearningQuizBlank)                                                                   \
    X(SentenceLearningVariation)                                                                   \
    X(SentenceListItemPosition)                                                                    \
    X(SentencePractice)                                                                            \
    X(SentencePracticeError)                                                                       \
    X(SentencePracticePause)                                                                       \
    X(SentencePracticePhoneme)                                                                     \
    X(SentencePracticePhonic)                                                                      \
    X(SentencePracticeStress)                                                                      \
    X(SentencePracticeToneStats)                                                                   \
    X(SentencePracticeWordScore)                                                                   \
    X(SentenceQuickQuestion)                                                                       \
    X(SentenceUnderstandingStateRecord)                                                            \
    X(Session)                                                                                     \
    X(SingleSentenceCountdownFire)                                                                 \
    X(SingleSentenceCountdownHold)                                                                 \
    X(SingleSentenceCountdownUpdate)                                                               \
    X(SingleSentenceLoopAdvance)                                                                   \
    X(SingleSentenceLoopRepeat)                                                                    \
    X(SingleSentenceLoopState)                                                                     \
    X(SingleSentenceLoopStop)                                                                      \
    X(SingleSentenceLoopTransition)                                                                \
    X(SpeechEvaluationCapability)                                                                  \
    X(SpeechEvaluationResult)                                                                      \
    X(SpeechEvaluationSig)                                                                         \
    X(SseMessage)                                                                                  \
    X(SseMessage::Finish)                                                                          \
    X(SseMessage::FinishStep)                                                                      \
    X(SseMessage::ReasoningDelta)                                                                  \
    X(SseMessage::ReasoningEnd)                                                                    \
    X(SseMessage::ReasoningStart)                                                                  \
    X(SseMessage::SseDone)                                                                         \
    X(SseMessage::SseUnknown)                                                                      \
    X(SseMessage::Start)                                                                           \
    X(SseMessage::StartStep)                                                                       \
    X(SseMessage::TextDelta)                                                                       \
    X(SseMessage::TextEnd)                                                                         \
    X(SseMessage::TextStart)                                                                       \
    X(StressInfo)                                                                                  \
    X(StoredLearningConfigPreferences)                                                             \
    X(StoredLoopDefaults)                                                                          \
    X(StoredSubtitleMaskSettings)                                                                  \
    X(MediaPlaybackSource)                                                                         \
    X(SubtitleSaveResult)                                                                          \
    X(TranscriptSpeakersState)                                                                     \
    X(TranscriptionRangeState)                                                                     \
    X(VolatilePlaybackResult)                                                                      \
    X(ReScrapeResult)                                                                              \
    X(BaiduNetdiskPlaybackSource)                                                                  \
    X(PlayerDownloadRecord)                                                                        \
    X(PlayerRenderEpisodePlayerState)                                                              \
    X(PlayerRenderTranscriptPlayerState)                                                           \
    X(PlayerRenderLinkPlayerState)                                                                 \
    X(PlayerRenderYouTubePlayerState)                                                              \
    X(PlayerRenderBaiduNetdiskPlayerState)                                                         \
    X(PlayerRenderErrorState)                                                                      \
    X(YouTubeVideoSummary)                                                                         \
    X(MediaSourceParams)                                                                           \
    X(MediaSourceResult)                                                                           \
    X(AnnouncementRouteTarget)                                                                     \
    X(ResolvedChangelogSection)                                                                    \
    X(VersionUpdateButtonState)                                                                    \
    X(StringMap)                                                                                   \
    X(StructuredLogRecord)                                                                         \
    X(OssPartRecord)                                                                               \
    X(StsToken)                                                                                    \
    X(SubtitleAlignment)                                                                           \
    X(SubtitleHighlightColor)                                                                      \
    X(SubtitleHighlightModeMenu)                                                                   \
    X(SubtitleHighlightModeMenuEntry)                                                              \
    X(SubtitleMask)                                                                                \
    X(SubtitleMaskSession)                                                                         \
    X(TextSegment)                                                                                 \
    X(ToneStats)                                                                                   \
    X(Transcript)                                                                                  \
    X(TranscriptBook)                                                                              \
    X(TranscriptContentBlock)                                                                      \
    X(TranscriptContentBlocksResponse)                                                             \
    X(TranscriptDisplayOverride)                                                                   \
    X(TranscriptLoopSnapshot)                                                                      \
    X(TranscriptMedia)                                                                             \
    X(TranscriptSegment)                                                                           \
    X(TranscriptSpeaker)                                                                           \
    X(TranscriptStats)                                                                             \
    X(TranscriptSubtitle)                                                                          \
    X(TranscriptionRange)                                                                          \
    X(TranscriptionRangeSelection)                                                                 \
    X(TranscriptionAudioConfig)                                                                    \
    X(Translate)                                                                                   \
    X(TranslateSentence)                                                                           \
    X(UnionKindTag)                                                                                \
    X(User)                                                                                        \
    X(UserSetting)                                                                                 \
    X(UserState)                                                                                   \
    X(UserStateFailure)                                                                            \
    X(UserStateInitial)                                                                            \
    X(UserStateLoading)                                                                            \
    X(UserStateSuccess)                                                                            \
    X(UserWord)                                                                                    \
    X(UserWordTranscripts)                                                                         \
    X(Vocabulary)                                                                                  \
    X(VocabularyExample)                                                                           \
    X(VocabularyTranslation)                                                                       \
    X(VocabularyWords)                                                                             \
    X(WatchSegmentCompletion)                                                                      \
    X(WeComConfig)                                                                                 \
    X(WeComSceneConfig)                                                                            \
    X(Word)                                                                                        \
    X(WordChunk)                                                                                   \
    X(WordDetailStreamDone)                                                                        \
    X(WordDetailStreamEvent)                                                                       \
    X(WordDetailStreamPartial)                                                                     \
    X(WordFamilyForm)                                                                              \
    X(WordMorpheme)                                                                                \
    X(WordMorphology)                                                                              \
    X(WordMorphologyRelatedWord)                                                                   \
    X(WordRelation)                                                                                \
    X(WordRelationComponent)                                                                       \
    X(WordScore)                                                                                   \
    X(WordTranslate)                                                                               \
    X(YouTubeSubscription)                                                                         \
    X(YoutubeProxyConfig)                                                                          \
    X(YoutubeProxyProfile)                                                                         \
    X(YoutubeProxySettings)                                                                        \
    X(YoutubeClientProfile)                                                                        \
    X(YoutubeAudioTrack)                                                                           \
    X(YoutubeStreamInfo)                                                                           \
    X(YoutubeStreamManifest)                                                                       \
    X(YoutubeVideoMetadata)                                                                        \
    X(YoutubeProxyTestResult)                                                                      \
    X(YoutubeOfflineVideoDownloadOption)                                                           \
    X(YoutubeOfflineVideoDownloadRequest)                                                          \
    X(YoutubeAudioSelectionResult)                                                                 \
    X(YtChannelInfo)                                                                               \
    X(YtPlaylistInfo)                                                                              \
    X(YtVideoInfo)                                                                                 \
    X(XiaohongshuNoteExtract)                                                                      \
    X(XiaohongshuStreamCandidate)                                                                  \
    X(json::SharedObject)                                                                          \
    X(OnBoardingState)                                                                             \
    X(ReminderPreferences)                                                                         \
    X(ReminderState)                                                                               \
    X(PersonalWordTag)                                                                             \
    X(PodcastPreviewPage)                                                                          \
    X(RssEnclosure)                                                                                \
    X(RssFeed)                                                                                     \
    X(RssFeedItem)                                                                                 \
    X(RssItunes)                                                                                   \
    X(SidebarState)                                                                                \
    X(TranslationProgress)                                                                         \
    X(TranslationStart)                                                                            \
    X(WordTagLink)                                                                                 \
    X(WordTagSuggestion)                                                                           \
    X(WordTagSuggestions)                                                                          \
    X(KeyedMap<QStringList>)                                                                       \
    X(SharedOptional<ContentSource>)                                                               \
    X(size_t)

} // namespace

#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif
