#pragma once

// Records the developer log lines written while it exists, as "category: message".

#include <QString>
#include <QStringList>

namespace velmo::testing {

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    // The lines of one category, without the category.
    QStringList linesOf(const QString &category) const;
    bool contains(const QString &text) const;

private:
    QStringList m_lines;
};

} // namespace velmo::testing
