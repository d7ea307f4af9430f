#pragma once

// The file-level restore scope served in-process on a REST client logged in to the fake backup
// agent: the objects it looks up (mounter, reader, task, search handle), scripted answers for
// those look-ups, the requests sent as "METHOD target" lines and the scope's own log records.

#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/scopes/fileLevelRestore/RestFileLevelRestoreScope.h"
#include "agentclientlib/scopes/search/RestSearchScope.h"
#include "backup_client/scopes/flr_scope.h"
#include "support/adapter_scope_test.h"

namespace velmora::contracts_testing {

// One object of each kind the scope names, as the management agent and the backup agent write it.
struct FlrObject {
    common::Guid guid;   // the contract's argument
    std::string braced;  // the backup agent's text, in its answers and in "not found" texts
    std::string bare;    // in URL paths
};

inline FlrObject MakeFlrObject(const char* text) {
    return {*common::Guid::TryParse(text), std::string("{") + text + "}", text};
}

class FlrScopeTest : public AdapterScopeTest {
protected:
    inline static const FlrObject kOib = MakeFlrObject("0f8fad5b-d9cb-469f-a165-70867728950e");
    inline static const FlrObject kMounter = MakeFlrObject("3c3c3c3c-1111-4222-8333-999999999999");
    inline static const FlrObject kReader = MakeFlrObject("5e5e5e5e-1111-4222-8333-bbbbbbbbbbbb");
    inline static const FlrObject kTask = MakeFlrObject("6f6f6f6f-1111-4222-8333-cccccccccccc");
    inline static const FlrObject kHandle = MakeFlrObject("7a7a7a7a-1111-4222-8333-dddddddddddd");
    inline static const std::string kMounterPath = "/file-restore/mounter/" + kMounter.bare;
    inline static const std::string kReaderPath = kMounterPath + "/file-reader/" + kReader.bare;
    inline static const std::string kTaskPath = kMounterPath + "/restore-task/" + kTask.bare;
    inline static const std::string kHandlePath = "/search/handle/" + kHandle.bare;

    void SetUp() override {
        AdapterScopeTest::SetUp();
        Serve<communication::contracts::IFlrScope>(
            std::make_shared<backup_client::FlrScope>(Client().GetFileLevelRestoreScope(), Client().GetSearchScope()));
    }

    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

    // The backup agent knows the object: its look-up answers with the identifier.
    void KnowMounter() { AnswerText("GET", kMounterPath, 200, Quoted(kMounter.braced)); }
    void KnowReader() { AnswerText("GET", kReaderPath, 200, Quoted(kReader.braced)); }
    void KnowTask() { AnswerText("GET", kTaskPath, 200, Quoted(kTask.braced)); }
    void KnowHandle() { AnswerText("GET", kHandlePath, 200, Quoted(kHandle.braced)); }
    // Its look-up answers 404, as the fake does for anything unscripted.
    static std::string MounterNotFound() { return "Failed get file level restore mounter #[" + kMounter.braced + "]"; }
    static std::string ReaderNotFound() { return "Failed to get file reader #[" + kReader.braced + "]"; }
    static std::string TaskNotFound() { return "Failed to get copy item task #[" + kTask.braced + "]"; }
    static std::string HandleNotFound() { return "Failed get search handle #[" + kHandle.braced + "]"; }

    // The call failed with exactly `text` after exactly these requests; they are forgotten then.
    template <class Outcome>
    void ExpectFailedAfter(const Outcome& called, const std::string& text, const std::vector<std::string>& lines) {
        EXPECT_EQ(called.code, -1);
        EXPECT_EQ(called.message, text);
        EXPECT_EQ(SentLines(), lines);
        Forget();
    }

    // The scope's records ("{level} {Category.Method: text}"), in order.
    static std::vector<std::string> ScopeRecords() {
        std::vector<std::string> texts;
        for (const auto& record : RecordsOf("BackupClient_FlrScope")) {
            texts.push_back(std::to_string(record.level) + " " + record.text);
        }
        return texts;
    }
};

}  // namespace velmora::contracts_testing
