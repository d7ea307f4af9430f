/*
 * Runs `call` and turns its result, or the exception it threw, into one comparable text, trying
 * the most specific handlers first.
 */
#include "support/Outcome.h"

#include <stdexcept>
#include <typeinfo>

#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/internal/dto/DtoMapping.h"

namespace agentclientlib::testing {

std::string Outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const exc::CRestServerError& e) {
        return "server error " + std::to_string(e.code().value()) + ": " + e.GetMessage();
    } catch (const exc::CRestApiException& e) {
        return "rest error: " + e.GetMessage();
    } catch (const internal::dto::ParsingError&) {
        return "parsing error";
    } catch (const std::runtime_error& e) {
        // Only an exact std::runtime_error reads "error:"; its subclasses fall through to "other
        // error:".
        if (typeid(e) != typeid(std::runtime_error)) return std::string("other error: ") + e.what();
        return std::string("error: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other error: ") + e.what();
    }
}

}  // namespace agentclientlib::testing
