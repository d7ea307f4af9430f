#pragma once

// Helpers for the contract tests: byte strings, the caller's side of a call (what the
// endpoint does around a contract's invoke function), sample values of every kind and a
// comparison that also covers protobuf messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <google/protobuf/message.h>

#include "common/types/date_time.h"
#include "common/types/guid.h"
#include "communication/contracts/marshalling.h"
#include "kcx/contract_repository.h"
#include "kcx/resizable_buffer.h"

namespace velmora::contracts_testing {

using Bytes = std::vector<std::uint8_t>;

// "5C 04 00" -> {0x5C, 0x04, 0x00}
Bytes Hex(std::string_view text);
std::string ToHex(const Bytes& bytes);

// What a value writes.
template <class Write>
Bytes Encode(Write&& write) {
    kcx::ResizableBuffer buffer;
    kcx::AdvancedWriter writer(buffer);
    write(writer);
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// The answer to one call, as the caller receives it.
struct Outcome {
    int code = 0;
    std::string message;
    Bytes payload;  // the result framed by [22] .. [2A], or nothing
};

// Serves one call as the endpoint does: the contract by URI (code 1), the stateless
// instance, the contract's invoke function, and the error codes of the exceptions.
Outcome Serve(const kcx::ContractRepository& repository, const std::string& uri, const std::string& method,
              const Bytes& arguments);

// Runs a reading function over the bytes and reports its failure as a call's code and message.
// `consumed` receives how many bytes were read.
template <class Read>
Outcome ReadAsCall(const Bytes& bytes, Read&& read, std::size_t* consumed = nullptr);

// The code and message the endpoint makes of the exception being handled.
Outcome CurrentExceptionOutcome();

template <class Read>
Outcome ReadAsCall(const Bytes& bytes, Read&& read, std::size_t* consumed) {
    kcx::ResizableBuffer buffer;
    if (!bytes.empty()) {
        buffer.Write(bytes.data(), bytes.size());
        buffer.SetPosition(0);
    }
    kcx::AdvancedReader reader(buffer);
    try {
        read(reader);
    } catch (...) {
        return CurrentExceptionOutcome();
    }
    if (consumed != nullptr) {
        *consumed = buffer.GetPosition();
    }
    return {};
}

// Sets one scalar field of the message (or of a nested one) to a value made from the seed,
// so that a sample message is not empty.
void FillSample(google::protobuf::Message& message, int seed);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// A value of the kind that differs from the default and from other seeds.
template <class T>
T Sample(int seed) {
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return 0xA0B0C0D0u + static_cast<std::uint32_t>(seed);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return 0x1122334455667788ull + static_cast<std::uint64_t>(seed);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return -0x1122334455667788ll - seed;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "value-" + std::to_string(seed) + "-\xC3\xA9";
    } else if constexpr (std::is_same_v<T, common::Guid>) {
        common::Guid::Bytes bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(0x11 * (i + 1) + seed);
        }
        return common::Guid::FromBytes(bytes);
    } else if constexpr (std::is_same_v<T, common::DateTime>) {
        return common::DateTime(1'600'000'000 + seed, 123, true);
    } else if constexpr (std::is_same_v<T, std::vector<unsigned char>>) {
        return {0x00, 0xFF, static_cast<unsigned char>(seed)};
    } else if constexpr (IsOptional<T>::value) {
        return Sample<typename T::value_type>(seed);
    } else if constexpr (IsVector<T>::value) {
        return {Sample<typename T::value_type>(seed), Sample<typename T::value_type>(seed + 1)};
    } else {
        static_assert(std::is_base_of_v<google::protobuf::Message, T>, "no sample for this kind");
        T message;
        FillSample(message, seed);
        return message;
    }
}

bool SameMessage(const google::protobuf::Message& a, const google::protobuf::Message& b);

template <class T>
bool Same(const T& a, const T& b) {
    if constexpr (std::is_base_of_v<google::protobuf::Message, T>) {
        return SameMessage(a, b);
    } else if constexpr (IsOptional<T>::value) {
        return a.has_value() == b.has_value() && (!a || Same(*a, *b));
    } else if constexpr (IsVector<T>::value) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!Same(a[i], b[i])) {
                return false;
            }
        }
        return true;
    } else {
        return a == b;
    }
}

}  // namespace velmora::contracts_testing
