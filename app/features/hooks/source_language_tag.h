#pragma once

// A small tag naming the source language of a piece of content: the display name of the first
// configured language whose code contains the code's part before the first "-", else the code
// itself. It follows the configuration holder's language list.

#include "core/widgets/parts/text_parts.h"
#include "features/app_config/app_config_cubit.h"

#include <QList>
#include <QString>

namespace velmo {

struct SourceLanguageTagMetrics
{
    static constexpr qreal kFontSize = 10;
    static constexpr QFont::Weight kWeight = QFont::Medium;
    static constexpr QMargins kPadding{3, 3, 3, 3};
    static constexpr qreal kRadius = 3;
};

QString sourceLanguageTagText(const QString &code, const QList<LanguageConfig> &languages);

class SourseLanguageTagWidget : public TagWidget
{
    Q_OBJECT

public:
    SourseLanguageTagWidget(QString code, const AppConfigCubit &config, QWidget *parent = nullptr);

private:
    void render();

    QString m_code;
    const AppConfigCubit &m_config;
};

} // namespace velmo
