// System helpers. Nothing here needs a network or a name server: only loopback and
// numeric addresses are used.

#include "common/utilities/system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "helpers_log_capture.h"
#include "temp_directory.h"

namespace {

using common::testing::LogCapture;
using common::testing::TempDirectory;
namespace system = common::utilities::system;
namespace log_level = common::log_level;

// One address text with the three classifications expected of it.
struct AddressCase {
    std::string name;
    std::string text;
    bool isV4;
    bool isV6;
    bool isLocalhost;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ClassifiesTheText) {
    const AddressCase& row = GetParam();
    EXPECT_EQ(system::IsIPv4Address(row.text), row.isV4);
    EXPECT_EQ(system::IsIPv6Address(row.text), row.isV6);
    EXPECT_EQ(system::IsLocalhost(row.text), row.isLocalhost);
}

// Any 127.x.x.x counts as loopback. The IPv4-mapped form counts as IPv6 but not as localhost.
// "localhost" is a name, not an address, so all three checks are false for it.
INSTANTIATE_TEST_SUITE_P(Rows, AddressTest,
                         ::testing::Values(AddressCase{"Loopback", "127.0.0.1", true, false, true},
                                           AddressCase{"OtherLoopback", "127.1.2.3", true, false, true},
                                           AddressCase{"PrivateV4", "10.0.0.1", true, false, false},
                                           AddressCase{"V6Loopback", "::1", false, true, true},
                                           AddressCase{"MappedV4Loopback", "::ffff:127.0.0.1", false, true, false},
                                           AddressCase{"LinkLocalV6", "fe80::1", false, true, false},
                                           AddressCase{"HostName", "localhost", false, false, false},
                                           AddressCase{"Empty", "", false, false, false},
                                           AddressCase{"OctetOutOfRange", "256.1.1.1", false, false, false}),
                         [](const auto& info) { return info.param.name; });

// Only the prefix is matched, because the parse error text after "Error: " is not fixed.
TEST(IsLocalhost, TextThatIsNoAddressIsLogged) {
    LogCapture::Instance().Clear();
    EXPECT_FALSE(system::IsLocalhost("localhost"));
    const auto records = LogCapture::Instance().RecordsStartingWith(
        "CommonSystemUtilities.IsLocalhost: Failed interpret string 'localhost' as ip address. Error: ");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, log_level::kError);
}

// Only the exact six-group, colon-separated text counts. Five or seven groups, dashes, a nonzero
// last byte or an empty string are all false.
TEST(IsZeroMac, OnlyTheExactZeroAddress) {
    EXPECT_TRUE(system::IsZeroMac("00:00:00:00:00:00"));
    for (const char* other : {"00:00:00:00:00", "00:00:00:00:00:00:00", "00:00:00:00:00:01", "00-00-00-00-00-00", ""}) {
        EXPECT_FALSE(system::IsZeroMac(other)) << other;
    }
}

// The test is skipped when no address comes back; otherwise the numeric loopback must resolve to
// itself.
TEST(ResolveIPv4Address, NumericLoopbackResolvesToItself) {
    const auto address = system::ResolveIPv4Address("127.0.0.1");
    if (!address) {
        GTEST_SKIP() << "this machine has no IPv4 configured besides loopback";
    }
    EXPECT_EQ(*address, "127.0.0.1");
}

// Starting from an empty previous name, the strict less-than check proves the names are non-empty,
// sorted and unique. Addresses must be IPv4 or IPv6, not loopback, and carry no '%' zone suffix.
// MACs must be six lowercase hex pairs joined by colons.
TEST(GetNetworkInterfaces, ListsNamedNonLoopbackInterfacesWithWellFormedAddresses) {
    const std::regex mac("^([0-9a-f]{2}:){5}[0-9a-f]{2}$");
    std::set<std::string> names;
    std::string previous;
    for (const auto& entry : system::GetNetworkInterfaces()) {
        EXPECT_FALSE(entry.name.empty());
        EXPECT_NE(entry.name, "lo");
        EXPECT_LT(previous, entry.name) << "not in name order, or listed twice";
        previous = entry.name;
        for (const auto& address : entry.addresses) {
            EXPECT_TRUE(system::IsIPv4Address(address) || system::IsIPv6Address(address)) << address;
            EXPECT_FALSE(system::IsLocalhost(address)) << address;
            EXPECT_EQ(address.find('%'), std::string::npos) << address;
        }
        for (const auto& address : entry.macAddresses) {
            EXPECT_TRUE(std::regex_match(address, mac)) << address;
        }
    }
}

TEST(GetHostName, IsTheKernelsHostName) {
    std::string expected;
    // Reads only the first whitespace-delimited token of the kernel's host name file.
    std::ifstream("/proc/sys/kernel/hostname") >> expected;
    EXPECT_EQ(system::GetHostName(), expected);
}

// The renaming runs on its own thread so the test runner's thread keeps its name. Linux allows 15
// visible characters, so the 20-character name keeps its first 15. The call still returns true and
// writes one info record, while the short name writes none.
TEST(ThreadName, LongNamesAreCutToFifteenCharactersWithARecord) {
    std::thread([] {
        LogCapture::Instance().Clear();
        EXPECT_TRUE(system::SetCurrentThreadName("worker"));
        EXPECT_EQ(system::GetCurrentThreadName(), "worker");
        EXPECT_TRUE(LogCapture::Instance().RecordsStartingWith("CommonSystemUtilities.").empty());

        EXPECT_TRUE(system::SetCurrentThreadName("velmora-worker-01234"));
        EXPECT_EQ(system::GetCurrentThreadName(), "velmora-worker-");
        EXPECT_TRUE(LogCapture::Instance().Contains(
            log_level::kInfo,
            "CommonSystemUtilities.SetCurrentThreadName: Thread name velmora-worker-01234 is too long, it'll be cut"));
    }).join();
}

TEST(IsCommandAvailable, FindsInstalledCommandsOnly) {
    EXPECT_TRUE(system::IsCommandAvailable("sh"));
    EXPECT_FALSE(system::IsCommandAvailable("velmora-no-such-command"));
}

// A script named "-a" in a fresh directory is found only once that directory is on PATH. That
// shows the name is looked up as a command rather than read as an option. EXPECT does not return
// early, so PATH is always restored.
TEST(IsCommandAvailable, NameThatLooksLikeAnOptionIsLookedUpAsAName) {
    TempDirectory directory;
    const std::string program = directory.File("-a");
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    EXPECT_FALSE(system::IsCommandAvailable("-a"));

    const std::string oldPath = ::getenv("PATH");
    ::setenv("PATH", (oldPath + ":" + directory.Path().string()).c_str(), 1);
    EXPECT_TRUE(system::IsCommandAvailable("-a"));
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
