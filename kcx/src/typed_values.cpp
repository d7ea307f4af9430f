/*
 * Provides WriteValue and ReadValue overloads for strings, optional strings, string maps and
 * virtual streams. Optional strings and streams carry their null flag in a control field, and maps
 * delegate to the serialization helpers with null allowed. A stream is written as a negated id
 * valid on the call's dispatcher, plus a partial-read byte when that dispatcher uses the extended
 * protocol. It is read back as a newly opened NonBlockingVirtualStream.
 */
#include <kcx/serialization/typed_values.h>

#include <kcx/invoker.h>
#include <kcx/nonblocking_virtual_stream.h>
#include <kcx/virtual_stream_dispatcher.h>
#include "wire_integers.h"

namespace kcx {

void WriteValue(AdvancedWriter& writer, const std::string& value) { WriteValue(writer, std::string_view(value)); }

void WriteValue(AdvancedWriter& writer, const std::optional<std::string>& value) {
    writer.WriteCtrlField(!value.has_value(), TypeCode::String, false);
    if (value) {
        writer.WriteString(*value);
    }
}

void ReadValue(AdvancedReader& reader, std::optional<std::string>& value) {
    if (reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::String, false)) {
        value.reset();
        return;
    }
    std::string text;
    reader >> text;
    value = std::move(text);
}

void WriteValue(AdvancedWriter& writer, const serialization::StringMap& value) {
    serialization::WriteStringMap(writer, &value);
}

// Clearing first matters because ReadStringMap only adds entries; a null map on the wire therefore
// leaves value empty.
void ReadValue(AdvancedReader& reader, serialization::StringMap& value) {
    value.clear();
    serialization::ReadStringMap(reader, value, true);
}

void WriteValue(AdvancedWriter& writer, const std::shared_ptr<NonBlockingVirtualStream>& stream) {
    if (!stream) {
        writer.WriteCtrlField(true, TypeCode::UserStream, false);
        return;
    }
    const auto& target = writer.GetInvoker()->GetStreamDispatcher();
    writer.WriteCtrlField(false, TypeCode::UserStream, false);
    // A stream that already lives on the connection of the call needs no relay.
    const std::int32_t id =
        stream->GetDispatcher() == target ? stream->GetStreamId() : stream->EstablishTransit(target);
    writer.WriteInteger<std::uint32_t>(detail::NegateStreamId(id));
    if (target->IsExtendedProtocol()) {
        writer.WriteInteger<std::uint8_t>(stream->IsPartialReadEnabled() ? 1 : 0);
    }
}

void ReadValue(AdvancedReader& reader, std::shared_ptr<NonBlockingVirtualStream>& stream) {
    stream.reset();
    if (reader.CheckCtrlFieldAndGetIsNull(true, TypeCode::UserStream, false)) {
        return;
    }
    // The id is used as read, with no NegateStreamId applied on this side.
    const auto id = reader.ReadInteger<std::int32_t>();
    const auto& dispatcher = reader.GetInvoker()->GetStreamDispatcher();
    auto opened = std::make_shared<NonBlockingVirtualStream>(id, dispatcher);
    // The flag byte is present only under the extended protocol, as on the writing side, so both
    // ends must agree on the protocol or the following bytes shift.
    if (dispatcher->IsExtendedProtocol()) {
        opened->SetPartialReadEnabled(reader.ReadInteger<std::uint8_t>() != 0);
    }
    // stream is assigned only after Open returns, so if Open throws the caller's pointer stays
    // reset.
    opened->Open();
    stream = std::move(opened);
}

}  // namespace kcx
