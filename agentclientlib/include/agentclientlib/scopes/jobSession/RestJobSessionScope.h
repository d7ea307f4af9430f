#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "agentclientlib/scopes/RestScope.h"
#include "agentclientlib/types/JobSessionData.h"
#include "agentclientlib/types/RestEnums.h"

namespace agentclientlib {

class CRestDbSortTypeScope;

// Job sessions on the backup agent: lookups, filtered and sorted lists, counts, the
// queue, logs, details, and stopping a session. Each call is one request, except the
// lists, which first ask the backup agent for the text of their sort order, and the Get
// twins, which fail where their Find form answers nothing. Nothing is kept between calls.
class CRestJobSessionScope : public CRestScope {
public:
    using Sessions = std::vector<std::shared_ptr<SJobSessionData>>;
    using LogMessages = std::vector<std::shared_ptr<SJobSessionLogMsgData>>;

    // The scope keeps the sort-order scope itself rather than the client that made both:
    // the client may be replaced while a call of this scope still runs.
    CRestJobSessionScope(std::shared_ptr<internal::CRestClientData> clientData,
                         std::shared_ptr<CRestDbSortTypeScope> sortTypeScope);
    ~CRestJobSessionScope() override;

    void Stop(const CUuid& id, bool force, const std::string& reason);

    // Find*: empty when the backup agent does not know the thing asked for; Get*: a
    // std::runtime_error then.
    std::shared_ptr<SJobSessionData> Find(const CUuid& id);
    std::shared_ptr<SJobSessionData> Get(const CUuid& id);
    std::shared_ptr<SJobSessionData> FindLastByJobId(const CUuid& jobId);
    std::shared_ptr<SJobSessionData> GetLastByJobId(const CUuid& jobId);
    std::shared_ptr<SJobSessionData> FindLastByPointId(const CUuid& pointId);
    std::shared_ptr<SJobSessionData> GetLastByPointId(const CUuid& pointId);

    // Lists. A limit of 0 (the forms without a limit) leaves the size to the backup
    // agent. An entry is empty where the answer held null.
    Sessions FindAll(std::uint64_t limit, const std::uint64_t& usn, const EDbSortType& sort);
    Sessions FindAll(const std::uint64_t& usn, const EDbSortType& sort);
    Sessions FindAllByType(const EJobSessionType& type, std::uint64_t limit, const std::uint64_t& usn,
                           const EDbSortType& sort);
    Sessions FindAllByType(const EJobSessionType& type, const std::uint64_t& usn, const EDbSortType& sort);
    Sessions FindAllByJobId(const CUuid& jobId, std::uint64_t limit, const std::uint64_t& usn, const EDbSortType& sort);
    Sessions FindAllByJobId(const CUuid& jobId, const std::uint64_t& usn, const EDbSortType& sort);
    Sessions FindNOlderByJobId(const CUuid& jobId, const CUuid& olderThanId, std::uint64_t limit,
                               const EDbSortType& sort);
    Sessions FindNOlderByJobId(const CUuid& jobId, const CUuid& olderThanId, const EDbSortType& sort);
    Sessions FindAllByRetriedSessionId(const CUuid& retriedSessionId, std::uint64_t limit,
                                       const std::int64_t& fromTimeUtc, const EDbSortType& sort);
    Sessions FindAllByRetriedSessionId(const CUuid& retriedSessionId, const std::int64_t& fromTimeUtc,
                                       const EDbSortType& sort);
    // An empty name is no filter: the backup agent lists the sessions of every job.
    Sessions FindAllByJobName(const std::string& jobName, std::uint64_t limit, const std::uint64_t& usn,
                              const EDbSortType& sort);
    Sessions FindAllByJobName(const std::string& jobName, const std::uint64_t& usn, const EDbSortType& sort);
    Sessions FindAllFromTime(const std::int64_t& fromTimeUtc, std::uint64_t limit, const EDbSortType& sort);
    Sessions FindAllFromTime(const std::int64_t& fromTimeUtc, const EDbSortType& sort);
    Sessions FindAllByPointId(const CUuid& pointId, std::uint64_t limit, const std::uint64_t& usn,
                              const EDbSortType& sort);
    Sessions FindAllByPointId(const CUuid& pointId, const std::uint64_t& usn, const EDbSortType& sort);

    std::uint64_t GetNumber(const std::uint64_t& usn);
    std::uint64_t GetNumberByType(const EJobSessionType& type, const std::uint64_t& usn);
    // An empty name is no filter, as for FindAllByJobName.
    std::uint64_t GetNumberByJobName(const std::string& jobName, const std::uint64_t& usn);
    std::uint64_t GetNumberFromTime(const std::int64_t& fromTimeUtc);

    // A null entry in the answer fails the call.
    std::list<SJobSessionInQueueInfoData> GetQueue();

    // Empty when the session is unknown; a pointer to an empty list when it has no lines.
    std::shared_ptr<LogMessages> FindLogs(const CUuid& id);
    LogMessages GetLogs(const CUuid& id);
    std::shared_ptr<SJobSessionDetailsData> FindDetails(const CUuid& id);
    std::shared_ptr<SJobSessionDetailsData> GetDetails(const CUuid& id);
    std::shared_ptr<SJobSessionMountDetailsData> FindMountDetails(const CUuid& id);
    std::shared_ptr<SJobSessionMountDetailsData> GetMountDetails(const CUuid& id);
    std::shared_ptr<SJobSessionProgressDetailsData> FindProgressDetails(const CUuid& id);
    std::shared_ptr<SJobSessionProgressDetailsData> GetProgressDetails(const CUuid& id);
    std::string GetLogsDirPath(const CUuid& id);

private:
    std::shared_ptr<CRestDbSortTypeScope> m_sortTypeScope;
};

}  // namespace agentclientlib
