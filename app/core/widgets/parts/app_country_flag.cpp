#include "core/widgets/parts/app_country_flag.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <memory>

namespace velmo {

namespace {

// The country whose flag shows a language.
const QHash<QString, QString> &languageCountries()
{
    static const QHash<QString, QString> countries = {
        {QStringLiteral("zh"), QStringLiteral("cn")}, {QStringLiteral("yue"), QStringLiteral("cn")},
        {QStringLiteral("en"), QStringLiteral("us")}, {QStringLiteral("ja"), QStringLiteral("jp")},
        {QStringLiteral("ko"), QStringLiteral("kr")}, {QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("es"), QStringLiteral("es")}, {QStringLiteral("fr"), QStringLiteral("fr")},
        {QStringLiteral("pt"), QStringLiteral("pt")}, {QStringLiteral("ru"), QStringLiteral("ru")},
        {QStringLiteral("th"), QStringLiteral("th")}, {QStringLiteral("vi"), QStringLiteral("vn")},
        {QStringLiteral("it"), QStringLiteral("it")}, {QStringLiteral("ar"), QStringLiteral("sa")},
        {QStringLiteral("hi"), QStringLiteral("in")}, {QStringLiteral("id"), QStringLiteral("id")},
        {QStringLiteral("ms"), QStringLiteral("my")}, {QStringLiteral("tr"), QStringLiteral("tr")},
        {QStringLiteral("nl"), QStringLiteral("nl")}, {QStringLiteral("pl"), QStringLiteral("pl")},
        {QStringLiteral("sv"), QStringLiteral("se")}, {QStringLiteral("uk"), QStringLiteral("ua")},
        {QStringLiteral("km"), QStringLiteral("kh")}, {QStringLiteral("fil"), QStringLiteral("ph")},
        {QStringLiteral("tl"), QStringLiteral("ph")}, {QStringLiteral("he"), QStringLiteral("il")},
        {QStringLiteral("el"), QStringLiteral("gr")}, {QStringLiteral("cs"), QStringLiteral("cz")},
        {QStringLiteral("da"), QStringLiteral("dk")}, {QStringLiteral("fi"), QStringLiteral("fi")},
        {QStringLiteral("no"), QStringLiteral("no")}, {QStringLiteral("nb"), QStringLiteral("no")},
        {QStringLiteral("hu"), QStringLiteral("hu")}, {QStringLiteral("ro"), QStringLiteral("ro")},
        {QStringLiteral("fa"), QStringLiteral("ir")}, {QStringLiteral("bn"), QStringLiteral("bd")},
        {QStringLiteral("ur"), QStringLiteral("pk")}, {QStringLiteral("lo"), QStringLiteral("la")},
        {QStringLiteral("my"), QStringLiteral("mm")},
    };
    return countries;
}

QSvgRenderer *flagRenderer(const QString &path)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(path);
    if (it == renderers.end())
        it = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
    return it->get();
}

bool isRegion(const QString &part)
{
    return part.size() == 2 && part.at(0).isLetter() && part.at(1).isLetter();
}

} // namespace

QString flagCountryCode(const QString &code, bool asLanguageCode)
{
    const QString trimmed = code.trimmed().toLower();
    if (!asLanguageCode)
        return trimmed;
    const QStringList parts =
        trimmed.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (isRegion(parts.at(i)))
            return parts.at(i);
    }
    return languageCountries().value(parts.first());
}

QString flagResourcePath(const QString &countryCode)
{
    const QString path = QStringLiteral(":/velmo/flags/%1.svg").arg(countryCode);
    if (!countryCode.isEmpty() && QFile::exists(path))
        return path;
    return QStringLiteral(":/velmo/flags/xx.svg");
}

AppCountryFlag::AppCountryFlag(const QString &code, int width, int height, bool asLanguageCode,
                               QWidget *parent)
    : QWidget(parent)
    , m_country(flagCountryCode(code, asLanguageCode))
    , m_size(width, height)
{
    setFixedSize(m_size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppCountryFlag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The flag fills the part, its aspect given up to the part's.
    flagRenderer(flagResourcePath(m_country))->render(&painter, QRectF(rect()));
}

} // namespace velmo
