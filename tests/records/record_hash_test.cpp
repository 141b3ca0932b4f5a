// Records hash the way they compare: for every record type, records built equal in different
// ways (0.0 and -0.0, JSON keys and map entries in another order, set elements inserted the other
// way round) hash equally, records that differ hash apart, and every type in the code that has
// an equality is in this table.
#include "record_hash_samples.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace velmo;

namespace {

// Types with an equality that are no records: handles compared by identity (the cancel token,
// streams, and the player's record of streams), the result wrapper, whose hash is its data
// type's, the player's snapshot, whose hash its own tests check against its equality, a painting
// parameter of the kit, the kit row painter's private cache keys, the desktop sign-in poll's
// outcome, a result wrapper over the session, the media fallback hook's private watch key,
// which compares the player and tracker it watches by identity, and the player page choice's
// file page and its two field-less states, whose hashes its own tests check.
const QStringList kNotRecords{QStringLiteral("CancelToken"),
                              QStringLiteral("PlayerRenderFilePlayerState"),
                              QStringLiteral("PlayerRenderInitialState"),
                              QStringLiteral("PlayerRenderLoadingState"),
                              QStringLiteral("ApiResult"),
                              QStringLiteral("Stream"),
                              QStringLiteral("TPlayerStream"),
                              QStringLiteral("TPlayerState"),
                              QStringLiteral("CornerRadii"),
                              QStringLiteral("TextKey"),
                              QStringLiteral("IconKey"),
                              QStringLiteral("WechatDesktopPollResult"),
                              QStringLiteral("Watch")};

} // namespace

TEST(RecordHash, EveryTypeWithAnEqualityIsInTheTable)
{
    QSet<QString> listed;
#define VELMO_LIST_TYPE(Type)                                                                      \
    listed.insert(QString::fromLatin1(#Type).section(u':', -1).section(u'<', 0, 0));
    VELMO_HASHED_TYPES(VELMO_LIST_TYPE)
#undef VELMO_LIST_TYPE

    // Declarations only, not the examples in comments.
    const QRegularExpression equality(
        QStringLiteral(
            R"(^\s*(?:friend )?bool operator==\(const (\w+) &\w*(?:, const \w+ &\w+)?\))"),
        QRegularExpression::MultilineOption);
    QStringList missing;
    int found = 0;
    QDirIterator headers(QStringLiteral(VELMO_APP_SOURCE_DIR), {QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        QFile header(headers.next());
        ASSERT_TRUE(header.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(header.readAll());
        for (const QRegularExpressionMatch &match : equality.globalMatch(text)) {
            const QString type = match.captured(1);
            ++found;
            if (!listed.contains(type) && !kNotRecords.contains(type))
                missing.append(type + QStringLiteral(" in ") + header.fileName());
        }
    }
    EXPECT_GT(found, 200);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}
