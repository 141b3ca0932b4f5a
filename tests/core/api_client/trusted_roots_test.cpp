#include "core/services/trusted_roots.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace velmo {
namespace {

const QString kRootX1 = QStringLiteral("assets/certs/isrgrootx1.pem");
const QString kRootX2 = QStringLiteral("assets/certs/isrg-root-x2.pem");

QSslCertificate sourceCertificate(const QString &asset)
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(QStringLiteral(VELMO_APP_SOURCE_DIR "/") + asset, QSsl::Pem);
    return certificates.value(0);
}

// Every test starts from the process's default configuration and leaves it as it was.
class TrustedRootsTest : public ::testing::Test
{
protected:
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(m_saved); }

    // The roots trusted before anything is added: the listed ones, or the system's when they
    // are looked up on demand.
    static QList<QSslCertificate> rootsTrustedBefore()
    {
        const QList<QSslCertificate> listed =
            QSslConfiguration::defaultConfiguration().caCertificates();
        return listed.isEmpty() ? QSslConfiguration::systemCaCertificates() : listed;
    }

    static QList<QSslCertificate> trustedNow()
    {
        return QSslConfiguration::defaultConfiguration().caCertificates();
    }

    const QSslConfiguration m_saved = QSslConfiguration::defaultConfiguration();
};

TEST_F(TrustedRootsTest, AddsBothBundledRootsInOrderAndKeepsTheSystemsRoots)
{
    const QSslCertificate x1 = sourceCertificate(kRootX1);
    const QSslCertificate x2 = sourceCertificate(kRootX2);
    ASSERT_FALSE(x1.isNull());
    ASSERT_FALSE(x2.isNull());
    EXPECT_EQ(bundledTrustedRootAssets(), (QStringList{kRootX1, kRootX2}));
    const QList<QSslCertificate> before = rootsTrustedBefore();
    ASSERT_FALSE(before.isEmpty());

    testing::LogCapture log;
    // The build's asset folder: the assets are copied there from the source tree.
    installBundledTrustedRoots(QStringLiteral(VELMO_DATA_DIR));
    EXPECT_EQ(trustedNow(), before + QList<QSslCertificate>({x1, x2}));
    EXPECT_EQ(log.linesOf(QStringLiteral("bootstrap")),
              (QStringList{QStringLiteral("Trusted root installed: ") + kRootX1,
                           QStringLiteral("Trusted root installed: ") + kRootX2}));
}

TEST_F(TrustedRootsTest, AnAssetThatCannotBeReadIsSkippedAndTheNextOneFollows)
{
    struct Case
    {
        const char *name;
        // The asset files to write, with their text; null for the bundled text.
        QList<std::pair<QString, const char *>> files;
        QList<QSslCertificate> added;
        QStringList logPrefixes;
    };
    const QSslCertificate x2 = sourceCertificate(kRootX2);
    const Case cases[] = {
        {"the first missing",
         {{kRootX2, nullptr}},
         {x2},
         {QStringLiteral("Trusted root skipped (") + kRootX1 + QStringLiteral("): cannot read "),
          QStringLiteral("Trusted root installed: ") + kRootX2}},
        {"no certificate in the first, the second missing",
         {{kRootX1, "not a certificate\n"}},
         {},
         {QStringLiteral("Trusted root skipped (") + kRootX1 +
              QStringLiteral("): no certificate in "),
          QStringLiteral("Trusted root skipped (") + kRootX2 + QStringLiteral("): cannot read ")}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        QSslConfiguration::setDefaultConfiguration(m_saved);
        QTemporaryDir assets;
        QDir(assets.path()).mkpath(QStringLiteral("assets/certs"));
        for (const auto &[asset, text] : entry.files) {
            const QString target = QDir(assets.path()).filePath(asset);
            if (text) {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(text);
            } else {
                ASSERT_TRUE(QFile::copy(QStringLiteral(VELMO_APP_SOURCE_DIR "/") + asset, target));
            }
        }
        const QList<QSslCertificate> listedBefore = trustedNow();
        const QList<QSslCertificate> before = rootsTrustedBefore();

        testing::LogCapture log;
        installBundledTrustedRoots(assets.path());
        // Nothing added leaves the configuration as it was.
        EXPECT_EQ(trustedNow(), entry.added.isEmpty() ? listedBefore : before + entry.added);
        const QStringList lines = log.linesOf(QStringLiteral("bootstrap"));
        ASSERT_EQ(lines.size(), entry.logPrefixes.size());
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(entry.logPrefixes[i])) << lines[i].toStdString();
    }
}

} // namespace
} // namespace velmo
