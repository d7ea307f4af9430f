#pragma once

#include <kcx/transport_interface.h>

#include <memory>
#include <string>
#include <string_view>

namespace kcx {

// Connections over the Unix-domain stream socket at one path.
class UnixTransport : public TransportInterface {
public:
    // Stores the name unchecked.
    explicit UnixTransport(std::string fileName) : fileName_(std::move(fileName)) {}
    // std::logic_error "The file name is empty." for an empty name.
    static std::shared_ptr<UnixTransport> Make(std::string_view fileName);

    std::string GetPath() const override { return fileName_; }
    // The token is accepted for the contract; a connect cannot be cancelled.
    std::shared_ptr<StreamInterface> CreateStream(ServantInterface* servant,
                                                  std::shared_ptr<CancellationFuture> cancellation) const override;
    std::shared_ptr<StreamServerInterface> CreateServer(ServantInterface* servant) const override;

private:
    const std::string fileName_;
};

}  // namespace kcx
