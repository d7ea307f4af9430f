/*
 * Wire records for Nimbrel cloud targets and for the agent's answers to editing and deleting them.
 * The two row macros expand into the wire enum types the records use, from the same rows that
 * NimbrelDataConv.cpp builds its conversion rules from. Nested records are Object pointers and may
 * arrive null.
 */
#pragma once

#include "agentclientlib/detail/EnumTable.h"
#include "internal/dto/CommonDtos.h"
#include "scopes/backupServer/NetworkConnectionInfoDto.h"

namespace agentclientlib::internal::dto {

AGENTCLIENTLIB_ENUM_ROW_CloudPasswordType(AGENTCLIENTLIB_WIRE_ENUM_ROW)
    AGENTCLIENTLIB_ENUM_ROW_NimbrelEditResultType(AGENTCLIENTLIB_WIRE_ENUM_ROW)

        struct CCloudPasswordDto {
    Enum<ECloudPasswordTypeDto> type;
    String password;
    AGENTCLIENTLIB_DTO(CCloudPasswordDto, type, password)
};

struct CCloudCertificateInfoDto {
    String error;
    String issuerName;
    String subjectName;
    String version;
    String fingerprint;
    AGENTCLIENTLIB_DTO(CCloudCertificateInfoDto, error, issuerName, subjectName, version, fingerprint)
};

struct CNimbrelDto {
    Object<CUuidDto> id;
    String name;
    String login;
    // May be null; the converter then leaves the target's password data empty.
    Object<CCloudPasswordDto> passwordData;
    String fingerprint;
    Object<CNetworkConnectionInfoDto> mainEndpoint;
    // A list of separately nullable endpoint records, besides the single main one.
    Vector<Object<CNetworkConnectionInfoDto>> gatesEndpoints;
    AGENTCLIENTLIB_DTO(CNimbrelDto, id, name, login, passwordData, fingerprint, mainEndpoint, gatesEndpoints)
};

// The answer to POST and PUT "/nimbrel".
struct CNimbrelEditResultDto {
    Enum<ENimbrelEditResultTypeDto> type;
    Object<CNimbrelDto> cloudProvider;
    Object<CCloudCertificateInfoDto> certError;
    AGENTCLIENTLIB_DTO(CNimbrelEditResultDto, type, cloudProvider, certError)
};

struct CNimbrelRepoDeleteErrorDto {
    Object<CUuidDto> repoId;
    String errMessage;
    AGENTCLIENTLIB_DTO(CNimbrelRepoDeleteErrorDto, repoId, errMessage)
};

// The answer to DELETE "/nimbrel/{id}".
struct CNimbrelDeleteResultDto {
    Vector<Object<CNimbrelRepoDeleteErrorDto>> repoDeleteErrors;
    AGENTCLIENTLIB_DTO(CNimbrelDeleteResultDto, repoDeleteErrors)
};

}  // namespace agentclientlib::internal::dto
