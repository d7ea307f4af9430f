/*
 * Keeps a process-wide map from each thread to the endpoint it works for, so code on that thread
 * can find its endpoint without it being passed along. One mutex guards the map. A thread sets its
 * entry, reads it, and clears it by passing null. LocalObject itself only stores the instance id
 * it was given.
 */
#include <kcx/local_object.h>

#include <pthread.h>

#include <map>
#include <mutex>

#include <boost/throw_exception.hpp>

namespace kcx {

LocalObject::LocalObject(const types::Guid& instanceId) : instanceId_(instanceId) {}

LocalObject::~LocalObject() = default;

namespace detail {
namespace {

struct ThreadEndpoints {
    std::mutex mutex;
    std::map<pthread_t, std::shared_ptr<Endpoint>> map;
};

ThreadEndpoints& GetThreadEndpoints() {
    static ThreadEndpoints endpoints;
    return endpoints;
}

}  // namespace

void SetThreadEndpoint(std::shared_ptr<Endpoint> endpoint) {
    auto& endpoints = GetThreadEndpoints();
    // Declared before the lock_guard, so it is destroyed after the lock is released.
    std::shared_ptr<Endpoint> removed;  // dropped outside the lock
    std::lock_guard lock(endpoints.mutex);
    if (endpoint) {
        // emplace keeps an entry that is already there, so a thread must clear its endpoint before
        // it can set another.
        endpoints.map.emplace(pthread_self(), std::move(endpoint));
        return;
    }
    auto found = endpoints.map.find(pthread_self());
    if (found != endpoints.map.end()) {
        removed = std::move(found->second);
        endpoints.map.erase(found);
    }
}

std::shared_ptr<Endpoint> GetThreadEndpoint() {
    auto& endpoints = GetThreadEndpoints();
    std::lock_guard lock(endpoints.mutex);
    auto found = endpoints.map.find(pthread_self());
    if (found == endpoints.map.end()) {
        // A thread with no entry gets out_of_range, never a null endpoint.
        BOOST_THROW_EXCEPTION(std::out_of_range("map::at"));
    }
    return found->second;
}

}  // namespace detail
}  // namespace kcx
