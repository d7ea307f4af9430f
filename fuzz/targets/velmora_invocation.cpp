// A call of one of the service's contracts as the management agent sends it, decoded and
// dispatched by the real code: the invocation header, the call packet (contract, method,
// instance, tags) and the typed arguments of the named method, each read by its marshalling
// rule. The served objects refuse every call once its arguments are read, so only decoding
// is exercised. The first byte chooses the form: even, the rest is an Invoke packet's
// content; odd, the second byte picks one method of the seven contracts and the rest are its
// argument bytes.

#include <any>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "communication/contracts/contract_scopes.h"
#include "kcx/advanced_serialization.h"
#include "kcx/contract_repository.h"
#include "kcx/invocation.h"
#include "kcx/resizable_buffer.h"
#include "support/quiet_protobuf.h"
#include "support/refusing_scopes.h"

namespace {

using namespace velmora::communication::contracts;

// Same checks as the endpoint before it queues a call.
constexpr std::uint32_t kUnsupportedFlags = 1 | 2 | 4;
constexpr int kReservedBytes = 4;

struct Contracts {
    kcx::ContractRepository repository;
    std::vector<std::pair<std::string, std::string>> methods;  // contract URI, method

    Contracts() {
        RegisterContractScopes(repository, velmora::contracts_testing::MakeRefusingScopes());
#define VELMORA_ADD_CONTRACT(member, Name, METHODS) Add<I##Name>();
        VELMORA_CONTRACTS(VELMORA_ADD_CONTRACT)
#undef VELMORA_ADD_CONTRACT
    }

    template <class I>
    void Add() {
        for (const auto& [name, stub] : kcx::GetMethodTable<I>()) {
            methods.emplace_back(I::ContractName(), name);
        }
    }

    void Serve(const std::string& uri, const std::string& method, kcx::ResizableBuffer& arguments) const {
        const auto contract = repository.Find(uri);
        if (!contract) {
            return;
        }
        std::any instance = contract->factory(kcx::types::Guid());
        arguments.SetPosition(0);
        kcx::AdvancedReader reader(arguments);
        kcx::ResizableBuffer output(128, 4096);
        kcx::AdvancedWriter writer(output);
        contract->invoke(nullptr, instance, method, reader, writer);
    }
};

const Contracts& TheContracts() {
    static const Contracts contracts;
    return contracts;
}

kcx::ResizableBuffer BufferOf(const std::uint8_t* data, std::size_t size) {
    kcx::ResizableBuffer buffer(size, 0);
    buffer.Write(data, size);
    buffer.SetPosition(0);
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Contracts& contracts = TheContracts();
    if (size < 2) {
        return 0;
    }
    try {
        if (data[0] % 2 == 0) {
            kcx::InvocationHeader header = kcx::InvocationHeader::Unmarshal(BufferOf(data + 1, size - 1));
            if ((static_cast<std::uint32_t>(header.flags) & kUnsupportedFlags) != 0) {
                return 0;
            }
            header.payload.ShiftStartOffset(kReservedBytes);
            kcx::MethodInvokePacketV4 packet = kcx::MethodInvokePacketV4::Unmarshal(header.payload);
            (void)kcx::ToString(packet);
            contracts.Serve(packet.contract, packet.method, packet.arguments);
        } else {
            const auto& [uri, method] = contracts.methods[data[1] % contracts.methods.size()];
            kcx::ResizableBuffer arguments = BufferOf(data + 2, size - 2);
            contracts.Serve(uri, method, arguments);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
