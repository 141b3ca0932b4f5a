#pragma once

// Before an MP4 is uploaded its index ("moov") must come before its media data ("mdat") so that
// it plays while it streams. Mp4LayoutInspector reads only the top-level atom headers (at most 16
// bytes per atom) to decide.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

namespace velmo {

enum class Mp4LayoutStatus { optimized, needsRemux };
enum class Mp4LayoutIssue { none, malformedAtoms, missingMoov, missingMdat, moovAfterMdat };

// "none", "malformedAtoms", "missingMoov", "missingMdat", "moovAfterMdat".
QString mp4LayoutIssueName(Mp4LayoutIssue issue);

struct Mp4LayoutInspection
{
    Mp4LayoutStatus status = Mp4LayoutStatus::optimized;
    // Always none when optimized.
    Mp4LayoutIssue issue = Mp4LayoutIssue::none;
};

// One top-level box as the walk meets it.
struct Mp4TopLevelAtom
{
    QString type;
    qint64 offset = 0;
    qint64 size = 0;
};

class Mp4LayoutInspector
{
public:
    static constexpr int maxAtoms = 10'000;

    virtual ~Mp4LayoutInspector() = default;
    // The layout of the file's top-level atoms. A file that cannot be opened or read throws
    // Mp4LayoutReadError; the file is closed on every path.
    virtual QCoro::Task<Mp4LayoutInspection> inspect(QString path) const;

    // The walk on its own, synchronous.
    static Mp4LayoutInspection inspectFile(const QString &path);

private:
    static Mp4LayoutInspection needsRemux(Mp4LayoutIssue issue,
                                          const QList<Mp4TopLevelAtom> &walked);
};

class Mp4LayoutReadError : public std::exception
{
public:
    explicit Mp4LayoutReadError(QString message)
        : m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace velmo
