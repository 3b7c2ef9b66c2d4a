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

    // One block as read from the device (at most 1024 bytes). Each frame is
    // framed by its own opening character: "{" runs to "}", "<" and the
    // markers "$", "#" and the at sign run to ";". The brace mode flag of
    // the link follows the "{" bytes and the frames that switch it back, but
    // it does not decide which frames are seen: a stray "{" on the line must
    // not hide every later "<" reply.
    void feedBlock(const std::uint8_t* bytes, std::size_t count);

    bool collecting() const { return collecting_; }

private:
    void begin(char opener);
    void collect(char c);
    void completeFrame();
    void recogniseCode(std::string_view frame);
    void decodeMarkedFields(std::string_view frame);
    void applyStatusFrame(std::string_view frame);
    void forgetFrame();

    LinkShared& link_;
    bool collecting_ = false;
    char opener_ = 0;
    std::array<char, kFrameBufferSize> buffer_{};
    std::size_t length_ = 0;
    bool statusMark_ = false, rangeMark_ = false, auxMark_ = false;
    int headerOffset_ = 0;
};

}  // namespace zm
