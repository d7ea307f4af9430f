/*
 * Checks BasicChannelHandshake byte for byte. A connector or transmitter writes its node type
 * byte, the protocol version byte and a length-prefixed XML request; a host answers with four zero
 * bytes and a length-prefixed XML response. Tests feed scripted bytes into a ScriptedStream and
 * compare what was written, run table-driven cases through ParseResponse and through the host's
 * refusal path, and finally run both sides over a real Unix socket pair with the connector on
 * another thread. Failures arrive as HandshakeError with a numeric code, which the tables expect
 * to be -1 for input that cannot be parsed.
 */
#include <kcx/basic_channel_handshake.h>
#include <kcx/basic_serialization.h>
#include <kcx/resizable_buffer.h>

#include "support/bytes.h"
#include "support/scripted_stream.h"
#include "support/test_servant.h"
#include "support/unix_socket_pair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace kcx {
namespace {

using testing::Content;
using ::testing::HasSubstr;
using testing::Hex;
using ::testing::StartsWith;

// This is the exact request the default connector role sends. Its 180 bytes determine the length
// prefix B4 01 expected below.
const std::string kRequestText =
    "<Connector><connectTo receiver='Default'><gate name='Default' timeout='30'/></connectTo><endpoint><version>6"
    "</version></endpoint><connectionType>Normal</connectionType></Connector>";
const std::string kChannelId = "00112233-4455-6677-8899-aabbccddeeff";

// A length-prefixed text as the handshake sends it.
std::string Framed(const std::string& text) {
    ResizableBuffer buffer;
    BasicWriter(buffer).WriteString(text);
    return Content(buffer);
}

// The same four zero bytes come before A7 01 in the host's own answer in HostAcceptsAConnector.
std::string Answer(const std::string& text) { return std::string(4, '\0') + Framed(text); }

// It has the same receiver, gate, time-out and connection type as the connector request; only the
// node type differs.
class TransmitterRole : public AbstractClientChannelRole {
public:
    TransmitterRole() : AbstractClientChannelRole("Default", "Default", 30, ConnectionType::Normal) {}
    NodeType GetNodeType() const override { return NodeType::Transmitter; }
};

// This node type is not one of the roles the handshake performs, so Perform must refuse it.
class ReceiverRole : public ChannelRoleInterface {
public:
    NodeType GetNodeType() const override { return NodeType::Receiver; }
};

class ChannelHandshakeTest : public ::testing::Test {
protected:
    std::shared_ptr<testing::ScriptedStream> stream_ = std::make_shared<testing::ScriptedStream>(&servant_, 5);
    testing::TestServant servant_;
    BasicChannelHandshake handshake_;
};

TEST_F(ChannelHandshakeTest, ConnectorSendsTheExactRequestAndReadsTheAcceptance) {
    EXPECT_EQ(kRequestText.size(), 180u);
    stream_->Feed(Answer(BasicChannelHandshake::MakeOkResponseXml(types::Guid::Parse(kChannelId))));
    const ConnectorChannelRole role;
    const auto info = handshake_.Perform(*stream_, &role);
    // 02 is the connector's node type, as ToString shows Connector(2), and 06 the protocol
    // version; then come the B4 01 length and the 180-byte text.
    EXPECT_EQ(stream_->GetWritten(), Hex("02 06 B4 01") + kRequestText);
    EXPECT_EQ(info.nodeType, NodeType::Host);
    EXPECT_EQ(info.protocolVersion, 6);
    EXPECT_EQ(ToString(info), "node_type=Host(1), protocol_version=6, channel_id=" + kChannelId);
    EXPECT_EQ(ToString(role), "node_type=Connector(2), receiver_name='Default', gate_name='Default', gate_timeout=30");
}

TEST_F(ChannelHandshakeTest, TransmitterTalksToARouter) {
    stream_->Feed(Answer(BasicChannelHandshake::MakeOkResponseXml(types::Guid::Parse(kChannelId))));
    const TransmitterRole role;
    const auto info = handshake_.Perform(*stream_, &role);
    // 05 is Transmitter(5), and a transmitter's peer is reported as Router rather than Host.
    EXPECT_EQ(stream_->GetWritten().substr(0, 2), Hex("05 06"));
    EXPECT_EQ(info.nodeType, NodeType::Router);
}

TEST_F(ChannelHandshakeTest, OtherRolesFailBeforeAnyIo) {
    const ReceiverRole role;
    try {
        handshake_.Perform(*stream_, &role);
        FAIL();
    } catch (const std::runtime_error& error) {
        // The role is checked before anything is written, so a refused role leaves the stream
        // untouched.
        EXPECT_STREQ(error.what(), "The local node type is invalid.");
    }
    EXPECT_EQ(stream_->GetWritten(), "");
    EXPECT_EQ(ToString(role), "node_type=Receiver(4)");
}

// Code 0 means the XML must be accepted, and text is then "version/guid". Any other code is the
// expected HandshakeError code, text is the start of what(), and contains must appear in it; an
// empty contains matches anything.
struct ResponseCase {
    std::string name;
    std::string xml;
    int code;          // 0 when accepted
    std::string text;  // accepted: "version/guid"; refused: the message's beginning
    std::string contains = {};
};

class ResponseParseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseParseTest, AcceptsOrRefuses) {
    const auto& param = GetParam();
    const BasicChannelHandshake handshake;
    try {
        const auto response = handshake.ParseResponse(param.xml);
        EXPECT_EQ(param.code, 0) << "accepted";
        EXPECT_EQ(std::to_string(response.protocolVersion) + "/" + types::ToString(response.channelId), param.text);
    } catch (const HandshakeError& error) {
        EXPECT_EQ(error.GetCode(), param.code);
        EXPECT_THAT(std::string(error.what()), StartsWith(param.text));
        EXPECT_THAT(std::string(error.what()), HasSubstr(param.contains));
    }
}

// Element names, attribute names and status values match without regard to case, and the version
// is read from its leading digits after spaces (' 12abc' gives 12). Missing attributes give
// version 0 and a nil guid. A refusal code may have spaces around it, but '7x' makes the XML
// invalid. Unknown status, a bad guid, truncated XML and a missing status all give code -1; so
// does an error status with no attributes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseParseTest,
    ::testing::Values(ResponseCase{"Ok",
                                   "<Response status='Ok'><attributes><attr name='channelId' value='" + kChannelId +
                                       "'/><attr name='protocolVersion' value='6'/></attributes></Response>",
                                   0, "6/" + kChannelId},
                      ResponseCase{"AnyCase",
                                   "<RESPONSE STATUS='OK'><Attributes><Attr NAME='CHANNELID' VALUE='" + kChannelId +
                                       "'/><attr name='ProtocolVersion' value=' 12abc'/></Attributes></RESPONSE>",
                                   0, "12/" + kChannelId},
                      ResponseCase{"NoVersion", "<Response status='ok'><attributes/></Response>", 0,
                                   "0/00000000-0000-0000-0000-000000000000"},
                      ResponseCase{"Refused",
                                   "<Response status='Error'><attributes><attr name='code' value=' 7 '/>"
                                   "<attr name='message' value='Gate closed'/></attributes></Response>",
                                   7, "Gate closed"},
                      ResponseCase{"RefusedWithoutAttributes", "<Response status='error'/>", -1, ""},
                      ResponseCase{"OtherStatus", "<Response status='Pending'><attributes/></Response>", -1,
                                   "Invalid xml response.\n",
                                   "The unexpected status has been received during the handshake operation. pending"},
                      ResponseCase{"BadCode",
                                   "<Response status='Error'><attributes><attr name='code' value='7x'/></attributes>"
                                   "</Response>",
                                   -1, "Invalid xml response.\n"},
                      ResponseCase{"BadGuid",
                                   "<Response status='Ok'><attributes><attr name='channelId' value='nope'/>"
                                   "</attributes></Response>",
                                   -1, "Invalid xml response.\n", "invalid uuid string"},
                      ResponseCase{"NotXml", "<Response status='Ok'", -1, "Invalid xml response.\n"},
                      ResponseCase{"NoStatus", "<Response/>", -1, "Invalid xml response.\n"}),
    [](const auto& info) { return info.param.name; });

// The host reads a connector's 02 06 request, reports the peer as Connector and creates a channel
// id. It answers with four zero bytes, then A7 01 and the 167-byte OK XML; 167 = 128 + 0x27, so
// the prefix is 0x27 with the high bit set, then 1.
TEST_F(ChannelHandshakeTest, HostAcceptsAConnector) {
    stream_->Feed(Hex("02 06") + Framed(kRequestText));
    const HostChannelRole role;
    const auto info = handshake_.Perform(*stream_, &role);
    EXPECT_EQ(info.nodeType, NodeType::Connector);
    EXPECT_EQ(info.protocolVersion, 6);
    const auto ok = BasicChannelHandshake::MakeOkResponseXml(info.channelId);
    EXPECT_EQ(ok.size(), 167u);
    EXPECT_EQ(stream_->GetWritten(), Hex("00 00 00 00 A7 01") + ok);
    EXPECT_EQ(ToString(role), "node_type=Host(1)");
}

// request is the raw bytes fed to the host, and answered says whether the host writes an error
// response before throwing.
struct HostRefusalCase {
    std::string name;
    std::string request;
    int code;
    std::string message;
    bool answered;
};

class HostRefusalTest : public ::testing::TestWithParam<HostRefusalCase> {};

TEST_P(HostRefusalTest, RefusesWithTheRightCodeAndAnswer) {
    testing::TestServant servant;
    auto stream = std::make_shared<testing::ScriptedStream>(&servant);
    stream->Feed(GetParam().request);
    const HostChannelRole role;
    try {
        BasicChannelHandshake().Perform(*stream, &role);
        FAIL() << "accepted";
    } catch (const HandshakeError& error) {
        EXPECT_EQ(error.GetCode(), GetParam().code);
        EXPECT_EQ(std::string(error.what()), GetParam().message);
        // When answered is set, the written bytes must equal the error response built from the
        // thrown error, framed like any response; otherwise nothing may be written.
        const auto expected =
            GetParam().answered ? Answer(BasicChannelHandshake::MakeErrorResponseXml(error)) : std::string();
        EXPECT_EQ(stream->GetWritten(), expected);
    }
}

// A wrong version byte or an unparsable request is refused without any answer. A non-connector
// node type (code 2) or an old version inside the XML (code 3) is answered with an error response.
// Both version checks use code 3 but give different texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostRefusalTest,
    ::testing::Values(
        HostRefusalCase{"OldVersionByte", Hex("02 02") + Framed(kRequestText), 3,
                        "Unsupported remote protocol version 2", false},
        HostRefusalCase{"NotAConnector", Hex("05 06") + Framed(kRequestText), 2,
                        "Unexpected remote node type Transmitter(5)", true},
        HostRefusalCase{"BadRequestXml", Hex("02 06") + Framed("<Connector>"), -1, "Invalid xml request", false},
        HostRefusalCase{"OldVersionInXml",
                        Hex("02 06") + Framed("<Connector><endpoint><version>2</version></endpoint></Connector>"), 3,
                        "Unsupported remote protocol version 2 (xml)", true}),
    [](const auto& info) { return info.param.name; });

// The refusal XML carries the code and message as attributes, and enum values without a name print
// as Unknown.
TEST(ChannelHandshakeTextTest, RefusalTextIsExact) {
    EXPECT_EQ(
        BasicChannelHandshake::MakeErrorResponseXml(HandshakeError(2, "Unexpected remote node type Transmitter(5)")),
        "<Response status='Error'><attributes><attr name='code' value='2'/><attr name='message' "
        "value='Unexpected remote node type Transmitter(5)'/></attributes></Response>");
    EXPECT_EQ(ToString(ConnectionType::Multiplexed), "Multiplexed");
    EXPECT_EQ(ToString(static_cast<ConnectionType>(7)), "Unknown");
    EXPECT_EQ(ToString(static_cast<NodeType>(0)), "Unknown");
}

class SocketHandshakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pair_ = testing::MakeUnixSocketPair(servant_, dir_.File("h.sock"));
        // 5000 ms time-outs on both directions keep a test from waiting for ever on a peer that
        // misbehaves.
        pair_.client->SetReadTimeout(5000);
        pair_.client->SetWriteTimeout(5000);
    }
    void TearDown() override { pair_.Shutdown(); }

    // Runs the connector side on its own thread, as the RPC client does.
    std::future<ChannelInfo> StartConnector() {
        // Both sides block on their I/O, so they cannot share the test thread. The future rethrows
        // the connector's exception from get().
        return std::async(std::launch::async, [this] {
            const ConnectorChannelRole role;
            return BasicChannelHandshake().Perform(*pair_.client, &role);
        });
    }

    testing::TempDir dir_;
    testing::TestServant servant_;
    testing::UnixSocketPair pair_;
};

TEST_F(SocketHandshakeTest, ConnectorAndHostAgree) {
    auto client = StartConnector();
    const HostChannelRole role;
    const auto host = BasicChannelHandshake().Perform(*pair_.peer, &role);
    const auto connector = client.get();
    // Both sides end with the same channel id, which the host creates, and it is not empty.
    EXPECT_EQ(connector.channelId, host.channelId);
    EXPECT_FALSE(connector.channelId.IsEmpty());
    EXPECT_EQ(connector.nodeType, NodeType::Host);
    EXPECT_EQ(host.nodeType, NodeType::Connector);
    EXPECT_EQ(connector.protocolVersion, 6);
}

struct PeerAnswerCase {
    std::string name;
    std::string answer;
    int code;
    std::string message;
};

class SocketPeerAnswerTest : public SocketHandshakeTest, public ::testing::WithParamInterface<PeerAnswerCase> {};

TEST_P(SocketPeerAnswerTest, ConnectorReportsTheHandshakeError) {
    auto client = StartConnector();
    // 184 is the 4 header bytes 02 06 B4 01 plus the 180 text bytes. The test plays the host by
    // hand and then writes the case's answer.
    std::string request(184, '\0');
    pair_.peer->ReadExactly(request.data(), request.size());
    EXPECT_EQ(request, Hex("02 06 B4 01") + kRequestText);
    pair_.peer->Write(GetParam().answer.data(), GetParam().answer.size());
    try {
        client.get();
        FAIL() << "accepted";
    } catch (const HandshakeError& error) {
        EXPECT_EQ(error.GetCode(), GetParam().code);
        EXPECT_THAT(std::string(error.what()), StartsWith(GetParam().message));
    }
}

// Malformed XML from the host gives code -1, while a refusal carries the host's own code and
// message through to the connector.
INSTANTIATE_TEST_SUITE_P(
    Answers, SocketPeerAnswerTest,
    ::testing::Values(
        PeerAnswerCase{"BadXml", Answer("<Response status='Ok'><attributes>"), -1, "Invalid xml response.\n"},
        PeerAnswerCase{"Refusal", Answer(BasicChannelHandshake::MakeErrorResponseXml(HandshakeError(9, "No gate"))), 9,
                       "No gate"}),
    [](const auto& info) { return info.param.name; });

// With 200 ms and a host that never answers, the connector's blocking read fails with the stream's
// time-out error, not with a HandshakeError.
TEST_F(SocketHandshakeTest, SilentPeerEndsInTheReadTimeout) {
    pair_.client->SetReadTimeout(200);
    auto client = StartConnector();
    EXPECT_THROW(client.get(), IoStreamOperationTimeoutError);
}

}  // namespace
}  // namespace kcx
