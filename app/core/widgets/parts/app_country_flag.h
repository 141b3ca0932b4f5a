#pragma once

// The flag of a country, or of the country of a language: pictures shipped in the kit's
// resources (":/velmo/flags/<country>.svg", 4:3). A code without a flag shows the neutral flag.

#include <QString>
#include <QWidget>

namespace velmo {

// The lower-case country code whose flag stands for `code`. As a country code: the code itself.
// As a language code ("zh-Hant-TW", "yue", "en_US"): its region when it names one ("tw", "us"),
// else the language's country ("zh" and "yue" -> China, "en" -> the United States, "ja" ->
// Japan, ...); empty when none is known.
QString flagCountryCode(const QString &code, bool asLanguageCode);
// The flag picture of a country code, or the neutral flag when there is none.
QString flagResourcePath(const QString &countryCode);

class AppCountryFlag : public QWidget
{
    Q_OBJECT

public:
    AppCountryFlag(const QString &code, int width, int height, bool asLanguageCode = false,
                   QWidget *parent = nullptr);

    const QString &countryCode() const { return m_country; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_country;
    QSize m_size;
};

} // namespace velmo
