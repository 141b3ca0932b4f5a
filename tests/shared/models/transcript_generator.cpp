#include "transcript_generator.h"

#include <array>
#include <random>
#include <string>

namespace velmo::testing {

namespace {

using json::Array;
using json::Object;
using json::Value;

struct Lexeme
{
    const char *text;
    const char *american;
    const char *british;
    const char *posTag;
};

constexpr std::array kLexicon = {
    Lexeme{"listening", "ˈlɪsənɪŋ", "ˈlɪsnɪŋ", "VERB"},
    Lexeme{"to", "tu", "tuː", "PART"},
    Lexeme{"the", "ðə", "ðə", "DET"},
    Lexeme{"river", "ˈrɪvər", "ˈrɪvə", "NOUN"},
    Lexeme{"slowly", "ˈsloʊli", "ˈsləʊli", "ADV"},
    Lexeme{"café", "kæˈfeɪ", "ˈkæfeɪ", "NOUN"},
    Lexeme{"we", "wi", "wiː", "PRON"},
    Lexeme{"learned", "lɝnd", "lɜːnd", "VERB"},
    Lexeme{"about", "əˈbaʊt", "əˈbaʊt", "ADP"},
    Lexeme{"weather", "ˈwɛðər", "ˈweðə", "NOUN"},
    Lexeme{"yesterday", "ˈjɛstərˌdeɪ", "ˈjestədeɪ", "NOUN"},
    Lexeme{"because", "bɪˈkɔz", "bɪˈkɒz", "SCONJ"},
    Lexeme{"market", "ˈmɑrkɪt", "ˈmɑːkɪt", "NOUN"},
    Lexeme{"bright", "braɪt", "braɪt", "ADJ"},
    Lexeme{"questions", "ˈkwɛstʃənz", "ˈkwestʃənz", "NOUN"},
    Lexeme{"together", "təˈɡɛðər", "təˈɡeðə", "ADV"},
};

constexpr std::array kChunkTypes = {"topic", "predicate", "object", "loc"};
constexpr std::array kRoles = {"subject", "predicate", "object", "modifier"};
constexpr std::array kTranslations = {"我们慢慢地听河流的声音。", "昨天我们在市场上学到了很多。",
                                      "因为天气很好，我们一起去了咖啡馆。", "这些问题很有意思。"};

Value real(double number)
{
    return Value(number);
}

Value text(const std::string &value)
{
    return Value(value.c_str());
}

Object contentSource(qint64 id)
{
    Object source;
    source["id"] = id;
    source["name"] = "Morning Listening Club";
    source["userId"] = nullptr;
    source["sourceKind"] = "official";
    source["description"] = "Short stories read slowly, with notes.";
    source["coverUrl"] = "covers/source-42.jpg";
    source["language"] = "en";
    source["difficulty"] = "intermediate";
    source["youtubeChannelId"] = nullptr;
    source["youtubePlaylistId"] = nullptr;
    source["baiduNetdiskPath"] = nullptr;
    source["bilibiliCollectionId"] = nullptr;
    source["bilibiliBvid"] = nullptr;
    source["douyinMixId"] = nullptr;
    source["createdAt"] = "2024-11-02T08:00:00.000Z";
    source["lastSyncAt"] = "2025-03-01T06:30:15.250Z";
    Array tags;
    Object tag;
    tag["id"] = 3;
    tag["defaultName"] = "Stories";
    tag["defaultDescription"] = nullptr;
    tag["translations"] =
        Array{Object{{"language", "zh"}, {"name", "故事"}, {"description", nullptr}}};
    tags.push_back(std::move(tag));
    source["tags"] = std::move(tags);
    source["minAge"] = 12;
    source["maxAge"] = nullptr;
    source["uploader"] = "Listening Club";
    source["totalEpisodes"] = 128;
    source["episodes"] = nullptr;
    source["latestEpisode"] = nullptr;
    source["subscriberCount"] = 5321;
    source["translations"] = Array{Object{{"language", "zh"}, {"summary", "慢速朗读的短篇故事。"}}};
    source["defaultEpisodeSort"] = "desc";
    source["userSortPreference"] = nullptr;
    source["showTranslation"] = true;
    source["hasNewEpisodes"] = false;
    source["newArrivalMarkedAt"] = nullptr;
    return source;
}

Object contentEpisode(qint64 id, qint64 sourceId)
{
    Object episode;
    episode["id"] = id;
    episode["title"] = "Episode 17: The River Market";
    episode["description"] = "A walk through a market by the river.";
    episode["coverUrl"] = "covers/episode-17.jpg";
    episode["audioUrl"] = "/content-source/42/episodes/17/audio";
    episode["videoUrl"] = nullptr;
    episode["originalAudioUrl"] = "https://feeds.example.org/club/17.mp3";
    episode["originalVideoUrl"] = nullptr;
    episode["linkPlatform"] = nullptr;
    episode["opusUrl"] = "media/tr-9001/audio.opus";
    episode["publishedAt"] = "2025-02-27T12:00:00.000Z";
    episode["status"] = "available";
    episode["duration"] = real(1834.5);
    episode["source"] = contentSource(sourceId);
    episode["viewCount"] = 981;
    episode["guid"] = "club-17";
    episode["userTranscriptId"] = 9001;
    episode["userTranscriptTotalPlayTime"] = 5400;
    episode["userTranscriptVocabularyReviewTime"] = 300;
    episode["userTranscriptWatchWithoutSubtitleTime"] = 600;
    episode["userTranscriptWatchWithSubtitleTime"] = 1200;
    episode["userTranscriptSentencePracticeTime"] = 900;
    episode["userTranscriptListenTime"] = 2100;
    episode["userTranscriptRetellingTime"] = 0;
    episode["baiduNetdiskFsId"] = nullptr;
    episode["baiduNetdiskCategory"] = nullptr;
    episode["translations"] = nullptr;
    return episode;
}

Object media(qint64 id)
{
    Object media;
    media["id"] = id;
    media["createdAt"] = "2025-03-04T05:06:07.123Z";
    media["updatedAt"] = "2025-03-04T05:16:07.123456Z";
    media["bilibiliPageIndex"] = nullptr;
    media["linkUrl"] = "https://www.example.org/watch/river-market";
    media["linkMediaUrl"] = nullptr;
    media["type"] = "video";
    media["runId"] = "run-7f3a";
    media["cover"] = "covers/tr-9001.jpg";
    media["audio"] = "media/tr-9001/audio.m4a";
    media["video"] = "media/tr-9001/video.mp4";
    media["opus"] = "media/tr-9001/audio.opus";
    media["filePath"] = nullptr;
    media["localFilePath"] = nullptr;
    media["uploadId"] = nullptr;
    media["status"] = "SUCCEEDED";
    media["youtubeVideoId"] = nullptr;
    media["bilibiliVideoId"] = nullptr;
    media["applePodcastUrl"] = nullptr;
    media["baiduNetdiskFileId"] = std::int64_t(5'000'000'123);
    media["duration"] = 1834;
    media["audioDuration"] = 1834;
    media["videoDuration"] = 1835;
    media["linkPlatform"] = nullptr;
    media["serverManaged"] = false;
    return media;
}

Object mask(double left, double bottom, qint64 order)
{
    return Object{{"left", real(left)},
                  {"bottom", real(bottom)},
                  {"height", real(48.0)},
                  {"width", real(640.5)},
                  {"order", order}};
}

Object loopSnapshot()
{
    Object loop;
    loop["playLoopMode"] = "abLoop";
    loop["basePlayLoopMode"] = "none";
    loop["currentSentenceIndex"] = 12;
    loop["singleSentenceLoopPlayedCount"] = 0;
    loop["singleSentenceLoopTargetCount"] = nullptr;
    loop["singleSentenceLoopIntervalSeconds"] = 2;
    loop["singleSentenceIndex"] = nullptr;
    loop["fullLoopTargetCount"] = nullptr;
    loop["fullLoopPlayedCount"] = 0;
    loop["abLoopBeginSentenceId"] = 200010;
    loop["abLoopEndSentenceId"] = 200014;
    loop["abLoopBeginTimeMs"] = real(48210.0);
    loop["abLoopEndTimeMs"] = real(61990.5);
    loop["abLoopTargetCount"] = 5;
    loop["abLoopPlayedCount"] = 2;
    loop["currentSegmentId"] = nullptr;
    loop["isSegmentMode"] = false;
    return loop;
}

Object playProgress()
{
    Object progress;
    progress["completed"] = false;
    progress["position"] = 912;
    progress["lastPlayedAt"] = "2025-03-06T21:14:05.000Z";
    progress["createdAt"] = "2025-03-04T05:20:00.000Z";
    progress["updatedAt"] = "2025-03-06T21:14:05.004Z";
    for (const char *key : {"bookOutlineId", "bookSentenceIndex", "bookLocalChapterHref",
                            "bookLocalChapterIndex", "bookLocalBlockKey", "bookLocalBlockIndex",
                            "bookLocalPageIndex", "bookLocalScrollOffset", "bookProgress"})
        progress[key] = nullptr;
    return progress;
}

Object stats(qint64 id, int day)
{
    Object stats;
    stats["id"] = id;
    stats["date"] = "2025-03-0" + std::to_string(day);
    stats["totalPlayTime"] = 600 * day;
    stats["playCount"] = 3 * day;
    stats["createdAt"] = "2025-03-0" + std::to_string(day) + "T23:59:00.000Z";
    stats["updatedAt"] = "2025-03-0" + std::to_string(day) + "T23:59:30.500Z";
    stats["readingTime"] = 0;
    stats["vocabularyReviewTime"] = 120;
    stats["watchWithoutSubtitleTime"] = 60 * day;
    stats["watchWithSubtitleTime"] = 240;
    stats["sentencePracticeTime"] = 90;
    stats["listenTime"] = 300;
    stats["retellingTime"] = 0;
    return stats;
}

class SubtitleBuilder
{
public:
    SubtitleBuilder(const TranscriptShape &shape, qint64 transcriptId)
        : m_random(shape.seed)
        , m_transcriptId(transcriptId)
        , m_remainingWords(shape.wordCount)
    {}

    void build(Array &sentences, Array &translations)
    {
        qint64 index = 0;
        while (m_remainingWords > 0) {
            const int count = std::min(m_remainingWords, pick(6, 14));
            m_remainingWords -= count;
            sentences.push_back(sentence(index, count));
            translations.push_back(translation(index));
            ++index;
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    Object word(qint64 sentenceIndex, int wordIndex, int count)
    {
        const Lexeme &lexeme = kLexicon[static_cast<size_t>(pick(0, int(kLexicon.size()) - 1))];
        const double begin = m_time;
        m_time += pick(180, 520) + 0.5 * pick(0, 1);
        Object word;
        word["text"] = lexeme.text;
        word["begin_time"] = real(begin);
        word["end_time"] = real(m_time);
        word["punctuation"] = wordIndex + 1 == count ? ". " : (pick(0, 9) == 0 ? ", " : " ");
        word["id"] = text("w" + std::to_string(sentenceIndex) + "_" + std::to_string(wordIndex));
        word["pos"] = lexeme.posTag;
        word["reading"] = nullptr;
        word["pinyin"] = nullptr;
        word["jyutping"] = nullptr;
        word["pronunciation"] = nullptr;
        word["romaji"] = nullptr;
        word["koreanRomanization"] = nullptr;
        word["thaiRomanization"] = nullptr;
        word["americanPhonetic"] = lexeme.american;
        word["britishPhonetic"] = lexeme.british;
        word["posTag"] = lexeme.posTag;
        if (wordIndex % 3 == 2) {
            word["chunkId"] = nullptr;
            word["chunkType"] = nullptr;
        } else {
            word["chunkId"] = wordIndex / 3;
            word["chunkType"] =
                kChunkTypes[static_cast<size_t>(wordIndex / 3) % kChunkTypes.size()];
        }
        m_sentenceText += lexeme.text;
        m_sentenceText += word["punctuation"].get_string().c_str();
        return word;
    }

    Object sentence(qint64 index, int count)
    {
        m_sentenceText.clear();
        const double begin = m_time;
        Array words;
        words.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            words.push_back(word(index, i, count));
        Object sentence;
        sentence["id"] = 100000 + index;
        sentence["beginTime"] = real(begin);
        sentence["endTime"] = real(m_time);
        sentence["text"] = text(m_sentenceText);
        sentence["sentenceId"] = 200000 + index;
        sentence["transcriptId"] = m_transcriptId;
        sentence["words"] = std::move(words);
        if (index % 4 == 0) {
            Array blocks;
            for (int role = 0; role < 2; ++role) {
                blocks.push_back(Object{{"role", kRoles[static_cast<size_t>((index + role) % 4)]},
                                        {"text", "the river"},
                                        {"beginTime", real(begin)},
                                        {"endTime", real(begin + 640.0)},
                                        {"beginWordId", text("w" + std::to_string(index) + "_0")},
                                        {"endWordId", text("w" + std::to_string(index) + "_1")}});
            }
            sentence["semanticBlocks"] = std::move(blocks);
        } else {
            sentence["semanticBlocks"] = nullptr;
        }
        sentence["speakerId"] = index % 5 == 0 ? Value(nullptr) : Value(1 + index % 3);
        sentence["showTranslate"] = index % 7 == 0;
        sentence["showSubtitle"] = false;
        m_time += pick(200, 900);
        return sentence;
    }

    Object translation(qint64 index)
    {
        Object translation;
        translation["id"] = 300000 + index;
        translation["sentenceId"] = 200000 + index;
        translation["original"] = text(m_sentenceText);
        translation["translated"] =
            kTranslations[static_cast<size_t>(index) % kTranslations.size()];
        translation["targetLanguage"] = "zh";
        translation["userEdited"] = index % 11 == 0;
        translation["audioUrl"] =
            index % 2 == 0 ? text("tts/tr-9001/" + std::to_string(index) + ".mp3") : Value(nullptr);
        translation["audioDuration"] = index % 2 == 0 ? Value(2000 + index % 900) : Value(nullptr);
        return translation;
    }

    std::mt19937 m_random;
    qint64 m_transcriptId;
    int m_remainingWords;
    double m_time = 1200.0;
    std::string m_sentenceText;
};

} // namespace

json::Object generateTranscriptJson(const TranscriptShape &shape)
{
    constexpr qint64 kTranscriptId = 9001;
    Array sentences;
    Array translations;
    SubtitleBuilder(shape, kTranscriptId).build(sentences, translations);

    Object subtitle;
    subtitle["id"] = 77;
    subtitle["taskId"] = "task-5c1e";
    subtitle["createdAt"] = "2025-03-04T05:30:00.000Z";
    subtitle["updatedAt"] = "2025-03-06T09:12:44.318Z";
    subtitle["text"] = nullptr;
    subtitle["sentences"] = std::move(sentences);
    subtitle["level"] = "B1";
    subtitle["speakerNames"] =
        Object{{"1", "Ana"}, {"3", "Chen"}, {"2", "Ben"}, {"10", "Narrator"}};

    Object translate;
    translate["id"] = 55;
    translate["status"] = "SUCCEEDED";
    translate["transcriptId"] = kTranscriptId;
    translate["targetLanguage"] = "zh";
    translate["sentences"] = std::move(translations);
    translate["fullAudioUrl"] = nullptr;
    translate["fullAudioDuration"] = nullptr;

    Object transcript;
    transcript["id"] = kTranscriptId;
    transcript["name"] = "The River Market — slow reading";
    transcript["createdAt"] = "2025-03-04T05:06:07.123Z";
    transcript["updatedAt"] = "2025-03-06T09:12:44.318250Z";
    transcript["collectionId"] = 12;
    transcript["contentSourceId"] = 42;
    transcript["contentEpisodeId"] = 1700;
    transcript["transcriptionRange"] = Object{{"startMs", 0}, {"endMs", 1834000}};
    transcript["contentSource"] = contentSource(42);
    transcript["contentEpisode"] = contentEpisode(1700, 42);
    transcript["status"] = "SUCCEEDED";
    transcript["basePath"] = "users/u-1/transcripts/9001";
    transcript["subtitle"] = std::move(subtitle);
    transcript["subtitleMasks"] = Array{mask(12.0, 30.5, 0), mask(12.0, 96.0, 1)};
    transcript["fullscreenSubtitleMasks"] = Array{};
    transcript["showSubtitleMask"] = true;
    transcript["translationTargetLanguage"] = "zh";
    transcript["learnConfig"] = loopSnapshot();
    transcript["media"] = media(501);
    transcript["translate"] = std::move(translate);
    transcript["playProgress"] = playProgress();
    transcript["stats"] = Array{stats(1, 4), stats(2, 5), stats(3, 6)};
    transcript["type"] = "video";
    transcript["error"] = nullptr;
    transcript["collection"] = Object{{"id", 12},
                                      {"name", "Stories"},
                                      {"createdAt", "2025-01-01T00:00:00.000Z"},
                                      {"updatedAt", "2025-03-01T00:00:00.000Z"},
                                      {"isPublic", false},
                                      {"type", nullptr},
                                      {"minAge", nullptr},
                                      {"maxAge", nullptr},
                                      {"cover", "covers/collection-12.jpg"},
                                      {"transcripts", nullptr},
                                      {"lastPlayedAt", "2025-03-06T09:12:44.318Z"},
                                      {"userSortPreference", nullptr},
                                      {"libraryEntryId", 88}};
    transcript["languageHints"] = Array{" ", "en-US"};
    transcript["generationMeta"] = Object{{"model", "story-v2"},
                                          {"voices", Array{"ana", "ben"}},
                                          {"settings", Object{{"speed", real(0.9)}, {"seed", 3}}}};
    transcript["book"] = nullptr;
    return transcript;
}

QByteArray generateTranscriptText(const TranscriptShape &shape)
{
    return json::toText(Value(generateTranscriptJson(shape)));
}

} // namespace velmo::testing
