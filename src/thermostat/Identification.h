#pragma once
// The identification exchange with the thermostat: a lone carriage return
// answered by the ">" prompt, then "03" answered by "<03 ", the device's
// text and a carriage return with line feed.
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "common/Clock.h"
#include "device/Device.h"

namespace zm {

inline constexpr std::size_t kIdentificationMaxLength = 31;

// The text between the first "<03 " and the first carriage return plus line
// feed, looked for from the first ">03 " on (the whole reply when there is
// none) with every ";" removed, at most 31 characters. Empty when "<03 " is
// missing or comes after the line end.
std::string parseIdentification(std::string_view reply);

// Runs the exchange on an open device before the link's threads exist.
// Empty when a write fails, no prompt comes within `wait` or the reply has
// no line end within `wait` more, or once `interrupted` reads true.
std::string identify(device::Device& device, Clock& clock, std::chrono::milliseconds wait,
                     const std::atomic<bool>* interrupted = nullptr);

}  // namespace zm
