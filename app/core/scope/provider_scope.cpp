#include "core/scope/provider_scope.h"

#if __has_include(<cxxabi.h>)
#  include <cstdlib>
#  include <cxxabi.h>
#  define VELMO_HAS_CXXABI 1
#endif

namespace velmo {

void *ProviderLookup::resolve(const std::type_info &type) const
{
    return m_scope->resolve(type, m_visibleEntries);
}

ProviderScope::~ProviderScope()
{
    close();
}

std::string ProviderScope::readableName(const std::type_info &type)
{
#ifdef VELMO_HAS_CXXABI
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        std::string name(demangled);
        std::free(demangled);
        return name;
    }
    std::free(demangled);
#endif
    return type.name();
}

void ProviderScope::addEntry(const std::type_info &type, Creation creation,
                             std::function<std::unique_ptr<Instance>(ProviderLookup)> build)
{
    if (m_closed)
        throw ProviderScopeError("cannot add " + readableName(type) + " to a closed scope");
    for (const Entry &entry : m_entries) {
        if (*entry.type == type)
            throw ProviderScopeError(readableName(type) + " is listed twice");
    }
    m_entries.push_back(Entry{&type, creation, std::move(build), nullptr, false});
}

void ProviderScope::start()
{
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].creation == Creation::eager && !m_entries[index].instance)
            build(index);
    }
}

void *ProviderScope::resolve(const std::type_info &type, std::size_t visibleEntries)
{
    if (m_closed)
        throw ProviderScopeError("lookup of " + readableName(type) + " in a closed scope");
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        if (*m_entries[index].type != type)
            continue;
        if (index >= visibleEntries)
            throw ProviderScopeError(readableName(type) +
                                     " is listed after the entry that looks it up");
        if (m_entries[index].instance)
            return m_entries[index].instance->object();
        return build(index);
    }
    if (m_outer)
        return m_outer->resolve(type, m_outer->m_entries.size());
    throw ProviderScopeError("no provider of " + readableName(type));
}

void *ProviderScope::build(std::size_t index)
{
    if (m_entries[index].building)
        throw ProviderScopeError(readableName(*m_entries[index].type) +
                                 " looks itself up while it is being built");
    m_entries[index].building = true;
    std::unique_ptr<Instance> instance;
    try {
        instance = m_entries[index].build(ProviderLookup(*this, index));
    } catch (...) {
        m_entries[index].building = false;
        throw;
    }
    m_entries[index].building = false;
    void *object = instance->object();
    m_entries[index].instance = std::move(instance);
    m_built.push_back(index);
    return object;
}

void *ProviderScope::findBuilt(const std::type_info &type) const
{
    if (!m_closed) {
        for (const Entry &entry : m_entries) {
            if (*entry.type == type)
                return entry.instance ? entry.instance->object() : nullptr;
        }
    }
    return m_outer ? m_outer->findBuilt(type) : nullptr;
}

std::vector<std::type_index> ProviderScope::creationOrder() const
{
    std::vector<std::type_index> order;
    order.reserve(m_built.size());
    for (std::size_t index : m_built)
        order.emplace_back(*m_entries[index].type);
    return order;
}

void ProviderScope::close()
{
    if (m_closed)
        return;
    m_closed = true;
    while (!m_built.empty()) {
        Entry &entry = m_entries[m_built.back()];
        m_built.pop_back();
        std::unique_ptr<Instance> instance = std::move(entry.instance);
        instance->close();
    }
}

} // namespace velmo
