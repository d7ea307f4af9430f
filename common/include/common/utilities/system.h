#pragma once

// Questions to the operating system about the machine and the process.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::utilities::system {

struct NetworkInterface {
    std::string name;
    bool isUp = false;                      // every entry of this name had the up flag
    std::vector<std::string> addresses;     // IPv4 and IPv6 texts (IPv6 without a scope), as listed
    std::vector<std::string> macAddresses;  // "xx:xx:xx:xx:xx:xx", lower case
};

// The effective user is root.
bool IsRoot();
std::string GetHostName();
// The canonical name of the host; the plain host name when it does not resolve.
std::string GetFQDN();
// Every interface except loopback ones, in name order; empty when the list cannot be read.
std::vector<NetworkInterface> GetNetworkInterfaces();

bool IsZeroMac(std::string_view mac);
bool IsIPv4Address(std::string_view text);
bool IsIPv6Address(std::string_view text);
// 127.x.x.x or ::1; a text that is no address gives false (and an error record).
bool IsLocalhost(std::string_view text);
// The host's first IPv4 address, or nothing when the name does not resolve.
std::optional<std::string> ResolveIPv4Address(std::string_view host);

// Whether "which" finds the command (blocks for up to 10 seconds).
bool IsCommandAvailable(std::string_view command);

// Thread names have at most 15 characters; a longer name is cut (and logged).
std::string GetCurrentThreadName();
bool SetCurrentThreadName(std::string_view name);

}  // namespace common::utilities::system
