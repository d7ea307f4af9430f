#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kcx {

class Endpoint;
class AdvancedReader;
class AdvancedWriter;

namespace types {
class Guid;
}

// One served contract: how instances are made and how a call reaches them.
struct Contract {
    enum class Type : std::int32_t {
        Stateful = 0,
        Stateless = 1,
        Singleton = 2,
    };

    using Factory = std::function<std::any(const types::Guid&)>;
    using Invoke =
        std::function<void(std::shared_ptr<Endpoint>, std::any&, std::string_view, AdvancedReader&, AdvancedWriter&)>;

    std::string name;
    Type type = Type::Stateless;
    Factory factory;
    Invoke invoke;
    // A call of this method on a stateful instance ends that instance.
    std::string releaseMethod;
};

std::string ToString(Contract::Type type);

}  // namespace kcx
