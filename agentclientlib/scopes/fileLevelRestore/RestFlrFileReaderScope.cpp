/*
 * Remote file reader inside a mounter, with each call addressed by the mounter and reader
 * identifiers held since construction. It reads the file's path, size, open state or a block of
 * its bytes, or closes it. A block comes back as a JSON array of byte values: ReadText fetches
 * that raw body, Read parses it into a vector, and ReadInto parses it straight into room the
 * caller provides.
 */
#include "agentclientlib/scopes/fileLevelRestore/RestFlrFileReaderScope.h"

#include <algorithm>

#include "http/RestApiClient.h"
#include "internal/CommonDataConv.h"
#include "scopes/fileLevelRestore/FileRestoreDtos.h"
#include "scopes/fileLevelRestore/JsonByteArray.h"

namespace agentclientlib {

using internal::CCommonDataConv;
using internal::CRestApiClient;
using internal::CRestTarget;
namespace dto = internal::dto;

CRestFlrFileReaderScope::CRestFlrFileReaderScope(const CUuid& id, const CUuid& mounterId,
                                                 const std::shared_ptr<internal::CRestClientData>& clientData)
    : CRestScope(clientData),
      m_id(id),
      m_mounterId(mounterId) {}

CRestFlrFileReaderScope::~CRestFlrFileReaderScope() = default;

std::string CRestFlrFileReaderScope::GetPath() {
    return CCommonDataConv::FromDtoStringRequired(Api().CallRead<dto::String>(
        "GET", CRestTarget("/file-restore/mounter/{}/file-reader/{}/path").IdNoBraces(m_mounterId).IdNoBraces(m_id)));
}

std::uint64_t CRestFlrFileReaderScope::GetSize() {
    return *Api().CallRead<dto::UInt64>(
        "GET", CRestTarget("/file-restore/mounter/{}/file-reader/{}/size").IdNoBraces(m_mounterId).IdNoBraces(m_id));
}

// Default for any reader: fetch the block through Read, ask `place` for exactly its size, then
// copy into it. CRestFlrFileReaderScope defines its own version, which skips the intermediate
// vector.
std::size_t IRestFlrFileReaderScope::ReadInto(std::uint64_t offset, std::uint64_t size, const ByteRoom& place) {
    const std::vector<std::uint8_t> bytes = Read(offset, size);
    std::copy(bytes.begin(), bytes.end(), place(bytes.size()));
    return bytes.size();
}

// The offset and size go in a JSON body. The answer body is returned unparsed, so that Read and
// ReadInto can scan it with their own byte-array reader.
std::string CRestFlrFileReaderScope::ReadText(std::uint64_t offset, std::uint64_t size) {
    auto request = std::make_shared<dto::CFlrFileReaderReadRequestDto>();
    request->offset = offset;
    request->size = size;
    return Api()
        .CallOk("POST",
                CRestTarget("/file-restore/mounter/{}/file-reader/{}/read").IdNoBraces(m_mounterId).IdNoBraces(m_id),
                internal::SRequestBody::Json(request))
        .body;
}

std::vector<std::uint8_t> CRestFlrFileReaderScope::Read(std::uint64_t offset, std::uint64_t size) {
    // A block of megabytes is millions of JSON numbers: scanned straight into bytes.
    return internal::ReadJsonByteArray(ReadText(offset, size));
}

std::size_t CRestFlrFileReaderScope::ReadInto(std::uint64_t offset, std::uint64_t size, const ByteRoom& place) {
    // Room is asked once, for about one byte per two characters after the opening bracket, so it
    // can exceed the returned count. Only the first count bytes are the block.
    return internal::ReadJsonByteArrayInto(ReadText(offset, size), place);
}

bool CRestFlrFileReaderScope::IsOpened() {
    return CCommonDataConv::FromDtoBoolString(Api().CallRead<dto::String>(
        "GET",
        CRestTarget("/file-restore/mounter/{}/file-reader/{}/is-opened").IdNoBraces(m_mounterId).IdNoBraces(m_id)));
}

void CRestFlrFileReaderScope::Close() {
    Api().CallOk("POST",
                 CRestTarget("/file-restore/mounter/{}/file-reader/{}/close").IdNoBraces(m_mounterId).IdNoBraces(m_id));
}

}  // namespace agentclientlib
