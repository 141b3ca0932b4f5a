#pragma once

// An image view over an image source: setUrl() loads the address through the source (a file
// cache serves it from disk while fresh) and shows it; a failed fetch or an unreadable image shows
// the error look. A newer address supersedes a load still running.

#include "core/async/generation.h"
#include "core/async/lifetime_guard.h"
#include "core/services/image_source.h"

#include <QLabel>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

class CachedNetworkImage : public QLabel
{
    Q_OBJECT
public:
    explicit CachedNetworkImage(ImageSource &source, QWidget *parent = nullptr);

    void setUrl(const QString &url);
    const QString &url() const { return m_url; }
    bool hasImage() const { return !pixmap().isNull(); }
    bool hasError() const { return m_error; }

Q_SIGNALS:
    void imageLoaded();
    void imageFailed(const QString &error);

private:
    QCoro::Task<void> load(QString url, LifetimeToken alive);
    void showError(const QString &error);

    ImageSource &m_source;
    QString m_url;
    Generation m_generation;
    bool m_error = false;
    LifetimeGuard m_lifetime{"The image view"};
};

} // namespace velmo
