// IFlrScope's index search served in-process against the fake backup agent (start, paging,
// activity, cancel), and the one scope object shared by calls in parallel and outliving the REST
// client it was built on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/flr_scope_fixture.h"

namespace velmora::contracts_testing {
namespace {

namespace flr = agent::DTO::FLR;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tests IFlrScope's index-search calls through an in-process servant backed by a scripted fake
// backup agent. Each test scripts answers with Answer, AnswerText or Agent().Script, makes a
// VELMORA_CALL, then checks the result and the requests seen through Sent, SentLines and
// ScopeRecords. Calls that take a handle first GET that handle's path, and KnowHandle scripts that
// lookup to succeed. When the lookup is unscripted, SearchIsActive answers false, while paging and
// cancel fail with the not-found text. Agent failures come back as code -1 with the agent's
// message inside, and the last two tests share one scope object across threads and past the life
// of its REST client.
const nlohmann::json kIndexFailure = AgentError("Index unavailable", "Failure");

// Stores the text unparsed, so braced, upper-case or malformed ids reach the scope exactly as
// written.
proto::common::UUID Uuid(const std::string& text) {
    proto::common::UUID uuid;
    uuid.set_value(text);
    return uuid;
}

// Whole seconds only, so the JSON body sent to the agent shows plain integer times.
google::protobuf::Timestamp Timestamp(std::int64_t seconds) {
    google::protobuf::Timestamp timestamp;
    timestamp.set_seconds(seconds);
    return timestamp;
}

// ---- starting a search --------------------------------------------------------------------

class FlrScopeSearchTest : public FlrScopeTest {};

// Sizes and times travel as plain numbers, and each object id is sent lower-cased and braced under
// uuidStr. The agent's quoted braced handle comes back to the caller as a parsed GUID.
TEST_F(FlrScopeSearchTest, StartIndexSearchSendsTheCriteriaAndTheObjectsAndReturnsTheHandle) {
    flr::IndexSearchRequest request;
    auto& criteria = *request.mutable_search_request();
    criteria.set_opt_file_size_min(0);
    criteria.set_opt_file_size_max(1'048'576);
    *criteria.mutable_opt_modification_time_min() = Timestamp(1'600'000'000);
    *criteria.mutable_opt_modification_time_max() = Timestamp(1'700'000'000);
    criteria.set_opt_owner("alice");
    criteria.set_search_pattern("*.conf");
    criteria.set_search_root_path("/etc");
    criteria.set_recursive(true);
    *request.add_oib_ids() = Uuid("{C6DA2169-975A-4865-9E10-F4B453FB981B}");
    *request.add_oib_ids() = Uuid(kOib.bare);
    AnswerText("POST", "/search/start-index-search", 200, Quoted(kHandle.braced));

    const auto started = VELMORA_CALL(IFlrScope, StartIndexSearch, request);
    ASSERT_TRUE(started.Ok()) << started.message;
    ASSERT_TRUE(started.value->has_value());
    EXPECT_EQ(**started.value, kHandle.guid);
    // The second id was given bare but is expected in kOib's braced form. The body is passed to
    // ExpectRequest both parsed and as raw text.
    const std::string body =
        R"({"searchRequest":{"fileSizeMin":0,"fileSizeMax":1048576,"modificationTimeMin":1600000000,)"
        R"("modificationTimeMax":1700000000,"owner":"alice","searchPattern":"*.conf","searchRootPath":"/etc",)"
        R"("recursive":true},"oibIds":[{"uuidStr":"{c6da2169-975a-4865-9e10-f4b453fb981b}"},)"
        R"({"uuidStr":")" +
        kOib.braced + R"("}]})";
    ExpectRequest(OnlyRequest(), "POST", "/search/start-index-search", Token(), nlohmann::json::parse(body), &body);
    // The scope logs one record per call that gives the number of object ids.
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.StartIndexSearch: Oibs count: 2"));
}

TEST_F(FlrScopeSearchTest, StartIndexSearchWithoutCriteriaOrObjectsSendsTheDefaults) {
    AnswerText("POST", "/search/start-index-search", 200, Quoted(kHandle.braced));
    const auto started = VELMORA_CALL(IFlrScope, StartIndexSearch, flr::IndexSearchRequest());
    ASSERT_TRUE(started.Ok()) << started.message;
    EXPECT_EQ(**started.value, kHandle.guid);
    // Unset bounds are sent as explicit nulls rather than being left out, next to empty strings,
    // recursive false and an empty id array.
    const std::string body =
        R"({"searchRequest":{"fileSizeMin":null,"fileSizeMax":null,"modificationTimeMin":null,)"
        R"("modificationTimeMax":null,"owner":null,"searchPattern":"","searchRootPath":"","recursive":false},)"
        R"("oibIds":[]})";
    ExpectRequest(OnlyRequest(), "POST", "/search/start-index-search", Token(), nlohmann::json::parse(body), &body);
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.StartIndexSearch: Oibs count: 0"));
}

TEST_F(FlrScopeSearchTest, AFailedStartOrABadObjectIdentifierFailsTheCall) {
    Answer("POST", "/search/start-index-search", 500, kIndexFailure);
    const auto failed = VELMORA_CALL(IFlrScope, StartIndexSearch, flr::IndexSearchRequest());
    // A 500 from the agent becomes code -1, and the agent's text is kept inside the message.
    EXPECT_EQ(failed.code, -1);
    EXPECT_NE(failed.message.find("Index unavailable"), std::string::npos) << failed.message;

    // Forget clears what was recorded, so the emptiness check below sees only the second call.
    Forget();
    flr::IndexSearchRequest bad;
    *bad.add_oib_ids() = Uuid("not-a-guid");
    const auto refused = VELMORA_CALL(IFlrScope, StartIndexSearch, bad);
    EXPECT_EQ(refused.code, -1);
    EXPECT_EQ(refused.message, "Failed to detect GUID in \xE2\x80\x9Cnot-a-guid\xE2\x80\x9D.");
    // The malformed id fails during conversion, before any request is made, so nothing reaches the
    // agent.
    EXPECT_THAT(Sent(), IsEmpty());
}

// ---- paging -------------------------------------------------------------------------------

// A null hit would reach the management agent as a hit in the nil OIB: the page fails.
TEST_F(FlrScopeSearchTest, ANullHitFailsThePage) {
    // The page's second element is JSON null. The whole page fails with the null-DTO text instead
    // of returning the one good hit.
    KnowHandle();
    AnswerText("GET", kHandlePath + "/next-page", 200, R"([{"originalPath":"/etc"},null])");
    const auto page = VELMORA_CALL(IFlrScope, GetNextPage, kHandle.guid, 2u);
    EXPECT_EQ(page.code, -1);
    EXPECT_NE(page.message.find("DTO shouldn't be null."), std::string::npos) << page.message;
}

// Parameterised by the number of hits requested from the page.
class FlrPagingTest : public FlrScopeTest, public ::testing::WithParamInterface<std::uint32_t> {};

// The count travels unchanged as the decimal body, at its limits too; the hits keep their order.
TEST_P(FlrPagingTest, GetNextPageAsksTheHandleForThatManyHits) {
    KnowHandle();
    Answer("GET", kHandlePath + "/next-page", 200,
           nlohmann::json::array({{{"oibId", {{"uuidStr", kOib.braced}}},
                                   {"backupTimeUtc", 1'700'000'000},
                                   {"modificationTimeUtc", 1'600'000'000},
                                   {"fileType", "File"},
                                   {"originalPath", "/etc/hosts"},
                                   {"owner", "root"},
                                   {"size", 220}},
                                  {{"oibId", {{"uuidStr", "{00000000-0000-0000-0000-000000000000}"}}},
                                   {"fileType", "Directory"},
                                   {"originalPath", "/etc"}}}));
    // Only the first hit has every field. The second carries just an id, a type and a path, and
    // the check expects that id back without braces.
    const auto page = VELMORA_CALL(IFlrScope, GetNextPage, kHandle.guid, GetParam());
    ASSERT_TRUE(page.Ok()) << page.message;
    ASSERT_EQ(page.value->size(), 2u);
    const auto& first = (*page.value)[0];
    EXPECT_EQ(first.oib_id().value(), kOib.bare);
    EXPECT_EQ(first.backup_time_utc().seconds(), 1'700'000'000);
    EXPECT_EQ(first.modification_time_utc().seconds(), 1'600'000'000);
    EXPECT_EQ(first.file_type(), flr::FT_FILE);
    EXPECT_EQ(first.original_path(), "/etc/hosts");
    EXPECT_EQ(first.owner(), "root");
    EXPECT_EQ(first.size(), 220u);
    EXPECT_EQ((*page.value)[1].oib_id().value(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ((*page.value)[1].file_type(), flr::FT_DIRECTORY);
    EXPECT_EQ((*page.value)[1].original_path(), "/etc");

    // Two requests are expected: the handle lookup, then next-page with the count as its decimal
    // body. For example, 4294967295 is sent for the largest count.
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "GET " + kHandlePath);
    EXPECT_EQ(sent[1].method + " " + sent[1].target, "GET " + kHandlePath + "/next-page");
    EXPECT_EQ(sent[1].body, std::to_string(GetParam()));
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.GetNextPage: Handle id: " + kHandle.bare +
                                            ", maxResultsCount " + std::to_string(GetParam())));
}

// 0 and 4294967295 are the extremes of a uint32 count.
INSTANTIATE_TEST_SUITE_P(Counts, FlrPagingTest, ::testing::Values(0u, 1u, 1000u, 4'294'967'295u));

TEST_F(FlrScopeSearchTest, AnEmptyPageIsAnEmptyList) {
    KnowHandle();
    // An empty JSON array is a successful page with no hits, not a failure.
    AnswerText("GET", kHandlePath + "/next-page", 200, "[]");
    const auto page = VELMORA_CALL(IFlrScope, GetNextPage, kHandle.guid, std::uint32_t{50});
    ASSERT_TRUE(page.Ok()) << page.message;
    EXPECT_THAT(*page.value, IsEmpty());
}

TEST_F(FlrScopeSearchTest, APageWithAHitThatCannotBeReadFailsAsAWhole) {
    KnowHandle();
    // The second hit cannot be read, so the page fails even though its first hit is valid. Only a
    // non-empty message is required.
    Answer("GET", kHandlePath + "/next-page", 200,
           nlohmann::json::array({{{"fileType", "File"}, {"originalPath", "/ok"}}, {{"fileType", "Socket"}}}));
    const auto page = VELMORA_CALL(IFlrScope, GetNextPage, kHandle.guid, std::uint32_t{2});
    EXPECT_EQ(page.code, -1);
    EXPECT_FALSE(page.message.empty());
}

// ---- activity and cancel ------------------------------------------------------------------

TEST_F(FlrScopeSearchTest, SearchIsActiveIsFalseForAnUnknownHandleAndAsksAKnownOne) {
    // With nothing scripted the handle lookup fails, and SearchIsActive answers false after that
    // single GET instead of failing.
    const auto unknown = VELMORA_CALL(IFlrScope, SearchIsActive, kHandle.guid);
    ASSERT_TRUE(unknown.Ok()) << unknown.message;
    EXPECT_FALSE(*unknown.value);
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kHandlePath));

    for (const bool active : {true, false}) {
        Forget();
        KnowHandle();
        // Both is-active answers arrive as quoted JSON strings and are read into the boolean
        // result.
        AnswerText("GET", kHandlePath + "/is-active", 200, active ? R"("true")" : R"("false")");
        const auto asked = VELMORA_CALL(IFlrScope, SearchIsActive, kHandle.guid);
        ASSERT_TRUE(asked.Ok()) << asked.message;
        EXPECT_EQ(*asked.value, active);
        EXPECT_THAT(SentLines(), ElementsAre("GET " + kHandlePath, "GET " + kHandlePath + "/is-active"));
    }

    // Other failures are not read as "inactive".
    Answer("GET", kHandlePath, 500, kIndexFailure);
    const auto lookUpFailed = VELMORA_CALL(IFlrScope, SearchIsActive, kHandle.guid);
    EXPECT_EQ(lookUpFailed.code, -1);
    EXPECT_NE(lookUpFailed.message.find("Index unavailable"), std::string::npos) << lookUpFailed.message;
    // A known handle whose is-active query fails also yields -1, not false.
    KnowHandle();
    Answer("GET", kHandlePath + "/is-active", 500, kIndexFailure);
    const auto questionFailed = VELMORA_CALL(IFlrScope, SearchIsActive, kHandle.guid);
    EXPECT_EQ(questionFailed.code, -1);
    EXPECT_NE(questionFailed.message.find("Index unavailable"), std::string::npos) << questionFailed.message;
}

TEST_F(FlrScopeSearchTest, CancelSearchCancelsTheHandleItLookedUp) {
    KnowHandle();
    // Cancel looks the handle up, then POSTs to its cancel path. An empty 200 body counts as
    // success.
    AnswerText("POST", kHandlePath + "/cancel", 200, "");
    const auto cancelled = VELMORA_CALL(IFlrScope, CancelSearch, kHandle.guid);
    ASSERT_TRUE(cancelled.Ok()) << cancelled.message;
    EXPECT_THAT(SentLines(), ElementsAre("GET " + kHandlePath, "POST " + kHandlePath + "/cancel"));
    EXPECT_THAT(ScopeRecords(), ElementsAre("2 BackupClient_FlrScope.CancelSearch: Handle id: " + kHandle.bare));
}

TEST_F(FlrScopeSearchTest, AnUnknownHandleFailsCancelAndPagingWithItsText) {
    // Unlike SearchIsActive, cancel and paging fail on an unknown handle, after only the lookup
    // request.
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, CancelSearch, kHandle.guid), HandleNotFound(), {"GET " + kHandlePath});
    ExpectFailedAfter(VELMORA_CALL(IFlrScope, GetNextPage, kHandle.guid, std::uint32_t{10}), HandleNotFound(),
                      {"GET " + kHandlePath});
}

// ---- one object for every call ------------------------------------------------------------

// The servant runs calls on two threads: the one scope object serves them side by side.
TEST_F(FlrScopeSearchTest, CallsInParallelAreServedByTheOneObject) {
    // Even threads call IsAlive, which makes a lookup and an is-alive request. Odd threads call
    // SearchIsActive on an unknown handle, which makes only the lookup. That gives 2 × 25 × 2 + 2
    // × 25 × 1 = 150 requests, which is 4 × 25 × 3 / 2.
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 25;
    Agent().Script({{"method", "GET"},
                    {"path", kMounterPath},
                    {"status", 200},
                    {"body", Quoted(kMounter.braced)},
                    {"count", kThreads * kCallsEach}});
    Agent().Script({{"method", "GET"},
                    {"path", kMounterPath + "/is-alive"},
                    {"status", 200},
                    {"body", R"("true")"},
                    {"count", kThreads * kCallsEach}});
    // Counts answers that differ from the expected ones. It is atomic because every thread may
    // write it.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCallsEach; ++i) {
                if (t % 2 == 0) {
                    const auto alive = VELMORA_CALL(IFlrScope, IsAlive, kMounter.guid);
                    if (!alive.Ok() || !*alive.value) ++wrong;
                } else {
                    const auto active = VELMORA_CALL(IFlrScope, SearchIsActive, kHandle.guid);  // unknown: false
                    if (!active.Ok() || *active.value) ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(Sent().size(), static_cast<std::size_t>(kThreads * kCallsEach * 3 / 2));
}

// The service rebuilds its backup-agent side while calls may run: a scope built on a client that
// is gone still completes its calls on the REST scopes it holds.
TEST_F(FlrScopeSearchTest, TheScopeOutlivesTheClientItWasBuiltOn) {
    // A separate REST client is logged in, and the FlrScope being served is built from the
    // file-level restore and search scopes taken from it.
    agentclientlib::SRestConnectionInfo info;
    info.ownershipType = agentclientlib::EOwnershipType::TOLVEX;
    info.clientId = agentclientlib::CUuid::Generate();
    auto client = std::make_unique<agentclientlib::CRestClient>(info, Agent().Port(), Log());
    client->Login();
    Serve<communication::contracts::IFlrScope>(
        std::make_shared<backup_client::FlrScope>(client->GetFileLevelRestoreScope(), client->GetSearchScope()));

    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    // Calls keep running on another thread while the client is destroyed. Any answer counts, so
    // only completion matters.
    std::thread caller([&] {
        while (!stop.load()) {
            // Unknown objects: an answer (false, or a not-found failure), never a crash.
            VELMORA_CALL(IFlrScope, IsAlive, kMounter.guid);
            VELMORA_CALL(IFlrScope, SearchIsActive, kHandle.guid);
            ++calls;
        }
    });
    // Waiting for three calls before the reset and three after it makes sure calls ran on both
    // sides of the destruction.
    ASSERT_TRUE(agentclientlib::testing::WaitUntil([&] { return calls.load() >= 3; }));
    client.reset();
    const int atReset = calls.load();
    ASSERT_TRUE(agentclientlib::testing::WaitUntil([&] { return calls.load() >= atReset + 3; }));
    stop = true;
    caller.join();

    // After the loop, a scripted mounter still answers with its oib id, so the scope still reaches
    // the agent once the client is gone.
    KnowMounter();
    AnswerText("GET", kMounterPath + "/oib-id", 200, Quoted(kOib.braced));
    const auto oib = VELMORA_CALL(IFlrScope, GetOibId, kMounter.guid);
    ASSERT_TRUE(oib.Ok()) << oib.message;
    EXPECT_EQ(*oib.value, kOib.guid);
}

}  // namespace
}  // namespace velmora::contracts_testing
