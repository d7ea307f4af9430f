/*
 * Adapts the backup agent's Nimbrel REST scope to INimbrelScope by converting between the
 * contract's provider and connection messages and the agent's target records. Plain lookups
 * convert records one to one. FindByGatewaysAndUserName filters the full target list locally.
 * Create and Update inspect the agent's edit result: a certificate refusal goes through
 * RefuseCertificate, which logs the certificate and throws at the caller's source location.
 * TryDelete reports repositories left in place as false with an error record instead of throwing.
 */
#include "backup_client/scopes/nimbrel_scope.h"

#include "backup_client/converters/common_converters.h"
#include "backup_client/converters/server_converters.h"
#include "common/error.h"
#include "common/logger.h"
#include "common/string.h"

namespace velmora::backup_client {

namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::ENimbrelEditResultType;
using agentclientlib::SNimbrelEditResultData;

const common::LogCategory kNimbrelScopeLog("BackupClient_NimbrelScope");

// Only address and port take part in the comparison; no other field of the connection info is
// consulted.
bool SameEndpoint(const proto::common::ServerConnectionInfo& a, const proto::common::ServerConnectionInfo& b) {
    return a.address() == b.address() && a.port() == b.port();
}

// A certificate the backup agent refused: the certificate record, then the refusal text with the
// agent's certificate error after it, both at the caller's location. The answer may lack the
// certificate information: then there is nothing to record and nothing to append.
[[noreturn]] void RefuseCertificate(const SNimbrelEditResultData& result, std::string_view refusal,
                                    const common::SourceLocation& where) {
    // The certificate record is formatted only when error logging is enabled, while the throw
    // below happens either way.
    if (result.certError && common::ShouldLog(common::log_level::kError)) {
        const auto& cert = *result.certError;
        common::LogContext(kNimbrelScopeLog, where)
            .Write(common::log_level::kError,
                   fmt::format("Certificate error. Fingerprint: {}, IssuerName: {}, SubjectName: {}, Version: {}",
                               cert.fingerprint, cert.issuerName, cert.subjectName, cert.version));
    }
    // The caller's function, file and line go to ThrowRuntimeError, so the failure points at
    // Create or Update and not at this helper. Each refusal text ends in spaces that separate it
    // from the appended agent error. With no certificate data, the text simply ends in those
    // spaces.
    common::detail::ThrowRuntimeError(fmt::format("{}{}", refusal, result.certError ? result.certError->error : ""),
                                      where.function.data(), where.file.data(), where.line);
}

}  // namespace

NimbrelScope::NimbrelScope(const std::shared_ptr<agentclientlib::CRestNimbrelScope>& nimbrels) : nimbrels_(nimbrels) {}

NimbrelScope::~NimbrelScope() = default;

std::vector<pb::CloudServiceProviderInfo> NimbrelScope::FindAll() {
    return ConvertList(nimbrels_->FindAll(), "cloud service provider", ConvertCloudServiceProviderInfoFromBackup);
}

std::optional<pb::CloudServiceProviderInfo> NimbrelScope::FindById(common::Guid providerId) {
    return ConvertOptional(nimbrels_->Find(ConvertGuidToBackup(providerId)), ConvertCloudServiceProviderInfoFromBackup);
}

std::optional<pb::CloudServiceProviderInfo> NimbrelScope::FindByGatewaysAndUserName(
    const std::vector<proto::common::ServerConnectionInfo>& gateways, const std::string& userName) {
    // The endpoints are converted before the login is checked, so the debug record lists the gates
    // even of targets whose login does not match.
    const auto matches = [&](const agentclientlib::SNimbrelData& target) {
        const auto endpoints = ConvertNimbrelEndpointsFromBackup(target);
        if (common::ShouldLog(common::log_level::kDebug)) {
            std::vector<std::string> texts;
            for (const auto& endpoint : endpoints)
                texts.push_back(fmt::format("{}:{}", endpoint.address(), endpoint.port()));
            COMMON_LOG_DEBUG(kNimbrelScopeLog, "Try to map gates for user {}. Gates list: {}", target.login,
                             common::string::Join(",", texts));
        }
        // A login mismatch rejects the target before any endpoint is compared.
        if (!common::string::Equals(target.login, userName, true)) return false;
        // One shared endpoint is enough. For example, target endpoints {g1:443, main:6180} and
        // gateways {main:6180} match through the main endpoint.
        for (const auto& endpoint : endpoints) {
            for (const auto& gateway : gateways) {
                if (SameEndpoint(endpoint, gateway)) return true;
            }
        }
        return false;
    };
    // The whole list is fetched and checked first. The first matching target in the agent's order
    // wins, and the targets after it are never tested.
    const auto targets = nimbrels_->FindAll();
    RequireRecords(targets, "cloud service provider");
    for (const auto& target : targets) {
        if (matches(*target)) return ConvertCloudServiceProviderInfoFromBackup(*target);
    }
    return std::nullopt;
}

std::vector<proto::common::ServerConnectionInfo> NimbrelScope::GetGateways(common::Guid providerId) {
    const auto target = nimbrels_->Find(ConvertGuidToBackup(providerId));
    if (!target) return {};
    return ConvertNimbrelEndpointsFromBackup(*target);
}

// The resync request always passes false as its second argument.
void NimbrelScope::Resync(common::Guid providerId) { nimbrels_->Resync(ConvertGuidToBackup(providerId), false); }

pb::CloudServiceProviderInfo NimbrelScope::Create(const pb::CloudServiceProviderInfo& provider) {
    const auto result = nimbrels_->Create(ConvertCloudServiceProviderInfoToBackup(provider));
    // The certificate case is tested before the record, because RefuseCertificate never returns.
    // Every other result type falls through to the record check.
    if (result.type == ENimbrelEditResultType::CertificateError) {
        RefuseCertificate(
            result,
            "Failed to validate the security certificate of the backup portal. The specified cloud backup "
            "repository cannot be registered. ",
            COMMON_SOURCE_LOCATION());
    }
    // For Create, a result without a record is an error, since the caller receives the created
    // provider as the agent returned it.
    if (!result.cloudProvider) {
        COMMON_THROW("The backup agent registered the cloud backup repository but did not return it.");
    }
    return ConvertCloudServiceProviderInfoFromBackup(*result.cloudProvider);
}

void NimbrelScope::Update(const pb::CloudServiceProviderInfo& provider) {
    // Only a certificate refusal fails an update. Any other result type counts as success and is
    // only logged.
    const auto result = nimbrels_->Update(ConvertCloudServiceProviderInfoToBackup(provider));
    if (result.type == ENimbrelEditResultType::CertificateError) {
        RefuseCertificate(
            result,
            "Failed to validate the security certificate of the backup portal. The cloud backup repository "
            "settings cannot be updated.  ",
            COMMON_SOURCE_LOCATION());
    }
    // The change is done even when the answer carries no record: name the target as it was sent.
    COMMON_LOG_INFO(kNimbrelScopeLog, "Cloud server {} updated successfully",
                    result.cloudProvider ? result.cloudProvider->name : provider.name());
}

bool NimbrelScope::TryDelete(common::Guid providerId) {
    const auto leftOver = nimbrels_->Delete(ConvertGuidToBackup(providerId));
    // Delete answers with the repositories it left in place, each with an error text. An empty
    // answer is success.
    if (leftOver.empty()) return true;
    std::vector<std::string> texts;
    // Each leftover repository becomes one "RepositoryID: ... Error: ..." entry, and all entries
    // are joined with commas into a single error record.
    for (const auto& repository : leftOver) {
        texts.push_back(fmt::format("RepositoryID: {} Error: {}", GuidFromBackup(repository.repoId).ToString(),
                                    repository.errMessage));
    }
    COMMON_LOG_ERROR(kNimbrelScopeLog, "Error during deletion cloud server: {}", common::string::Join(",", texts));
    return false;
}

}  // namespace velmora::backup_client
