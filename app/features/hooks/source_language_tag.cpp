#include "features/hooks/source_language_tag.h"

namespace velmo {

namespace {

TagOptions tagOptions()
{
    using M = SourceLanguageTagMetrics;
    TagOptions options;
    options.fontSize = M::kFontSize;
    options.weight = M::kWeight;
    options.padding = M::kPadding;
    options.radius = M::kRadius;
    return options;
}

} // namespace

QString sourceLanguageTagText(const QString &code, const QList<LanguageConfig> &languages)
{
    const QString base = code.section(u'-', 0, 0);
    for (const LanguageConfig &language : languages)
        if (language.code.contains(base))
            return language.language;
    return code;
}

SourseLanguageTagWidget::SourseLanguageTagWidget(QString code, const AppConfigCubit &config,
                                                 QWidget *parent)
    : TagWidget(QString(), tagOptions(), parent)
    , m_code(std::move(code))
    , m_config(config)
{
    setObjectName(QStringLiteral("SourseLanguageTagWidget"));
    render();
    connect(&m_config, &CubitBase::stateChanged, this, [this] { render(); });
}

void SourseLanguageTagWidget::render()
{
    const QString text = sourceLanguageTagText(m_code, m_config.state().languageConfig);
    if (text != this->text())
        setText(text);
}

} // namespace velmo
