#include "communication/contracts/contract_scopes.h"

#include "communication/contracts/method_invoker.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace velmora::communication::contracts {

std::string MakeContractUri(std::string_view interfaceName) {
    static constexpr std::string_view kPrefix = "kcx://zandrel.com/OrluVelmora/";
    std::string uri(kPrefix);
    uri.append(interfaceName);
    return uri;
}

// The seven interfaces' construction, URI and method table, all made from their method rows.
#define VELMORA_DEFINE_CONTRACT(member, Name, METHODS)                \
    VELMORA_DEFINE_CONTRACT_INTERFACE(I##Name)                        \
    void I##Name::FillMethodTable(kcx::MethodTable<I##Name>& table) { \
        using Self = I##Name;                                         \
        METHODS(VELMORA_CONTRACT_TABLE_ROW)                           \
        AdjustMethodTable(table);                                     \
    }

namespace {

// A contract whose methods need more than their rows give adds it here.
template <class I>
void AdjustMethodTable(kcx::MethodTable<I>&) {}

// A management agent may send no start options at all: the job then starts with the defaults.
void AdjustMethodTable(kcx::MethodTable<IJobScope>& table) {
    table.insert_or_assign(
        "Start", MakeInvokerReading<Marshal<common::Guid>, MessageOrEmpty<::agent::DTO::Backup::JobStartOptions>>(
                     &IJobScope::Start));
}

// A file block is decoded straight into the answer where the scope can do so.
void AdjustMethodTable(kcx::MethodTable<IFlrScope>& table) {
    table.insert_or_assign("FileReaderRead",
                           [plain = MakeInvoker(&IFlrScope::FileReaderRead)](
                               IFlrScope* self, kcx::AdvancedReader& reader, kcx::AdvancedWriter& writer) {
                               auto* blockReader = dynamic_cast<IFlrBlockReader*>(self);
                               if (blockReader == nullptr) {
                                   plain(self, reader, writer);
                                   return;
                               }
                               // In the order they travel, all before the read.
                               const common::Guid mounterId = Marshal<common::Guid>::Read(reader);
                               const common::Guid readerId = Marshal<common::Guid>::Read(reader);
                               const std::uint64_t offset = Marshal<std::uint64_t>::Read(reader);
                               const std::uint64_t size = Marshal<std::uint64_t>::Read(reader);
                               Marshal<std::vector<unsigned char>>::WriteInPlace(writer, [&](const ByteRoom& place) {
                                   return blockReader->FileReaderReadInto(mounterId, readerId, offset, size, place);
                               });
                           });
}

template <class I>
void RegisterOne(kcx::ContractRepository& repository, std::shared_ptr<I> scope) {
    repository.Replace<I, I>(kcx::Contract::Type::Stateless,
                             [scope = std::move(scope)](const kcx::types::Guid&) { return scope; });
}

}  // namespace

VELMORA_CONTRACTS(VELMORA_DEFINE_CONTRACT)
#undef VELMORA_DEFINE_CONTRACT

void RegisterContractScopes(kcx::ContractRepository& repository, const ContractScopes& scopes) {
    // An empty object would reach the method table as a null pointer: refuse it before anything changes.
#define VELMORA_SCOPE_MISSING(member, Name, METHODS) || !scopes.member
    if (false VELMORA_CONTRACTS(VELMORA_SCOPE_MISSING)) {
        throw std::invalid_argument("Every contract needs its scope object.");
    }
#undef VELMORA_SCOPE_MISSING
#define VELMORA_REGISTER_SCOPE(member, Name, METHODS) RegisterOne(repository, scopes.member);
    VELMORA_CONTRACTS(VELMORA_REGISTER_SCOPE)
#undef VELMORA_REGISTER_SCOPE
}

}  // namespace velmora::communication::contracts
