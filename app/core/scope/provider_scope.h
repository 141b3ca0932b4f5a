#pragma once

// A list of long-lived objects found by their type: the repositories and the app-wide holders of
// the application root. Each entry pairs a type with the function that creates it and a creation
// mode:
//
// - lazy entries are built on their first lookup and then kept;
// - eager entries are built by start(), one after another in list order.
//
// There is one instance per type. A creation function is given a ProviderLookup that sees the
// entries listed before its own and everything of the outer scope, never a later entry. Built
// objects are closed and destroyed in the reverse order of their creation when the scope closes
// (or is destroyed); an inner scope closes before its outer one.
//
//     ProviderScope repositories;
//     repositories.lazy<ConfigRepository>([&client](ProviderLookup) {
//         return std::make_unique<ConfigRepository>(client);
//     });
//     ProviderScope holders(&repositories);
//     holders.eager<AppConfigCubit>(
//         [](ProviderLookup scope) { return
//         std::make_unique<AppConfigCubit>(scope.get<ConfigRepository>()); },
//         [](AppConfigCubit &cubit) { cubit.close(); });
//     holders.start();

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace velmo {

// A lookup the scope cannot answer: an unknown type, an entry listed later than the one being
// created, a type listed twice, or a scope that has been closed.
class ProviderScopeError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

class ProviderScope;

// What a creation function sees: the entries listed before its own, then the outer scopes.
class ProviderLookup
{
public:
    template<typename T>
    T &get() const
    {
        return *static_cast<T *>(resolve(typeid(T)));
    }

private:
    friend class ProviderScope;
    ProviderLookup(ProviderScope &scope, std::size_t visibleEntries)
        : m_scope(&scope)
        , m_visibleEntries(visibleEntries)
    {}
    void *resolve(const std::type_info &type) const;

    ProviderScope *m_scope;
    std::size_t m_visibleEntries;
};

class ProviderScope
{
public:
    enum class Creation { lazy, eager };

    template<typename T>
    using Create = std::function<std::unique_ptr<T>(ProviderLookup)>;
    template<typename T>
    using Close = std::function<void(T &)>;

    // `outer` is searched after this scope's own entries and must outlive this scope.
    explicit ProviderScope(ProviderScope *outer = nullptr)
        : m_outer(outer)
    {}
    ~ProviderScope();
    ProviderScope(const ProviderScope &) = delete;
    ProviderScope &operator=(const ProviderScope &) = delete;

    // Appends an entry; `close` runs on the object before it is destroyed. A type listed twice
    // throws ProviderScopeError.
    template<typename T>
    void add(Creation creation, Create<T> create, Close<T> close = {})
    {
        auto build = [create = std::move(create), close = std::move(close)](ProviderLookup lookup) {
            std::unique_ptr<T> object = create(lookup);
            if (!object)
                throw ProviderScopeError(std::string("the creation function gave nothing for ") +
                                         readableName(typeid(T)));
            return std::unique_ptr<Instance>(new InstanceOf<T>(std::move(object), close));
        };
        addEntry(typeid(T), creation, std::move(build));
    }
    template<typename T>
    void lazy(Create<T> create, Close<T> close = {})
    {
        add<T>(Creation::lazy, std::move(create), std::move(close));
    }
    template<typename T>
    void eager(Create<T> create, Close<T> close = {})
    {
        add<T>(Creation::eager, std::move(create), std::move(close));
    }

    // Builds the eager entries that are not built yet, in list order.
    void start();

    // The instance of T, built now when its entry is lazy and not built yet. Searches this scope,
    // then the outer ones; throws ProviderScopeError for a type listed nowhere.
    template<typename T>
    T &get()
    {
        return *static_cast<T *>(resolve(typeid(T), m_entries.size()));
    }
    // The instance of T when it is built already; never builds.
    template<typename T>
    T *find() const
    {
        return static_cast<T *>(findBuilt(typeid(T)));
    }

    // The listed types in creation order so far (outer scopes not included).
    std::vector<std::type_index> creationOrder() const;
    // Closes and destroys every built object, last built first. Lookups fail afterwards.
    void close();
    bool isClosed() const { return m_closed; }

    // The type's name for messages.
    static std::string readableName(const std::type_info &type);

private:
    friend class ProviderLookup;

    struct Instance
    {
        virtual ~Instance() = default;
        virtual void *object() = 0;
        virtual void close() = 0;
    };
    template<typename T>
    struct InstanceOf final : Instance
    {
        InstanceOf(std::unique_ptr<T> built, Close<T> closeStep)
            : value(std::move(built))
            , closeStep(std::move(closeStep))
        {}
        void *object() override { return value.get(); }
        void close() override
        {
            if (closeStep)
                closeStep(*value);
        }
        std::unique_ptr<T> value;
        Close<T> closeStep;
    };
    struct Entry
    {
        const std::type_info *type;
        Creation creation;
        std::function<std::unique_ptr<Instance>(ProviderLookup)> build;
        std::unique_ptr<Instance> instance;
        bool building = false;
    };

    void addEntry(const std::type_info &type, Creation creation,
                  std::function<std::unique_ptr<Instance>(ProviderLookup)> build);
    // The instance, searching the first `visibleEntries` entries of this scope, then the outer
    // ones.
    void *resolve(const std::type_info &type, std::size_t visibleEntries);
    void *build(std::size_t index);
    void *findBuilt(const std::type_info &type) const;

    ProviderScope *m_outer;
    std::vector<Entry> m_entries;
    // Entry indexes in the order their objects were built.
    std::vector<std::size_t> m_built;
    bool m_closed = false;
};

} // namespace velmo
