#include "core/services/video_upload_remux_service.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <limits>

namespace velmo {

QString mp4LayoutIssueName(Mp4LayoutIssue issue)
{
    switch (issue) {
    case Mp4LayoutIssue::none:
        return QStringLiteral("none");
    case Mp4LayoutIssue::malformedAtoms:
        return QStringLiteral("malformedAtoms");
    case Mp4LayoutIssue::missingMoov:
        return QStringLiteral("missingMoov");
    case Mp4LayoutIssue::missingMdat:
        return QStringLiteral("missingMdat");
    case Mp4LayoutIssue::moovAfterMdat:
        return QStringLiteral("moovAfterMdat");
    }
    return QStringLiteral("none");
}

Mp4LayoutInspection Mp4LayoutInspector::needsRemux(Mp4LayoutIssue issue,
                                                   const QList<Mp4TopLevelAtom> &walked)
{
    Q_UNUSED(walked);
    return {Mp4LayoutStatus::needsRemux, issue};
}

QCoro::Task<Mp4LayoutInspection> Mp4LayoutInspector::inspect(QString path) const
{
    co_return inspectFile(path);
}

Mp4LayoutInspection Mp4LayoutInspector::inspectFile(const QString &path)
{
    QList<Mp4TopLevelAtom> atoms;
    const QFileInfo info(path);
    if (!info.exists())
        throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path +
                                 QStringLiteral(": missing"));
    const qint64 length = info.size();
    if (length < 8)
        return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);

    QFile file(path); // closed by its destructor on every path
    if (!file.open(QIODevice::ReadOnly))
        throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                 file.errorString());
    qint64 position = 0;
    qint64 firstMoov = -1;
    qint64 firstMdat = -1;
    while (position < length) {
        const qint64 remaining = length - position;
        if (atoms.size() >= maxAtoms || remaining < 8)
            return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
        if (!file.seek(position))
            throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                     file.errorString());
        char header[16];
        const qint64 read = file.read(header, 16);
        if (read < 0)
            throw Mp4LayoutReadError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                     file.errorString());
        if (read < 8)
            return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
        const quint32 sizeField = qFromBigEndian<quint32>(header);
        const QString type = QString::fromLatin1(header + 4, 4);
        qint64 size = 0;
        qint64 headerSize = 8;
        if (sizeField == 1) {
            if (read < 16)
                return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
            const quint64 large = qFromBigEndian<quint64>(header + 8);
            if (large > quint64(std::numeric_limits<qint64>::max()))
                return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
            size = qint64(large);
            headerSize = 16;
        } else if (sizeField == 0) {
            size = remaining;
        } else {
            size = sizeField;
        }
        if (size < headerSize || size > remaining)
            return needsRemux(Mp4LayoutIssue::malformedAtoms, atoms);
        atoms.append({type, position, size});
        if (type == QLatin1String("moov") && firstMoov < 0)
            firstMoov = position;
        if (type == QLatin1String("mdat") && firstMdat < 0)
            firstMdat = position;
        position += size;
        if (sizeField == 0)
            break;
    }
    if (firstMoov < 0)
        return needsRemux(Mp4LayoutIssue::missingMoov, atoms);
    if (firstMdat < 0)
        return needsRemux(Mp4LayoutIssue::missingMdat, atoms);
    if (firstMdat < firstMoov)
        return needsRemux(Mp4LayoutIssue::moovAfterMdat, atoms);
    return {Mp4LayoutStatus::optimized, Mp4LayoutIssue::none};
}

} // namespace velmo
