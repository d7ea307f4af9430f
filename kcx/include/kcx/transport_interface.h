#pragma once

#include <kcx/completion.h>

#include <memory>
#include <string>

namespace kcx {

class ServantInterface;
class StreamInterface;
class CancellationFuture;

// The listening side of a transport.
class StreamServerInterface {
public:
    virtual ~StreamServerInterface() = default;
    virtual std::string GetName() const = 0;
    virtual void StopListen() = 0;
    virtual bool IsListening() const = 0;
    // Completes `handler` exactly once, on the servant's I/O thread, with the
    // accepted stream or the error.
    virtual void AcceptAsync(CompletionHandler<std::shared_ptr<StreamInterface>> handler) = 0;
};

// A factory of connections for one address.
class TransportInterface {
public:
    virtual ~TransportInterface() = default;
    virtual std::string GetPath() const = 0;
    // A connected stream on `servant`; blocks for the connect.
    virtual std::shared_ptr<StreamInterface> CreateStream(ServantInterface* servant,
                                                          std::shared_ptr<CancellationFuture> cancellation) const = 0;
    // A server listening on the address.
    virtual std::shared_ptr<StreamServerInterface> CreateServer(ServantInterface* servant) const = 0;
};

}  // namespace kcx
