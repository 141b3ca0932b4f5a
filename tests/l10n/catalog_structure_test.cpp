// The catalog files and the catalogs built from them hold every message of the interface.

#include "core/json/json.h"
#include "l10n/app_localizations_lookup.h"

#include "sample_arguments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <set>

using namespace velmo;
using velmo::l10n_testing::sampleArguments;

namespace {

// key -> number of arguments, from the list of the interface's messages.
std::map<QString, int> expectedMessages()
{
    QFile file(QStringLiteral(VELMO_L10N_TEST_DIR "/message_keys.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<QString, int> messages;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u' ');
        messages[fields.at(0)] = fields.at(1).toInt();
    }
    return messages;
}

json::Object readCatalogFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json::parse(file.readAll()).as_object();
}

QString key(boost::json::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

TEST(CatalogFiles, TheTemplateDeclaresExactlyTheInterfaceWithItsArguments)
{
    const std::map<QString, int> expected = expectedMessages();
    ASSERT_EQ(expected.size(), 1907u);

    const json::Object english = readCatalogFile(QStringLiteral(VELMO_L10N_ARB_DIR "/app_en.arb"));
    std::map<QString, int> declared;
    for (const auto &entry : english) {
        const QString name = key(entry.key());
        if (name.startsWith(u'@'))
            continue;
        const boost::json::value *meta = english.if_contains("@" + std::string(entry.key()));
        declared[name] = meta ? int(meta->as_object().at("placeholders").as_object().size()) : 0;
        EXPECT_FALSE(entry.value().as_string().empty()) << name.toStdString();
    }
    EXPECT_EQ(declared, expected);
}

TEST(CatalogFiles, EveryOtherCatalogNamesItsLocaleAndOnlyKnownKeys)
{
    const std::map<QString, int> expected = expectedMessages();
    const QStringList files =
        QDir(QStringLiteral(VELMO_L10N_ARB_DIR)).entryList({QStringLiteral("app_*.arb")});
    ASSERT_EQ(files.size(), 14);
    for (const QString &name : files) {
        const json::Object catalog = readCatalogFile(QStringLiteral(VELMO_L10N_ARB_DIR "/") + name);
        const QString locale = key(catalog.at("@@locale").as_string());
        EXPECT_EQ(name, QStringLiteral("app_%1.arb").arg(locale));
        for (const auto &entry : catalog) {
            const QString messageKey = key(entry.key());
            if (!messageKey.startsWith(u'@')) {
                EXPECT_TRUE(expected.contains(messageKey))
                    << name.toStdString() << ": " << messageKey.toStdString();
            }
        }
    }
}

TEST(CatalogFiles, TheBuiltInterfaceListsTheSameMessagesInOrder)
{
    QFile file(QStringLiteral(VELMO_L10N_TEST_DIR "/message_keys.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int id = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u' ');
        ASSERT_LT(id, AppLocalizations::messageCount());
        EXPECT_EQ(QString(AppLocalizations::messageKey(id)), fields.at(0));
        EXPECT_EQ(AppLocalizations::messageArgumentKinds(id).size(), fields.at(1).toInt())
            << fields.at(0).toStdString();
        EXPECT_EQ(AppLocalizations::messageId(QLatin1StringView(fields.at(0).toLatin1())), id);
        ++id;
    }
    EXPECT_EQ(id, AppLocalizations::messageCount());
    EXPECT_EQ(AppLocalizations::messageId(QLatin1StringView("noSuchMessage")), -1);
}

TEST(Catalogs, EverySupportedCatalogAnswersEveryMessage)
{
    for (const AppLocale &locale : AppLocalizations::supportedLocales()) {
        const auto catalog = lookupAppLocalizations(locale);
        for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
            const std::vector<MessageValue> arguments =
                sampleArguments(AppLocalizations::messageArgumentKinds(id));
            EXPECT_FALSE(catalog->message(id, arguments).isEmpty())
                << locale.toString().toStdString() << ": "
                << AppLocalizations::messageKey(id).data();
        }
    }
}

TEST(Catalogs, TheWesternCatalogsShowTheEnglishTexts)
{
    const AppLocalizationsEn english;
    for (const char *language : {"de", "es", "fr", "pt", "ru"}) {
        const AppLocale locale(QString::fromLatin1(language));
        const auto catalog = lookupAppLocalizations(locale);
        for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
            const std::vector<MessageValue> arguments =
                sampleArguments(AppLocalizations::messageArgumentKinds(id));
            ASSERT_EQ(catalog->message(id, arguments), english.message(id, arguments))
                << locale.toString().toStdString() << ": "
                << AppLocalizations::messageKey(id).data();
        }
    }
}

} // namespace
