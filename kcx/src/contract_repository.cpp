/*
 * Keeps a name-keyed registry of contracts under a reader-writer lock: Insert and Unregister take
 * it exclusively, and Find shares it. A replaced or removed contract is moved into a local and
 * released only after the lock is gone. The file also names contract types and sets or clears the
 * current thread's endpoint for a scope.
 */
#include <kcx/contract_repository.h>

#include <mutex>
#include <stdexcept>

#include <boost/throw_exception.hpp>

#include <kcx/exceptions.h>

namespace kcx {

// Values outside the enum map to "Unknown".
std::string ToString(Contract::Type type) {
    switch (type) {
        case Contract::Type::Stateful:
            return "Stateful";
        case Contract::Type::Stateless:
            return "Stateless";
        case Contract::Type::Singleton:
            return "Singleton";
    }
    return "Unknown";
}

namespace detail {

void ThrowMethodNotFound() { BOOST_THROW_EXCEPTION(RuntimeError(3, "Cannot find the requested contract method.")); }

// The constructor sets the current thread's endpoint, and the destructor clears it to null, also
// when the scope exits by exception.
ThreadEndpointScope::ThreadEndpointScope(std::shared_ptr<Endpoint> endpoint) { SetThreadEndpoint(std::move(endpoint)); }

ThreadEndpointScope::~ThreadEndpointScope() { SetThreadEndpoint(nullptr); }

}  // namespace detail

ContractRepository::ContractRepository() = default;
ContractRepository::~ContractRepository() = default;

void ContractRepository::Insert(std::shared_ptr<Contract> contract, bool replace) {
    std::shared_ptr<Contract> previous;  // released outside the lock: it may own the served object
    {
        std::unique_lock lock(mutex_);
        auto found = contracts_.find(contract->name);
        if (found == contracts_.end()) {
            // The key is copied out first because contract is moved in the same call, and the
            // order in which arguments are evaluated is unspecified.
            std::string name = contract->name;
            contracts_.emplace(std::move(name), std::move(contract));
            return;
        }
        // A duplicate name with replace false throws and leaves the existing entry untouched.
        if (!replace) {
            BOOST_THROW_EXCEPTION(std::runtime_error("The requested contract is already registered."));
        }
        previous = std::exchange(found->second, std::move(contract));
    }
}

void ContractRepository::Unregister(std::string_view name) {
    std::shared_ptr<Contract> previous;
    {
        std::unique_lock lock(mutex_);
        auto found = contracts_.find(name);
        if (found == contracts_.end()) {
            BOOST_THROW_EXCEPTION(std::runtime_error("The contract is not registered."));
        }
        // Moving the entry out keeps the contract alive until after the unlock, as in Insert.
        previous = std::move(found->second);
        contracts_.erase(found);
    }
}

std::shared_ptr<Contract> ContractRepository::Find(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto found = contracts_.find(name);
    // An unknown name gives null rather than an exception, unlike Unregister.
    return found == contracts_.end() ? nullptr : found->second;
}

}  // namespace kcx
