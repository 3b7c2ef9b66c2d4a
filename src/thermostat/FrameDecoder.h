#pragma once
// Assembles the thermostat's reply frames byte by byte and decodes each
// complete frame into the link's values and notifications. Runs on the
// link's reader thread only; lives as long as that thread, so a frame may
// span several blocks and polling passes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "thermostat/LinkShared.h"

namespace zm {

inline constexpr std::size_t kFrameBufferSize = 1024;

class FrameDecoder {
public:
    explicit FrameDecoder(LinkShared& link) : link_(link) {}

    // One block as read from the device (at most 1024 bytes), with the start
    // and end characters of the current polling pass: "<" and ";", or "{"
    // and "}" in brace mode.
    void FeedBlock(const std::uint8_t* bytes, std::size_t count, char start, char end);

    bool collecting() const { return collecting_; }

private:
    void beginAtMarker(char marker);
    void beginAtStart(std::string_view block, std::size_t at);
    void collect(char c, char end);
    void completeFrame();
    void decodeMarkedFields(std::string_view frame);
    void applyStatusFrame(std::string_view frame);
    void forgetFrame();

    LinkShared& link_;
    bool collecting_ = false;
    std::array<char, kFrameBufferSize> buffer_{};
    std::size_t length_ = 0;
    bool statusMark_ = false, rangeMark_ = false, auxMark_ = false;
    int headerOffset_ = 0;
    bool openedByStart_ = false;
};

}  // namespace zm
