/*
 * Gives endpoint tests a served contract and a caller for it. ITestScope declares the methods and
 * their table, and TestScope implements them, reporting each creation and some calls into a
 * ServedLog shared by all objects of a test. RegisterTestScope puts a factory into a repository
 * under a tag type's name, so one interface can be served under several names. TestProxy calls any
 * method of any contract name through the remote invoke helpers, while tests wait on ServedLog for
 * counts such as objects made or calls running at once.
 */
#pragma once

// A served contract for the endpoint layer's tests, and a proxy that calls it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <google/protobuf/timestamp.pb.h>

#include <kcx/contract_repository.h>
#include <kcx/exceptions.h>
#include <kcx/method_stub.h>
#include <kcx/remote_invoke.h>
#include <kcx/remote_object.h>

namespace kcx::endpoint_testing {

// What the served objects of one test saw.
struct ServedLog {
    // The mutex guards the counters; release is atomic because Slow reads it without the mutex.
    std::mutex mutex;
    std::condition_variable changed;
    // Counts objects made; each object takes the new count as its number, so the first gets 1.
    int created = 0;
    int voidCalls = 0;
    // running counts TwoAtOnce calls in progress, and mostRunning the highest that count has
    // reached.
    int running = 0;
    int mostRunning = 0;
    std::atomic<bool> release{false};

    // Applies the change under the lock and notifies after unlocking, so waiters wake to the
    // changed state.
    void Note(const std::function<void(ServedLog&)>& change) {
        {
            std::lock_guard lock(mutex);
            change(*this);
        }
        changed.notify_all();
    }
    template <class Predicate>
    bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex);
        // Returns false when the time-out passes with the predicate still false.
        return changed.wait_for(lock, timeout, [&] { return predicate(*this); });
    }
};

// Tag types give the same interface several contract names.
struct ScopeA {
    static constexpr const char* kName = "kcx://test/OrluVelmora/IScopeA";
};
struct ScopeB {
    static constexpr const char* kName = "kcx://test/OrluVelmora/IScopeB";
};
struct ScopeC {
    static constexpr const char* kName = "kcx://test/OrluVelmora/IScopeC";
};

template <class Tag>
class ITestScope : public LocalObject {
public:
    using LocalObject::LocalObject;
    static std::string ContractName() { return Tag::kName; }
    // Each method is registered under its own name; these names are what a TestProxy passes as
    // `method`.
    static void FillMethodTable(MethodTable<ITestScope>& table) {
        table.emplace("Echo", MakeMethodStub(&ITestScope::Echo));
        table.emplace("Void", MakeMethodStub(&ITestScope::Void));
        table.emplace("Throw", MakeMethodStub(&ITestScope::Throw));
        table.emplace("Fail", MakeMethodStub(&ITestScope::Fail));
        table.emplace("Slow", MakeMethodStub(&ITestScope::Slow));
        table.emplace("WhoAmI", MakeMethodStub(&ITestScope::WhoAmI));
        table.emplace("TwoAtOnce", MakeMethodStub(&ITestScope::TwoAtOnce));
        table.emplace("Seconds", MakeMethodStub(&ITestScope::Seconds));
    }
    virtual std::string Echo(const std::string& text) = 0;
    virtual void Void() = 0;
    virtual void Throw(const std::string& text) = 0;
    virtual void Fail(std::uint32_t code) = 0;
    virtual std::uint64_t Slow(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t WhoAmI() = 0;
    virtual std::uint32_t TwoAtOnce() = 0;
    virtual std::uint64_t Seconds(const google::protobuf::Timestamp& time) = 0;
};

template <class Tag>
class TestScope : public ITestScope<Tag> {
public:
    TestScope(std::shared_ptr<ServedLog> log, const types::Guid& id) : ITestScope<Tag>(id), log_(std::move(log)) {
        // Numbering under the log's lock keeps numbers unique even when objects are made on
        // several threads.
        log_->Note([this](ServedLog& l) { number_ = static_cast<std::uint32_t>(++l.created); });
    }
    std::string Echo(const std::string& text) override { return text; }
    void Void() override {
        log_->Note([](ServedLog& l) { ++l.voidCalls; });
    }
    void Throw(const std::string& text) override { throw std::invalid_argument(text); }
    void Fail(std::uint32_t code) override {
        // The caller's code becomes the error's code, so a test chooses the code it expects back.
        KCX_THROW(RuntimeError(static_cast<int>(code), "failed with a code of its own"));
    }
    std::uint64_t Slow(std::uint32_t milliseconds) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // Polls every 5 ms until release is set or the time has passed. It returns the requested
        // time either way, so a release shortens the call without changing its answer.
        while (!log_->release && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return milliseconds;
    }
    std::uint32_t WhoAmI() override { return number_; }
    std::uint64_t Seconds(const google::protobuf::Timestamp& time) override {
        return static_cast<std::uint64_t>(time.seconds());
    }
    // Waits until a second call runs at the same time; returns how many ran at once.
    std::uint32_t TwoAtOnce() override {
        // Example: a first call raises running and mostRunning to 1 and waits; a second raises
        // both to 2, the wait ends for both, and each returns 2. A lone call waits 10 seconds
        // unless released and returns 1.
        log_->Note([](ServedLog& l) {
            ++l.running;
            l.mostRunning = std::max(l.mostRunning, l.running);
        });
        log_->WaitFor([](ServedLog& l) { return l.mostRunning >= 2 || l.release; }, std::chrono::seconds(10));
        std::uint32_t most = 0;
        log_->Note([&most](ServedLog& l) {
            most = static_cast<std::uint32_t>(l.mostRunning);
            // running drops on the way out, but mostRunning keeps its peak, so later calls on the
            // same log return at once.
            --l.running;
        });
        return most;
    }

private:
    std::shared_ptr<ServedLog> log_;
    std::uint32_t number_ = 0;
};

// Registers the contract of `Tag` with a factory that makes a new object for every request.
template <class Tag>
void RegisterTestScope(ContractRepository& repository, Contract::Type type, const std::shared_ptr<ServedLog>& log) {
    repository.Register<TestScope<Tag>, ITestScope<Tag>>(
        type, [log](const types::Guid& id) -> std::shared_ptr<ITestScope<Tag>> {
            return std::make_shared<TestScope<Tag>>(log, id);
        });
}

// Calls any contract name; the time-out is short so that a missing answer fails the test quickly.
class TestProxy : public RemoteObject {
public:
    template <class Owner>
    TestProxy(const Owner& owner, std::string contract,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(20000))
        : RemoteObject(owner),
          contract_(std::move(contract)),
          timeout_(timeout) {}

    std::string_view GetContractName() const override { return contract_; }
    // Returns the time-out given to the constructor, 20000 ms by default.
    std::chrono::milliseconds GetTimeout() const override { return timeout_; }

    template <class R, class... Args>
    R Call(std::string_view method, const Args&... args) const {
        return detail::InvokeRetValue<R>(*this, method, false, false, args...);
    }
    template <class... Args>
    void CallVoid(std::string_view method, const Args&... args) const {
        detail::InvokeRetVoid(*this, method, false, false, args...);
    }
    template <class... Args>
    void Send(std::string_view method, const Args&... args) const {
        // Differs from CallVoid only in passing true for the first flag.
        detail::InvokeRetVoid(*this, method, true, false, args...);
    }

private:
    std::string contract_;
    std::chrono::milliseconds timeout_;
};

}  // namespace kcx::endpoint_testing
