#include "shared/models/config/built_in_languages.h"

namespace velmo {

namespace {

struct LearnableLanguage
{
    const char *code;
    const char *language;
    const char *languageEn;
    const char *countryCode;
};

// clang-format off
constexpr LearnableLanguage kLearnableLanguages[] = {
    {"zh",  "中文",       "Mandarin",   "cn"},
    {"yue", "粤语",       "Cantonese",  "hk"},
    {"en",  "英语",       "English",    "us"},
    {"ja",  "日语",       "Japanese",   "jp"},
    {"ko",  "韩语",       "Korean",     "kr"},
    {"de",  "德语",       "German",     "de"},
    {"fr",  "法语",       "French",     "fr"},
    {"ru",  "俄语",       "Russian",    "ru"},
    {"es",  "西班牙语",   "Spanish",    "es"},
    {"it",  "意大利语",   "Italian",    "it"},
    {"vi",  "越南语",     "Vietnamese", "vn"},
    {"id",  "印尼语",     "Indonesian", "id"},
    {"th",  "泰语",       "Thai",       "th"},
    {"ms",  "马来语",     "Malay",      "my"},
    {"fil", "菲律宾语",   "Filipino",   "PH"},
    {"ar",  "阿拉伯语",   "Arabic",     "ar"},
    {"hi",  "印地语",     "Hindi",      "in"},
    {"bg",  "保加利亚语", "Bulgarian",  "bg"},
    {"hr",  "克罗地亚语", "Croatian",   "hr"},
    {"cs",  "捷克语",     "Czech",      "cz"},
    {"da",  "丹麦语",     "Danish",     "dk"},
    {"nl",  "荷兰语",     "Dutch",      "nl"},
    {"et",  "爱沙尼亚语", "Estonian",   "ee"},
    {"fi",  "芬兰语",     "Finnish",    "fi"},
    {"el",  "希腊语",     "Greek",      "gr"},
    {"hu",  "匈牙利语",   "Hungarian",  "hu"},
    {"ga",  "爱尔兰语",   "Irish",      "ie"},
    {"lv",  "拉脱维亚语", "Latvian",    "lv"},
    {"lt",  "立陶宛语",   "Lithuanian", "lt"},
    {"mt",  "马耳他语",   "Maltese",    "mt"},
    {"pl",  "波兰语",     "Polish",     "pl"},
    {"pt",  "葡萄牙语",   "Portuguese", "pt"},
    {"ro",  "罗马尼亚语", "Romanian",   "ro"},
    {"sk",  "斯洛伐克语", "Slovak",     "sk"},
    {"sl",  "斯洛文尼亚语", "Slovenian", "si"},
    {"sv",  "瑞典语",     "Swedish",    "se"},
};

constexpr std::pair<const char *, const char *> kSelectableLanguages[] = {
    {"zh", "中文"},
    {"en", "英语"},
    {"ja", "日语"},
    {"ko", "韩语"},
    {"de", "德语"},
    {"fr", "法语"},
    {"ru", "俄语"},
};
// clang-format on

} // namespace

const QList<LanguageConfig> &builtInLanguageConfigs()
{
    static const QList<LanguageConfig> languages = [] {
        QList<LanguageConfig> list;
        list.reserve(std::size(kLearnableLanguages));
        for (const LearnableLanguage &entry : kLearnableLanguages) {
            LanguageConfig config;
            config.code = QString::fromUtf8(entry.code);
            config.language = QString::fromUtf8(entry.language);
            config.languageEn = QString::fromUtf8(entry.languageEn);
            config.countryCode = QString::fromUtf8(entry.countryCode);
            list.append(config);
        }
        return list;
    }();
    return languages;
}

const QList<LanguageSelectConfig> &builtInLanguageSelectConfigs()
{
    static const QList<LanguageSelectConfig> languages = [] {
        QList<LanguageSelectConfig> list;
        list.reserve(std::size(kSelectableLanguages));
        for (const auto &[code, language] : kSelectableLanguages)
            list.append({QString::fromUtf8(code), QString::fromUtf8(language), std::nullopt});
        return list;
    }();
    return languages;
}

} // namespace velmo
