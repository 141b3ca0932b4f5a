#include "core/scope/provider_scope.h"
#include "core/scope/root_binding.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <typeindex>
#include <vector>

using velmo::ProviderLookup;
using velmo::ProviderScope;
using velmo::ProviderScopeError;

namespace {

// What happened to the objects of a scope, in order: "new X", "close X", "delete X".
QStringList journal;

template<char Name>
struct Service
{
    Service() { journal.append(QStringLiteral("new ") + QChar::fromLatin1(Name)); }
    ~Service() { journal.append(QStringLiteral("delete ") + QChar::fromLatin1(Name)); }
    // The services it was built from.
    std::vector<const void *> parts;
};
using RepoA = Service<'A'>;
using RepoB = Service<'B'>;
using RepoC = Service<'C'>;
using RepoD = Service<'D'>;
using HolderX = Service<'X'>;
using HolderY = Service<'Y'>;
using HolderZ = Service<'Z'>;

template<typename T>
ProviderScope::Create<T> plain()
{
    return [](ProviderLookup) { return std::make_unique<T>(); };
}

// A holder built from the parts its creation function looked up first, as a constructor takes them.
template<typename T>
std::unique_ptr<T> built(std::vector<const void *> parts)
{
    auto holder = std::make_unique<T>();
    holder->parts = std::move(parts);
    return holder;
}

// Repositories outside, holders inside, as the application root lists them: the eager holders
// pull the repositories they are built from.
struct Root
{
    Root()
    {
        repositories.lazy<RepoA>(plain<RepoA>());
        repositories.lazy<RepoB>(plain<RepoB>());
        repositories.lazy<RepoC>(plain<RepoC>());
        repositories.lazy<RepoD>(plain<RepoD>());
        holders.eager<HolderX>(
            [](ProviderLookup scope) { return built<HolderX>({&scope.get<RepoC>()}); },
            [](HolderX &) { journal.append(QStringLiteral("close X")); });
        holders.lazy<HolderZ>(
            [](ProviderLookup scope) {
                return built<HolderZ>({&scope.get<RepoB>(), &scope.get<HolderX>()});
            },
            [](HolderZ &) { journal.append(QStringLiteral("close Z")); });
        holders.eager<HolderY>(
            [](ProviderLookup scope) {
                return built<HolderY>({&scope.get<RepoA>(), &scope.get<HolderX>()});
            },
            [](HolderY &) { journal.append(QStringLiteral("close Y")); });
    }

    ProviderScope repositories;
    ProviderScope holders{&repositories};
};

class ProviderScopeTest : public ::testing::Test
{
protected:
    void SetUp() override { journal.clear(); }
};

TEST_F(ProviderScopeTest, EagerEntriesAreBuiltInListOrderAndPullOnlyWhatTheyUse)
{
    Root root;
    EXPECT_TRUE(journal.isEmpty()) << "listing builds nothing";
    root.holders.start();

    EXPECT_EQ(journal, (QStringList{QStringLiteral("new C"), QStringLiteral("new X"),
                                    QStringLiteral("new A"), QStringLiteral("new Y")}));
    EXPECT_EQ(root.repositories.creationOrder(),
              (std::vector<std::type_index>{typeid(RepoC), typeid(RepoA)}));
    EXPECT_EQ(root.holders.find<HolderZ>(), nullptr);
    EXPECT_EQ(root.holders.find<RepoB>(), nullptr);
    EXPECT_EQ(root.holders.find<RepoD>(), nullptr);
    EXPECT_EQ(
        root.holders.find<HolderY>()->parts,
        (std::vector<const void *>{root.holders.find<RepoA>(), root.holders.find<HolderX>()}));

    // Starting again (a rebuilt root) makes nothing new.
    root.holders.start();
    EXPECT_EQ(journal.size(), 4);
}

TEST_F(ProviderScopeTest, ALazyEntryIsBuiltOnItsFirstLookupAndKept)
{
    Root root;
    root.holders.start();
    journal.clear();

    HolderZ &first = root.holders.get<HolderZ>();
    EXPECT_EQ(journal, (QStringList{QStringLiteral("new B"), QStringLiteral("new Z")}));
    EXPECT_EQ(&root.holders.get<HolderZ>(), &first);
    EXPECT_EQ(first.parts, (std::vector<const void *>{&root.repositories.get<RepoB>(),
                                                      &root.holders.get<HolderX>()}));
    EXPECT_EQ(&root.repositories.get<RepoD>(), &root.holders.get<RepoD>());
    EXPECT_EQ(journal.size(), 3);
}

TEST_F(ProviderScopeTest, ClosesAndDestroysInReverseOrderOfCreationInnerScopeFirst)
{
    {
        Root root;
        root.holders.start();
        root.holders.get<HolderZ>();
        root.repositories.get<RepoD>();
        journal.clear();
    }
    // Built: C, X, A, Y, B, Z, D.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("close Z"), QStringLiteral("delete Z"),
                                    QStringLiteral("close Y"), QStringLiteral("delete Y"),
                                    QStringLiteral("close X"), QStringLiteral("delete X"),
                                    QStringLiteral("delete D"), QStringLiteral("delete B"),
                                    QStringLiteral("delete A"), QStringLiteral("delete C")}));
}

TEST_F(ProviderScopeTest, LookupsItCannotAnswerFailClearly)
{
    struct Unlisted
    {};
    Root root;
    try {
        root.holders.get<Unlisted>();
        FAIL() << "an unlisted type was found";
    } catch (const ProviderScopeError &error) {
        EXPECT_NE(std::string(error.what()).find("no provider of"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("Unlisted"), std::string::npos) << error.what();
    }

    // A creation function sees only the entries listed before its own.
    ProviderScope scope;
    scope.eager<RepoA>([](ProviderLookup lookup) {
        lookup.get<RepoB>();
        return std::make_unique<RepoA>();
    });
    scope.lazy<RepoB>(plain<RepoB>());
    EXPECT_THROW(scope.start(), ProviderScopeError);
    EXPECT_EQ(scope.find<RepoB>(), nullptr);

    EXPECT_THROW(scope.lazy<RepoB>(plain<RepoB>()), ProviderScopeError) << "one entry per type";

    root.holders.start();
    root.holders.close();
    EXPECT_THROW(root.holders.get<HolderX>(), ProviderScopeError);
    EXPECT_EQ(root.holders.find<HolderX>(), nullptr);
}

TEST_F(ProviderScopeTest, AFailingCreationReachesTheCallerAndIsTriedAgainOnTheNextLookup)
{
    int attempts = 0;
    ProviderScope scope;
    scope.lazy<RepoA>([&attempts](ProviderLookup) {
        if (++attempts == 1)
            throw std::runtime_error("store not open");
        return std::make_unique<RepoA>();
    });
    EXPECT_THROW(scope.get<RepoA>(), std::runtime_error);
    EXPECT_EQ(scope.find<RepoA>(), nullptr);
    EXPECT_NO_THROW(scope.get<RepoA>());
    EXPECT_EQ(attempts, 2);
}

TEST(RootBinding, AStaticEntryReachesTheBoundObjectOnlyWhileItIsBound)
{
    struct Client
    {
        int id = 0;
    };
    EXPECT_THROW(velmo::RootBinding<Client>::get("Client::instance()"), velmo::RootNotReadyError);
    {
        Client client{7};
        velmo::RootBinding<Client> binding(client);
        EXPECT_EQ(velmo::RootBinding<Client>::get("Client::instance()").id, 7);
        Client other{8};
        EXPECT_THROW(velmo::RootBinding<Client> second(other), velmo::RootNotReadyError);
        EXPECT_EQ(&velmo::RootBinding<Client>::get("Client::instance()"), &client);
    }
    try {
        velmo::RootBinding<Client>::get("Client::instance()");
        FAIL() << "the entry outlived its root";
    } catch (const velmo::RootNotReadyError &error) {
        EXPECT_NE(std::string(error.what()).find("Client::instance()"), std::string::npos)
            << error.what();
    }
}

} // namespace
