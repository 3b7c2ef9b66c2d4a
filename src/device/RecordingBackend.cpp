#include "device/RecordingBackend.h"

namespace zm::device {

Status RecordingBackend::openByDescription(const std::string& description, std::unique_ptr<Device>& device) {
    const Status status = inner_.openByDescription(description, device);
    std::lock_guard lock(mutex_);
    attempts_.push_back({description, status});
    return status;
}

std::vector<OpenAttempt> RecordingBackend::attempts() const {
    std::lock_guard lock(mutex_);
    return attempts_;
}

std::vector<std::string> RecordingBackend::descriptionsTried() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> result;
    result.reserve(attempts_.size());
    for (const auto& attempt : attempts_) result.push_back(attempt.description);
    return result;
}

void RecordingBackend::clear() {
    std::lock_guard lock(mutex_);
    attempts_.clear();
}

}  // namespace zm::device
