#include "l10n/message_format.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>
#include <mutex>

namespace velmo {

MessageValue::MessageValue(bool value)
    : m_text(value ? QStringLiteral("true") : QStringLiteral("false"))
{}

MessageValue::MessageValue(const QString &text)
    : m_text(text)
{}

MessageValue::MessageValue(QStringView text)
    : m_text(text.toString())
{}

MessageValue::MessageValue(QLatin1StringView text)
    : m_text(text)
{}

namespace l10n {

namespace {

QStringView nameOf(const Form &form)
{
    return QStringView(form.name, qsizetype(form.nameSize));
}

// The plural rules of each locale, made once. ICU falls back from a full locale name to its
// language and from an unknown language to the root rules, whose only category is "other".
const icu::PluralRules *pluralRules(QStringView localeName)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<icu::PluralRules>> rules;
    const std::lock_guard lock(mutex);
    const QString name = localeName.toString();
    auto found = rules.constFind(name);
    if (found == rules.constEnd()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(name.toUtf8().constData());
        std::shared_ptr<icu::PluralRules> made(icu::PluralRules::forLocale(locale, status));
        if (U_FAILURE(status))
            made.reset();
        found = rules.insert(name, made);
    }
    return found.value().get();
}

void renderParts(const CatalogData &owner, quint32 first, quint32 count,
                 std::span<const MessageValue> arguments, QString &out)
{
    for (quint32 index = first; index < first + count; ++index) {
        const Part &part = owner.parts[index];
        switch (part.kind) {
        case Part::Text:
            out.append(QStringView(part.text, qsizetype(part.size)));
            break;
        case Part::Argument:
            // The generated accessors always pass every argument; a shorter list shows nothing.
            if (part.argument < arguments.size())
                out.append(arguments[part.argument].text());
            break;
        case Part::Plural:
        case Part::Select: {
            const Form *forms = owner.forms + part.first;
            const auto has = [forms, &part](QStringView name) {
                for (quint32 index = 0; index < part.size; ++index) {
                    if (nameOf(forms[index]) == name)
                        return true;
                }
                return false;
            };
            QString chosen;
            const MessageValue *argument =
                part.argument < arguments.size() ? &arguments[part.argument] : nullptr;
            if (part.kind == Part::Plural) {
                std::optional<qint64> count = argument ? argument->integer() : std::nullopt;
                if (!count && argument) {
                    bool ok = false;
                    const qint64 parsed = argument->text().toLongLong(&ok);
                    if (ok)
                        count = parsed;
                }
                chosen = count ? pluralFormName(QStringView(owner.localeName), *count, has)
                               : QStringLiteral("other");
            } else {
                chosen =
                    selectCaseName(argument ? QStringView(argument->text()) : QStringView(), has);
            }
            for (quint32 index = 0; index < part.size; ++index) {
                if (nameOf(forms[index]) == chosen) {
                    renderParts(owner, forms[index].firstPart, forms[index].partCount, arguments,
                                out);
                    break;
                }
            }
            break;
        }
        }
    }
}

} // namespace

const CatalogData &owningCatalog(const CatalogData &catalog, int id)
{
    const CatalogData *current = &catalog;
    while (!current->messages[id].present && current->fallback)
        current = current->fallback;
    return *current;
}

QString renderMessage(const CatalogData &owner, const Message &message,
                      std::span<const MessageValue> arguments)
{
    if (message.partCount == 1) {
        const Part &part = owner.parts[message.firstPart];
        if (part.kind == Part::Text) {
            // Catalog texts are static, so the result can refer to them without a copy.
            return QString::fromRawData(reinterpret_cast<const QChar *>(part.text),
                                        qsizetype(part.size));
        }
    }
    QString out;
    renderParts(owner, message.firstPart, message.partCount, arguments, out);
    return out;
}

QString formatMessage(const CatalogData &catalog, int id, std::span<const MessageValue> arguments)
{
    const CatalogData &owner = owningCatalog(catalog, id);
    return renderMessage(owner, owner.messages[id], arguments);
}

QString pluralCategory(QStringView localeName, qint64 count)
{
    if (count < 0)
        return QStringLiteral("other");
    const icu::PluralRules *rules = pluralRules(localeName);
    if (!rules)
        return QStringLiteral("other");
    const icu::UnicodeString keyword = rules->select(static_cast<double>(count));
    return QString(reinterpret_cast<const QChar *>(keyword.getBuffer()), keyword.length());
}

QString pluralFormName(QStringView localeName, qint64 count,
                       const std::function<bool(QStringView)> &has)
{
    static const QString exact[] = {QStringLiteral("=0"), QStringLiteral("=1"),
                                    QStringLiteral("=2")};
    if (count >= 0 && count <= 2 && has(exact[count]))
        return exact[count];
    const QString category = pluralCategory(localeName, count);
    const QString few = QStringLiteral("few");
    const QString many = QStringLiteral("many");
    if (category == u"zero" && has(exact[0]))
        return exact[0];
    if (category == u"one" && has(exact[1]))
        return exact[1];
    if (category == u"two") {
        if (has(exact[2]))
            return exact[2];
        if (has(few))
            return few;
    }
    if (category == few && has(few))
        return few;
    if (category == many && has(many))
        return many;
    return QStringLiteral("other");
}

QString selectCaseName(QStringView key, const std::function<bool(QStringView)> &has)
{
    if (has(key))
        return key.toString();
    const qsizetype dot = key.lastIndexOf(u'.');
    if (dot >= 0 && has(key.mid(dot + 1)))
        return key.mid(dot + 1).toString();
    return QStringLiteral("other");
}

} // namespace l10n

} // namespace velmo
