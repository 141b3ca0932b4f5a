// Giving one type to each expression text across a long transcript's highlights: 10,000
// highlights in 2,500 sentences, about 1,200 distinct expressions met in varying case, one in
// five occurrences typed differently from the others, as the expression state holder merges a
// new analysis in.

#include "shared/models/word/expression_highlight.h"

#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

using velmo::ExpressionHighlight;
using velmo::ExpressionHighlightMap;

constexpr int kSentences = 2500;
constexpr int kHighlightsPerSentence = 4;
constexpr int kDistinctExpressions = 1200;

ExpressionHighlightMap longTranscriptHighlights()
{
    static const QStringList kTypes = {
        QStringLiteral("phrasal_verb"), QStringLiteral("collocation"),
        QStringLiteral("set_phrase"),   QStringLiteral("oral_expression"),
        QStringLiteral("chunk"),
    };
    static const QStringList kWords = {
        QStringLiteral("run"),  QStringLiteral("out"),  QStringLiteral("take"),
        QStringLiteral("care"), QStringLiteral("look"), QStringLiteral("after"),
        QStringLiteral("by"),   QStringLiteral("the"),  QStringLiteral("way"),
        QStringLiteral("make"), QStringLiteral("sure"), QStringLiteral("of"),
    };
    QRandomGenerator random(20250304);
    ExpressionHighlightMap map;
    map.reserve(kSentences);
    for (int sentence = 0; sentence < kSentences; ++sentence) {
        QList<ExpressionHighlight> highlights;
        for (int i = 0; i < kHighlightsPerSentence; ++i) {
            const int expression = int(random.bounded(kDistinctExpressions));
            QString text = kWords.at(expression % kWords.size()) + QLatin1Char(' ') +
                           kWords.at((expression / kWords.size()) % kWords.size()) +
                           QLatin1Char(' ') + QString::number(expression);
            if (random.bounded(3) == 0)
                text[0] = text.at(0).toUpper();
            if (random.bounded(5) == 0)
                text += QLatin1Char(' ');
            const qint64 start = qint64(i) * 12;
            // Most occurrences of an expression agree on its type.
            const int type = random.bounded(5) == 0 ? int(random.bounded(5)) : expression % 5;
            highlights.append(ExpressionHighlight{text,
                                                  start,
                                                  start + text.size(),
                                                  kTypes.at(type),
                                                  random.generateDouble(),
                                                  QStringLiteral("meaning in context"),
                                                  QStringLiteral("common in speech"),
                                                  {}});
        }
        map.insert(sentence + 1, std::move(highlights));
    }
    return map;
}

void BM_UnifyExpressionHighlightTypes(benchmark::State &state)
{
    const ExpressionHighlightMap highlights = longTranscriptHighlights();
    // Kept and replaced as the state holder keeps its map.
    ExpressionHighlightMap unified;
    for (auto _ : state) {
        unified = velmo::unifyExpressionHighlightTypes(highlights);
        benchmark::DoNotOptimize(unified);
    }
    state.SetItemsProcessed(state.iterations() * kSentences * kHighlightsPerSentence);
}
BENCHMARK(BM_UnifyExpressionHighlightTypes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
