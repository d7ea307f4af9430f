// The holder of the enum scopes: every getter, the shared client state, and a scope that
// outlives the holder and its client.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/enums/RestEnumsScope.h"
#include "agentclientlib/scopes/ownership/RestOwnershipScope.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace enum_holder_scope_test {
namespace {

using testing::CScopeTest;

// Pairs a label with a callable that calls one getter. The label is streamed into every failing
// assertion of the loop below, so a broken getter is reported by its name.
struct SGetter {
    const char* name;
    // The scope the getter hands out, as its base.
    std::function<std::shared_ptr<CRestScope>(const CRestEnumsScope&)> get;
};

// #Name turns the argument into the label, and Get##Name##Scope pastes the method name, so
// ENUMS_HOLDER_GETTER(Month) calls holder.GetMonthScope(). Returning the result as a CRestScope
// pointer gives every entry the same std::function type.
#define ENUMS_HOLDER_GETTER(Name)                                                                                    \
    SGetter {                                                                                                        \
#Name,                                                                                                       \
            [](const CRestEnumsScope& holder) -> std::shared_ptr < CRestScope> { return holder.Get##Name##Scope(); } \
    }

// Written out here, not taken from the holder's own list, in the holder's order.
const std::vector<SGetter>& Getters() {
    // A function-local static, so the table is built once, on first use, and shared by every test.
    // The loop below checks the getters in this order.
    static const std::vector<SGetter> getters = {
        ENUMS_HOLDER_GETTER(AapProcessingType),
        ENUMS_HOLDER_GETTER(ArchivedLogsTruncationMode),
        ENUMS_HOLDER_GETTER(BackupJobMode),
        ENUMS_HOLDER_GETTER(DayOfWeek),
        ENUMS_HOLDER_GETTER(Month),
        ENUMS_HOLDER_GETTER(SennightOfMonth),
        ENUMS_HOLDER_GETTER(DbBackupEncryptionState),
        ENUMS_HOLDER_GETTER(DbSortType),
        ENUMS_HOLDER_GETTER(IndexingType),
        ENUMS_HOLDER_GETTER(JobCompressionLevel),
        ENUMS_HOLDER_GETTER(JobSessionLogSeverity),
        ENUMS_HOLDER_GETTER(JobSessionState),
        ENUMS_HOLDER_GETTER(JobSessionType),
        ENUMS_HOLDER_GETTER(KbBlockSize),
        ENUMS_HOLDER_GETTER(MySQLAuthType),
        ENUMS_HOLDER_GETTER(NetworkShareType),
        ENUMS_HOLDER_GETTER(OibAlgorithm),
        ENUMS_HOLDER_GETTER(OwnershipMode),
        ENUMS_HOLDER_GETTER(OwnershipType),
        ENUMS_HOLDER_GETTER(PostgreSQLAuthType),
        ENUMS_HOLDER_GETTER(RepositoryType),
        ENUMS_HOLDER_GETTER(ScheduleType),
        ENUMS_HOLDER_GETTER(SnapshotMode),
        ENUMS_HOLDER_GETTER(UserProfileElement),
        ENUMS_HOLDER_GETTER(WeekDayNumber),
        ENUMS_HOLDER_GETTER(FlrFileType),
        ENUMS_HOLDER_GETTER(StartJobResult),
        ENUMS_HOLDER_GETTER(ObjectStorageType),
        ENUMS_HOLDER_GETTER(GfsFlagType),
        ENUMS_HOLDER_GETTER(HealthCheckType),
        ENUMS_HOLDER_GETTER(VolumeBackupObjectType),
    };
    return getters;
}
#undef ENUMS_HOLDER_GETTER

class EnumsHolderTest : public CScopeTest {};

TEST_F(EnumsHolderTest, EveryGetterHandsOutOneScopeOnTheClientsState) {
    const auto holder = Client().GetEnumsScope();
    ASSERT_TRUE(holder);
    EXPECT_EQ(Client().GetEnumsScope(), holder);
    // The very client state every other scope of the client holds, not a copy of it.
    const auto* clientData = Client().GetOwnershipScope()->GetClientData().get();
    EXPECT_EQ(holder->GetClientData().get(), clientData);
    // Counts the ENUMS_HOLDER_GETTER lines above. An added or dropped line fails here until the
    // number is changed with it.
    ASSERT_EQ(Getters().size(), 31u);
    std::vector<const CRestScope*> seen;
    for (const auto& getter : Getters()) {
        const auto scope = getter.get(*holder);
        ASSERT_TRUE(scope) << getter.name;
        // A second call must hand back the very same object, so a getter that built a new scope on
        // each call would fail here.
        EXPECT_EQ(getter.get(*holder), scope) << getter.name << " is not stable";
        EXPECT_EQ(scope->GetClientData().get(), clientData) << getter.name;
        // Each scope is compared with all earlier ones, so if two getters return one object, the
        // failure names the later getter.
        for (const auto* other : seen) EXPECT_NE(other, scope.get()) << getter.name << " is shared";
        seen.push_back(scope.get());
    }
    // Getting the holder and all of its scopes must not have reached the fake agent.
    EXPECT_TRUE(Sent().empty()) << "building the scopes sent requests";
}

TEST_F(EnumsHolderTest, AScopeOutlivesItsHolderAndClient) {
    SRestConnectionInfo info;
    info.clientId = CUuid::Generate();
    // Built on the heap so that client.reset() can destroy it partway through the test while the
    // sort scope is still held.
    auto client = std::make_unique<CRestClient>(info, Agent().Port(), Log());
    std::weak_ptr<CRestEnumsScope> holder = client->GetEnumsScope();
    const auto sort = client->GetEnumsScope()->GetDbSortTypeScope();
    client.reset();
    // The holder is gone although the sort scope is still alive, so a scope keeps no owning
    // reference to its holder.
    EXPECT_TRUE(holder.expired());

    Forget();
    AnswerText("GET", "/enums/db-sort-type/Desc/to-str", 200, R"("desc")");
    // The scope still reaches the agent after both holder and client are gone. The one request
    // counted is the one this call sent.
    EXPECT_EQ(sort->ToStr(EDbSortType::Desc), "desc");
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(EnumsHolderTest, EveryClientHasItsOwnHolder) {
    SRestConnectionInfo info;
    info.clientId = CUuid::Generate();
    CRestClient other(info, Agent().Port(), Log());
    // A second client with its own id gets its own holder and its own scopes, so holders are kept
    // per client.
    EXPECT_NE(other.GetEnumsScope(), Client().GetEnumsScope());
    EXPECT_NE(other.GetEnumsScope()->GetDbSortTypeScope(), Client().GetEnumsScope()->GetDbSortTypeScope());
}

}  // namespace
}  // namespace enum_holder_scope_test
}  // namespace agentclientlib
