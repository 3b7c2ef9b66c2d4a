#pragma once
// Wraps a backend and remembers every open attempt with its result, so a
// test can check which descriptions were tried, in which order.
#include <mutex>
#include <string>
#include <vector>

#include "device/Device.h"

namespace zm::device {

struct OpenAttempt {
    std::string description;
    Status status;
    bool operator==(const OpenAttempt&) const = default;
};

class RecordingBackend final : public Backend {
public:
    explicit RecordingBackend(Backend& inner) : inner_(inner) {}

    const char* name() const override { return inner_.name(); }
    Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) override;

    std::vector<OpenAttempt> attempts() const;
    std::vector<std::string> descriptionsTried() const;
    void clear();

private:
    Backend& inner_;
    mutable std::mutex mutex_;
    std::vector<OpenAttempt> attempts_;
};

}  // namespace zm::device
