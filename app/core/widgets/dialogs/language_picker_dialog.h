#pragma once

// The searchable language picker: without a search the languages stand in sections, the user's
// learning languages first, then the common, Asian, European, Middle Eastern and African
// languages, then the rest; a search shows the matching languages in one list. The selected
// code is marked. Completes with the chosen code, or none when dismissed.

#include "core/widgets/popup/popup_layer.h"
#include "shared/models/config/language_config.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct LanguagePickerMetrics
{
    static constexpr int kMaxWidth = 480;
    static constexpr int kPreferredWidth = 440;
    static constexpr int kPreferredHeight = 520;
    static constexpr int kSectionHeight = 36;
    static constexpr int kRowHeight = 44;
    static constexpr int kRowPadding = 12;
    static constexpr qreal kSectionTextSize = 13;
    static constexpr qreal kRowTextSize = 15;
    static constexpr int kCheckSize = 16;
    static constexpr qreal kCheckStroke = 2;
    static constexpr int kSearchSpacing = 12;
};

enum class LanguagePickerGroup {
    learning,
    common,
    asian,
    european,
    middleEastern,
    african,
    other,
    searchResults
};

struct LanguagePickerSection
{
    LanguagePickerGroup group;
    QList<LanguageConfig> languages;
};

// The base codes (lower case, before any "-" or "_") of each fixed group, in their order.
const QStringList &languagePickerGroupCodes(LanguagePickerGroup group);

// The sections the picker shows. Without a query (after trimming): the languages whose code is
// one of `learningCodes`, in that order; then each fixed group, in the group's order; then the
// remaining languages in their given order; each language once, empty sections left out. With
// a query: one section of the languages, in their given order, whose shown name (`nameOf`), code,
// Chinese or English name contains the query, ignoring case.
QList<LanguagePickerSection>
languagePickerSections(const QList<LanguageConfig> &languages, const QStringList &learningCodes,
                       const QString &query,
                       const std::function<QString(const LanguageConfig &)> &nameOf);

struct LanguagePickerOptions
{
    std::optional<QString> selected;
    // The picker's own title when absent.
    std::optional<QString> title;
    // The languages are translation targets ("zh" reads as simplified Chinese).
    bool isOutput = false;
};

class LanguagePickerDialog
{
public:
    static PopupRoute *open(const QWidget *context, QList<LanguageConfig> languages,
                            QStringList learningCodes, LanguagePickerOptions options = {},
                            std::function<void(std::optional<QString>)> completion = {});
    static QCoro::Task<std::optional<QString>> show(const QWidget *context,
                                                    QList<LanguageConfig> languages,
                                                    QStringList learningCodes,
                                                    LanguagePickerOptions options = {});
};

} // namespace velmo
