#include "core/services/trusted_roots.h"

#include "core/logging/bootstrap_log.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <stdexcept>

namespace velmo {

namespace {

QList<QSslCertificate> loadCertificates(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString(QStringLiteral("cannot read ") + path +
                                         QStringLiteral(": ") + file.errorString())
                                     .toStdString());
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        throw std::runtime_error(
            QString(QStringLiteral("no certificate in ") + path).toStdString());
    return certificates;
}

void addToDefaultConfiguration(const QList<QSslCertificate> &certificates)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // An empty list means the system's roots are looked up when a connection needs them; adding
    // certificates ends that, so the system's roots join the list first.
    if (configuration.caCertificates().isEmpty())
        configuration.addCaCertificates(QSslConfiguration::systemCaCertificates());
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

QStringList bundledTrustedRootAssets()
{
    return {QStringLiteral("assets/certs/isrgrootx1.pem"),
            QStringLiteral("assets/certs/isrg-root-x2.pem")};
}

void installBundledTrustedRoots(const QString &assetsDir)
{
    const QDir assets(assetsDir);
    for (const QString &asset : bundledTrustedRootAssets()) {
        try {
            addToDefaultConfiguration(loadCertificates(assets.filePath(asset)));
            qCInfo(lcBootstrap).noquote() << QStringLiteral("Trusted root installed: ") + asset;
        } catch (const std::exception &error) {
            qCWarning(lcBootstrap).noquote() << QStringLiteral("Trusted root skipped (") + asset +
                                                    QStringLiteral("): ") +
                                                    QString::fromUtf8(error.what());
        }
    }
}

} // namespace velmo
