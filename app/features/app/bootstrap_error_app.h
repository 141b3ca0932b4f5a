#pragma once

// The screen start-up shows instead of the application when preparing it failed. It stands on
// its own: no store, no message catalog, no network, so it can be shown whatever failed. Its
// texts are fixed Chinese texts; the diagnostic text can be selected and copied for support.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace velmo {

// The error's text; when the stack has lines that are not blank, a blank line and the first 12
// of them, joined with line breaks.
QString bootstrapErrorDetails(QString errorText, QStringList stackLines);

class BootstrapErrorApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxStackLines = 12;

    BootstrapErrorApp(QString error, QStringList stackTrace, QWidget *parent = nullptr);

    const QString &details() const { return m_details; }

private:
    QString m_details;
};

} // namespace velmo
