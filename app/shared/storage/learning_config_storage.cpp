#include "shared/storage/learning_config_storage.h"

#include "core/async/await_commit.h"
#include "core/async/lifetime_guard.h"
#include "core/json/json.h"
#include "shared/storage/ready_future.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/utils/record_hash.h"
#include <algorithm>
#include <cmath>

namespace velmo {

namespace learning_config_detail {

QString prefKey(const char *name)
{
    return QLatin1String(name);
}

constexpr char kPlaySpeed[] = "learning_config_play_speed";
constexpr char kPersistentPlaySpeed[] = "learning_config_persistent_play_speed";
constexpr char kVolume[] = "learning_config_volume";
constexpr char kTtsSlowRate[] = "learning_config_tts_slow_rate";
constexpr char kDefaultPlayLoopMode[] = "learning_config_default_play_loop_mode";
constexpr char kSingleSentenceTarget[] =
    "learning_config_default_single_sentence_loop_target_count";
constexpr char kSingleSentenceInterval[] = "learning_config_single_sentence_loop_interval";
constexpr char kFullLoopTarget[] = "learning_config_default_full_loop_target_count";
constexpr char kRememberLoopProgress[] = "learning_config_remember_loop_progress";
constexpr char kLoopModeHint[] = "learning_config_has_shown_loop_mode_hint_v2";
constexpr char kSubtitleDisplayMode[] = "learning_config_subtitle_display_mode";
constexpr char kLegacyShowSubtitle[] = "learning_config_show_subtitle";
constexpr char kTranslateDisplayMode[] = "learning_config_translate_display_mode";
constexpr char kShowSpeaker[] = "learning_config_show_speaker";
constexpr char kShowSentenceIndex[] = "learning_config_show_sentence_index";
constexpr char kProgressBarMode[] = "learning_config_player_progress_bar_display_mode";
constexpr char kSentenceHighlightMode[] = "learning_config_sentence_highlight_mode";
constexpr char kHighlightColor[] = "learning_config_subtitle_highlight_color";
constexpr char kLastCustomColor[] = "learning_config_last_custom_subtitle_highlight_color";
constexpr char kBlurSigma[] = "learning_config_hidden_subtitle_blur_sigma";
constexpr char kMaskOpacity[] = "learning_config_subtitle_mask_opacity";
constexpr char kSkipHidden[] = "learning_config_skip_hidden_content";
constexpr char kWordFontSize[] = "learning_config_word_font_size";
constexpr char kWordFontWeight[] = "learning_config_word_font_weight";
constexpr char kWordTextFamily[] = "learning_config_word_text_family";
constexpr char kWordTextFamilyByLanguage[] = "learning_config_word_text_family_by_language";
constexpr char kShowFurigana[] = "learning_config_show_furigana";
constexpr char kShowPinyin[] = "learning_config_show_pinyin";
constexpr char kShowRomaji[] = "learning_config_show_romaji";
constexpr char kThaiSpacing[] = "learning_config_show_thai_word_spacing";
constexpr char kShowChunk[] = "learning_config_show_chunk";
constexpr char kShowPosTag[] = "learning_config_show_pos_tag";
constexpr char kWordBookMarks[] = "learning_config_show_word_book_marks";
constexpr char kMarkMastered[] = "learning_config_mark_mastered_words";
constexpr char kEnglishPhonetic[] = "learning_config_show_english_phonetic";
constexpr char kPhoneticType[] = "learning_config_english_phonetic_type";
constexpr char kWordTapMode[] = "learning_config_word_tap_mode";
constexpr char kAutoPlayPronunciation[] = "learning_config_auto_play_word_pronunciation";
constexpr char kAutoPlayHint[] = "learning_config_has_shown_auto_play_word_pronunciation_hint";
constexpr char kShowExpression[] = "learning_config_show_expression";
constexpr char kDisabledExpressionTypes[] = "learning_config_disabled_expression_types";
constexpr char kLegacyExpressionTypes[] = "learning_config_expression_types";
constexpr char kEvaluationSlack[] = "learning_config_evaluation_slack";
constexpr char kEvaluationDialect[] = "learning_config_evaluation_dialect";
constexpr char kSpeakerInterval[] = "learning_config_generate_content_speaker_interval";
constexpr char kSentenceInterval[] = "learning_config_generate_content_sentence_interval";

QFuture<void> setOptionalText(PreferencesStore &store, const char *name,
                              const std::optional<QString> &value)
{
    return value ? store.setString(prefKey(name), *value) : store.remove(prefKey(name));
}

QFuture<void> setOptionalInt(PreferencesStore &store, const char *name, std::optional<qint64> value)
{
    return value ? store.setInt(prefKey(name), *value) : store.remove(prefKey(name));
}

std::optional<double> finiteNumber(const json::Value &value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.to_number<double>();
}

} // namespace learning_config_detail

using namespace learning_config_detail;

const QStringList &LearningConfigStorage::knownExpressionTypes()
{
    static const QStringList types = {QStringLiteral("phrasal_verb"), QStringLiteral("collocation"),
                                      QStringLiteral("set_phrase"),
                                      QStringLiteral("oral_expression"), QStringLiteral("chunk")};
    return types;
}

bool LearningConfigStorage::boolOr(const char *name, bool fallback) const
{
    return m_preferences.getBool(prefKey(name)).value_or(fallback);
}

std::optional<double> LearningConfigStorage::real(const char *name) const
{
    if (const std::optional<double> value = m_preferences.getDouble(prefKey(name)))
        return value;
    // A whole number written as an integer still reads as the real it stands for.
    if (const std::optional<qint64> whole = m_preferences.getInt(prefKey(name)))
        return double(*whole);
    return std::nullopt;
}

double LearningConfigStorage::realOr(const char *name, double fallback) const
{
    return real(name).value_or(fallback);
}

QString LearningConfigStorage::textOr(const char *name, const QString &fallback) const
{
    return m_preferences.getString(prefKey(name)).value_or(fallback);
}

// Playback and loop defaults.

double LearningConfigStorage::getPlaySpeed() const
{
    return realOr(kPlaySpeed, 1.0);
}
QFuture<void> LearningConfigStorage::savePlaySpeed(double speed)
{
    return m_preferences.setDouble(prefKey(kPlaySpeed), speed);
}
std::optional<double> LearningConfigStorage::getPersistentPlaySpeed() const
{
    return real(kPersistentPlaySpeed);
}
QFuture<void> LearningConfigStorage::savePersistentPlaySpeed(std::optional<double> speed)
{
    return speed ? m_preferences.setDouble(prefKey(kPersistentPlaySpeed), *speed)
                 : m_preferences.remove(prefKey(kPersistentPlaySpeed));
}
double LearningConfigStorage::getVolume() const
{
    return realOr(kVolume, 1.0);
}
QFuture<void> LearningConfigStorage::saveVolume(double volume)
{
    return m_preferences.setDouble(prefKey(kVolume), volume);
}
double LearningConfigStorage::getTtsSlowRate() const
{
    return realOr(kTtsSlowRate, 0.8);
}
QFuture<void> LearningConfigStorage::saveTtsSlowRate(double rate)
{
    return m_preferences.setDouble(prefKey(kTtsSlowRate), rate);
}
std::optional<QString> LearningConfigStorage::getDefaultPlayLoopMode() const
{
    return m_preferences.getString(prefKey(kDefaultPlayLoopMode));
}
QFuture<void> LearningConfigStorage::saveDefaultPlayLoopMode(const std::optional<QString> &mode)
{
    return setOptionalText(m_preferences, kDefaultPlayLoopMode, mode);
}
std::optional<qint64> LearningConfigStorage::getDefaultSingleSentenceLoopTargetCount() const
{
    return m_preferences.getInt(prefKey(kSingleSentenceTarget));
}
QFuture<void>
LearningConfigStorage::saveDefaultSingleSentenceLoopTargetCount(std::optional<qint64> count)
{
    return setOptionalInt(m_preferences, kSingleSentenceTarget, count);
}
qint64 LearningConfigStorage::getSingleSentenceLoopIntervalSeconds() const
{
    return m_preferences.getInt(prefKey(kSingleSentenceInterval)).value_or(0);
}
QFuture<void> LearningConfigStorage::saveSingleSentenceLoopIntervalSeconds(qint64 seconds)
{
    return m_preferences.setInt(prefKey(kSingleSentenceInterval), seconds);
}
std::optional<qint64> LearningConfigStorage::getDefaultFullLoopTargetCount() const
{
    return m_preferences.getInt(prefKey(kFullLoopTarget));
}
QFuture<void> LearningConfigStorage::saveDefaultFullLoopTargetCount(std::optional<qint64> count)
{
    return setOptionalInt(m_preferences, kFullLoopTarget, count);
}
bool LearningConfigStorage::getRememberLoopProgress() const
{
    return boolOr(kRememberLoopProgress, true);
}
QFuture<void> LearningConfigStorage::saveRememberLoopProgress(bool remember)
{
    return m_preferences.setBool(prefKey(kRememberLoopProgress), remember);
}
bool LearningConfigStorage::getHasShownLoopModeHint() const
{
    return boolOr(kLoopModeHint, false);
}
QFuture<void> LearningConfigStorage::saveHasShownLoopModeHint()
{
    return m_preferences.setBool(prefKey(kLoopModeHint), true);
}

// Subtitle, translation and highlight display.

QString LearningConfigStorage::getSubtitleDisplayMode() const
{
    if (const std::optional<QString> mode = m_preferences.getString(prefKey(kSubtitleDisplayMode)))
        return *mode;
    // Older versions kept only whether subtitles show.
    return m_preferences.getBool(prefKey(kLegacyShowSubtitle)) == false ? QStringLiteral("none")
                                                                        : QStringLiteral("show");
}
QFuture<void> LearningConfigStorage::saveSubtitleDisplayMode(const QString &mode)
{
    return m_preferences.setString(prefKey(kSubtitleDisplayMode), mode);
}
QString LearningConfigStorage::getTranslateDisplayMode() const
{
    return textOr(kTranslateDisplayMode, QStringLiteral("show"));
}
QFuture<void> LearningConfigStorage::saveTranslateDisplayMode(const QString &mode)
{
    return m_preferences.setString(prefKey(kTranslateDisplayMode), mode);
}
bool LearningConfigStorage::getShowSpeaker() const
{
    return boolOr(kShowSpeaker, false);
}
QFuture<void> LearningConfigStorage::saveShowSpeaker(bool show)
{
    return m_preferences.setBool(prefKey(kShowSpeaker), show);
}
bool LearningConfigStorage::getShowSentenceIndex() const
{
    return boolOr(kShowSentenceIndex, false);
}
QFuture<void> LearningConfigStorage::saveShowSentenceIndex(bool show)
{
    return m_preferences.setBool(prefKey(kShowSentenceIndex), show);
}
QString LearningConfigStorage::getPlayerProgressBarDisplayMode() const
{
    return textOr(kProgressBarMode, QStringLiteral("compact"));
}
QString LearningConfigStorage::getSentenceHighlightMode() const
{
    return textOr(kSentenceHighlightMode, QStringLiteral("focus"));
}
QFuture<void> LearningConfigStorage::saveSentenceHighlightMode(const QString &mode)
{
    return m_preferences.setString(prefKey(kSentenceHighlightMode), mode);
}
bool LearningConfigStorage::hasSavedSentenceHighlightMode() const
{
    return m_preferences.containsKey(prefKey(kSentenceHighlightMode));
}
QString LearningConfigStorage::getSubtitleHighlightColor() const
{
    return textOr(kHighlightColor, QStringLiteral("theme"));
}

QFuture<void> LearningConfigStorage::saveSubtitleHighlightColor(const QString &color)
{
    static const QRegularExpression custom(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    QFuture<void> written = m_preferences.setString(prefKey(kHighlightColor), color);
    if (!custom.match(color).hasMatch())
        return written;
    // Both writes land in the same commit, so the second future covers the first.
    return m_preferences.setString(prefKey(kLastCustomColor), color);
}

std::optional<QString> LearningConfigStorage::getLastCustomSubtitleHighlightColor() const
{
    return m_preferences.getString(prefKey(kLastCustomColor));
}
double LearningConfigStorage::getHiddenSubtitleBlurSigma() const
{
    return std::clamp(realOr(kBlurSigma, 3.0), 0.0, 8.0);
}
QFuture<void> LearningConfigStorage::saveHiddenSubtitleBlurSigma(double sigma)
{
    return m_preferences.setDouble(prefKey(kBlurSigma), sigma);
}
double LearningConfigStorage::getSubtitleMaskOpacity() const
{
    return std::clamp(realOr(kMaskOpacity, 0.9), 0.2, 1.0);
}
QFuture<void> LearningConfigStorage::saveSubtitleMaskOpacity(double opacity)
{
    return m_preferences.setDouble(prefKey(kMaskOpacity), opacity);
}
bool LearningConfigStorage::getSkipHiddenContent() const
{
    return boolOr(kSkipHidden, false);
}
QFuture<void> LearningConfigStorage::saveSkipHiddenContent(bool skip)
{
    return m_preferences.setBool(prefKey(kSkipHidden), skip);
}

// Words, fonts and annotations.

double LearningConfigStorage::getWordFontSize() const
{
    return realOr(kWordFontSize, 18.0);
}
QFuture<void> LearningConfigStorage::saveWordFontSize(double size)
{
    return m_preferences.setDouble(prefKey(kWordFontSize), size);
}
bool LearningConfigStorage::hasSavedWordFontSize() const
{
    return m_preferences.containsKey(prefKey(kWordFontSize));
}
qint64 LearningConfigStorage::getWordFontWeight() const
{
    return m_preferences.getInt(prefKey(kWordFontWeight)).value_or(700);
}
QFuture<void> LearningConfigStorage::saveWordFontWeight(qint64 weight)
{
    return m_preferences.setInt(prefKey(kWordFontWeight), weight);
}
bool LearningConfigStorage::hasSavedWordFontWeight() const
{
    return m_preferences.containsKey(prefKey(kWordFontWeight));
}
QString LearningConfigStorage::getWordTextFamily() const
{
    return textOr(kWordTextFamily, QStringLiteral("System"));
}
QFuture<void> LearningConfigStorage::saveWordTextFamily(const QString &family)
{
    return m_preferences.setString(prefKey(kWordTextFamily), family);
}

QMap<QString, QString> LearningConfigStorage::getWordTextFamilyByLanguage() const
{
    QMap<QString, QString> families;
    const QString text =
        m_preferences.getString(prefKey(kWordTextFamilyByLanguage)).value_or(QString());
    if (text.isEmpty())
        return families;
    try {
        const json::Value value = json::parse(text.toUtf8());
        if (!value.is_object())
            return families;
        for (const auto &member : value.get_object()) {
            const json::Value &family = member.value();
            families.insert(json::toQString(member.key()),
                            family.is_string() ? json::toQString(family.get_string())
                                               : QString::fromUtf8(json::toText(family)));
        }
    } catch (const std::exception &) {
        families.clear();
    }
    return families;
}

QFuture<void> LearningConfigStorage::saveWordTextFamilyForLanguage(const QString &languageCode,
                                                                   const QString &family)
{
    if (languageCode.isEmpty())
        return readyFuture();
    // Read, changed and written in one go on the calling thread: overlapping saves of different
    // languages each see the other's entry.
    QMap<QString, QString> families = getWordTextFamilyByLanguage();
    families.insert(languageCode, family);
    json::Object object;
    for (auto it = families.cbegin(); it != families.cend(); ++it)
        object[json::fromQString(it.key())] = json::fromQString(it.value());
    return m_preferences.setString(prefKey(kWordTextFamilyByLanguage),
                                   QString::fromUtf8(json::toText(json::Value(std::move(object)))));
}

bool LearningConfigStorage::getShowFurigana() const
{
    return boolOr(kShowFurigana, true);
}
QFuture<void> LearningConfigStorage::saveShowFurigana(bool show)
{
    return m_preferences.setBool(prefKey(kShowFurigana), show);
}
bool LearningConfigStorage::getShowPinyin() const
{
    if (const std::optional<bool> pinyin = m_preferences.getBool(prefKey(kShowPinyin)))
        return *pinyin;
    return getShowFurigana();
}
QFuture<void> LearningConfigStorage::saveShowPinyin(bool show)
{
    return m_preferences.setBool(prefKey(kShowPinyin), show);
}
bool LearningConfigStorage::getShowRomaji() const
{
    return boolOr(kShowRomaji, false);
}
QFuture<void> LearningConfigStorage::saveShowRomaji(bool show)
{
    return m_preferences.setBool(prefKey(kShowRomaji), show);
}
bool LearningConfigStorage::hasSavedShowRomaji() const
{
    return m_preferences.containsKey(prefKey(kShowRomaji));
}
bool LearningConfigStorage::getShowThaiWordSpacing() const
{
    return boolOr(kThaiSpacing, true);
}
QFuture<void> LearningConfigStorage::saveShowThaiWordSpacing(bool show)
{
    return m_preferences.setBool(prefKey(kThaiSpacing), show);
}
bool LearningConfigStorage::getShowChunk() const
{
    return boolOr(kShowChunk, true);
}
QFuture<void> LearningConfigStorage::saveShowChunk(bool show)
{
    return m_preferences.setBool(prefKey(kShowChunk), show);
}
bool LearningConfigStorage::getShowPosTag() const
{
    return boolOr(kShowPosTag, true);
}
QFuture<void> LearningConfigStorage::saveShowPosTag(bool show)
{
    return m_preferences.setBool(prefKey(kShowPosTag), show);
}
bool LearningConfigStorage::getShowWordBookMarks() const
{
    return boolOr(kWordBookMarks, true);
}
QFuture<void> LearningConfigStorage::saveShowWordBookMarks(bool show)
{
    return m_preferences.setBool(prefKey(kWordBookMarks), show);
}
bool LearningConfigStorage::getMarkMasteredWords() const
{
    return boolOr(kMarkMastered, false);
}
QFuture<void> LearningConfigStorage::saveMarkMasteredWords(bool mark)
{
    return m_preferences.setBool(prefKey(kMarkMastered), mark);
}
bool LearningConfigStorage::getShowEnglishPhonetic() const
{
    return boolOr(kEnglishPhonetic, false);
}
QFuture<void> LearningConfigStorage::saveShowEnglishPhonetic(bool show)
{
    return m_preferences.setBool(prefKey(kEnglishPhonetic), show);
}
QString LearningConfigStorage::getEnglishPhoneticType() const
{
    return textOr(kPhoneticType, QStringLiteral("us"));
}
QFuture<void> LearningConfigStorage::saveEnglishPhoneticType(const QString &type)
{
    return m_preferences.setString(prefKey(kPhoneticType), type);
}
QString LearningConfigStorage::getWordTapMode() const
{
    return textOr(kWordTapMode, QStringLiteral("standard"));
}
QFuture<void> LearningConfigStorage::saveWordTapMode(const QString &mode)
{
    return m_preferences.setString(prefKey(kWordTapMode), mode);
}
bool LearningConfigStorage::getAutoPlayWordPronunciation() const
{
    return boolOr(kAutoPlayPronunciation, true);
}
QFuture<void> LearningConfigStorage::saveAutoPlayWordPronunciation(bool autoPlay)
{
    return m_preferences.setBool(prefKey(kAutoPlayPronunciation), autoPlay);
}
bool LearningConfigStorage::getHasShownAutoPlayWordPronunciationHint() const
{
    return boolOr(kAutoPlayHint, false);
}
QFuture<void> LearningConfigStorage::saveHasShownAutoPlayWordPronunciationHint()
{
    return m_preferences.setBool(prefKey(kAutoPlayHint), true);
}
bool LearningConfigStorage::getShowExpression() const
{
    return boolOr(kShowExpression, true);
}

std::pair<QStringList, bool> LearningConfigStorage::getExpressionVisibility() const
{
    if (m_preferences.containsKey(prefKey(kDisabledExpressionTypes)))
        return {
            m_preferences.getStringList(prefKey(kDisabledExpressionTypes)).value_or(QStringList()),
            getShowExpression()};
    const std::optional<QStringList> enabled =
        m_preferences.getStringList(prefKey(kLegacyExpressionTypes));
    if (!enabled)
        return {QStringList(), getShowExpression()};
    if (enabled->isEmpty())
        return {QStringList(), false};
    QStringList disabled;
    for (const QString &type : knownExpressionTypes()) {
        if (!enabled->contains(type))
            disabled.append(type);
    }
    return {disabled, true};
}

QCoro::Task<void> LearningConfigStorage::saveExpressionVisibility(QStringList disabledTypes,
                                                                  bool showExpression)
{
    const GuardedRef preferences(m_preferences);
    co_await awaitCommit(preferences->setBool(prefKey(kShowExpression), showExpression));
    co_await awaitCommit(
        preferences->setStringList(prefKey(kDisabledExpressionTypes), disabledTypes));
}

// Speech evaluation and generated content.

double LearningConfigStorage::getEvaluationSlack() const
{
    return realOr(kEvaluationSlack, 0.0);
}
QFuture<void> LearningConfigStorage::saveEvaluationSlack(double slack)
{
    return m_preferences.setDouble(prefKey(kEvaluationSlack), slack);
}
SpeechEvaluationDialect LearningConfigStorage::getEvaluationDialect() const
{
    const std::optional<QString> name = m_preferences.getString(prefKey(kEvaluationDialect));
    if (!name)
        return SpeechEvaluationDialect::unspecified;
    return speechEvaluationDialectCodec().tryDecode(*name).value_or(
        SpeechEvaluationDialect::unspecified);
}
QFuture<void> LearningConfigStorage::saveEvaluationDialect(SpeechEvaluationDialect dialect)
{
    return m_preferences.setString(prefKey(kEvaluationDialect),
                                   speechEvaluationDialectCodec().encode(dialect));
}
std::optional<double> LearningConfigStorage::getGenerateContentSpeakerIntervalSeconds() const
{
    return real(kSpeakerInterval);
}
QFuture<void> LearningConfigStorage::saveGenerateContentSpeakerIntervalSeconds(double seconds)
{
    return m_preferences.setDouble(prefKey(kSpeakerInterval), seconds);
}
std::optional<double> LearningConfigStorage::getGenerateContentSentenceIntervalSeconds() const
{
    return real(kSentenceInterval);
}
QFuture<void> LearningConfigStorage::saveGenerateContentSentenceIntervalSeconds(double seconds)
{
    return m_preferences.setDouble(prefKey(kSentenceInterval), seconds);
}

// Per-transcript records.

std::optional<QString> LearningConfigStorage::getTranscriptLoopSnapshot(qint64 transcriptId) const
{
    return m_preferences.getString(prefKey(kTranscriptLoopSnapshotPrefix) +
                                   QString::number(transcriptId));
}
QFuture<void> LearningConfigStorage::saveTranscriptLoopSnapshot(qint64 transcriptId,
                                                                const QString &json)
{
    return m_preferences.setString(
        prefKey(kTranscriptLoopSnapshotPrefix) + QString::number(transcriptId), json);
}
QFuture<void> LearningConfigStorage::clearTranscriptLoopSnapshot(qint64 transcriptId)
{
    return m_preferences.remove(prefKey(kTranscriptLoopSnapshotPrefix) +
                                QString::number(transcriptId));
}
QCoro::Task<void> LearningConfigStorage::clearAllTranscriptLoopSnapshots()
{
    return removeAllWithPrefix(prefKey(kTranscriptLoopSnapshotPrefix));
}

QList<qint64> LearningConfigStorage::getAllTranscriptIdsWithSnapshots() const
{
    const QString prefix = prefKey(kTranscriptLoopSnapshotPrefix);
    QList<qint64> ids;
    for (const QString &name : m_preferences.keys()) {
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 id = name.mid(prefix.size()).toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

std::optional<QString>
LearningConfigStorage::getTranscriptDisplayOverride(qint64 transcriptId) const
{
    return m_preferences.getString(prefKey(kTranscriptDisplayOverridePrefix) +
                                   QString::number(transcriptId));
}
QFuture<void> LearningConfigStorage::saveTranscriptDisplayOverride(qint64 transcriptId,
                                                                   const QString &json)
{
    return m_preferences.setString(
        prefKey(kTranscriptDisplayOverridePrefix) + QString::number(transcriptId), json);
}
QFuture<void> LearningConfigStorage::clearTranscriptDisplayOverride(qint64 transcriptId)
{
    return m_preferences.remove(prefKey(kTranscriptDisplayOverridePrefix) +
                                QString::number(transcriptId));
}
QCoro::Task<void> LearningConfigStorage::clearAllTranscriptDisplayOverrides()
{
    return removeAllWithPrefix(prefKey(kTranscriptDisplayOverridePrefix));
}

QCoro::Task<void> LearningConfigStorage::removeAllWithPrefix(QString prefix)
{
    const GuardedRef preferences(m_preferences);
    // A copy of the keys as they are now: keys written meanwhile are left alone.
    QStringList matching;
    for (const QString &name : preferences->keys()) {
        if (name.startsWith(prefix))
            matching.append(name);
    }
    for (const QString &name : matching)
        co_await awaitCommit(preferences->remove(name));
}

// Full-screen subtitle positions.

QString LearningConfigStorage::subtitlePositionKey(const FullscreenSubtitleScope &scope)
{
    const QString user = scope.userId ? QString::fromLatin1(QUrl::toPercentEncoding(*scope.userId))
                                      : QStringLiteral("local");
    return prefKey(kScopedSubtitlePositionPrefix) + user + QLatin1Char('_') +
           QString::number(scope.transcriptId) + QLatin1Char('_') + scope.profile;
}

std::optional<FullscreenSubtitlePosition>
LearningConfigStorage::getScopedFullscreenSubtitlePosition(
    const FullscreenSubtitleScope &scope) const
{
    const std::optional<QString> text = m_preferences.getString(subtitlePositionKey(scope));
    if (!text)
        return std::nullopt;
    try {
        FullscreenSubtitlePosition position =
            FullscreenSubtitlePosition::fromJson(json::parse(text->toUtf8()));
        if (!std::isfinite(position.x) || !std::isfinite(position.y))
            return std::nullopt;
        position.x = std::clamp(position.x, -1.0, 1.0);
        position.y = std::clamp(position.y, -1.0, 1.0);
        return position;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QFuture<void> LearningConfigStorage::saveScopedFullscreenSubtitlePosition(
    const FullscreenSubtitleScope &scope, const FullscreenSubtitlePosition &position)
{
    return m_preferences.setString(subtitlePositionKey(scope),
                                   QString::fromUtf8(json::toText(json::Value(position.toJson()))));
}

std::optional<std::pair<double, double>>
LearningConfigStorage::getFullscreenSubtitlePosition(qint64 transcriptId) const
{
    const std::optional<QString> text = m_preferences.getString(
        prefKey(kLegacySubtitlePositionPrefix) + QString::number(transcriptId));
    if (!text)
        return std::nullopt;
    try {
        const json::Value value = json::parse(text->toUtf8());
        if (!value.is_array() || value.get_array().size() != 2)
            return std::nullopt;
        const std::optional<double> x = finiteNumber(value.get_array()[0]);
        const std::optional<double> y = finiteNumber(value.get_array()[1]);
        if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
            return std::nullopt;
        return std::pair{std::clamp(*x, -1.0, 1.0), std::clamp(*y, -1.0, 1.0)};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QFuture<void> LearningConfigStorage::clearLegacyFullscreenSubtitlePosition(qint64 transcriptId)
{
    return m_preferences.remove(prefKey(kLegacySubtitlePositionPrefix) +
                                QString::number(transcriptId));
}

VELMO_RECORD_HASH(FullscreenSubtitleScope)

} // namespace velmo
