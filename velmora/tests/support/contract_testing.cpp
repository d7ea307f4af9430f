/*
 * Implements the contract-test helpers: hex text for byte strings, a call served the way the
 * endpoint serves it, the mapping from exceptions to a call's code and message, and
 * reflection-based filling of sample protobuf messages. Serve, like ReadAsCall in the header,
 * catches everything and passes the active exception to CurrentExceptionOutcome, so that function
 * only works inside a catch handler.
 */
#include "support/contract_testing.h"

#include <any>
#include <cstdio>
#include <stdexcept>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>

#include "kcx/exceptions.h"

namespace velmora::contracts_testing {

// Spaces are dropped before the digits are paired, so they need not fall between bytes: "5 C04"
// gives {0x5C, 0x04}, "5C 0" throws, and "" gives an empty vector.
Bytes Hex(std::string_view text) {
    Bytes bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits.push_back(c);
        }
    }
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Writes each byte as two uppercase digits, with single spaces between them and none at either
// end, so {0x5C, 0x04} gives "5C 04", which Hex reads back; an empty vector gives "".
std::string ToHex(const Bytes& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) {
            text.push_back(' ');
        }
        text += digits;
    }
    return text;
}

// Rethrows the exception being handled, so a call outside a catch handler ends the program. The
// handlers are tried in order: a kcx::RuntimeError keeps its own code, a serialization error gets
// 4 and any other std::exception gets -1; anything else propagates.
Outcome CurrentExceptionOutcome() {
    try {
        throw;
    } catch (const kcx::RuntimeError& error) {
        return {error.GetCode(), error.GetMessage(), {}};
    } catch (const kcx::SerializationError& error) {
        return {4, error.what(), {}};
    } catch (const std::exception& error) {
        return {-1, error.what(), {}};
    }
}

Outcome Serve(const kcx::ContractRepository& repository, const std::string& uri, const std::string& method,
              const Bytes& arguments) {
    kcx::ResizableBuffer input;
    // Empty arguments leave the input untouched; otherwise the buffer is rewound after writing, so
    // the reader starts at the first byte.
    if (!arguments.empty()) {
        input.Write(arguments.data(), arguments.size());
        input.SetPosition(0);
    }
    kcx::ResizableBuffer output;
    try {
        const auto contract = repository.Find(uri);
        if (!contract) {
            throw kcx::RuntimeError(1, "Cannot find the contract " + uri + ".");
        }
        // The factory gets a default Guid and so yields the contract's stateless instance; an
        // empty std::any becomes code 2.
        std::any instance = contract->factory(kcx::types::Guid());
        if (!instance.has_value()) {
            throw kcx::RuntimeError(2, "Cannot find the contract instance.");
        }
        kcx::AdvancedReader reader(input);
        kcx::AdvancedWriter writer(output);
        contract->invoke(nullptr, instance, method, reader, writer);
    } catch (...) {
        return CurrentExceptionOutcome();
    }
    Outcome outcome;
    // A successful call with no output gives code 0, an empty message and no payload; an output of
    // 3 bytes gives a 5-byte payload, with one control byte on each side.
    if (output.GetSize() > 0) {
        outcome.payload.push_back(kcx::MakeCtrlField(false, kcx::TypeCode::Structure, false));
        outcome.payload.insert(outcome.payload.end(), output.GetData(), output.GetData() + output.GetSize());
        outcome.payload.push_back(kcx::MakeCtrlField(false, kcx::TypeCode::StructureEnd, false));
    }
    return outcome;
}

namespace {

// Works in two passes. The first sets the earliest non-repeated scalar field of a handled type, in
// declaration order, and stops there; enum, float and double fields are not handled. Only if the
// first pass finds nothing does the second descend into non-repeated message fields in order,
// taking the first that succeeds.
bool FillScalar(google::protobuf::Message& message, int seed) {
    const auto* descriptor = message.GetDescriptor();
    const auto* reflection = message.GetReflection();
    using google::protobuf::FieldDescriptor;
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        if (field->is_repeated()) {
            continue;
        }
        switch (field->cpp_type()) {
            case FieldDescriptor::CPPTYPE_STRING:
                reflection->SetString(&message, field, "sample-" + std::to_string(seed));
                return true;
            case FieldDescriptor::CPPTYPE_INT32:
                // Adding 1 keeps seed 0 away from the default 0: seed 2 gives 3 here, and
                // "sample-2" for a string field.
                reflection->SetInt32(&message, field, seed + 1);
                return true;
            case FieldDescriptor::CPPTYPE_INT64:
                reflection->SetInt64(&message, field, seed + 1);
                return true;
            case FieldDescriptor::CPPTYPE_UINT32:
                reflection->SetUInt32(&message, field, static_cast<std::uint32_t>(seed + 1));
                return true;
            case FieldDescriptor::CPPTYPE_UINT64:
                reflection->SetUInt64(&message, field, static_cast<std::uint64_t>(seed + 1));
                return true;
            case FieldDescriptor::CPPTYPE_BOOL:
                reflection->SetBool(&message, field, true);
                return true;
            default:
                break;
        }
    }
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        if (!field->is_repeated() && field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE &&
            FillScalar(*reflection->MutableMessage(&message, field), seed)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void FillSample(google::protobuf::Message& message, int seed) {
    if (!FillScalar(message, seed)) {
        throw std::logic_error("no scalar field in " + message.GetTypeName());
    }
}

bool SameMessage(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    return google::protobuf::util::MessageDifferencer::Equals(a, b);
}

}  // namespace velmora::contracts_testing
