// The schedule helper against the fake backup agent: GET requests that carry their
// parameters as a JSON body (the continuous one none), and the calendar answers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "agentclientlib/RestClient.h"
#include "agentclientlib/exc/RestExceptions.h"
#include "agentclientlib/scopes/backupJob/RestBackupJobScope.h"
#include "internal/dto/DtoMapping.h"
#include "support/BackupJobSamples.h"
#include "support/ScopeTest.h"

namespace agentclientlib {
namespace backup_job_schedule_helper_scope_test {
namespace {

namespace samples = agentclientlib::testing;
using samples::ErrorOf;
using samples::MessageOf;

// Each helper call targets this prefix followed by its kind segment. For example, kBase + "weekly"
// gives "/backup-job/schedule-helper/calendar/weekly".
constexpr const char* kBase = "/backup-job/schedule-helper/calendar/";

// Every row gets this same answer. The test checks that the calendar read back has type Monthly,
// minutes 15, week day number Third and these seven day flags, so a call that dropped or misread
// the answer would fail.
const std::string kMonthlyAnswer =
    R"({"time":{"hours":4,"minutes":15},"type":"Monthly","days":[false,false,true,false,false,false,false],)"
    R"("months":[true,true,true,true,true,true,true,true,true,true,true,true],"weekDayNumber":"Third","dayOfMonth":0})";

// One case of the parameterised suite: the scope call to make, the last path segment it must
// reach, and the body bytes the request must carry.
struct SHelperRow {
    const char* name;
    const char* kind;  // the last path segment
    // The call returns the calendar it read so the test can check that the shared answer went
    // through the reader.
    std::function<SCalendarInfo(CRestScheduleHelperScope&)> call;
    std::optional<std::string> body;  // exact bytes; none: no body
};

// gtest prints a parameter through this overload in failure messages and test names. Printing only
// the name keeps the std::function out of the output.
void PrintTo(const SHelperRow& row, std::ostream* os) { *os << row.name; }

// Builds the shared time pointer the calendar methods take. Rows that pass nullptr instead expect
// "time":null in the body.
std::shared_ptr<SScheduleTimeInfo> Time(std::uint8_t hours, std::uint8_t minutes) {
    return std::make_shared<SScheduleTimeInfo>(SScheduleTimeInfo{hours, minutes});
}

class ScheduleHelperTest : public samples::CScopeTest, public ::testing::WithParamInterface<SHelperRow> {
protected:
    // Each call goes back through the client's backup job scope; the backup job scope test expects
    // these getters to hand out the same object every time.
    std::shared_ptr<CRestScheduleHelperScope> Scope() { return Client().GetBackupJobScope()->GetScheduleHelperScope(); }
};

TEST_P(ScheduleHelperTest, SendsGetWithItsParametersAndReadsTheCalendar) {
    const auto& row = GetParam();
    const std::string path = std::string(kBase) + row.kind;
    // The answer is registered before the call, at the exact path the row names, so the scope's
    // GET can only succeed if it builds that path.
    AnswerText("GET", path, 200, kMonthlyAnswer);
    const SCalendarInfo calendar = row.call(*Scope());
    EXPECT_EQ(calendar.type, EScheduleType::Monthly);
    ASSERT_TRUE(calendar.time);
    EXPECT_EQ(calendar.time->minutes, 15);
    EXPECT_EQ(calendar.weekDayNumber, EWeekDayNumber::Third);
    EXPECT_EQ(calendar.days, (std::vector<bool>{false, false, true, false, false, false, false}));

    const auto request = OnlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, path);
    // Every request, with or without a body, must carry the client's token as a bearer credential.
    EXPECT_EQ(request.Header("Authorization"), "Bearer " + Token());
    // A row with a body expects its JSON byte for byte plus a JSON Content-Type. The continuous
    // row expects no body at all, and any body that does appear is printed with the failure.
    if (row.body) {
        EXPECT_EQ(request.body, *row.body);
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
    } else {
        EXPECT_FALSE(request.hasBody) << request.body;
    }
}

// The rows include a five-day list, a twenty-month list and day of month 31. Since these are sent
// exactly as given, the helper does not check list lengths before sending. The last argument names
// each instance after row.name.
INSTANTIATE_TEST_SUITE_P(
    Calendars, ScheduleHelperTest,
    ::testing::Values(
        SHelperRow{"weekly", "weekly",
                   [](auto& s) {
                       // Seven day flags with the first and last set, and 22:05 as the time. The
                       // body keeps the key order time, then daysOfWeek.
                       return s.CreateCalendarWeekly(Time(22, 5), {true, false, false, false, false, false, true});
                   },
                   R"({"time":{"hours":22,"minutes":5},"daysOfWeek":[true,false,false,false,false,false,true]})"},
        SHelperRow{"weekly_without_time_or_days", "weekly", [](auto& s) { return s.CreateCalendarWeekly(nullptr, {}); },
                   R"({"time":null,"daysOfWeek":[]})"},
        SHelperRow{"weekly_with_five_days_sent_as_given", "weekly",
                   [](auto& s) { return s.CreateCalendarWeekly(nullptr, std::vector<bool>(5, true)); },
                   R"({"time":null,"daysOfWeek":[true,true,true,true,true]})"},
        SHelperRow{"monthly", "monthly",
                   [](auto& s) {
                       // Enum arguments go out as their names ("Last", "Sunday"). The body's key
                       // order is time, weekDayNumber, dayOfWeek, months.
                       return s.CreateCalendarMonthly(Time(4, 15), EWeekDayNumber::Last, EDayOfWeek::Sunday,
                                                      std::vector<bool>(12, true));
                   },
                   R"({"time":{"hours":4,"minutes":15},"weekDayNumber":"Last","dayOfWeek":"Sunday",)"
                   R"("months":[true,true,true,true,true,true,true,true,true,true,true,true]})"},
        SHelperRow{"monthly_on_day_with_twenty_months_sent_as_given", "monthly-on-day",
                   [](auto& s) { return s.CreateCalendarMonthlyOnDay(nullptr, 31, std::vector<bool>(20, false)); },
                   R"({"time":null,"dayOfMonth":31,"months":[false,false,false,false,false,false,false,false,false,)"
                   R"(false,false,false,false,false,false,false,false,false,false,false]})"},
        SHelperRow{"periodically_sends_the_bare_span", "periodically",
                   [](auto& s) {
                       // Periodically takes the span by value, not as a pointer. Its body is the
                       // bare hours/minutes object with no enclosing key.
                       return s.CreateCalendarPeriodically(SScheduleTimeInfo{1, 30});
                   },
                   R"({"hours":1,"minutes":30})"},
        SHelperRow{"continuously_without_body", "continuously", [](auto& s) { return s.CreateCalendarContinuously(); },
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

using ScheduleHelperFailureTest = samples::CScopeTest;

// Each new answer on the path replaces the previous one, so three failures are tried in turn. A
// 404 with an error body becomes CRestServerError carrying the status and the body's message.
TEST_F(ScheduleHelperFailureTest, FailedAndUnreadableAnswers) {
    auto scope = Client().GetBackupJobScope()->GetScheduleHelperScope();
    const std::string path = std::string(kBase) + "continuously";
    Answer("GET", path, 404, {{"type", "NotFound"}, {"message", "No template"}, {"stackTrace", ""}});
    try {
        scope->CreateCalendarContinuously();
        ADD_FAILURE() << "404 accepted";
    } catch (const exc::CRestServerError& e) {
        EXPECT_EQ(e.code().value(), 404);
        EXPECT_EQ(e.GetMessage(), "No template");
    }
    // A JSON null where the calendar object is required is a parsing failure, not an empty
    // calendar.
    AnswerText("GET", path, 200, "null");
    EXPECT_THROW(scope->CreateCalendarContinuously(), internal::dto::ParsingError);
    AnswerText("GET", path, 200, R"({"type":"Weekly","days":[true],"months":[],"weekDayNumber":"Every"})");
    // Reading does check sizes, unlike sending. A days list of one element is refused against the
    // required seven.
    EXPECT_EQ(ErrorOf([&] { scope->CreateCalendarContinuously(); }), "Input vector size [1] != required size [7].");
}

// An enum equal to its _number member is refused while the body is built. The message reports the
// numeric value, 7 in both cases here.
TEST_F(ScheduleHelperFailureTest, UnsupportedParametersSendNothing) {
    auto scope = Client().GetBackupJobScope()->GetScheduleHelperScope();
    EXPECT_EQ(
        MessageOf([&] { scope->CreateCalendarMonthly(nullptr, EWeekDayNumber::_number, EDayOfWeek::Monday, {}); }),
        "Unsupported week day number: [7].");
    EXPECT_EQ(MessageOf([&] { scope->CreateCalendarMonthly(nullptr, EWeekDayNumber::First, EDayOfWeek::_number, {}); }),
              "Unsupported day of week: [7].");
    // No recorded request proves the enum checks run before anything is sent.
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace backup_job_schedule_helper_scope_test
}  // namespace agentclientlib
