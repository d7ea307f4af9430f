/*
 * Converts the set of configuration units to fill between the wire objects and the records, for
 * all seven unit kinds. Reading goes top-down: FromDto requires the root, UnitsFromDto maps each
 * list through the UnitFromDto overload picked by element type, and each unit reads its nested
 * base through BaseFromDto, which requires the base and the credentials. Writing mirrors this with
 * UnitToDto and BaseToDto overloads and always creates the nested base and credentials objects.
 * Certificates may be null in both directions and are kept as empty pointers.
 */
#include "scopes/config/ConfigDataConv.h"

#include <stdexcept>
#include <utility>

#include "internal/CommonDataConv.h"
#include "internal/DataConvHelpers.h"
#include "scopes/enums/EnumDataConvs.h"
#include "scopes/nimbrel/NimbrelDataConv.h"

namespace agentclientlib::internal {

namespace {

using C = CCommonDataConv;

// Checks a wire object and then dereferences it. It is used for the root, every unit, each base
// and the credentials, so a null in any of them rejects the whole set.
template <class T>
const T& Required(const dto::Object<T>& dto) {
    // The configuration units' own text, unlike the other conversions' "DTO shouldn't be null."
    if (!dto) throw std::runtime_error("DTO cannot be null");
    return *dto;
}

// ---- reading, every object in key order ---------------------------------------------

SConfigUnitBase BaseFromDto(const dto::Object<dto::CConfigUnitBaseDto>& dto) {
    // The name is required: a null name fails through FromDtoStringRequired instead of becoming
    // empty.
    return {C::FromDtoStringRequired(Required(dto).name)};
}

// In a credentials unit the plain base is nested one level further down. All three credential
// texts are optional, so a missing password stays an empty pointer.
SCredentialsConfigUnit BaseFromDto(const dto::Object<dto::CCredentialsConfigUnitDto>& dto) {
    const auto& unit = Required(dto);
    SCredentialsConfigUnit result;
    result.base = BaseFromDto(unit.base);
    const auto& creds = Required(unit.creds);
    result.creds = {C::FromDtoStringPtr(creds.login), C::FromDtoStringPtr(creds.domain),
                    C::FromDtoStringPtr(creds.password)};
    return result;
}

// A null certificate is allowed and gives an empty pointer. A present one converts its info
// through CNimbrelDataConv.
std::shared_ptr<SConfigUnitCertificate> CertFromDto(const dto::Object<dto::CConfigUnitCertificateDto>& dto) {
    if (!dto) return nullptr;
    auto cert = std::make_shared<SConfigUnitCertificate>();
    cert->info = CNimbrelDataConv::FromDto(dto->info);
    cert->isAccepted = C::FromDtoBoolean(dto->isAccepted);
    return cert;
}

SSmbNetworkShareUnit UnitFromDto(const dto::Object<dto::CSmbNetworkShareUnitDto>& dto) {
    SSmbNetworkShareUnit unit;
    // Required(dto) sits in the first statement that touches dto, so the later dto-> reads run
    // only after the null check has passed. Moving a dto-> access above it would dereference a
    // null object.
    unit.base = BaseFromDto(Required(dto).base);
    unit.address = C::FromDtoStringRequired(dto->address);
    return unit;
}

SBackupServerUnit UnitFromDto(const dto::Object<dto::CBackupServerUnitDto>& dto) {
    SBackupServerUnit unit;
    unit.base = BaseFromDto(Required(dto).base);
    unit.fqdn = C::FromDtoStringRequired(dto->fqdn);
    return unit;
}

SCloudConfigUnit UnitFromDto(const dto::Object<dto::CCloudConfigUnitDto>& dto) {
    SCloudConfigUnit unit;
    unit.base = BaseFromDto(Required(dto).base);
    unit.cert = CertFromDto(dto->cert);
    // The error text is optional. RestConfigScope later passes it through the answer gate.
    unit.error = C::FromDtoStringPtr(dto->error);
    return unit;
}

SObjectStorageCredsConfigUnit UnitFromDto(const dto::Object<dto::CObjectStorageCredsConfigUnitDto>& dto) {
    SObjectStorageCredsConfigUnit unit;
    unit.base = BaseFromDto(Required(dto).base);
    unit.credsId = C::FromDto(dto->credsId);
    unit.objectStorageType = CObjectStorageTypeDataConv::FromDto(dto->objectStorageType);
    return unit;
}

SObjectStorageRepoConfigUnit UnitFromDto(const dto::Object<dto::CObjectStorageRepoConfigUnitDto>& dto) {
    SObjectStorageRepoConfigUnit unit;
    unit.base = BaseFromDto(Required(dto).base);
    unit.cert = CertFromDto(dto->cert);
    unit.endpoint = C::FromDtoStringRequired(dto->endpoint);
    return unit;
}

SJobConfigUnit UnitFromDto(const dto::Object<dto::CJobConfigUnitDto>& dto) {
    SJobConfigUnit unit;
    unit.base = BaseFromDto(Required(dto).base);
    unit.hint = C::FromDtoStringRequired(dto->hint);
    unit.password = C::FromDtoStringPtr(dto->password);
    return unit;
}

SAapConfigUnit UnitFromDto(const dto::Object<dto::CAapConfigUnitDto>& dto) {
    SAapConfigUnit unit;
    unit.base = BaseFromDto(Required(dto).base);
    unit.jobName = C::FromDtoStringRequired(dto->jobName);
    unit.aapType = C::FromDtoStringRequired(dto->aapType);
    return unit;
}

// A null element fails the whole list.
template <class D>
auto UnitsFromDto(const dto::Vector<dto::Object<D>>& units) {
    // The lambda picks the UnitFromDto overload from D, so one template serves all seven lists,
    // and a new unit kind needs only a new overload.
    return FromDtoList(units, [](const dto::Object<D>& unit) { return UnitFromDto(unit); });
}

// ---- writing: every field set, nothing validated --------------------------------------

dto::Object<dto::CConfigUnitBaseDto> BaseToDto(const SConfigUnitBase& base) {
    auto dto = std::make_shared<dto::CConfigUnitBaseDto>();
    dto->name = C::ToDtoString(base.name);
    return dto;
}

dto::Object<dto::CCredentialsConfigUnitDto> BaseToDto(const SCredentialsConfigUnit& base) {
    auto dto = std::make_shared<dto::CCredentialsConfigUnitDto>();
    dto->base = BaseToDto(base.base);
    // The credentials object is created even when all three texts are absent, so it goes out as an
    // object of nulls rather than as null. The reader's Required(unit.creds) depends on this for a
    // round trip.
    dto->creds = std::make_shared<dto::CConfigUnitCredentialsDto>();
    dto->creds->login = C::ToDtoStringPtr(base.creds.login);
    dto->creds->domain = C::ToDtoStringPtr(base.creds.domain);
    dto->creds->password = C::ToDtoStringPtr(base.creds.password);
    return dto;
}

dto::Object<dto::CConfigUnitCertificateDto> CertToDto(const std::shared_ptr<SConfigUnitCertificate>& cert) {
    // An empty certificate pointer goes out as a null object, which CertFromDto turns back into an
    // empty pointer.
    if (!cert) return nullptr;
    auto dto = std::make_shared<dto::CConfigUnitCertificateDto>();
    dto->info = CNimbrelDataConv::ToDto(cert->info);
    dto->isAccepted = C::ToDtoBoolean(cert->isAccepted);
    return dto;
}

dto::Object<dto::CSmbNetworkShareUnitDto> UnitToDto(const SSmbNetworkShareUnit& unit) {
    auto dto = std::make_shared<dto::CSmbNetworkShareUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->address = C::ToDtoString(unit.address);
    return dto;
}

dto::Object<dto::CBackupServerUnitDto> UnitToDto(const SBackupServerUnit& unit) {
    auto dto = std::make_shared<dto::CBackupServerUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->fqdn = C::ToDtoString(unit.fqdn);
    return dto;
}

dto::Object<dto::CCloudConfigUnitDto> UnitToDto(const SCloudConfigUnit& unit) {
    auto dto = std::make_shared<dto::CCloudConfigUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->cert = CertToDto(unit.cert);
    dto->error = C::ToDtoStringPtr(unit.error);
    return dto;
}

dto::Object<dto::CObjectStorageCredsConfigUnitDto> UnitToDto(const SObjectStorageCredsConfigUnit& unit) {
    auto dto = std::make_shared<dto::CObjectStorageCredsConfigUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->credsId = C::ToDto(unit.credsId);
    dto->objectStorageType = CObjectStorageTypeDataConv::ToDto(unit.objectStorageType);
    return dto;
}

dto::Object<dto::CObjectStorageRepoConfigUnitDto> UnitToDto(const SObjectStorageRepoConfigUnit& unit) {
    auto dto = std::make_shared<dto::CObjectStorageRepoConfigUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->cert = CertToDto(unit.cert);
    dto->endpoint = C::ToDtoString(unit.endpoint);
    return dto;
}

dto::Object<dto::CJobConfigUnitDto> UnitToDto(const SJobConfigUnit& unit) {
    auto dto = std::make_shared<dto::CJobConfigUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->hint = C::ToDtoString(unit.hint);
    dto->password = C::ToDtoStringPtr(unit.password);
    return dto;
}

dto::Object<dto::CAapConfigUnitDto> UnitToDto(const SAapConfigUnit& unit) {
    auto dto = std::make_shared<dto::CAapConfigUnitDto>();
    dto->base = BaseToDto(unit.base);
    dto->jobName = C::ToDtoString(unit.jobName);
    dto->aapType = C::ToDtoString(unit.aapType);
    return dto;
}

template <class R>
auto UnitsToDto(const std::vector<R>& units) {
    using W = decltype(UnitToDto(std::declval<const R&>()));
    // W, the wire element type, comes from the UnitToDto overload for R and is passed to
    // ToDtoList, so each list gets its own element type without naming it.
    return ToDtoList<W>(units, [](const R& unit) { return UnitToDto(unit); });
}

}  // namespace

SConfigUnitsToFill CConfigDataConv::FromDto(const dto::Object<dto::CConfigUnitsToFillDto>& dto) {
    // The seven lists are read in turn. The first null unit or null required text throws, and no
    // partial result is returned.
    const auto& units = Required(dto);
    SConfigUnitsToFill result;
    result.smbNetworkShareUnits = UnitsFromDto(units.smbNetworkShareUnits);
    result.backupServerUnits = UnitsFromDto(units.backupServerUnits);
    result.nimbrelUnits = UnitsFromDto(units.nimbrelUnits);
    result.objectStorageProviderCredsUnits = UnitsFromDto(units.objectStorageProviderCredsUnits);
    result.objectStorageRepoUnits = UnitsFromDto(units.objectStorageRepoUnits);
    result.jobUnits = UnitsFromDto(units.jobUnits);
    result.aapUnits = UnitsFromDto(units.aapUnits);
    return result;
}

dto::Object<dto::CConfigUnitsToFillDto> CConfigDataConv::ToDto(const SConfigUnitsToFill& units) {
    // The lists are set in the same order FromDto reads them, and a new list needs a line in both.
    auto dto = std::make_shared<dto::CConfigUnitsToFillDto>();
    dto->smbNetworkShareUnits = UnitsToDto(units.smbNetworkShareUnits);
    dto->backupServerUnits = UnitsToDto(units.backupServerUnits);
    dto->nimbrelUnits = UnitsToDto(units.nimbrelUnits);
    dto->objectStorageProviderCredsUnits = UnitsToDto(units.objectStorageProviderCredsUnits);
    dto->objectStorageRepoUnits = UnitsToDto(units.objectStorageRepoUnits);
    dto->jobUnits = UnitsToDto(units.jobUnits);
    dto->aapUnits = UnitsToDto(units.aapUnits);
    return dto;
}

}  // namespace agentclientlib::internal
