// The cloud-drive file record: its snake-case JSON form, the derived extension, audio test and
// size text, and equality over every field.
#include "shared/models/cloud_drive/baidu_netdisk_file.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

BaiduNetdiskFile file(QString name, qint64 size = 0, qint64 isdir = 0)
{
    BaiduNetdiskFile entry;
    entry.fsId = 1;
    entry.path = QStringLiteral("/m/") + name;
    entry.serverFilename = std::move(name);
    entry.size = size;
    entry.isdir = isdir;
    return entry;
}

TEST(BaiduNetdiskFileTest, SizeText)
{
    const QList<std::pair<BaiduNetdiskFile, const char *>> cases{
        {file(QStringLiteral("a"), 0), "0 B"},
        {file(QStringLiteral("a"), 1023), "1023 B"},
        {file(QStringLiteral("a"), 1024), "1.00 KB"},
        {file(QStringLiteral("a"), 1536), "1.50 KB"},
        {file(QStringLiteral("a"), 1048575), "1024.00 KB"},
        {file(QStringLiteral("a"), 1048576), "1.00 MB"},
        {file(QStringLiteral("a"), 1610612736), "1.50 GB"},
        {file(QStringLiteral("a"), 5LL * 1073741824 * 1024), "5120.00 GB"},
        {file(QStringLiteral("a"), 1610612736, 1), "-"},
    };
    for (const auto &[entry, text] : cases)
        EXPECT_EQ(BaiduNetdiskFileX::formattedSize(entry), QString::fromUtf8(text)) << entry.size;
}

TEST(BaiduNetdiskFileTest, ExtensionAndAudio)
{
    struct Case
    {
        BaiduNetdiskFile entry;
        const char *extension;
        bool audio;
    };
    const QList<Case> cases{
        {file(QStringLiteral("Talk.MP3")), ".mp3", true},
        {file(QStringLiteral("lecture.M4A")), ".m4a", true},
        {file(QStringLiteral("archive.tar.gz")), ".gz", false},
        {file(QStringLiteral("movie.mp4")), ".mp4", false},
        {file(QStringLiteral("README")), "", false},
        {file(QStringLiteral("trailing.")), ".", false},
        {file(QStringLiteral("music.mp3"), 0, 1), "", false},
        {file(QStringLiteral("tape.ape"), 0, 2), ".ape", true},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.entry.serverFilename.toStdString());
        EXPECT_EQ(BaiduNetdiskFileX::extension(entry.entry), QString::fromUtf8(entry.extension));
        EXPECT_EQ(BaiduNetdiskFileX::isAudioFile(entry.entry), entry.audio);
    }
}

TEST(BaiduNetdiskFileTest, ReadsTheDrivesKeysAndWritesThemBack)
{
    const json::Value input = json::Object{{"fs_id", 77.9},
                                           {"path", "/m/a.mp3"},
                                           {"server_filename", "a.mp3"},
                                           {"size", 1.9e3},
                                           {"isdir", 0},
                                           {"server_mtime", 1700000000},
                                           {"server_ctime", nullptr},
                                           {"thumbnail_url", "https://t/1.jpg"}};
    const BaiduNetdiskFile read = BaiduNetdiskFile::fromJson(input);
    EXPECT_EQ(read.fsId, 77);
    EXPECT_EQ(read.size, 1900);
    EXPECT_EQ(read.category, std::nullopt);
    EXPECT_EQ(read.serverMtime, 1700000000);
    EXPECT_EQ(read.serverCtime, std::nullopt);
    EXPECT_EQ(
        QString::fromUtf8(json::toText(json::Value(read.toJson()))),
        QStringLiteral(
            R"({"fs_id":77,"path":"/m/a.mp3","server_filename":"a.mp3","size":1900,"isdir":0,"category":null,"server_mtime":1700000000,"server_ctime":null,"thumbnail_url":"https://t/1.jpg"})"));
    EXPECT_EQ(BaiduNetdiskFile::fromJson(json::Value(read.toJson())), read);
    EXPECT_EQ(read.toString(),
              QStringLiteral("BaiduNetdiskFile(fsId: 77, path: /m/a.mp3, serverFilename: a.mp3, "
                             "size: 1900, isdir: 0, category: null, serverMtime: 1700000000, "
                             "serverCtime: null, thumbnailUrl: https://t/1.jpg)"));

    for (const char *key : {"fs_id", "path", "server_filename", "size", "isdir"}) {
        json::Object missing = input.as_object();
        missing.erase(key);
        EXPECT_THROW(BaiduNetdiskFile::fromJson(missing), json::TypeError) << key;
    }
    json::Object textSize = input.as_object();
    textSize["size"] = "1900";
    EXPECT_THROW(BaiduNetdiskFile::fromJson(textSize), json::TypeError);
}

TEST(BaiduNetdiskFileTest, EqualityCoversEveryField)
{
    const BaiduNetdiskFile base = file(QStringLiteral("a.mp3"), 10);
    BaiduNetdiskFile thumbnail = base;
    thumbnail.thumbnailUrl = QStringLiteral("https://t/1.jpg");
    EXPECT_NE(base, thumbnail);
    EXPECT_EQ(base, file(QStringLiteral("a.mp3"), 10));
    EXPECT_EQ(qHash(base), qHash(file(QStringLiteral("a.mp3"), 10)));
}

} // namespace
} // namespace velmo
