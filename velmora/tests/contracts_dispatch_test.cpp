// Calls of the seven contracts through the contract repository: registration, how a method
// is found, and the failures answering with their codes. Every method of every contract is
// called in contracts_{job,server,restore}_methods_test.cpp, the method tables are checked in
// contracts_method_tables_test.cpp.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "communication/contracts/contract_scopes.h"
#include "support/contract_mocks.h"
#include "support/contract_testing.h"

namespace velmora::communication::contracts {
namespace {

using contracts_testing::Hex;
using contracts_testing::Outcome;
using contracts_testing::Serve;
using contracts_testing::ToHex;
using ::testing::StrictMock;

// Every contract served by a strict mock, so that a call reaching the wrong method fails the test.
struct MockedContracts {
    // Registered in the constructor, so each test starts with all seven contracts served by fresh
    // strict mocks.
    MockedContracts() { RegisterContractScopes(repository, mocks.Scopes()); }

    contracts_testing::StrictMocks mocks;
    kcx::ContractRepository repository;
};

TEST(ContractRegistrationTest, RegistersTheSevenContractsUnderTheirUris) {
    kcx::ContractRepository repository;
    RegisterContractScopes(repository, contracts_testing::StrictMockScopes());
    for (const char* name : {"IJobScope", "IBackupServerScope", "INimbrelScope", "IFlrScope", "IJobSessionScope",
                             "IOtherScopes", "IRepositoryScope"}) {
        // Each URI is a common prefix followed by the interface name.
        const auto contract = repository.Find(std::string("kcx://zandrel.com/OrluVelmora/") + name);
        ASSERT_TRUE(contract) << name;
        EXPECT_EQ(contract->type, kcx::Contract::Type::Stateless);
        // Every contract is stateless and names no release method.
        EXPECT_TRUE(contract->releaseMethod.empty());
    }
}

TEST(ContractRegistrationTest, RegisteringAgainServesTheNewObjects) {
    MockedContracts contracts;
    auto newer = std::make_shared<StrictMock<contracts_testing::MockJobScope>>();
    ContractScopes scopes = contracts.mocks.Scopes();
    scopes.job = newer;
    // Only the job scope changes; FindAll must now reach the newer mock and not the first one.
    RegisterContractScopes(contracts.repository, scopes);
    EXPECT_CALL(*newer, FindAll()).WillOnce(::testing::Return(std::vector<common::Guid>()));
    const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), "FindAll", {});
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    // Compared as hex text, so a mismatch shows the differing bytes.
    EXPECT_EQ(ToHex(outcome.payload), "22 5C 27 00 2A");
}

TEST(ContractRegistrationTest, AMissingObjectRegistersNothing) {
    kcx::ContractRepository repository;
    ContractScopes scopes = contracts_testing::StrictMockScopes();
    scopes.repository.reset();
    EXPECT_THROW(RegisterContractScopes(repository, scopes), std::invalid_argument);
    // Besides the throw, the job contract is not registered either.
    EXPECT_FALSE(repository.Find(IJobScope::ContractName()));
}

// These bytes must decode to kGuid: the tests expect the mocks to be called with kGuid when they
// are sent.
const std::string kGuidArgument = "26 69 21 DA C6 5A 97 65 48 9E 10 F4 B4 53 FB 98 1B";
const common::Guid kGuid = *common::Guid::TryParse("c6da2169-975a-4865-9e10-f4b453fb981b");

TEST(ContractDispatchTest, AMethodNameIsFoundOnlyInItsOwnContractAndExactly) {
    MockedContracts contracts;  // strict: no method may be reached
    // Names differing in case or by a trailing space, the empty name, and names that the test's
    // title puts in other contracts all answer code 3 with the same message.
    for (const char* method : {"find", "FIND", "Find ", "", "MountOib", "GetOibsForRestore"}) {
        const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), method, Hex(kGuidArgument));
        EXPECT_EQ(outcome.code, 3) << method;
        EXPECT_EQ(outcome.message, "Cannot find the requested contract method.") << method;
    }
}

TEST(ContractDispatchTest, AUriDifferingInCaseFindsNoContract) {
    MockedContracts contracts;
    // Each part of the URI matches case-sensitively, and a bare interface name finds nothing;
    // every case answers code 1 with a message naming the URI.
    for (const std::string uri : {"kcx://zandrel.com/OrluVelmora/IjobScope", "kcx://Zandrel.com/OrluVelmora/IJobScope",
                                  "kcx://zandrel.com/orluvelmora/IJobScope", "IJobScope"}) {
        const Outcome outcome = Serve(contracts.repository, uri, "FindAll", {});
        EXPECT_EQ(outcome.code, 1) << uri;
        EXPECT_EQ(outcome.message, "Cannot find the contract " + uri + ".");
    }
}

TEST(ContractDispatchTest, AnExceptionOfTheMethodAnswersMinusOneWithItsText) {
    MockedContracts contracts;
    EXPECT_CALL(*contracts.mocks.job, DeleteBackupJob(kGuid))
        .WillOnce(::testing::Throw(std::runtime_error("Job is running")));
    const Outcome outcome =
        Serve(contracts.repository, IJobScope::ContractName(), "DeleteBackupJob", Hex(kGuidArgument));
    EXPECT_EQ(outcome.code, -1);
    EXPECT_EQ(outcome.message, "Job is running");
    // An error carries no payload.
    EXPECT_TRUE(outcome.payload.empty());
}

TEST(ContractDispatchTest, ArgumentBytesAfterTheLastArgumentAreIgnored) {
    MockedContracts contracts;
    EXPECT_CALL(*contracts.mocks.job, DeleteBackupJob(kGuid));
    const Outcome outcome =
        Serve(contracts.repository, IJobScope::ContractName(), "DeleteBackupJob", Hex(kGuidArgument + " 18 01 61 FF"));
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    EXPECT_TRUE(outcome.payload.empty());  // no result: no payload at all
}

TEST(ContractDispatchTest, AnArgumentThatDoesNotDecodeNeverReachesTheMethod) {
    MockedContracts contracts;  // strict: any call fails the test
    struct Row {
        const char* method;
        std::string arguments;
        int code;
        std::string message;
    };
    // Each row fails while decoding: a wrong type or an unexpected null answers code 4, and
    // running out of bytes answers -1, each with its message.
    const Row rows[] = {
        {"DeleteBackupJob", "27", 4, "An unexpected null flag in the control field has been detected."},
        {"DeleteBackupJob", "18 01 61", 4, "The expected code type is Guid. The actual one is String."},
        {"DeleteBackupJob", "", -1, "Unexpected I/O device end"},
        // The first argument decodes, the second fails: the method is still not called.
        {"SetUserData", kGuidArgument + " 26", 4, "The expected code type is String. The actual one is Guid."},
        {"SetUserData", kGuidArgument + " 18 05 61", -1, "Unexpected I/O device end"},
        {"ResolveObjects", "5C 1D 03 5C 04 00 5C 04 00", -1, "Unexpected I/O device end"},
        {"CreateBackupJob", "5D 04", 4, "An unexpected null flag in the control field has been detected."},
    };
    for (const Row& row : rows) {
        // The strict mocks fail the test if any method is reached, so each row also proves that no
        // method ran.
        const Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), row.method, Hex(row.arguments));
        EXPECT_EQ(outcome.code, row.code) << row.method << " " << row.arguments;
        EXPECT_EQ(outcome.message, row.message) << row.method << " " << row.arguments;
    }
}

TEST(ContractDispatchTest, FindNFromTimeRefusesATimeSentAsAPlainInteger) {
    MockedContracts contracts;
    // The time argument is sent as a plain integer where a structure is expected, and the call is
    // refused before the method runs.
    const Outcome outcome = Serve(contracts.repository, IJobSessionScope::ContractName(), "FindNFromTime",
                                  Hex("0E 00 80 B5 F7 F5 7F 9F 08 10 05 00 00 00 00 00 00 00"));
    EXPECT_EQ(outcome.code, 4);
    EXPECT_EQ(outcome.message, "The expected code type is Structure. The actual one is SignedInt64.");
}

TEST(ContractDispatchTest, StartReadsNullOptionsAsTheEmptyMessageButStillRefusesANullJob) {
    MockedContracts contracts;
    agent::DTO::Backup::JobStartOptions received;
    // Set beforehand so that the size check below proves the method received the empty message.
    received.mutable_retries_enabled()->set_value(true);
    EXPECT_CALL(*contracts.mocks.job, Start(kGuid, ::testing::_))
        .WillOnce([&](common::Guid, const agent::DTO::Backup::JobStartOptions& options) {
            received = options;
            return kGuid;
        });
    Outcome outcome = Serve(contracts.repository, IJobScope::ContractName(), "Start", Hex(kGuidArgument + " 5D 04"));
    EXPECT_EQ(outcome.code, 0) << outcome.message;
    // Size zero: the null options reached the method as an empty message.
    EXPECT_EQ(received.ByteSizeLong(), 0u);
    EXPECT_EQ(ToHex(outcome.payload), "22 " + kGuidArgument + " 2A");

    // The same null in the Guid's place is refused with code 4: only the options accept null.
    outcome = Serve(contracts.repository, IJobScope::ContractName(), "Start", Hex("27 5D 04"));
    EXPECT_EQ(outcome.code, 4);
    EXPECT_EQ(outcome.message, "An unexpected null flag in the control field has been detected.");
}

TEST(ContractDispatchTest, EmptyResultsTravelAsNullOrAsEmptyLists) {
    MockedContracts contracts;
    EXPECT_CALL(*contracts.mocks.job, Find(kGuid)).WillOnce(::testing::Return(std::nullopt));
    EXPECT_CALL(*contracts.mocks.repository, Find(kGuid)).WillOnce(::testing::Return(std::nullopt));
    // FileReaderRead is expected with 0 for both of its numeric arguments.
    EXPECT_CALL(*contracts.mocks.flr, FileReaderRead(kGuid, kGuid, 0u, 0u))
        .WillOnce(::testing::Return(std::vector<unsigned char>()));
    EXPECT_CALL(*contracts.mocks.other, GetAllBackups())
        .WillOnce(::testing::Return(std::vector<agent::DTO::Backup::BackupInfo>()));

    // The expected payloads differ by result type: per the test's name, an empty optional travels
    // as null and an empty vector as an empty list.
    EXPECT_EQ(ToHex(Serve(contracts.repository, IJobScope::ContractName(), "Find", Hex(kGuidArgument)).payload),
              "22 27 2A");
    EXPECT_EQ(ToHex(Serve(contracts.repository, IRepositoryScope::ContractName(), "Find", Hex(kGuidArgument)).payload),
              "22 5D 04 2A");
    EXPECT_EQ(
        ToHex(Serve(contracts.repository, IFlrScope::ContractName(), "FileReaderRead",
                    Hex(kGuidArgument + " " + kGuidArgument + " 10 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00 00 00"))
                  .payload),
        "22 5C 04 00 2A");
    EXPECT_EQ(ToHex(Serve(contracts.repository, IOtherScopes::ContractName(), "GetAllBackups", {}).payload),
              "22 5C 1D 00 2A");
}

}  // namespace
}  // namespace velmora::communication::contracts
