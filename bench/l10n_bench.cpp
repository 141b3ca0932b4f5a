// Switching the interface language and reading every message of the new catalog: the screens
// rebuild all their texts when the locale changes, so this must stay well under 5 ms.

#include "l10n/app_localizations_lookup.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velmo;

std::vector<std::vector<MessageValue>> sampleArguments()
{
    std::vector<std::vector<MessageValue>> all;
    for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
        std::vector<MessageValue> arguments;
        for (char kind : AppLocalizations::messageArgumentKinds(id)) {
            if (kind == 'i')
                arguments.emplace_back(21);
            else if (kind == 's')
                arguments.emplace_back(QStringLiteral("uploading"));
            else
                arguments.emplace_back(QStringLiteral("Value"));
        }
        all.push_back(std::move(arguments));
    }
    return all;
}

void BM_SwitchLanguageAndReadAllMessages(benchmark::State &state)
{
    const QList<AppLocale> locales = AppLocalizations::supportedLocales();
    const std::vector<std::vector<MessageValue>> arguments = sampleArguments();
    qsizetype next = 0;
    for (auto _ : state) {
        const auto catalog = lookupAppLocalizations(locales[next++ % locales.size()]);
        for (int id = 0; id < AppLocalizations::messageCount(); ++id)
            benchmark::DoNotOptimize(catalog->message(id, arguments[std::size_t(id)]));
    }
    state.counters["messages"] = AppLocalizations::messageCount();
}
BENCHMARK(BM_SwitchLanguageAndReadAllMessages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
