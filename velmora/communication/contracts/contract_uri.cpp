/*
 * Builds a contract's URI by appending the interface name to a fixed prefix, without adding a
 * separator or escaping.
 */
#include <string>
#include <string_view>

#include "communication/contracts/contract_methods.h"

namespace velmora::communication::contracts {

std::string MakeContractUri(std::string_view interfaceName) {
  static constexpr std::string_view kPrefix = "kcx://zandrel.com/OrluVelmora/";
  std::string uri(kPrefix);
  uri.append(interfaceName);
  return uri;
}

}  // namespace velmora::communication::contracts
