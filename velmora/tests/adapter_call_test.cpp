// The typed contract calls that the adapter scope tests make: arguments in, result or error out,
// through the real method tables.
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/adapter_scope_test.h"
#include "support/contract_mocks.h"

namespace velmora::contracts_testing {
namespace {

using ::testing::Return;
using ::testing::Throw;

class AdapterCallTest : public AdapterScopeTest {
protected:
    void SetUp() override {
        AdapterScopeTest::SetUp();
        // Serves the strict mock as the repository scope, so any call the test does not expect
        // fails it.
        Serve<contracts::IRepositoryScope>(mock);
    }
    std::shared_ptr<::testing::StrictMock<MockRepositoryScope>> mock =
        std::make_shared<::testing::StrictMock<MockRepositoryScope>>();
};

TEST_F(AdapterCallTest, ResultsAndErrorsComeBackTyped) {
    const common::Guid id = Sample<common::Guid>(1);
    agent::DTO::Backup::BackupRepositoryInfo info;
    info.set_name("repo");
    // Two answers in order: the info first, then nothing.
    EXPECT_CALL(*mock, Find(id)).WillOnce(Return(info)).WillOnce(Return(std::nullopt));
    auto found = VELMORA_CALL(IRepositoryScope, Find, id);
    ASSERT_TRUE(found.Ok()) << found.message;
    ASSERT_TRUE(found.value.has_value());
    // Two layers: value is set because the call succeeded, and the inner optional holds the
    // repository the mock returned.
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->name(), "repo");
    found = VELMORA_CALL(IRepositoryScope, Find, id);
    ASSERT_TRUE(found.Ok());
    EXPECT_FALSE(found.value->has_value());

    EXPECT_CALL(*mock, Delete(id)).WillOnce(Throw(std::runtime_error("refused")));
    const auto deleted = VELMORA_CALL(IRepositoryScope, Delete, id);
    // A thrown exception comes back as code -1, with its text as the message.
    EXPECT_EQ(deleted.code, -1);
    EXPECT_EQ(deleted.message, "refused");

    EXPECT_CALL(*mock, FindAll()).WillOnce(Return(std::vector<agent::DTO::Backup::BackupRepositoryInfo>{info, info}));
    const auto all = VELMORA_CALL(IRepositoryScope, FindAll);
    ASSERT_TRUE(all.Ok());
    // The vector's two elements arrive as two.
    EXPECT_EQ(all.value->size(), 2u);
}

TEST_F(AdapterCallTest, TheRestClientIsLoggedInToTheFake) {
    // The fixture's login left a token, and this test records nothing through Sent().
    EXPECT_FALSE(Token().empty());
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace velmora::contracts_testing
