/*
 * Wire shapes for the configuration units the agent asks the client to fill. Units come at two
 * depths. Some carry a credentials base, which itself nests the plain base holding the name.
 * Others carry the plain base directly. Certificates are nested objects with their own info.
 * CConfigUnitsToFillDto groups one list per unit kind, and ConfigDataConv reads and writes exactly
 * these fields.
 */
#pragma once

#include "internal/dto/CommonDtos.h"
#include "internal/dto/RestEnumsDto.h"
#include "scopes/nimbrel/NimbrelDtos.h"

namespace agentclientlib::internal::dto {

// A unit's common part travels nested under "base", never flattened into the unit.

struct CConfigUnitBaseDto {
    String name;
    AGENTCLIENTLIB_DTO(CConfigUnitBaseDto, name)
};

struct CConfigUnitCredentialsDto {
    String login;
    String domain;
    // Every credential text is optional when read; absent ones are kept as empty pointers.
    String password;
    AGENTCLIENTLIB_DTO(CConfigUnitCredentialsDto, login, domain, password)
};

struct CCredentialsConfigUnitDto {
    // Under a credentials unit the plain base sits at base again, so the unit's name is reached
    // through base.base.name.
    Object<CConfigUnitBaseDto> base;
    Object<CConfigUnitCredentialsDto> creds;
    AGENTCLIENTLIB_DTO(CCredentialsConfigUnitDto, base, creds)
};

struct CConfigUnitCertificateDto {
    Object<CCloudCertificateInfoDto> info;
    Boolean isAccepted;
    AGENTCLIENTLIB_DTO(CConfigUnitCertificateDto, info, isAccepted)
};

struct CSmbNetworkShareUnitDto {
    Object<CCredentialsConfigUnitDto> base;
    String address;
    AGENTCLIENTLIB_DTO(CSmbNetworkShareUnitDto, base, address)
};

struct CBackupServerUnitDto {
    Object<CCredentialsConfigUnitDto> base;
    String fqdn;
    AGENTCLIENTLIB_DTO(CBackupServerUnitDto, base, fqdn)
};

struct CCloudConfigUnitDto {
    Object<CCredentialsConfigUnitDto> base;
    Object<CConfigUnitCertificateDto> cert;
    String error;
    AGENTCLIENTLIB_DTO(CCloudConfigUnitDto, base, cert, error)
};

struct CObjectStorageCredsConfigUnitDto {
    Object<CCredentialsConfigUnitDto> base;
    Object<CUuidDto> credsId;
    // Uses the enum wire form, converted by CObjectStorageTypeDataConv.
    Enum<EObjectStorageTypeDto> objectStorageType;
    AGENTCLIENTLIB_DTO(CObjectStorageCredsConfigUnitDto, base, credsId, objectStorageType)
};

struct CObjectStorageRepoConfigUnitDto {
    // A plain base, unlike the credentials units, so repository and job units carry no credentials
    // block.
    Object<CConfigUnitBaseDto> base;
    Object<CConfigUnitCertificateDto> cert;
    String endpoint;
    AGENTCLIENTLIB_DTO(CObjectStorageRepoConfigUnitDto, base, cert, endpoint)
};

struct CJobConfigUnitDto {
    Object<CConfigUnitBaseDto> base;
    String hint;
    String password;
    AGENTCLIENTLIB_DTO(CJobConfigUnitDto, base, hint, password)
};

struct CAapConfigUnitDto {
    Object<CCredentialsConfigUnitDto> base;
    String jobName;
    String aapType;
    AGENTCLIENTLIB_DTO(CAapConfigUnitDto, base, jobName, aapType)
};

struct CConfigUnitsToFillDto {
    Vector<Object<CSmbNetworkShareUnitDto>> smbNetworkShareUnits;
    Vector<Object<CBackupServerUnitDto>> backupServerUnits;
    // Nimbrel units use the cloud unit shape.
    Vector<Object<CCloudConfigUnitDto>> nimbrelUnits;
    Vector<Object<CObjectStorageCredsConfigUnitDto>> objectStorageProviderCredsUnits;
    Vector<Object<CObjectStorageRepoConfigUnitDto>> objectStorageRepoUnits;
    Vector<Object<CJobConfigUnitDto>> jobUnits;
    Vector<Object<CAapConfigUnitDto>> aapUnits;
    AGENTCLIENTLIB_DTO(CConfigUnitsToFillDto, smbNetworkShareUnits, backupServerUnits, nimbrelUnits,
                       objectStorageProviderCredsUnits, objectStorageRepoUnits, jobUnits, aapUnits)
};

}  // namespace agentclientlib::internal::dto
