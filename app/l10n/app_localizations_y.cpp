#include "l10n/app_localizations_y.h"

namespace velmo {

QString AppLocalizationsY::languageDisplayName(const AppLocalizations &l10n, const QString &code,
                                               const QString &fallbackName)
{
    const QString translation = l10n::translationLanguageCode(code);
    if (translation == u"zh-Hant-TW")
        return l10n.traditionalChineseTaiwan();
    if (translation == u"zh-Hant-HK")
        return l10n.traditionalChineseHongKong();
    if (translation == u"zh-Hant")
        return l10n.traditionalChinese();
    if (translation == u"yue-Hant")
        return l10n.yue();

    // The primary language subtag; translationLanguageCode gives it for every other code.
    const QString base = translation;
    if (base == u"zh")
        return l10n.zh();
    if (base == u"en")
        return l10n.en();
    if (base == u"ja")
        return l10n.ja();
    if (base == u"ko")
        return l10n.ko();
    if (base == u"de")
        return l10n.de();
    if (base == u"fr")
        return l10n.fr();
    if (base == u"ru")
        return l10n.ru();
    if (base == u"yue")
        return l10n.yue();
    return l10n.configuredLanguageName(base, fallbackName);
}

QString AppLocalizationsY::languageOptionName(const AppLocalizations &l10n, const QString &code,
                                              const QString &chineseName,
                                              const QString &englishName, bool isOutput)
{
    if (isOutput && code == u"zh")
        return l10n.simplifiedChinese();
    const QString &name = l10n.localeName().startsWith(u"zh") ? chineseName : englishName;
    return languageDisplayName(l10n, code, name);
}

QString AppLocalizationsY::smsSendErrorMessage(const AppLocalizations &l10n, const QString &code)
{
    if (code == u"SMS_MOBILE_NUMBER_ILLEGAL")
        return l10n.authPageChinaPhoneOnly();
    return l10n.authPageSendFailed();
}

} // namespace velmo
