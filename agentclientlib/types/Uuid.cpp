#include "agentclientlib/types/Uuid.h"

#include <uuid/uuid.h>

#include <stdexcept>

#include "agentclientlib/exc/RestExceptions.h"

namespace agentclientlib {

static_assert(sizeof(uuid_t) == sizeof(unsigned char[16]));

CUuid::CUuid() noexcept {
    uuid_clear(m_value);
}

CUuid::CUuid(const CUuid& other) noexcept {
    uuid_copy(m_value, other.m_value);
}

CUuid& CUuid::operator=(const CUuid& other) noexcept {
    uuid_copy(m_value, other.m_value);
    return *this;
}

CUuid::CUuid(const std::string& text) {
    uuid_clear(m_value);
    try {
        std::string bare = text;
        // At most one brace goes at each end, each end on its own.
        if (bare.size() > 1) {
            if (bare.front() == '{') bare.erase(0, 1);
            if (!bare.empty() && bare.back() == '}') bare.pop_back();
        }
        if (uuid_parse(bare.c_str(), m_value) != 0 || bare.size() != 36)
            throw std::invalid_argument("Failed to convert [" + text + "] to UUID.");
    } catch (const std::exception& e) {
        uuid_clear(m_value);
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert string to UUID.");
    }
}

CUuid CUuid::FromStr(const std::string& text) {
    return CUuid(text);
}

CUuid CUuid::Generate() noexcept {
    CUuid id;
    uuid_generate(id.m_value);
    return id;
}

std::string CUuid::ToStr() const {
    try {
        return "{" + ToStrNoBraces() + "}";
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert UUID to AString.");
    }
}

std::string CUuid::ToStrNoBraces() const {
    try {
        char text[37];
        uuid_unparse_lower(m_value, text);
        return std::string(text, 36);
    } catch (const std::exception& e) {
        AGENTCLIENTLIB_RETHROW_WITH_TRACE(e, "Failed to convert UUID to AString (no braces).");
    }
}

bool CUuid::operator==(const CUuid& other) const noexcept {
    return uuid_compare(m_value, other.m_value) == 0;
}

bool CUuid::operator!=(const CUuid& other) const noexcept {
    return uuid_compare(m_value, other.m_value) != 0;
}

bool CUuid::operator<(const CUuid& other) const noexcept {
    return uuid_compare(m_value, other.m_value) < 0;
}

bool CUuid::operator>(const CUuid& other) const noexcept {
    return uuid_compare(m_value, other.m_value) > 0;
}

bool CUuid::IsEmpty() const noexcept {
    return uuid_is_null(m_value) != 0;
}

void CUuid::Clear() noexcept {
    uuid_clear(m_value);
}

}  // namespace agentclientlib
