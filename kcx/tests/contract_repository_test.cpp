/*
 * Tests the contract repository, which keeps contracts by interface name. Each contract has a
 * type, a factory that makes an instance from a Guid, and an invoke function that runs a named
 * method from the interface's method table. ICounter supplies that name and table, Counter
 * implements it, and Returning gives a factory that always hands back one shared Counter, so a
 * test can see which registration served a call. Invoke plays the caller: it makes an instance,
 * rewinds the argument buffer and calls invoke with an endpoint. The thread-endpoint tests check
 * that the method sees the endpoint only during the call, on the calling thread.
 */
#include <kcx/contract_repository.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <kcx/advanced_serialization.h>
#include <kcx/exceptions.h>
#include <kcx/resizable_buffer.h>

namespace kcx {
namespace {

// Counts calls to FillMethodTable across the whole test program. The concurrent test expects one
// in all, even though other tests invoke methods through other repositories.
std::atomic<int> gTableFills{0};

// A contract whose methods tell the test what the invoke function did.
class ICounter : public LocalObject {
public:
    using LocalObject::LocalObject;
    static std::string ContractName() { return "kcx://test/ICounter"; }
    // Each entry reads its arguments from reader and writes its result to writer; Add takes a
    // 32-bit value and returns the 64-bit total.
    static void FillMethodTable(MethodTable<ICounter>& table) {
        ++gTableFills;
        table.emplace("Add", [](ICounter* self, AdvancedReader& reader, AdvancedWriter& writer) {
            std::uint32_t value = 0;
            ReadValue(reader, value);
            WriteValue(writer, self->Add(value));
        });
        table.emplace("Throw", [](ICounter*, AdvancedReader&, AdvancedWriter&) {
            throw std::invalid_argument("thrown by the method");
        });
        table.emplace("ServingEndpoint", [](ICounter* self, AdvancedReader&, AdvancedWriter&) {
            // Records the endpoint that the invoke function set for this thread, so a test can
            // compare it after the call.
            self->seenEndpoint = detail::GetThreadEndpoint();
        });
    }
    virtual std::uint64_t Add(std::uint32_t value) = 0;
    std::shared_ptr<Endpoint> seenEndpoint;
};

class Counter : public ICounter {
public:
    // Created with the empty Guid. The total is atomic because several threads may call Add on the
    // one shared instance.
    explicit Counter(std::uint64_t start) : ICounter(types::Guid::Empty()), total_(start) {}
    std::uint64_t Add(std::uint32_t value) override { return total_ += value; }

private:
    std::atomic<std::uint64_t> total_;
};

ContractRepository::Constructor<ICounter> Returning(std::shared_ptr<Counter> counter) {
    // Ignores the Guid and returns the same Counter for every instance requested.
    return [counter](const types::Guid&) { return counter; };
}

// An endpoint pointer that is not empty; the invoke function only records it.
std::shared_ptr<Endpoint> FakeEndpoint() {
    // The aliasing constructor with an empty owner gives a non-null pointer with no control block.
    // Nothing is ever deleted, and every call returns an equal pointer.
    static int marker;
    return std::shared_ptr<Endpoint>(std::shared_ptr<void>(), reinterpret_cast<Endpoint*>(&marker));
}

struct Call {
    // 16 bytes of capacity and no head room for each direction.
    ResizableBuffer arguments{16, 0};
    ResizableBuffer result{16, 0};
};

void Invoke(const Contract& contract, std::string_view method, Call& call,
            std::shared_ptr<Endpoint> endpoint = FakeEndpoint()) {
    std::any instance = contract.factory(types::Guid::Empty());
    // Writing the arguments left the position at their end, so rewinding lets the reader start at
    // the first value.
    call.arguments.SetPosition(0);
    AdvancedReader reader(call.arguments);
    AdvancedWriter writer(call.result);
    // The endpoint is moved into the call; by default it is the fake pointer.
    contract.invoke(std::move(endpoint), instance, method, reader, writer);
}

bool HasThreadEndpoint() {
    // GetThreadEndpoint throws out_of_range when the calling thread has no entry.
    try {
        detail::GetThreadEndpoint();
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

TEST(ContractRepositoryTest, RegistersUnderTheInterfaceNameAndCallsTheMethodTable) {
    ContractRepository repository;
    // Registered under ICounter's contract name, with the Counter starting at 10.
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(10)));
    const auto contract = repository.Find("kcx://test/ICounter");
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->type, Contract::Type::Stateless);
    EXPECT_TRUE(contract->releaseMethod.empty());

    Call call;
    AdvancedWriter args(call.arguments);
    WriteValue(args, std::uint32_t{5});
    // Add(5) on a total of 10 returns 15, and afterwards this thread has no endpoint entry left.
    Invoke(*contract, "Add", call);
    call.result.SetPosition(0);
    AdvancedReader result(call.result);
    std::uint64_t total = 0;
    ReadValue(result, total);
    EXPECT_EQ(total, 15u);
    EXPECT_FALSE(HasThreadEndpoint());
}

TEST(ContractRepositoryTest, LookupIsExactAndByteWise) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(0)));
    // A different case, a trailing space, a prefix and the empty name all miss.
    for (const char* name : {"kcx://test/icounter", "kcx://test/ICounter ", "kcx://test/ICounte", ""}) {
        EXPECT_FALSE(repository.Find(name)) << name;
    }
}

TEST(ContractRepositoryTest, SecondRegistrationFailsAndKeepsTheFirst) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(100)));
    try {
        // The failed second registration must not replace the first: the type stays Stateless and
        // the instance is still the Counter at 100.
        repository.Register<Counter, ICounter>(Contract::Type::Singleton, Returning(std::make_shared<Counter>(200)));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The requested contract is already registered.");
    }
    const auto contract = repository.Find(ICounter::ContractName());
    EXPECT_EQ(contract->type, Contract::Type::Stateless);
    std::any instance = contract->factory(types::Guid::Empty());
    EXPECT_EQ(std::any_cast<std::shared_ptr<ICounter>>(instance)->Add(0), 100u);
}

TEST(ContractRepositoryTest, UnregisterAndRegisterAgainReachesTheNewObject) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(1)));
    const auto old = repository.Find(ICounter::ContractName());
    // After Unregister, Find returns nothing, and a second Unregister throws.
    repository.Unregister(ICounter::ContractName());
    EXPECT_FALSE(repository.Find(ICounter::ContractName()));
    try {
        repository.Unregister(ICounter::ContractName());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The contract is not registered.");
    }
    // Registering again serves the new Counter, which starts at 2.
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(2)));
    std::any instance = repository.Find(ICounter::ContractName())->factory(types::Guid::Empty());
    EXPECT_EQ(std::any_cast<std::shared_ptr<ICounter>>(instance)->Add(0), 2u);
    // A call that had looked the old contract up keeps it.
    std::any oldInstance = old->factory(types::Guid::Empty());
    EXPECT_EQ(std::any_cast<std::shared_ptr<ICounter>>(oldInstance)->Add(0), 1u);
}

TEST(ContractRepositoryTest, ReplaceWhileLookingUpNeverLeavesAGap) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(0)));
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        // Each reader counts any lookup that finds no contract while the main thread keeps
        // replacing it.
        readers.emplace_back([&] {
            while (!done) {
                const auto contract = repository.Find(ICounter::ContractName());
                if (!contract) {
                    ++misses;
                    continue;
                }
                std::any instance = contract->factory(types::Guid::Empty());
                std::any_cast<std::shared_ptr<ICounter>>(instance)->Add(0);
            }
        });
    }
    for (std::uint64_t i = 1; i <= 2000; ++i) {
        // Replace swaps the contract each time. The readers must never see it missing, and the
        // last one holds the Counter at 2000.
        repository.Replace<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(i)));
    }
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(misses, 0);
    std::any instance = repository.Find(ICounter::ContractName())->factory(types::Guid::Empty());
    EXPECT_EQ(std::any_cast<std::shared_ptr<ICounter>>(instance)->Add(0), 2000u);
}

TEST(ContractRepositoryTest, UnknownMethodIsCodeThreeAndLeavesNoThreadEntry) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(0)));
    Call call;
    // Lookup is case-sensitive, so "add" is as unknown as "Missing" and the empty name; each fails
    // with code 3.
    for (const char* method : {"add", "Missing", ""}) {
        try {
            Invoke(*repository.Find(ICounter::ContractName()), method, call);
            FAIL() << "no error for " << method;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.GetCode(), 3);
            EXPECT_STREQ(e.what(), "Cannot find the requested contract method.");
        }
        // The failed call must not leave an endpoint entry on this thread.
        EXPECT_FALSE(HasThreadEndpoint());
    }
}

TEST(ContractRepositoryTest, TheServingEndpointIsRecordedOnlyDuringTheCall) {
    ContractRepository repository;
    auto counter = std::make_shared<Counter>(0);
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(counter));
    Call call;
    // During the call the method saw the endpoint passed to invoke, and after it the entry is
    // gone.
    Invoke(*repository.Find(ICounter::ContractName()), "ServingEndpoint", call);
    EXPECT_EQ(counter->seenEndpoint, FakeEndpoint());
    EXPECT_FALSE(HasThreadEndpoint());

    try {
        // A method that throws passes its exception through unchanged and still clears the entry.
        Invoke(*repository.Find(ICounter::ContractName()), "Throw", call);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "thrown by the method");
    }
    EXPECT_FALSE(HasThreadEndpoint());
}

TEST(ContractRepositoryTest, AnInstanceOfAnotherTypeIsABadAnyCast) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(0)));
    // The instance holds a shared_ptr<int>, not the interface pointer, so invoke's any_cast fails.
    std::any wrong = std::make_shared<int>(1);
    Call call;
    AdvancedReader reader(call.arguments);
    AdvancedWriter writer(call.result);
    EXPECT_THROW(repository.Find(ICounter::ContractName())->invoke(FakeEndpoint(), wrong, "Add", reader, writer),
                 std::bad_any_cast);
}

TEST(ContractRepositoryTest, MethodTableIsFilledOnceUnderConcurrentFirstUse) {
    ContractRepository repository;
    repository.Register<Counter, ICounter>(Contract::Type::Stateless, Returning(std::make_shared<Counter>(0)));
    const auto contract = repository.Find(ICounter::ContractName());
    std::vector<std::thread> callers;
    // Four threads invoke at once; the fill count must still come out at one.
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            Call call;
            Invoke(*contract, "ServingEndpoint", call);
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(gTableFills, 1);
}

TEST(ContractTest, TypeNames) {
    const std::pair<int, const char*> names[] = {
        {0, "Stateful"}, {1, "Stateless"}, {2, "Singleton"}, {7, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [value, name] : names) {
        EXPECT_EQ(ToString(static_cast<Contract::Type>(value)), name);
    }
}

TEST(ThreadEndpointTest, AnExistingEntryStaysAndEmptyRemovesIt) {
    // The thread starts with no entry.
    EXPECT_THROW(detail::GetThreadEndpoint(), std::out_of_range);
    auto first = FakeEndpoint();
    static int other;
    auto second = std::shared_ptr<Endpoint>(std::shared_ptr<void>(), reinterpret_cast<Endpoint*>(&other));
    detail::SetThreadEndpoint(first);
    // A second Set does not replace an existing entry, so the first endpoint stays.
    detail::SetThreadEndpoint(second);
    EXPECT_EQ(detail::GetThreadEndpoint(), first);
    // Entries are per thread: a new thread sees none.
    std::thread([] { EXPECT_THROW(detail::GetThreadEndpoint(), std::out_of_range); }).join();
    // Setting an empty pointer removes the entry, leaving this thread with none as the other tests
    // expect.
    detail::SetThreadEndpoint(nullptr);
    EXPECT_THROW(detail::GetThreadEndpoint(), std::out_of_range);
}

}  // namespace
}  // namespace kcx
