#include "core/config/environment.h"

#include "core/config/config_log.h"
#include "core/logging/log.h"

#include <QFile>

#include <memory>

namespace velmo {

namespace {

std::unique_ptr<Environment> &installed()
{
    static std::unique_ptr<Environment> environment;
    return environment;
}

bool isValidKey(QStringView key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')))
            return false;
    }
    return !key.front().isDigit();
}

} // namespace

Environment Environment::parse(QByteArrayView text)
{
    Environment environment;
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = QString::fromUtf8(lines[number]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("export ")))
            line = line.mid(7).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        if (equals < 0 || !isValidKey(key)) {
            qCWarning(lcEnvironment).noquote()
                << logEvent(QStringLiteral("env_line_skipped"),
                            {{QStringLiteral("line"), QString::number(number + 1)}});
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 &&
            (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        } else if (const qsizetype comment = value.indexOf(QStringLiteral(" #")); comment >= 0) {
            value = value.left(comment).trimmed();
        }
        environment.m_values.insert(key, value);
    }
    return environment;
}

Environment Environment::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        throw EnvironmentError("The environment file " + path.toStdString() + " does not exist");
    if (!file.open(QIODevice::ReadOnly))
        throw EnvironmentError("The environment file " + path.toStdString() +
                               " cannot be read: " + file.errorString().toStdString());
    const QByteArray text = file.readAll();
    if (text.trimmed().isEmpty())
        throw EnvironmentError("The environment file " + path.toStdString() + " is empty");
    return parse(text);
}

std::optional<QString> Environment::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

void EnvironmentStore::install(Environment environment)
{
    installed() = std::make_unique<Environment>(std::move(environment));
}

bool EnvironmentStore::isInitialized()
{
    return installed() != nullptr;
}

const Environment &EnvironmentStore::get()
{
    if (!installed())
        throw EnvironmentNotInitializedError();
    return *installed();
}

void EnvironmentStore::clear()
{
    installed().reset();
}

} // namespace velmo
