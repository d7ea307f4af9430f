#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <kcx/contract.h>
#include <kcx/local_object.h>

namespace kcx {

// Method tables: every contract interface I declares
//   static std::string ContractName();                  // the key in the repository
//   static void FillMethodTable(kcx::MethodTable<I>&);  // one stub per method
// A stub reads the arguments, calls the method and writes its result, if any.
template <class I>
using MethodStub = std::function<void(I*, AdvancedReader&, AdvancedWriter&)>;

template <class I>
using MethodTable = std::map<std::string, MethodStub<I>, std::less<>>;

// Built once per process, on the first call of the contract.
template <class I>
const MethodTable<I>& GetMethodTable() {
    static const MethodTable<I> table = [] {
        MethodTable<I> filled;
        I::FillMethodTable(filled);
        return filled;
    }();
    return table;
}

namespace detail {

[[noreturn]] void ThrowMethodNotFound();

// Records the serving endpoint of the calling thread for the duration of one call.
class ThreadEndpointScope {
public:
    explicit ThreadEndpointScope(std::shared_ptr<Endpoint> endpoint);
    ~ThreadEndpointScope();
    ThreadEndpointScope(const ThreadEndpointScope&) = delete;
    ThreadEndpointScope& operator=(const ThreadEndpointScope&) = delete;
};

template <class I>
void InvokeContractMethod(std::shared_ptr<Endpoint> endpoint, std::any& instance, std::string_view method,
                          AdvancedReader& reader, AdvancedWriter& writer) {
    // A copy keeps the object alive for the call even if the contract is replaced meanwhile.
    std::shared_ptr<I> object = std::any_cast<std::shared_ptr<I>>(instance);
    const MethodTable<I>& table = GetMethodTable<I>();
    const auto stub = table.find(method);
    if (stub == table.end()) {
        ThrowMethodNotFound();
    }
    ThreadEndpointScope scope(std::move(endpoint));
    stub->second(object.get(), reader, writer);
}

}  // namespace detail

// The contracts one node serves. Lookups run on the executor threads while the
// owner may register, replace or remove contracts, so the map is guarded.
class ContractRepository {
public:
    template <class I>
    using Constructor = std::function<std::shared_ptr<I>(const types::Guid&)>;

    ContractRepository();
    virtual ~ContractRepository();

    ContractRepository(const ContractRepository&) = delete;
    ContractRepository& operator=(const ContractRepository&) = delete;

    // Fails with "The requested contract is already registered." when the name is taken.
    template <class T, class I>
    void Register(Contract::Type type, Constructor<I> constructor) {
        Insert(MakeContract<T, I>(type, std::move(constructor)), false);
    }

    // Registers the contract, or swaps the registration under the same name in one step,
    // so a concurrent call finds either the old or the new contract, never none.
    template <class T, class I>
    void Replace(Contract::Type type, Constructor<I> constructor) {
        Insert(MakeContract<T, I>(type, std::move(constructor)), true);
    }

    void Unregister(std::string_view name);

    // Exact, byte-wise lookup; empty when absent.
    std::shared_ptr<Contract> Find(std::string_view name) const;

private:
    template <class T, class I>
    static std::shared_ptr<Contract> MakeContract(Contract::Type type, Constructor<I> constructor) {
        static_assert(std::is_base_of_v<I, T>, "the implementation must derive from its contract interface");
        static_assert(std::is_base_of_v<LocalObject, I>, "a contract interface derives from kcx::LocalObject");
        auto contract = std::make_shared<Contract>();
        contract->name = std::string(I::ContractName());
        contract->type = type;
        contract->factory = [ctor = std::move(constructor)](const types::Guid& id) -> std::any {
            return std::any(std::shared_ptr<I>(ctor(id)));
        };
        contract->invoke = &detail::InvokeContractMethod<I>;
        return contract;
    }

    void Insert(std::shared_ptr<Contract> contract, bool replace);

    mutable std::shared_mutex mutex_;
    std::map<std::string, std::shared_ptr<Contract>, std::less<>> contracts_;
};

}  // namespace kcx
