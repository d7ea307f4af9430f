#pragma once

// The enum scopes ask the backup agent for the texts of an enum's values and for the
// value a text names, with one GET under "/enums/" per method. Every scope lists its
// calls once, as rows of an X-macro; the same rows declare the scope's methods here and
// define them in the scope's own unit (scopes/enums/EnumScopeEngine.h), so a
// method, its path and the way its answer is read cannot drift apart.
//
// A row: CALL(Method, "path", Value, Answer, Form[, trace message, line, function])
//   path    the request path as it stands, "{}" where the value goes. Written out per
//           call: the backup agent's paths follow no rule that could derive them.
//   Value   what the method takes and how it goes into the path:
//             ENUM    the scope's public enum, sent as its wire member's name (a value
//                     without a wire member fails in the converter; nothing is sent)
//             TEXT    const std::string&, percent-encoded into one path segment
//             INT32   std::int32_t, in decimal
//             UINT64  const std::uint64_t&, in decimal, then as TEXT
//             NONE    nothing; the path has no "{}"
//   Answer  how the 200 answer is read and what the method returns:
//             STRING            a JSON string -> std::string
//             ENUM              a JSON string naming a wire member -> the public enum
//             BOOL              {"value": bool} -> bool (a missing or null value is false)
//             STRINGS           a JSON array of strings -> std::vector<std::string>, a
//                               null element as ""
//             STRINGS_REQUIRED  the same, a null element fails the call
//             ENUMS             a JSON array of member names -> std::vector of the public
//                               enum; a null element or `_number` fails the call
//             UINT64, INT32     a JSON number -> std::uint64_t, std::int32_t
//             NONE              the body is not read -> void
//   Form    TWIN       the throwing method and an overload (args..., Result& out) -> bool
//                      that logs a failure and leaves `out` as it was
//           NO_TWIN    the throwing method only
//           TRY        the throwing method and Try<Method>(args...) -> shared_ptr<Result>,
//                      empty after a logged failure
//           TRACED     the throwing method only; every failure leaves it with two more
//                      trace lines: the message and the fixed location (line, function)
// Every call: "Authorization: Bearer <token>" with the token of the moment, no query, no
// body; only status 200 succeeds (anything else is the server error, logged once when it
// is built); a body that does not read as the answer is a dto::ParsingError.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"

namespace agentclientlib {

// Base of every enum scope.
class CRestEnumScope : public CRestScope {
public:
    ~CRestEnumScope() override;

protected:
    explicit CRestEnumScope(const std::shared_ptr<internal::CRestClientData>& clientData);
};

}  // namespace agentclientlib

#define AGENTCLIENTLIB_ENUM_SCOPE_PARAM_ENUM TEnum value
#define AGENTCLIENTLIB_ENUM_SCOPE_PARAM_TEXT const std::string& text
#define AGENTCLIENTLIB_ENUM_SCOPE_PARAM_INT32 std::int32_t number
#define AGENTCLIENTLIB_ENUM_SCOPE_PARAM_UINT64 const std::uint64_t& number
#define AGENTCLIENTLIB_ENUM_SCOPE_PARAM_NONE
#define AGENTCLIENTLIB_ENUM_SCOPE_ARG_ENUM value
#define AGENTCLIENTLIB_ENUM_SCOPE_ARG_TEXT text
#define AGENTCLIENTLIB_ENUM_SCOPE_ARG_INT32 number
#define AGENTCLIENTLIB_ENUM_SCOPE_ARG_UINT64 number
#define AGENTCLIENTLIB_ENUM_SCOPE_ARG_NONE
// Between the method's own parameter and the twin's out-parameter.
#define AGENTCLIENTLIB_ENUM_SCOPE_COMMA_ENUM ,
#define AGENTCLIENTLIB_ENUM_SCOPE_COMMA_TEXT ,
#define AGENTCLIENTLIB_ENUM_SCOPE_COMMA_INT32 ,
#define AGENTCLIENTLIB_ENUM_SCOPE_COMMA_UINT64 ,
#define AGENTCLIENTLIB_ENUM_SCOPE_COMMA_NONE

#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_STRING std::string
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_ENUM TEnum
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_BOOL bool
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_STRINGS std::vector<std::string>
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_STRINGS_REQUIRED std::vector<std::string>
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_ENUMS std::vector<TEnum>
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_UINT64 std::uint64_t
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_INT32 std::int32_t
#define AGENTCLIENTLIB_ENUM_SCOPE_RESULT_NONE void

#define AGENTCLIENTLIB_ENUM_SCOPE_DECLARE_TWIN(Method, Value, Result) \
    bool Method(AGENTCLIENTLIB_ENUM_SCOPE_PARAM_##Value AGENTCLIENTLIB_ENUM_SCOPE_COMMA_##Value Result& out);
#define AGENTCLIENTLIB_ENUM_SCOPE_DECLARE_NO_TWIN(Method, Value, Result)
#define AGENTCLIENTLIB_ENUM_SCOPE_DECLARE_TRY(Method, Value, Result) \
    std::shared_ptr<Result> Try##Method(AGENTCLIENTLIB_ENUM_SCOPE_PARAM_##Value);
#define AGENTCLIENTLIB_ENUM_SCOPE_DECLARE_TRACED(Method, Value, Result)

// The methods of one row.
#define AGENTCLIENTLIB_ENUM_SCOPE_DECLARE(Method, path, Value, Answer, Form, ...)              \
    AGENTCLIENTLIB_ENUM_SCOPE_RESULT_##Answer Method(AGENTCLIENTLIB_ENUM_SCOPE_PARAM_##Value); \
    AGENTCLIENTLIB_ENUM_SCOPE_DECLARE_##Form(Method, Value, AGENTCLIENTLIB_ENUM_SCOPE_RESULT_##Answer)

// The public members of an enum scope class:
//   class CRestDbSortTypeScope : public CRestEnumScope {
//       AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(CRestDbSortTypeScope, EDbSortType, <its rows>)
//   };
#define AGENTCLIENTLIB_ENUM_SCOPE_MEMBERS(Scope, Enum, CALLS)                     \
public:                                                                           \
    using TEnum = Enum;                                                           \
    explicit Scope(const std::shared_ptr<internal::CRestClientData>& clientData); \
    ~Scope() override;                                                            \
    CALLS(AGENTCLIENTLIB_ENUM_SCOPE_DECLARE)
