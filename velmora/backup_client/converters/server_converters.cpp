/*
 * Converts backup servers, cloud service-provider targets, repositories and repository sizes
 * between the management agent's protobuf messages and the REST library's records, in both
 * directions. Enumerations go through the pair tables below via MapEnum, and share types are cast
 * by number. Optional texts become empty pointers, and absent ids become a default CUuid.
 * Passwords of servers and shares go both ways, while a cloud target's password is reset on the
 * way back.
 */
#include "backup_client/converters/server_converters.h"

#include <string>

#include "backup_client/converters/common_converters.h"

namespace velmora::backup_client {

namespace {

namespace pb = agent::DTO::Backup;
using agentclientlib::EBackupRepositoryType;

// Each value on either side appears once, so this one table serves both overloads of
// ConvertBackupRepositoryType without ambiguity.
constexpr EnumPair<pb::BackupTargetType, EBackupRepositoryType> kRepositoryTypes[] = {
    {pb::BTT_UNKNOWN, EBackupRepositoryType::Unknown},
    {pb::BTT_LOCAL_STORAGE, EBackupRepositoryType::LocalStorage},
    {pb::BTT_SHARED_FOLDER, EBackupRepositoryType::NetworkShare},
    {pb::BTT_BACKUP_REPOSITORY, EBackupRepositoryType::HaskorServer},
    {pb::BTT_CLOUD_BACKUP, EBackupRepositoryType::Nimbrel},
    // The management agent's external repository is the backup agent's object storage.
    {pb::BTT_EXTERNAL_REPOSITORY, EBackupRepositoryType::ObjectStorage},
};

// Only ConvertPasswordDataToBackup reads this table, so a password type is mapped only toward the
// REST record; any other protobuf type number has no pair here.
constexpr EnumPair<pb::CloudServiceProviderPasswordType, agentclientlib::ECloudPasswordType> kPasswordTypes[] = {
    {pb::CSPPT_PLAIN_TEXT, agentclientlib::ECloudPasswordType::Plain},
    {pb::CSPPT_SHA256, agentclientlib::ECloudPasswordType::Sha256},
};

// The repository named so when the backup agent gives an object storage no name.
constexpr const char* kObjectStorageName = "Object storage";

// An absent id gives a default CUuid rather than converting the message's default UUID value.
agentclientlib::CUuid IdToBackup(bool present, const proto::common::UUID& id) {
    return present ? ConvertGuidToBackup(id) : agentclientlib::CUuid();
}

// A text with no value is an empty pointer, on both sides of the REST records.
std::shared_ptr<std::string> OptionalText(const std::string& text) {
    // An empty text and a missing text both become null, so the record cannot tell them apart.
    return text.empty() ? nullptr : std::make_shared<std::string>(text);
}

const std::string& TextOrEmpty(const std::shared_ptr<std::string>& text) {
    // This is a function-local static, so the returned reference stays valid after the call; a
    // temporary empty string would leave it dangling.
    static const std::string kEmpty;
    return text ? *text : kEmpty;
}

// The endpoints are taken by value so each element can be moved into the field. Clearing first
// makes a call replace the connections rather than append to them.
template <typename Endpoints>
void SetConnections(Endpoints endpoints,
                    google::protobuf::RepeatedPtrField<proto::common::ServerConnectionInfo>& field) {
    field.Clear();
    for (auto& connection : endpoints) *field.Add() = std::move(connection);
}

}  // namespace

std::shared_ptr<agentclientlib::SNetworkConnectionInfo> ConvertServerConnectionInfoToBackup(
    const proto::common::ServerConnectionInfo& connection) {
    auto endpoint = std::make_shared<agentclientlib::SNetworkConnectionInfo>();
    endpoint->address = connection.address();
    endpoint->port = connection.port();
    return endpoint;
}

proto::common::ServerConnectionInfo ConvertServerConnectionInfoFromBackup(
    const agentclientlib::SNetworkConnectionInfo& endpoint) {
    proto::common::ServerConnectionInfo connection;
    connection.set_port(endpoint.port);
    connection.set_address(endpoint.address);
    return connection;
}

std::shared_ptr<agentclientlib::SBackupServerData> ConvertBackupServerInfoToBackup(const pb::BackupServerInfo& server) {
    auto data = std::make_shared<agentclientlib::SBackupServerData>();
    data->id = IdToBackup(server.has_id(), server.id());
    data->name = server.name();
    for (const auto& connection : server.connection()) {
        data->endpoints.push_back(ConvertServerConnectionInfoToBackup(connection));
    }
    data->login = server.username();
    data->domain = server.domain();
    data->password = OptionalText(server.password_opt());
    data->isOnlyForRestore = server.only_for_restore();
    return data;
}

pb::BackupServerInfo ConvertBackupServerInfoFromBackup(const agentclientlib::SBackupServerData& server) {
    pb::BackupServerInfo info;
    *info.mutable_id() = ProtoUuidFromBackup(server.id);
    info.set_name(server.name);
    SetConnections(ConvertList(server.endpoints, "endpoint", ConvertServerConnectionInfoFromBackup),
                   *info.mutable_connection());
    info.set_username(server.login);
    info.set_domain(server.domain);
    // A null password comes back as an empty string, which is the same text that
    // ConvertBackupServerInfoToBackup turned into null.
    info.set_password_opt(TextOrEmpty(server.password));
    info.set_only_for_restore(server.isOnlyForRestore);
    return info;
}

std::shared_ptr<agentclientlib::SCloudPasswordData> ConvertPasswordDataToBackup(
    const pb::CloudServiceProviderPassword& password) {
    auto data = std::make_shared<agentclientlib::SCloudPasswordData>();
    data->password = password.value();
    data->type = MapEnum(kPasswordTypes, password.type(), "The specified password type is invalid. {}");
    return data;
}

std::shared_ptr<agentclientlib::SNimbrelData> ConvertCloudServiceProviderInfoToBackup(
    const pb::CloudServiceProviderInfo& provider) {
    auto data = std::make_shared<agentclientlib::SNimbrelData>();
    data->id = IdToBackup(provider.has_id(), provider.id());
    data->login = provider.username();
    // An absent password converts as its default: plain and empty.
    data->passwordData = ConvertPasswordDataToBackup(provider.password_opt());
    data->fingerprint = provider.trusted_thumbprint();
    data->name = provider.name();
    // This guard keeps connection(0) from being read on an empty list. With no connections,
    // mainEndpoint keeps its default value and the gate list stays empty.
    if (!provider.connection().empty()) {
        data->mainEndpoint = *ConvertServerConnectionInfoToBackup(provider.connection(0));
    }
    for (const auto& connection : provider.connection()) {
        data->gatesEndpoints.push_back(ConvertServerConnectionInfoToBackup(connection));
    }
    return data;
}

// This is not the inverse of the ToBackup direction, because the main endpoint is appended after
// the gates that already include it. For example, connections [A, B] become main A with gates [A,
// B], and come back as [A, B, A].
std::vector<proto::common::ServerConnectionInfo> ConvertNimbrelEndpointsFromBackup(
    const agentclientlib::SNimbrelData& provider) {
    auto endpoints = ConvertList(provider.gatesEndpoints, "gate endpoint", ConvertServerConnectionInfoFromBackup);
    // mainEndpoint is a value, not a pointer, so it is appended even when it was never set.
    endpoints.push_back(ConvertServerConnectionInfoFromBackup(provider.mainEndpoint));
    return endpoints;
}

pb::CloudServiceProviderInfo ConvertCloudServiceProviderInfoFromBackup(const agentclientlib::SNimbrelData& provider) {
    pb::CloudServiceProviderInfo info;
    *info.mutable_id() = ProtoUuidFromBackup(provider.id);
    info.set_name(provider.name);
    info.set_username(provider.login);
    info.set_trusted_thumbprint(provider.fingerprint);
    SetConnections(ConvertNimbrelEndpointsFromBackup(provider), *info.mutable_connection());
    auto* password = info.mutable_password_opt();
    password->set_value("");
    password->set_type(pb::CSPPT_PLAIN_TEXT);
    return info;
}

// The table is the same in both directions, and the overload is chosen by the argument's type.
EBackupRepositoryType ConvertBackupRepositoryType(pb::BackupTargetType type) {
    return MapEnum(kRepositoryTypes, type, "Unknown backup repository type. {}");
}

pb::BackupTargetType ConvertBackupRepositoryType(EBackupRepositoryType type) {
    return MapEnum(kRepositoryTypes, type, "Unknown backup repository type. {}");
}

std::shared_ptr<agentclientlib::SBackupRepositoryData> ConvertBackupRepositoryInfoToBackup(
    const pb::BackupRepositoryInfo& repository) {
    auto data = std::make_shared<agentclientlib::SBackupRepositoryData>();
    data->id = IdToBackup(repository.has_id(), repository.id());
    data->name = repository.name();
    data->originalName = repository.original_name_opt();
    data->type = ConvertBackupRepositoryType(repository.type());
    data->location = repository.location();
    if (repository.has_server_id_opt()) {
        data->serverId = std::make_shared<agentclientlib::CUuid>(ConvertGuidToBackup(repository.server_id_opt()));
    }
    // networkShare is filled only when the message carries shared-folder information; otherwise it
    // stays as the record's default.
    if (repository.has_shared_folder_info_opt()) {
        const auto& folder = repository.shared_folder_info_opt();
        auto share = std::make_shared<agentclientlib::SNetworkShareData>();
        // By number: SFT_UNKNOWN (0) is no share type, and the REST library refuses it when sent.
        share->type = static_cast<agentclientlib::ENetworkShareType>(folder.folder_type());
        share->directory = folder.directory();
        share->username = folder.username();
        share->password = OptionalText(folder.password_opt());
        share->domain = folder.domain();
        data->networkShare = std::move(share);
    }
    return data;
}

pb::BackupRepositoryInfo ConvertBackupRepositoryInfoFromBackup(
    const agentclientlib::SBackupRepositoryData& repository) {
    pb::BackupRepositoryInfo info;
    *info.mutable_id() = ProtoUuidFromBackup(repository.id);
    // Only an object storage with an empty name is renamed. For example, an ObjectStorage record
    // named "" arrives as "Object storage", while a LocalStorage record named "" keeps its empty
    // name.
    info.set_name(repository.type == EBackupRepositoryType::ObjectStorage && repository.name.empty()
                      ? kObjectStorageName
                      : repository.name);
    // originalName is copied as it is, with no fallback like the one for the name.
    info.set_original_name_opt(repository.originalName);
    info.set_type(ConvertBackupRepositoryType(repository.type));
    info.set_location(repository.location);
    if (repository.serverId) {
        *info.mutable_server_id_opt() = ProtoUuidFromBackup(*repository.serverId);
    }
    if (repository.networkShare) {
        const auto& share = *repository.networkShare;
        auto* folder = info.mutable_shared_folder_info_opt();
        // By number: the backup agent's Unknown (-1) comes back as -1.
        folder->set_folder_type(static_cast<pb::SharedFolderType>(share.type));
        folder->set_directory(share.directory);
        folder->set_username(share.username);
        folder->set_domain(share.domain);
        folder->set_password_opt(TextOrEmpty(share.password));
    }
    return info;
}

// Only the two space figures are copied into the message.
pb::BackupRepositorySizeInfo ConvertRepositorySizeFromBackup(const agentclientlib::SBackupRepositorySize& size) {
    pb::BackupRepositorySizeInfo info;
    info.set_capacity(size.totalSpace);
    info.set_free_space(size.freeSpace);
    return info;
}

}  // namespace velmora::backup_client
