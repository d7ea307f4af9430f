#pragma once

// What the kcx handshake targets share: one servant for the whole run (its I/O thread
// delivers the stream completions) and an in-memory stream that delivers the fuzz input as
// the peer's bytes, then the end of the connection.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "support/scripted_stream.h"
#include "support/test_servant.h"

namespace velmora::fuzz {

inline kcx::testing::TestServant& SharedServant() {
  // Never destroyed: libFuzzer leaves through exit(), while inputs may still be in flight.
  static auto* servant = new kcx::testing::TestServant();
  return *servant;
}

inline std::shared_ptr<kcx::testing::ScriptedStream> PeerSends(const std::uint8_t* data, std::size_t size) {
  auto stream = std::make_shared<kcx::testing::ScriptedStream>(&SharedServant());
  stream->Feed(std::string_view(reinterpret_cast<const char*>(data), size));
  stream->EndInput();
  return stream;
}

}  // namespace velmora::fuzz
