#pragma once

// The server's user area under the prefix "/user": the user record, the user's settings and
// learning levels, the profile, the overview of the user's files, the starter episode, the
// imported cloud-drive files and account deletion.

#include "core/api_client/repository_frame.h"
#include "shared/models/cloud_drive/baidu_netdisk_fs_id_item.h"
#include "shared/models/collection.h"
#include "shared/models/library/content_source_group_item.h"
#include "shared/models/transcript/transcript.h"
#include "shared/models/user/user.h"
#include "shared/models/user/user_setting.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The overview of the user's files.
struct UserFiles
{
    QList<Transcript> transcripts;
    QList<Collection> collections;
    // Nothing when the server lists no groups.
    std::optional<QList<ContentSourceGroupItem>> contentSourceGroups;
};

class UserRepository : public Repository
{
public:
    explicit UserRepository(ApiClient &client, QString prefix = QStringLiteral("/user"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/delete/sms_send_verify_code without a body: the result itself, its data
    // whether the code was sent.
    QCoro::Task<ApiResult<bool>> sendDeleteAccountVerifyCode() const;
    // GET <prefix>/ followed by the user id as one path segment. Throws
    // NetworkUnreachableException when the server cannot be reached, and PlainException "Failed
    // to fetch user" for any other failure, a success without data included.
    QCoro::Task<User> fetchUser(QString userId) const;
    // POST <prefix>/update-setting with the patch (setting key to value) as the body: the
    // settings as the server now holds them. Throws "Failed to fetch user" for every failure.
    QCoro::Task<UserSetting> updateSetting(json::Object patch) const;
    // POST <prefix>/update-language-level with `languageCode`, then `level`. Throws
    // PlainException with the failure's message, else "Failed to update learning level".
    QCoro::Task<LearningLanguageLevel> updateLanguageLevel(QString languageCode,
                                                           qint64 level) const;
    // GET <prefix>/files. Throws PlainException "Failed to fetch files" for any failure; an
    // answer without the `transcripts` or `collections` array, or with an unreadable element,
    // throws that reading error itself.
    QCoro::Task<UserFiles> files() const;
    // GET <prefix>/starter-episode: the `episodeId`, or nothing for a failure, null data or no
    // id. An `episodeId` that is not a number throws json::TypeError.
    QCoro::Task<std::optional<qint64>> fetchStarterEpisode() const;
    // POST <prefix>/update-profile with `nickname`, then `avatar` (an uploaded object's key),
    // each only when given. Throws PlainException with the failure's message, else "Failed to
    // update profile".
    QCoro::Task<User> updateProfile(std::optional<QString> avatar,
                                    std::optional<QString> nickname) const;
    // POST <prefix>/delete without a body, the code in the header `x-account-deletion-code` when
    // given: the result itself, its data the deleted account. Never throws.
    QCoro::Task<ApiResult<User>> deleteAccount(std::optional<QString> deletionCode) const;
    // GET <prefix>/baidu-netdisk-fs-ids: the `items`, empty when absent. Throws PlainException
    // with the failure's message, else "Failed to get baidu netdisk fs ids".
    QCoro::Task<QList<BaiduNetdiskFsIdItem>> getBaiduNetdiskFsIds() const;
};

} // namespace velmo
