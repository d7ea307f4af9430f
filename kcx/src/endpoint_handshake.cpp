#include "kcx/endpoint_handshake.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>

#include <boost/exception/diagnostic_information.hpp>

#include "kcx/abstract_stream.h"
#include "kcx/advanced_serialization.h"
#include "kcx/blocking_virtual_stream.h"
#include "kcx/channel_dispatcher.h"
#include "kcx/channel_interface.h"
#include "kcx/channel_packet.h"
#include "kcx/detail/log.h"
#include "kcx/exceptions.h"
#include "kcx/serialization/std_map.h"
#include "kcx/virtual_stream_dispatcher.h"

namespace kcx {
namespace {

constexpr std::uint32_t kEndOfHandshake = 1;
constexpr std::size_t kHeadRoom = 128;
// Tag bytes are fetched in steps, so a length announced by the peer allocates only what arrives.
constexpr std::size_t kTagReadStep = 64 * 1024;

// What the receive loop's handlers share with one run; it outlives the run when a receive
// completion is still queued.
struct HandshakeRun {
  std::mutex mutex;
  bool done = false;
  boost::promise<std::int32_t> promise;
  std::shared_ptr<BlockingVirtualStream> stream;

  void CloseStream() {
    try {
      if (stream) {
        stream->Close();
      }
    } catch (const std::exception&) {
    }
  }
  void Fail(const boost::exception_ptr& error) {
    try {
      promise.set_exception(error);
    } catch (const std::exception&) {
      // already settled
    }
  }
};

void SendEndOfHandshake(ChannelDispatcher& dispatcher, std::int32_t status, std::int32_t code,
                        const std::string& message) {
  const bool success = status == EndpointHandshakeInterface::Success;
  ResizableBuffer payload(success ? 4 : 0, kHeadRoom);
  BasicWriter writer(payload);
  writer.WriteInteger<std::int32_t>(status);
  if (!success) {
    writer.WriteInteger<std::int32_t>(code);
    if (code != 0) {
      writer.WriteString(message);
    }
  }
  dispatcher.SendPacket(ChannelPacket(ChannelPacket::Type::Handshake, std::move(payload), kEndOfHandshake, 0));
}

bool OnEndOfHandshake(HandshakeRun& run, ChannelPacket& packet, const std::shared_ptr<LoggerInterface>& logger,
                      const std::string& name) {
  if (run.done) {
    return false;
  }
  KCX_LOG(logger, 2, name, "received end-of-handshake packet");
  run.CloseStream();
  try {
    packet.payload.SetPosition(0);
    BasicReader reader(packet.payload);
    const auto status = reader.ReadInteger<std::int32_t>();
    if (status == EndpointHandshakeInterface::Success) {
      KCX_LOG(logger, 2, name, "end-of-handshake packet: success");
      run.promise.set_value(status);
    } else {
      const auto code = reader.ReadInteger<std::int32_t>();
      std::string message;
      if (code != 0) {
        reader >> message;
      }
      KCX_LOG(logger, 2, name, "end-of-handshake packet: error (code: {}, message: {})", code, message);
      run.promise.set_exception(KCX_ERROR_PTR(HandshakeError(code, message)));
    }
  } catch (const std::exception& e) {
    KCX_LOG(logger, 5, name, "endpoint handshake failed.\n{}", boost::diagnostic_information(e));
    run.Fail(boost::current_exception());
  }
  return false;
}

}  // namespace

void BasicEndpointHandshake::PerformClient(std::shared_ptr<ChannelInterface> channel,
                                           EndpointHandshakeContextPrivate& context,
                                           const EndpointHandshakeCallback& callback) {
  Perform(channel, [&context, &callback](StreamInterface& stream) {
    static const UserTagMap kNoTags;
    UserTagMap received = ExchangeUserTags(stream, context.localUserTags ? *context.localUserTags : kNoTags);
    if (context.remoteUserTags) {
      *context.remoteUserTags = std::move(received);
    }
    if (callback) {
      EndpointHandshakeContext visible{context.channelInfo, context.localUserTags, context.remoteUserTags};
      callback(stream, visible);
    }
  });
}

void BasicEndpointHandshake::PerformServer(std::shared_ptr<ChannelInterface> channel,
                                           EndpointHandshakeContextPrivate& context,
                                           const EndpointHandshakeCallback& callback) {
  // Both roles run the same procedure.
  PerformClient(std::move(channel), context, callback);
}

void BasicEndpointHandshake::Perform(const std::shared_ptr<ChannelInterface>& channel,
                                     const std::function<void(StreamInterface&)>& body) {
  auto dispatcher = std::make_shared<ChannelDispatcher>(channel);
  auto streamDispatcher = std::make_shared<VirtualStreamDispatcher>(dispatcher, ChannelPacket::Type::Handshake);
  auto run = std::make_shared<HandshakeRun>();
  run->stream = std::make_shared<BlockingVirtualStream>(0, streamDispatcher);
  run->stream->SetPartialReadEnabled(streamDispatcher->IsExtendedProtocol());
  run->stream->suppressDispose = true;
  auto outcome = run->promise.get_future();

  const std::shared_ptr<LoggerInterface> logger = dispatcher->GetLogger();
  const std::string name = run->stream->GetName();
  std::weak_ptr<HandshakeRun> weakRun = run;

  dispatcher->SetErrorHandler([weakRun](const boost::exception_ptr& error) {
    auto state = weakRun.lock();
    if (!state) {
      return;
    }
    std::lock_guard lock(state->mutex);
    if (!state->done) {
      state->Fail(error);
      state->CloseStream();
    }
  });
  dispatcher->SetPrereceiveHook([weakRun, logger, name](const std::shared_ptr<ChannelPacket>& packet) {
    if (packet->type == ChannelPacket::Type::Handshake && packet->subCode != kEndOfHandshake) {
      return true;  // virtual-stream traffic of the handshake stream
    }
    auto state = weakRun.lock();
    if (!state) {
      return false;
    }
    std::lock_guard lock(state->mutex);
    if (packet->type == ChannelPacket::Type::Handshake) {
      return OnEndOfHandshake(*state, *packet, logger, name);
    }
    if (!state->done) {
      const auto number = static_cast<int>(packet->type);
      KCX_LOG(logger, 5, name, "invalid packet type received during endpoint handshake (type={}({}))",
              ToString(packet->type), number);
      state->Fail(KCX_ERROR_PTR(std::runtime_error("non-handshake packet received (" + std::to_string(number) + ")")));
      state->CloseStream();
    }
    return false;
  });

  auto cleanUp = [&] {
    std::lock_guard lock(run->mutex);
    if (run->done) {
      return;
    }
    run->done = true;
    run->CloseStream();
    streamDispatcher->Stop();
    dispatcher->Stop();
    run->stream.reset();
  };  run->stream->Open();
  streamDispatcher->Start();
  dispatcher->Start();


  try {
    try {
      body(*run->stream);
    } catch (const HandshakeError& error) {
      SendEndOfHandshake(*dispatcher, Failure, error.GetCode(), error.GetMessage());
      throw;
    } catch (...) {
      // The run had already failed (a foreign packet, a broken channel) and closed the stream
      // under the body: the failure of the run is the cause worth reporting.
      if (outcome.is_ready() && outcome.has_exception()) {
        const boost::exception_ptr cause = outcome.get_exception_ptr();
        cleanUp();
        boost::rethrow_exception(cause);
      }
      throw;
    }
    SendEndOfHandshake(*dispatcher, Success, 0, std::string());
    outcome.get();
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
}

UserTagMap BasicEndpointHandshake::ExchangeUserTags(StreamInterface& stream, const UserTagMap& tags) {
  CompletionWaiter<std::size_t> waiter;
  KCX_LOG(stream.GetLogger(), 2, stream.GetName(), "sending user tags...");

  auto block = std::make_shared<ResizableBuffer>(256, kHeadRoom);
  BasicWriter lengthWriter(*block);
  lengthWriter.WriteInteger<std::int32_t>(0);
  if (!tags.empty()) {
    AdvancedWriter writer(*block);
    serialization::WriteStringMap(writer, &tags);
  }
  const std::size_t length = block->GetSize() - 4;
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    KCX_THROW(std::runtime_error("Cannot serialize user tags. The selected tags are too long."));
  }
  block->SetPosition(0);
  lengthWriter.WriteInteger<std::int32_t>(static_cast<std::int32_t>(length));
  block->SetPosition(0);
  // The handler keeps the block alive should the read below fail before the write ends.
  block->WriteToAsync(stream, block->GetSize(),
                      [block, done = waiter.GetHandler()](boost::future<std::size_t> written) {
                        done(std::move(written));
                      });

  KCX_LOG(stream.GetLogger(), 2, stream.GetName(), "receiving user tags...");
  std::int32_t size = 0;
  {
    std::uint8_t bytes[4];
    stream.ReadExactly(bytes, sizeof bytes);
    size = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
  }
  if (size < 0) {
    KCX_THROW(std::runtime_error("The user tags size is invalid."));
  }
  UserTagMap received;
  if (size > 0) {
    ResizableBuffer data(0, 0);
    std::size_t remaining = static_cast<std::size_t>(size);
    while (remaining > 0) {
      const std::size_t read = data.ReadFrom(stream, std::min(remaining, kTagReadStep));
      if (read == 0) {
        KCX_THROW(IoDeviceEndError());
      }
      remaining -= read;
    }
    data.SetPosition(0);
    AdvancedReader reader(data);
    serialization::ReadStringMap(reader, received, false);
  }
  waiter.Wait();
  return received;
}

}  // namespace kcx
