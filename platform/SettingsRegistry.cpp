/*
 * Keeps one function-local list of savers under a mutex. Snapshot calls every saver in
 * registration order, keeping the restore closure each returns. Restore runs those closures in the
 * same order.
 */
#include "platform/SettingsRegistry.h"

#include <mutex>

namespace korim {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::function<std::function<void()>()>> savers;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void SettingsRegistry::Add(std::function<std::function<void()>()> save) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.savers.push_back(std::move(save));
}

SettingsRegistry::Saved SettingsRegistry::Snapshot() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    Saved saved;
    // One restore closure per registered saver.
    saved.restore_.reserve(registry.savers.size());
    for (const auto& save : registry.savers)
        saved.restore_.push_back(save());
    return saved;
}

// No lock is taken; only the closures held by saved are called.
void SettingsRegistry::Restore(const Saved& saved) {
    for (const std::function<void()>& put : saved.restore_)
        put();
}

} // namespace korim
