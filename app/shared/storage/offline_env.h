#pragma once

// The offline environment of one account: its three offline boxes ("downloads_",
// "offline_transcripts_" and "offline_content_sources_" + the account's segment) and its
// folders for offline files under the application files folder. Start-up opens the signed-in
// account's (the guest's without one) and hands it to the root page.

#include "shared/storage/box_store.h"

#include <QString>

#include <optional>

namespace velmo {

struct OfflinePaths
{
    // <files folder>/offline/<segment>
    QString root;
    // The downloaded media files: <root>/media
    QString media;
    // The downloaded transcripts' files: <root>/transcripts
    QString transcripts;
};

class OfflineEnv
{
public:
    // Opens the account's three boxes on `boxes` (a box open already is reused) and names its
    // folders under `filesDir`; the folders are made by whoever writes into them. Throws BoxError
    // when a box cannot be opened.
    static OfflineEnv openForUser(BoxStore &boxes, const QString &filesDir,
                                  std::optional<QString> userId);

    const std::optional<QString> &userId() const { return m_userId; }
    const QString &segment() const { return m_segment; }
    Box &downloads() const { return *m_downloads; }
    Box &transcripts() const { return *m_transcripts; }
    Box &contentSources() const { return *m_contentSources; }
    const OfflinePaths &paths() const { return m_paths; }

private:
    OfflineEnv() = default;

    std::optional<QString> m_userId;
    QString m_segment;
    // Owned by the box store, which outlives the environment.
    Box *m_downloads = nullptr;
    Box *m_transcripts = nullptr;
    Box *m_contentSources = nullptr;
    OfflinePaths m_paths;
};

} // namespace velmo
