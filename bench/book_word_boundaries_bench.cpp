// Checking the word ranges of 1 MB of book block text (UTF-8) against the text: mixed Latin
// words with combining accents and punctuation, Japanese runs and emoji, one range per word.
// The target is under 50 ms for the whole text.

#include "shared/models/book/book_word_boundaries.h"

#include <QList>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

using velmo::BookWordBoundaryRange;

struct BlockText
{
    QString text;
    QList<BookWordBoundaryRange> ranges;
};

const BlockText &megabyteOfBlocks()
{
    static const BlockText block = [] {
        const QString words[] = {
            QStringLiteral("listening"), QStringLiteral("cafe\u0301"), QStringLiteral("river"),
            QStringLiteral("日本語"),    QStringLiteral("market"),     QStringLiteral("über"),
            QStringLiteral("1943"),      QStringLiteral("です"),       QStringLiteral("naïve"),
            QStringLiteral("slowly"),
        };
        const QString separators[] = {
            QStringLiteral(" "),  QStringLiteral(", "),  QStringLiteral(" \U0001F600 "),
            QStringLiteral("。"), QStringLiteral(" — "),
        };
        BlockText result;
        qsizetype utf8Bytes = 0;
        for (qsizetype index = 0; utf8Bytes < 1024 * 1024; ++index) {
            const QString &word = words[index % std::size(words)];
            const QString &separator = separators[(index * 7) % std::size(separators)];
            const qint64 start = result.text.size();
            result.text += word;
            result.ranges.append({start, result.text.size(), QStringLiteral("word")});
            result.text += separator;
            utf8Bytes += word.toUtf8().size() + separator.toUtf8().size();
        }
        return result;
    }();
    return block;
}

void BM_ValidRangesOverAMegabyte(benchmark::State &state)
{
    const BlockText &block = megabyteOfBlocks();
    if (!velmo::validBookWordBoundaryRanges(block.text, block.ranges)) {
        state.SkipWithError("the generated ranges do not fit the text");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(velmo::validBookWordBoundaryRanges(block.text, block.ranges));
    const qsizetype bytes = block.text.toUtf8().size();
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["megabytes"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["ranges"] = double(block.ranges.size());
}
BENCHMARK(BM_ValidRangesOverAMegabyte)->Unit(benchmark::kMillisecond);

// The key of one block's ranges.
void BM_TextHashOverAMegabyte(benchmark::State &state)
{
    const BlockText &block = megabyteOfBlocks();
    for (auto _ : state)
        benchmark::DoNotOptimize(velmo::bookWordBoundaryTextHash(block.text));
}
BENCHMARK(BM_TextHashOverAMegabyte)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
