#include "core/async/async_event.h"
#include "core/async/await_commit.h"
#include "core/async/generation.h"
#include "core/async/lifetime_guard.h"
#include "core/async/request_merger.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace velmo {
namespace {

// An owner whose coroutines wait at a gate that outlives it, then touch the owner.
class Counter
{
public:
    explicit Counter(AsyncEvent &gate)
        : m_gate(gate)
    {}

    int value() const { return m_value; }
    void dispose() { m_lifetime.release(); }

    // Returns without effect once the owner is gone.
    QCoro::Task<void> incrementLater()
    {
        const LifetimeToken alive = m_lifetime.token();
        co_await m_gate.wait();
        if (!alive)
            co_return;
        ++m_value;
    }

    // The caller awaits an answer: OwnerGoneError once the owner is gone.
    QCoro::Task<int> valueLater()
    {
        const LifetimeToken alive = m_lifetime.token();
        co_await m_gate.wait();
        alive.throwIfGone();
        co_return m_value;
    }

    // Only the newest load shows its value; older ones end without effect.
    QCoro::Task<void> load(QString name)
    {
        const LifetimeToken current = m_lifetime.token().with(m_generation.next(), "The counter");
        co_await m_gate.wait();
        if (!current)
            co_return;
        m_shown.append(name);
    }
    const QStringList &shown() const { return m_shown; }

private:
    AsyncEvent &m_gate;
    int m_value = 0;
    QStringList m_shown;
    Generation m_generation;
    LifetimeGuard m_lifetime{"The counter"};
};

std::string failureOf(QCoro::Task<int> task)
{
    try {
        testing::awaitTask(std::move(task));
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

TEST(LifetimeGuardTest, ContinuationsOfAGoneOwnerEndWithoutTouchingIt)
{
    AsyncEvent gate;
    auto counter = std::make_unique<Counter>(gate);
    QCoro::Task<void> increment = counter->incrementLater();
    QCoro::Task<int> answer = counter->valueLater();
    counter.reset();
    gate.notifyAll();
    testing::awaitTask(
        std::move(increment)); // ends quietly; touching the counter would be a use after free
    EXPECT_EQ(failureOf(std::move(answer)), "The counter is gone");

    // While the owner lives, the continuations go on.
    Counter alive(gate);
    QCoro::Task<void> first = alive.incrementLater();
    QCoro::Task<int> seen = alive.valueLater();
    gate.notifyAll();
    testing::awaitTask(std::move(first));
    EXPECT_EQ(alive.value(), 1);
    EXPECT_EQ(testing::awaitTask(std::move(seen)), 1);

    // A disposed owner is still there, but its work stops.
    QCoro::Task<void> late = alive.incrementLater();
    alive.dispose();
    gate.notifyAll();
    testing::awaitTask(std::move(late));
    EXPECT_EQ(alive.value(), 1);
}

TEST(LifetimeGuardTest, ANewerGenerationSupersedesOlderWork)
{
    AsyncEvent gate;
    Counter counter(gate);
    QCoro::Task<void> first = counter.load(QStringLiteral("first"));
    QCoro::Task<void> second = counter.load(QStringLiteral("second"));
    gate.notifyAll();
    testing::awaitTask(std::move(first));
    testing::awaitTask(std::move(second));
    EXPECT_EQ(counter.shown(), QStringList{QStringLiteral("second")});

    // The same token also reports the owner gone.
    auto gone = std::make_unique<Counter>(gate);
    QCoro::Task<void> orphan = gone->load(QStringLiteral("orphan"));
    gone.reset();
    gate.notifyAll();
    testing::awaitTask(std::move(orphan));
}

TEST(LifetimeGuardTest, AJoinedTokenFailsWithAnyOfItsParts)
{
    Generation generation;
    auto store = std::make_unique<LifetimeGuard>("The store");
    LifetimeGuard owner("The owner");
    const LifetimeToken both = owner.token().with(store->token());
    const LifetimeToken current = owner.token().with(generation.next(), "The loader");
    EXPECT_TRUE(both);
    EXPECT_TRUE(current);

    store.reset();
    EXPECT_FALSE(both);
    EXPECT_TRUE(owner.token());
    try {
        both.throwIfGone();
        ADD_FAILURE() << "no failure";
    } catch (const OwnerGoneError &error) {
        EXPECT_STREQ(error.what(), "The store is gone");
    }

    generation.next();
    EXPECT_FALSE(current);
    try {
        current.throwIfGone();
        ADD_FAILURE() << "no failure";
    } catch (const OwnerGoneError &error) {
        EXPECT_STREQ(error.what(), "The loader started newer work");
    }

    EXPECT_FALSE(LifetimeToken());
    EXPECT_THROW(LifetimeToken().throwIfGone(), OwnerGoneError);
}

TEST(LifetimeGuardTest, AGuardedReferenceChecksBeforeEveryUse)
{
    struct Store
    {
        int reads = 0;
        LifetimeGuard guard{"The store"};
        LifetimeToken lifetime() const { return guard.token(); }
    };
    auto store = std::make_unique<Store>();
    const GuardedRef ref(*store);
    ++ref->reads;
    EXPECT_EQ(store->reads, 1);
    store.reset();
    EXPECT_FALSE(ref.isAlive());
    EXPECT_THROW(ref.get(), OwnerGoneError);
}

// An owner that merges identical requests; each piece of work waits at a gate outside it.
class Catalog
{
public:
    explicit Catalog(AsyncEvent &gate)
        : m_gate(gate)
    {}

    QCoro::Task<QString> title(QString key)
    {
        return m_titles.run(key, [this, key] { return lookUp(key); });
    }
    QCoro::Task<void> refresh(QString key)
    {
        return m_refreshes.run(key, [this, key]() -> QCoro::Task<void> {
            const LifetimeToken alive = m_lifetime.token();
            ++m_started;
            co_await m_gate.wait();
            alive.throwIfGone();
        });
    }

    int started() const { return m_started; }
    bool isInFlight(const QString &key) const { return m_titles.isInFlight(key); }
    void failWith(QString message) { m_failure = std::move(message); }

private:
    QCoro::Task<QString> lookUp(QString key)
    {
        const LifetimeToken alive = m_lifetime.token();
        ++m_started;
        co_await m_gate.wait();
        alive.throwIfGone();
        if (!m_failure.isEmpty())
            throw std::runtime_error(m_failure.toStdString());
        co_return key.toUpper() + QString::number(m_started);
    }

    AsyncEvent &m_gate;
    int m_started = 0;
    QString m_failure;
    RequestMerger<QString, QString> m_titles;
    RequestMerger<QString, void> m_refreshes;
    LifetimeGuard m_lifetime{"The catalog"};
};

TEST(RequestMergerTest, CallersOfOneKeyShareOneRunAndItsValue)
{
    AsyncEvent gate;
    Catalog catalog(gate);
    QCoro::Task<QString> a = catalog.title(QStringLiteral("a"));
    QCoro::Task<QString> again = catalog.title(QStringLiteral("a"));
    QCoro::Task<QString> b = catalog.title(QStringLiteral("b"));
    QCoro::Task<void> refreshA = catalog.refresh(QStringLiteral("a"));
    QCoro::Task<void> refreshAgain = catalog.refresh(QStringLiteral("a"));
    EXPECT_EQ(catalog.started(), 3); // "a", "b" and one refresh
    EXPECT_TRUE(catalog.isInFlight(QStringLiteral("a")));

    gate.notifyAll();
    EXPECT_EQ(testing::awaitTask(std::move(a)), QStringLiteral("A3"));
    EXPECT_EQ(testing::awaitTask(std::move(again)), QStringLiteral("A3"));
    EXPECT_EQ(testing::awaitTask(std::move(b)), QStringLiteral("B3"));
    testing::awaitTask(std::move(refreshA));
    testing::awaitTask(std::move(refreshAgain));

    // Settled work leaves the table: the next call starts afresh.
    EXPECT_FALSE(catalog.isInFlight(QStringLiteral("a")));
    QCoro::Task<QString> later = catalog.title(QStringLiteral("a"));
    EXPECT_EQ(catalog.started(), 4);
    gate.notifyAll();
    EXPECT_EQ(testing::awaitTask(std::move(later)), QStringLiteral("A4"));
}

TEST(RequestMergerTest, CallersOfOneKeyShareItsException)
{
    AsyncEvent gate;
    Catalog catalog(gate);
    catalog.failWith(QStringLiteral("not found"));
    QCoro::Task<QString> first = catalog.title(QStringLiteral("a"));
    QCoro::Task<QString> second = catalog.title(QStringLiteral("a"));
    gate.notifyAll();
    for (QCoro::Task<QString> *task : {&first, &second}) {
        try {
            testing::awaitTask(std::move(*task));
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "not found");
        }
    }
    EXPECT_EQ(catalog.started(), 1);
    EXPECT_FALSE(catalog.isInFlight(QStringLiteral("a")));
}

TEST(RequestMergerTest, DestroyingTheOwnerWhileCallersWaitGivesThemAllTheFailure)
{
    AsyncEvent gate;
    auto catalog = std::make_unique<Catalog>(gate);
    QCoro::Task<QString> first = catalog->title(QStringLiteral("a"));
    QCoro::Task<QString> second = catalog->title(QStringLiteral("a"));
    QCoro::Task<void> refresh = catalog->refresh(QStringLiteral("a"));
    catalog.reset();
    gate.notifyAll();
    for (QCoro::Task<QString> *task : {&first, &second})
        EXPECT_THROW(testing::awaitTask(std::move(*task)), OwnerGoneError);
    EXPECT_THROW(testing::awaitTask(std::move(refresh)), OwnerGoneError);
}

TEST(AwaitCommitTest, PassesTheCommitOnItsFailureOrItsLoss)
{
    auto committed = std::make_unique<QPromise<void>>();
    committed->start();
    QCoro::Task<void> done = awaitCommit(committed->future());
    committed->finish();
    testing::awaitTask(std::move(done));

    auto failed = std::make_unique<QPromise<void>>();
    failed->start();
    QCoro::Task<void> failing = awaitCommit(failed->future());
    failed->setException(std::make_exception_ptr(std::runtime_error("disk full")));
    failed->finish();
    try {
        testing::awaitTask(std::move(failing));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "disk full");
    }

    auto dropped = std::make_unique<QPromise<void>>();
    dropped->start();
    QCoro::Task<void> lost = awaitCommit(dropped->future());
    dropped.reset(); // the store went without committing
    EXPECT_THROW(testing::awaitTask(std::move(lost)), CommitDroppedError);
}

} // namespace
} // namespace velmo
