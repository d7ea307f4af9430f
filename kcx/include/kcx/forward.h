#pragma once

// Names that the transport layer refers to but that live in higher layers.
namespace kcx {

class Invoker;
class CancellationObject;
class CancellationFuture;
class ServantInterface;
class LoggerInterface;
class IoDeviceInterface;
class StreamInterface;
class StreamServerInterface;
class TransportInterface;
class ResizableBuffer;
class ChannelPacket;
struct ChannelInfo;
class ChannelRoleInterface;

}  // namespace kcx
