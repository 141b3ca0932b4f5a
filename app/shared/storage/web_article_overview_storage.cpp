#include "shared/storage/web_article_overview_storage.h"

#include "core/async/await_commit.h"
#include "core/async/lifetime_guard.h"
#include "core/json/json_reader.h"
#include "core/logging/log.h"
#include "shared/storage/storage_log.h"

namespace velmo {

namespace web_article_detail {

std::optional<json::Object> decodeOverview(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        json::Value value = json::parse(text->toUtf8());
        if (!value.is_object())
            return std::nullopt;
        return std::move(value.get_object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString overviewText(const json::Object &object)
{
    return QString::fromUtf8(json::toText(json::Value(object)));
}

void logOverviewFailure(const QString &event, const std::exception &error)
{
    qCWarning(lcStorage).noquote()
        << logEvent(event, {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
}

} // namespace web_article_detail

using namespace web_article_detail;

QString WebArticleOverviewStorage::keyOf(const QString &userId, qint64 transcriptId)
{
    return QLatin1String(kKeyPrefix) + userId + QLatin1Char(':') + QString::number(transcriptId);
}

bool WebArticleOverviewStorage::isOwnedWebArticle(const json::Object &overview,
                                                  const QString &userId, qint64 transcriptId)
{
    const json::Value *transcript = overview.if_contains("transcript");
    const json::Value *book = overview.if_contains("book");
    if (!transcript || !transcript->is_object() || !book || !book->is_object())
        return false;
    const json::Value *id = transcript->get_object().if_contains("id");
    if (!id || !id->is_number())
        return false;
    const bool sameId =
        json::isInteger(*id)
            ? (id->is_int64() ? id->get_int64() == transcriptId
                              : transcriptId >= 0 && id->get_uint64() == quint64(transcriptId))
            : id->get_double() == double(transcriptId);
    const json::Value *owner = transcript->get_object().if_contains("userId");
    const json::Value *source = book->get_object().if_contains("source");
    return sameId && owner && owner->is_string() &&
           json::toQString(owner->get_string()) == userId && source && source->is_string() &&
           source->get_string() == "web_article";
}

QCoro::Task<std::optional<json::Object>> WebArticleOverviewStorage::read(QString userId,
                                                                         qint64 transcriptId)
{
    std::optional<json::Object> overview =
        decodeOverview(m_preferences.getString(keyOf(userId, transcriptId)));
    if (!overview || !isOwnedWebArticle(*overview, userId, transcriptId))
        co_return std::nullopt;
    co_return overview;
}

QCoro::Task<void> WebArticleOverviewStorage::save(QString userId, qint64 transcriptId,
                                                  json::Object overview)
{
    if (!isOwnedWebArticle(overview, userId, transcriptId))
        co_return;
    try {
        co_await awaitCommit(
            m_preferences.setString(keyOf(userId, transcriptId), overviewText(overview)));
    } catch (const std::exception &error) {
        logOverviewFailure(QStringLiteral("web_article_overview_save_failed"), error);
    }
}

QCoro::Task<void> WebArticleOverviewStorage::remove(QString userId, qint64 transcriptId)
{
    co_await awaitCommit(m_preferences.remove(keyOf(userId, transcriptId)));
}

QStringList WebArticleOverviewStorage::keysOfTranscript(qint64 transcriptId) const
{
    const QString prefix = QLatin1String(kKeyPrefix);
    const QString suffix = QLatin1Char(':') + QString::number(transcriptId);
    QStringList keys;
    for (const QString &name : m_preferences.keys()) {
        if (name.startsWith(prefix) && name.endsWith(suffix))
            keys.append(name);
    }
    return keys;
}

QCoro::Task<void> WebArticleOverviewStorage::removeTranscript(qint64 transcriptId)
{
    const GuardedRef preferences(m_preferences);
    try {
        for (const QString &name : keysOfTranscript(transcriptId))
            co_await awaitCommit(preferences->remove(name));
    } catch (const std::exception &error) {
        logOverviewFailure(QStringLiteral("web_article_overview_remove_failed"), error);
    }
}

QCoro::Task<void> WebArticleOverviewStorage::updateProgress(QString userId, qint64 transcriptId,
                                                            json::Object progress)
{
    const GuardedRef preferences(m_preferences);
    std::optional<json::Object> overview = co_await read(userId, transcriptId);
    if (!overview)
        co_return;
    (*overview)["progress"] = std::move(progress);
    co_await awaitCommit(
        preferences->setString(keyOf(userId, transcriptId), overviewText(*overview)));
}

QCoro::Task<void> WebArticleOverviewStorage::updateLanguage(qint64 transcriptId, QString language)
{
    const GuardedRef preferences(m_preferences);
    try {
        for (const QString &name : keysOfTranscript(transcriptId)) {
            std::optional<json::Object> overview = decodeOverview(preferences->getString(name));
            if (!overview)
                continue;
            const json::Value *transcript = overview->if_contains("transcript");
            const json::Value *owner = transcript && transcript->is_object()
                                           ? transcript->get_object().if_contains("userId")
                                           : nullptr;
            if (!owner || !owner->is_string())
                continue;
            const QString userId = json::toQString(owner->get_string());
            if (name != keyOf(userId, transcriptId) ||
                !isOwnedWebArticle(*overview, userId, transcriptId))
                continue;
            json::Array hints;
            hints.push_back(json::Value(json::fromQString(language)));
            (*overview)["transcript"].get_object()["languageHints"] = std::move(hints);
            (*overview)["book"].get_object()["language"] = json::fromQString(language);
            co_await awaitCommit(preferences->setString(name, overviewText(*overview)));
        }
    } catch (const std::exception &error) {
        logOverviewFailure(QStringLiteral("web_article_overview_language_failed"), error);
    }
}

} // namespace velmo
