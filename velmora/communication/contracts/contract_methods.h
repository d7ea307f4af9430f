#pragma once

// Each contract interface lists its methods once, as rows of an X-macro:
//   METHOD(name, result, (argument types))
// in the order of its virtual operations. The same rows declare the interface's pure
// methods, fill its method table and make the test mocks, so that the three
// cannot drift apart.

#include <string>

#include "kcx/contract_repository.h"
#include "kcx/local_object.h"

// A pure method of the interface.
#define VELMORA_CONTRACT_PURE_METHOD(name, result, arguments) virtual result name arguments = 0;

// The interface of one contract, its methods pure: its key in the repository (ContractName),
// its method table, and a constructor for served objects, which carry the empty instance GUID
// because every contract is stateless.
#define VELMORA_CONTRACT_INTERFACE(Interface, METHODS)                               \
    class Interface : public kcx::LocalObject {                                      \
    public:                                                                          \
        static std::string ContractName();                                           \
        static void FillMethodTable(kcx::MethodTable<Interface>& table);             \
        ~Interface() override;                                                       \
        METHODS(VELMORA_CONTRACT_PURE_METHOD)                                        \
                                                                                     \
    protected:                                                                       \
        explicit Interface(const kcx::types::Guid& instanceId = kcx::types::Guid()); \
    };

namespace velmora::communication::contracts {

// "kcx://zandrel.com/OrluVelmora/" followed by the interface name: the URI the management
// agent calls a contract by, compared byte for byte.
std::string MakeContractUri(std::string_view interfaceName);

}  // namespace velmora::communication::contracts
