/*
 * Runs the blocking handshake that opens a channel over a stream. The client sends its node type
 * byte, a protocol version byte and an XML request string. The host checks them and replies with a
 * four-byte zero prefix and an XML response string, either Ok with a fresh channel id or Error
 * with a code and message. The client skips the prefix and parses the response into ChannelInfo.
 * Perform picks the host or the client side from the role's node type and dynamic type.
 */
#include <kcx/basic_channel_handshake.h>

#include <kcx/basic_serialization.h>
#include <kcx/detail/format.h>
#include <kcx/resizable_buffer.h>
#include <kcx/stream_interface.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/stream.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cctype>
#include <limits>
#include <stdexcept>

namespace kcx {

namespace {

// First argument to every ResizableBuffer this file builds for an outgoing message.
constexpr std::size_t kMessageCapacity = 64;

// Element and attribute names of the peer's texts match in any case.
boost::property_tree::iptree ParseXml(std::string_view text) {
    boost::iostreams::stream<boost::iostreams::array_source> in(text.data(), text.size());
    boost::property_tree::iptree tree;
    boost::property_tree::read_xml(in, tree);
    return tree;
}

// Leading white space skipped, reading stops at the first non-digit, no
// digits give 0.
std::int32_t ParseLeadingDecimal(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::int64_t value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        value = value * 10 + (text[pos] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Status and attribute names are compared in lower case, so "Ok", "OK" and "ok" all match.
std::string Lower(std::string text) {
    boost::algorithm::to_lower(text);
    return text;
}

void WriteMessage(StreamInterface& stream, const ResizableBuffer& buffer) {
    // Writes the whole buffer from its start, whatever its position.
    stream.Write(buffer.GetData(), buffer.GetSize());
}

}  // namespace

std::string_view ToString(NodeType type) {
    switch (type) {
        case NodeType::Host:
            return "Host";
        case NodeType::Connector:
            return "Connector";
        case NodeType::Router:
            return "Router";
        case NodeType::Receiver:
            return "Receiver";
        case NodeType::Transmitter:
            return "Transmitter";
    }
    return "Unknown";
}

std::string_view ToString(ConnectionType type) {
    switch (type) {
        case ConnectionType::Normal:
            return "Normal";
        case ConnectionType::Multiplexed:
            return "Multiplexed";
    }
    return "Unknown";
}

std::string ToString(const ChannelInfo& info) {
    return detail::Format("node_type={}({}), protocol_version={}, channel_id={}", ToString(info.nodeType),
                          static_cast<int>(info.nodeType), info.protocolVersion, types::ToString(info.channelId));
}

// Receiver, gate and timeout are shown only for Connector or Transmitter roles that really derive
// from AbstractClientChannelRole. Any other role prints just its type.
std::string ToString(const ChannelRoleInterface& role) {
    const auto type = role.GetNodeType();
    if (type == NodeType::Connector || type == NodeType::Transmitter) {
        if (const auto* client = dynamic_cast<const AbstractClientChannelRole*>(&role)) {
            return detail::Format("node_type={}({}), receiver_name='{}', gate_name='{}', gate_timeout={}",
                                  ToString(type), static_cast<int>(type), client->GetReceiverName(),
                                  client->GetGateName(), client->GetGateTimeout());
        }
    }
    return detail::Format("node_type={}({})", ToString(type), static_cast<int>(type));
}

const std::string& AbstractClientChannelRole::DefaultReceiverName() {
    static const std::string name = "Default";
    return name;
}

const std::string& AbstractClientChannelRole::DefaultGateName() {
    static const std::string name = "Default";
    return name;
}

// The root is Connector, and ParseRequest reads connector.endpoint.version from it; the tree is
// case-insensitive, so that key finds it.
std::string BasicChannelHandshake::MakeRequestXml(const AbstractClientChannelRole& role) {
    std::string xml;
    xml += "<Connector>";
    xml += "<connectTo receiver='" + role.GetReceiverName() + "'>";
    xml += "<gate name='" + role.GetGateName() + "' timeout='" + std::to_string(role.GetGateTimeout()) + "'/>";
    xml += "</connectTo>";
    xml += "<endpoint><version>" + std::to_string(ProtocolVersion) + "</version></endpoint>";
    xml += "<connectionType>" + std::string(ToString(role.GetConnectionType())) + "</connectionType>";
    xml += "</Connector>";
    return xml;
}

// Both attributes are read back by ParseResponse through their lowercased names, channelid and
// protocolversion.
std::string BasicChannelHandshake::MakeOkResponseXml(const types::Guid& channelId) {
    return "<Response status='Ok'><attributes><attr name='channelId' value='" + types::ToString(channelId) +
           "'/><attr name='protocolVersion' value='" + std::to_string(ProtocolVersion) + "'/></attributes></Response>";
}

std::string BasicChannelHandshake::MakeErrorResponseXml(const HandshakeError& error) {
    return "<Response status='Error'><attributes><attr name='code' value='" + std::to_string(error.GetCode()) +
           "'/><attr name='message' value='" + error.GetMessage() + "'/></attributes></Response>";
}

BasicChannelHandshake::Response BasicChannelHandshake::ParseResponse(std::string_view text) const {
    try {
        const auto tree = ParseXml(text);
        // A missing status attribute throws from get, and the catch below turns that into
        // HandshakeError -1.
        const auto status = Lower(tree.get<std::string>("response.<xmlattr>.status"));
        if (status == "error") {
            // The code stays -1 and the message empty when the peer's Error response omits them.
            std::int32_t code = -1;
            std::string message;
            if (const auto attributes = tree.get_child_optional("response.attributes")) {
                for (const auto& [key, child] : *attributes) {
                    const auto name = Lower(child.get<std::string>("<xmlattr>.name"));
                    if (name == "code") {
                        code = child.get<std::int32_t>("<xmlattr>.value");
                    } else if (name == "message") {
                        message = child.get<std::string>("<xmlattr>.value");
                    }
                }
            }
            KCX_THROW(HandshakeError(code, std::move(message)));
        }
        // This runtime_error is caught below and becomes HandshakeError -1, with the status text
        // inside the diagnostic.
        if (status != "ok") {
            KCX_THROW(std::runtime_error(
                detail::Format("The unexpected status has been received during the handshake operation. {}", status)));
        }
        Response response;
        // Unknown attribute names are skipped. A missing channelId leaves the Response default,
        // while a missing attributes element throws and is converted below.
        for (const auto& [key, child] : tree.get_child("response.attributes")) {
            const auto name = Lower(child.get<std::string>("<xmlattr>.name"));
            if (name == "channelid") {
                response.channelId = types::Guid::Parse(child.get<std::string>("<xmlattr>.value"));
            } else if (name == "protocolversion") {
                response.protocolVersion = ParseLeadingDecimal(child.get<std::string>("<xmlattr>.value"));
            }
        }
        return response;
    } catch (const HandshakeError&) {
        throw;
    } catch (const std::exception& error) {
        KCX_THROW(HandshakeError(-1, "Invalid xml response.\n" + DiagnosticText(error)));
    }
}

BasicChannelHandshake::Request BasicChannelHandshake::ParseRequest(std::string_view text) const {
    std::string version;
    try {
        // Only the version is read; any other part of the request is not checked here.
        version = ParseXml(text).get<std::string>("connector.endpoint.version");
    } catch (const std::exception&) {
        KCX_THROW(HandshakeError(-1, "Invalid xml request"));
    }
    return Request{ParseLeadingDecimal(version)};
}

ChannelInfo BasicChannelHandshake::Perform(StreamInterface& stream, const ChannelRoleInterface* role) {
    // A null role, or a role whose dynamic type does not fit its node type, reaches the throw
    // below.
    if (role != nullptr) {
        switch (role->GetNodeType()) {
            case NodeType::Host:
                if (const auto* host = dynamic_cast<const HostChannelRole*>(role)) {
                    return HostPerform(stream, *host);
                }
                break;
            case NodeType::Connector:
            case NodeType::Transmitter:
                if (const auto* client = dynamic_cast<const AbstractClientChannelRole*>(role)) {
                    return ClientPerform(stream, *client);
                }
                break;
            default:
                break;
        }
    }
    KCX_THROW(std::runtime_error("The local node type is invalid."));
}

ChannelInfo BasicChannelHandshake::ClientPerform(StreamInterface& stream, const AbstractClientChannelRole& role) {
    ResizableBuffer request(kMessageCapacity, 0);
    BasicWriter writer(request);
    // The node type and version are truncated to one byte each. HostPerform reads them back as
    // bytes, before the XML.
    writer.WriteInteger(static_cast<std::uint8_t>(role.GetNodeType()));
    writer.WriteInteger(static_cast<std::uint8_t>(ProtocolVersion));
    writer.WriteString(MakeRequestXml(role));
    WriteMessage(stream, request);

    BasicReader reader(stream);
    // Skips the four-byte zero prefix that HostPerform writes before its response string.
    std::uint8_t reserved[4];
    reader.ReadBytes(reserved, sizeof(reserved));
    const auto response = ParseResponse(reader.ReadString());

    ChannelInfo info;
    // The remote side is taken to be a Host for a Connector, and a Router for a Transmitter.
    info.nodeType = role.GetNodeType() == NodeType::Connector ? NodeType::Host : NodeType::Router;
    info.protocolVersion = response.protocolVersion;
    info.channelId = response.channelId;
    return info;
}

ChannelInfo BasicChannelHandshake::HostPerform(StreamInterface& stream, const HostChannelRole& /*role*/) {
    BasicReader reader(stream);
    const auto remoteType = static_cast<NodeType>(reader.ReadInteger<std::uint8_t>());
    const auto remoteVersion = reader.ReadInteger<std::uint8_t>();
    // This early refusal throws without writing a response, so the client gets no Error XML for
    // it.
    if (remoteVersion <= 2) {
        KCX_THROW(HandshakeError(3, detail::Format("Unsupported remote protocol version {}", int{remoteVersion})));
    }

    ResizableBuffer response(kMessageCapacity, 0);
    BasicWriter writer(response);
    // The zero prefix is written before either response, so both Ok and Error replies carry it.
    writer.WriteInteger(std::uint32_t{0});
    // After writing the Error response, KCX_THROW leaves the function, so nothing after a refuse
    // call runs for a refused peer.
    auto refuse = [&](const HandshakeError& error) {
        writer.WriteString(MakeErrorResponseXml(error));
        WriteMessage(stream, response);
        KCX_THROW(error);
    };

    // This check runs before the request string is read, so a refused non-Connector peer's XML is
    // left unread on the stream.
    if (remoteType != NodeType::Connector) {
        refuse(HandshakeError(2, detail::Format("Unexpected remote node type {}({})", ToString(remoteType),
                                                static_cast<int>(remoteType))));
    }
    const auto request = ParseRequest(reader.ReadString());
    // The version is checked a second time in the XML, and info takes the XML value, not the
    // header byte.
    if (request.protocolVersion <= 2) {
        refuse(
            HandshakeError(3, detail::Format("Unsupported remote protocol version {} (xml)", request.protocolVersion)));
    }

    ChannelInfo info;
    info.nodeType = remoteType;
    info.protocolVersion = request.protocolVersion;
    // A new channel id is made for every successful handshake and sent to the client in the Ok
    // response.
    info.channelId = types::Guid::NewGuid();
    writer.WriteString(MakeOkResponseXml(info.channelId));
    WriteMessage(stream, response);
    return info;
}

}  // namespace kcx
