#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/Uuid.h"

namespace agentclientlib {

// Where a block's bytes go when the caller holds the memory: called with the most bytes that
// will be written, it returns room for that many.
using ByteRoom = std::function<std::uint8_t*(std::size_t most)>;

// A file that the backup agent holds open for reading inside a mount. Every call but the
// two identifiers asks the backup agent; only status 200 succeeds.
class IRestFlrFileReaderScope {
public:
    virtual ~IRestFlrFileReaderScope() = default;

    virtual const CUuid& GetId() const = 0;
    virtual const CUuid& GetMounterId() const = 0;
    virtual std::string GetPath() = 0;
    virtual std::uint64_t GetSize() = 0;
    // The bytes the backup agent sends from `offset`, as many as it sends (not checked
    // against `size`).
    virtual std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t size) = 0;
    // The same bytes written straight into the room `place` gives (asked once, before any
    // byte is written); returns how many were written. On failure the room holds no block.
    virtual std::size_t ReadInto(std::uint64_t offset, std::uint64_t size, const ByteRoom& place);
    virtual bool IsOpened() = 0;
    virtual void Close() = 0;
};

class CRestFlrFileReaderScope : public CRestScope, public IRestFlrFileReaderScope {
public:
    CRestFlrFileReaderScope(const CUuid& id, const CUuid& mounterId,
                            const std::shared_ptr<internal::CRestClientData>& clientData);
    ~CRestFlrFileReaderScope() override;

    const CUuid& GetId() const override { return m_id; }
    const CUuid& GetMounterId() const override { return m_mounterId; }
    std::string GetPath() override;
    std::uint64_t GetSize() override;
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::uint64_t size) override;
    // The block's text is decoded into the room at once: no bytes of its own in between.
    std::size_t ReadInto(std::uint64_t offset, std::uint64_t size, const ByteRoom& place) override;
    bool IsOpened() override;
    void Close() override;

private:
    // The block as the backup agent answers it: a JSON array of byte values.
    std::string ReadText(std::uint64_t offset, std::uint64_t size);

    CUuid m_id;
    CUuid m_mounterId;
};

}  // namespace agentclientlib
