#pragma once

// One call of one contract method, made from the method's signature: sample arguments of
// every parameter's kind, the bytes a caller sends for them, an action for a mock that keeps
// what the method received, and the result bytes the caller must get back.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "support/contract_testing.h"

namespace velmora::contracts_testing {

inline constexpr int kResultSeed = 100;

template <class I, class R, class... Args>
class MethodCheck {
public:
    using Arguments = std::tuple<std::remove_cvref_t<Args>...>;
    using Result = std::remove_cvref_t<R>;

    explicit MethodCheck(R (I::*)(Args...)) : expected_(Samples(std::index_sequence_for<Args...>{})) {}

    // Keeps the arguments the method receives and answers with the sample result.
    auto Action() const {
        return [seen = seen_](const std::remove_cvref_t<Args>&... actual) -> R {
            seen->emplace(actual...);
            if constexpr (!std::is_void_v<R>) {
                return Sample<Result>(kResultSeed);
            }
        };
    }

    Bytes EncodedArguments() const {
        return Encode([this](kcx::AdvancedWriter& writer) {
            std::apply(
                [&writer](const auto&... argument) {
                    (communication::contracts::Marshal<std::remove_cvref_t<decltype(argument)>>::Write(writer,
                                                                                                       argument),
                     ...);
                },
                expected_);
        });
    }

    // What the caller receives: the result framed as a structure, or nothing for a method without result.
    Bytes ExpectedPayload() const {
        if constexpr (std::is_void_v<R>) {
            return {};
        } else {
            Bytes payload = Encode([](kcx::AdvancedWriter& writer) {
                communication::contracts::Marshal<Result>::Write(writer, Sample<Result>(kResultSeed));
            });
            payload.insert(payload.begin(), 0x22);
            payload.push_back(0x2A);
            return payload;
        }
    }

    bool Called() const { return seen_->has_value(); }

    bool SawTheSampleArguments() const {
        return Called() && SameTuple(**seen_, expected_, std::index_sequence_for<Args...>{});
    }

private:
    template <std::size_t... Index>
    static Arguments Samples(std::index_sequence<Index...>) {
        // Each position its own seed, so that two arguments of one kind cannot be swapped unseen.
        return Arguments{Sample<std::remove_cvref_t<Args>>(static_cast<int>(Index) + 1)...};
    }

    template <std::size_t... Index>
    static bool SameTuple(const Arguments& a, const Arguments& b, std::index_sequence<Index...>) {
        return (Same(std::get<Index>(a), std::get<Index>(b)) && ...);
    }

    Arguments expected_;
    std::shared_ptr<std::optional<Arguments>> seen_ = std::make_shared<std::optional<Arguments>>();
};

}  // namespace velmora::contracts_testing
