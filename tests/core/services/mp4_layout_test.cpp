// The MP4 layout inspection over byte fixtures of top-level atoms.

#include "core/services/video_upload_remux_service.h"
#include "fake_ffmpeg.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace velmo::mp4_layout_test {
namespace {

QByteArray atom(const char *type, quint32 bodySize)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<quint32>(bodySize + 8, bytes.data());
    bytes.replace(4, 4, type);
    return bytes + QByteArray(int(bodySize), 'x');
}

QByteArray largeAtom(const char *type, quint64 declaredSize, int bodySize)
{
    QByteArray bytes(16, '\0');
    qToBigEndian<quint32>(1, bytes.data());
    bytes.replace(4, 4, type);
    qToBigEndian<quint64>(declaredSize, bytes.data() + 8);
    return bytes + QByteArray(bodySize, 'x');
}

QByteArray openEndedAtom(const char *type, int bodySize)
{
    QByteArray bytes(8, '\0');
    bytes.replace(4, 4, type);
    return bytes + QByteArray(bodySize, 'x');
}

TEST(Mp4Layout, TopLevelAtomsDecideTheLayout)
{
    using S = Mp4LayoutStatus;
    using I = Mp4LayoutIssue;
    const struct
    {
        const char *name;
        QByteArray bytes;
        S status;
        I issue;
    } cases[] = {
        {"seven bytes", QByteArray(7, 'x'), S::needsRemux, I::malformedAtoms},
        {"ftyp moov mdat", atom("ftyp", 12) + atom("moov", 20) + atom("mdat", 40), S::optimized,
         I::none},
        {"ftyp mdat moov", atom("ftyp", 12) + atom("mdat", 40) + atom("moov", 20), S::needsRemux,
         I::moovAfterMdat},
        {"64-bit size below its header", atom("ftyp", 12) + largeAtom("moov", 15, 8), S::needsRemux,
         I::malformedAtoms},
        {"64-bit sizes", largeAtom("moov", 24, 8) + largeAtom("mdat", 16, 0), S::optimized,
         I::none},
        {"open-ended mdat last", atom("ftyp", 12) + openEndedAtom("mdat", 30), S::needsRemux,
         I::missingMoov},
        {"no mdat", atom("ftyp", 12) + atom("moov", 20), S::needsRemux, I::missingMdat},
        {"last atom past the end", atom("ftyp", 12) + atom("moov", 20) + atom("mdat", 40).left(30),
         S::needsRemux, I::malformedAtoms},
        {"three trailing bytes", atom("ftyp", 12) + atom("moov", 20) + atom("mdat", 4) + "abc",
         S::needsRemux, I::malformedAtoms},
    };
    QTemporaryDir dir;
    for (const auto &row : cases) {
        const QString path = dir.filePath(u"clip.mp4"_s);
        testing::writeFile(path, row.bytes);
        const Mp4LayoutInspection inspection =
            testing::awaitTask(Mp4LayoutInspector().inspect(path));
        EXPECT_EQ(inspection.status, row.status) << row.name;
        EXPECT_EQ(mp4LayoutIssueName(inspection.issue), mp4LayoutIssueName(row.issue)) << row.name;
        // The file is closed again: it can be removed and written anew at once.
        EXPECT_TRUE(QFile::remove(path)) << row.name;
    }
    EXPECT_THROW(Mp4LayoutInspector::inspectFile(dir.filePath(u"missing.mp4"_s)),
                 Mp4LayoutReadError);
}

TEST(Mp4Layout, TooManyAtomsAreMalformed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"many.mp4"_s);
    QByteArray bytes = atom("moov", 0) + atom("mdat", 0);
    for (int i = 2; i < Mp4LayoutInspector::maxAtoms; ++i)
        bytes += atom("free", 0);
    testing::writeFile(path, bytes);
    EXPECT_EQ(Mp4LayoutInspector::inspectFile(path).status, Mp4LayoutStatus::optimized);
    testing::writeFile(path, bytes + atom("free", 0));
    EXPECT_EQ(Mp4LayoutInspector::inspectFile(path).issue, Mp4LayoutIssue::malformedAtoms);
}

} // namespace
} // namespace velmo::mp4_layout_test
