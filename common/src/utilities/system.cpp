#include "common/utilities/system.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/icmp.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "common/logger.h"
#include "common/process.h"
#include "common/string.h"

namespace common::utilities::system {
namespace {

const LogCategory kSystemCategory("CommonSystemUtilities");

constexpr std::size_t kMaxThreadNameLength = 15;
constexpr std::string_view kZeroMac = "00:00:00:00:00:00";

struct AddressListDeleter {
    void operator()(ifaddrs* list) const noexcept { ::freeifaddrs(list); }
};

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const noexcept { ::freeaddrinfo(list); }
};

std::string AddressText(const sockaddr* address) {
    std::array<char, INET6_ADDRSTRLEN> buffer{};
    const void* raw = address->sa_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    if (::inet_ntop(address->sa_family, raw, buffer.data(), buffer.size()) == nullptr) {
        return {};
    }
    return std::string(buffer.data());
}

std::string MacText(const sockaddr* address) {
    const auto* link = reinterpret_cast<const sockaddr_ll*>(address);
    const unsigned char* bytes = link->sll_addr;
    return fmt::format("{:02x}:{:02x}:{:02x}:{:02x}:{:02x}:{:02x}", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                       bytes[5]);
}

std::optional<boost::asio::ip::address> ParseAddress(std::string_view text) {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(std::string(text), error);
    if (error) {
        return std::nullopt;
    }
    return address;
}

}  // namespace

bool IsRoot() { return ::geteuid() == 0; }

std::string GetHostName() {
    std::array<char, 1024> buffer{};
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0) {
        return {};
    }
    return std::string(buffer.data());
}

std::string GetFQDN() {
    const std::string host = GetHostName();
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), "http", &hints, &found) != 0) {
        return host;
    }
    const std::unique_ptr<addrinfo, AddrInfoDeleter> results(found);

    std::set<std::string> names;
    for (const addrinfo* entry = results.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_canonname != nullptr) {
            names.insert(entry->ai_canonname);
        }
    }
    if (names.empty()) {
        return host;
    }
    if (names.size() > 1) {
        COMMON_LOG_WARNING(kSystemCategory, "Some of names will be skipped: {}",
                           string::Join(", ", std::vector<std::string>(names.begin(), names.end())));
    }
    return *names.begin();
}

std::vector<NetworkInterface> GetNetworkInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == -1) {
        COMMON_LOG_ERROR(kSystemCategory, "getifaddrs failed: {}", std::strerror(errno));
        return {};
    }
    const std::unique_ptr<ifaddrs, AddressListDeleter> owner(list);

    std::map<std::string, NetworkInterface> byName;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0 || entry->ifa_name == nullptr) {
            continue;
        }
        const bool up = (entry->ifa_flags & IFF_UP) != 0;
        auto [position, inserted] = byName.try_emplace(entry->ifa_name);
        NetworkInterface& record = position->second;
        if (inserted) {
            record.name = entry->ifa_name;
            record.isUp = up;
        } else {
            record.isUp = record.isUp && up;
        }
        // An entry without an address still tells the interface's name and up flag.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        switch (entry->ifa_addr->sa_family) {
            case AF_PACKET:
                record.macAddresses.push_back(MacText(entry->ifa_addr));
                break;
            case AF_INET:
            case AF_INET6: {
                std::string text = AddressText(entry->ifa_addr);
                if (!text.empty()) {
                    record.addresses.push_back(std::move(text));
                }
                break;
            }
            default:
                break;
        }
    }

    std::vector<NetworkInterface> interfaces;
    interfaces.reserve(byName.size());
    for (auto& [name, record] : byName) {
        interfaces.push_back(std::move(record));
    }
    return interfaces;
}

bool IsZeroMac(std::string_view mac) { return mac == kZeroMac; }

bool IsIPv4Address(std::string_view text) {
    const auto address = ParseAddress(text);
    return address && address->is_v4();
}

bool IsIPv6Address(std::string_view text) {
    const auto address = ParseAddress(text);
    return address && address->is_v6();
}

bool IsLocalhost(std::string_view text) {
    try {
        const auto address = boost::asio::ip::make_address(std::string(text));
        if (address.is_v4()) {
            return address.to_v4().to_bytes()[0] == 127;
        }
        return address.to_v6() == boost::asio::ip::address_v6::loopback();
    } catch (const std::exception& caught) {
        COMMON_LOG_ERROR(kSystemCategory, "Failed interpret string '{}' as ip address. Error: {}", text, caught.what());
        return false;
    }
}

std::optional<std::string> ResolveIPv4Address(std::string_view host) {
    boost::asio::io_context context;
    boost::asio::ip::icmp::resolver resolver(context);
    boost::system::error_code error;
    const auto results = resolver.resolve(boost::asio::ip::icmp::v4(), std::string(host), std::string(),
                                          boost::asio::ip::resolver_base::address_configured, error);
    if (error) {
        return std::nullopt;
    }
    for (const auto& entry : results) {
        const auto address = entry.endpoint().address();
        if (address.is_v4()) {
            return address.to_string();
        }
    }
    return std::nullopt;
}

bool IsCommandAvailable(std::string_view command) {
    using namespace std::chrono_literals;
    // "--" keeps a name that begins with "-" from being read as an option of "which".
    const ProcessResult result =
        Process::ExecAndWait("which", {"--", std::string(command)}, 10000ms, log_level::kTrace);
    return !result.timedOut && result.exitCode == 0 && string::Contains(result.output, command);
}

std::string GetCurrentThreadName() {
    std::array<char, kMaxThreadNameLength + 1> buffer{};
    const int error = ::pthread_getname_np(::pthread_self(), buffer.data(), buffer.size());
    if (error != 0) {
        COMMON_LOG_ERROR(kSystemCategory, "Cannot get thread name, error code: {}", error);
        return {};
    }
    return std::string(buffer.data());
}

bool SetCurrentThreadName(std::string_view name) {
    if (name.size() > kMaxThreadNameLength) {
        COMMON_LOG_INFO(kSystemCategory, "Thread name {} is too long, it'll be cut", name);
        name = name.substr(0, kMaxThreadNameLength);
    }
    const std::string cut(name);
    const int error = ::pthread_setname_np(::pthread_self(), cut.c_str());
    if (error != 0) {
        COMMON_LOG_ERROR(kSystemCategory, "Cannot set thread name '{}', error code: {}", cut, error);
        return false;
    }
    return true;
}

}  // namespace common::utilities::system
