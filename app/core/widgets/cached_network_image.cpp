#include "core/widgets/cached_network_image.h"

#include <QPixmap>

namespace velmo {

CachedNetworkImage::CachedNetworkImage(ImageSource &source, QWidget *parent)
    : QLabel(parent)
    , m_source(source)
{
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
}

void CachedNetworkImage::setUrl(const QString &url)
{
    m_url = url;
    m_error = false;
    clear();
    if (url.isEmpty()) {
        m_generation.invalidate();
        return;
    }
    load(url, m_lifetime.token().with(m_generation.next(), "The image view"));
}

QCoro::Task<void> CachedNetworkImage::load(QString url, LifetimeToken alive)
{
    QString path;
    QString failure;
    try {
        path = co_await m_source.imageFile(url);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    QPixmap image;
    if (!image.load(path)) {
        showError(QStringLiteral("The image cannot be read"));
        co_return;
    }
    setPixmap(image);
    Q_EMIT imageLoaded();
}

void CachedNetworkImage::showError(const QString &error)
{
    m_error = true;
    clear();
    setText(QStringLiteral("\u26A0"));
    Q_EMIT imageFailed(error);
}

} // namespace velmo
