#pragma once

// Object-storage results as comparable texts for the scope tables: a record as the JSON
// it is written as ("empty" for an empty pointer), lists in brackets joined by '|'.

#include <memory>
#include <string>
#include <vector>

#include "scopes/objectStorage/ObjectStorageDataConv.h"

namespace agentclientlib::testing {

template <class R>
std::string Text(const std::shared_ptr<R>& record) {
    return record ? internal::dto::Serialize(internal::CObjectStorageDataConv::ToDto(*record)) : "empty";
}

inline std::string Text(const std::shared_ptr<SObjectStorageRegionInfo>& region) {
    return region ? region->id + "/" + region->displayName : "empty";
}

inline std::string Text(const std::string& name) { return name; }

template <class T>
std::string Text(const std::vector<T>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "|" : "") + Text(items[i]);
    return text + "]";
}

inline std::string Text(const SObjectStorageTestResult& result) {
    std::string text = result.type == ENimbrelEditResultType::Ok ? "Ok" : "CertificateError";
    if (result.certInfo)
        text += " cert=" + result.certInfo->error + "," + result.certInfo->issuerName + "," +
                result.certInfo->subjectName + "," + result.certInfo->version + "," + result.certInfo->fingerprint;
    return text;
}

// "key=value;..." in the map's order.
template <class M>
std::string MapText(const M& map) {
    std::string text;
    for (const auto& [key, value] : map) text += (text.empty() ? "" : ";") + key + "=" + Text(value);
    return text;
}

}  // namespace agentclientlib::testing
