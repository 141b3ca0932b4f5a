#include "shared/storage/offline_env.h"

#include "shared/storage/user_box_segment.h"

#include <QDir>

namespace velmo {

OfflineEnv OfflineEnv::openForUser(BoxStore &boxes, const QString &filesDir,
                                   std::optional<QString> userId)
{
    OfflineEnv env;
    env.m_segment = userBoxSegment(userId.value_or(QString()));
    env.m_userId = std::move(userId);
    env.m_downloads = &boxes.openBox(QStringLiteral("downloads_") + env.m_segment);
    env.m_transcripts = &boxes.openBox(QStringLiteral("offline_transcripts_") + env.m_segment);
    env.m_contentSources =
        &boxes.openBox(QStringLiteral("offline_content_sources_") + env.m_segment);

    const QDir root(QDir(filesDir).filePath(QStringLiteral("offline/") + env.m_segment));
    env.m_paths.root = root.path();
    env.m_paths.media = root.filePath(QStringLiteral("media"));
    env.m_paths.transcripts = root.filePath(QStringLiteral("transcripts"));
    return env;
}

} // namespace velmo
