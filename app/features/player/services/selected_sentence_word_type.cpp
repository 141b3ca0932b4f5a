#include "features/player/services/selected_sentence_word_type.h"

#include "core/api_client/api_exceptions.h"
#include "core/utils/word_text.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>

Q_LOGGING_CATEGORY(lcSelectedSentenceWordType, "SelectedSentenceWordType")

namespace velmo {

namespace selected_word_detail {

const QRegularExpression &whitespaceRun()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

bool hasWhitespace(const QString &text)
{
    return whitespaceRun().match(text).hasMatch();
}

bool hasThai(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x0E00 && c.unicode() <= 0x0E7F; });
}

// The one text that the pieces match in the sentence, with or without whitespace between them,
// at any position; nothing when none or several different texts match.
std::optional<QString> uniqueSpanOf(const QStringList &pieces, const QString &sentence)
{
    QStringList escaped;
    for (const QString &piece : pieces)
        escaped.append(QRegularExpression::escape(piece));
    const QRegularExpression pattern(escaped.join(QStringLiteral("\\s*")),
                                     QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> spans;
    // Anchored at every position, so overlapping matches count too.
    for (qsizetype start = 0; start < sentence.size(); ++start) {
        const QRegularExpressionMatch match =
            pattern.match(sentence, start, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch())
            spans.insert(match.captured(0));
    }
    if (spans.size() != 1)
        return std::nullopt;
    return *spans.cbegin();
}

QString describeFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MessageException &exception) {
        return exception.toString();
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logClassifyFailure(qint64 sentenceId, const std::exception_ptr &error)
{
    qCWarning(lcSelectedSentenceWordType).noquote()
        << QStringLiteral("Failed to classify selected sentence: sentenceId=%1, %2")
               .arg(sentenceId)
               .arg(describeFailure(error));
}

} // namespace selected_word_detail

using namespace selected_word_detail;

QString selectedSentenceLookupText(const QString &selectedText, const QString &sentenceText)
{
    QString cleaned = selectedText;
    cleaned.remove(QChar(0xFFFC));
    cleaned = cleaned.trimmed();
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    cleaned.replace(spaces, QStringLiteral(" "));
    if (!hasThai(cleaned) || !hasWhitespace(cleaned))
        return cleaned;
    const QStringList pieces = cleaned.split(whitespaceRun(), Qt::SkipEmptyParts);
    return uniqueSpanOf(pieces, sentenceText).value_or(cleaned);
}

QCoro::Task<bool> isSingleSelectedSentenceWord(QString sentenceText, QString lookupText,
                                               qint64 sentenceId,
                                               const TranscriptSentencesRepository &sentences)
{
    const bool fallback = !hasWhitespace(lookupText);
    std::exception_ptr failure;
    try {
        const std::optional<Sentence> sentence = co_await sentences.fetchSentenceById(sentenceId);
        // Only the stored sentence counts, not a stale or edited copy of it.
        if (sentence && !sentence->words.isEmpty() &&
            sentence->text.trimmed() == sentenceText.trimmed()) {
            const QString wanted = normalizeWordBookMatchToken(lookupText);
            co_return std::any_of(
                sentence->words.cbegin(), sentence->words.cend(), [&wanted](const Word &word) {
                    return normalizeWordBookMatchToken(word.text.trimmed()) == wanted;
                });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logClassifyFailure(sentenceId, failure);
    co_return fallback;
}

} // namespace velmo
