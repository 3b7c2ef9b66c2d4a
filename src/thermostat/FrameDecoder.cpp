#include "thermostat/FrameDecoder.h"

#include <string>

#include "thermostat/FrameFields.h"

namespace zm {
namespace {

constexpr char kStatusMarker = '$';
constexpr char kRangeMarker = '#';
constexpr char kAuxMarker = '@';
constexpr char kBraceOpen = '{';
constexpr std::string_view kErrorMarker = "<ERROR-";
constexpr int kCodeHeaderOffset = 2;  // the two digits of "<06", "<07", "<14"

bool isMarker(char c) { return c == kStatusMarker || c == kRangeMarker || c == kAuxMarker; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

void FrameDecoder::FeedBlock(const std::uint8_t* bytes, std::size_t count, char start, char end) {
    const std::string_view block(reinterpret_cast<const char*>(bytes), count);
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char c = block[i];
        // The reader picks up brace framing at its next polling pass.
        if (c == kBraceOpen) link_.setBraceMode(true);
        if (!collecting_) {
            if (isMarker(c)) {
                beginAtMarker(c);
                start = '<';  // marker frames always end with ";", at once
                end = ';';
            } else if (c == start) {
                beginAtStart(block, i);
            } else {
                continue;  // bytes outside frames are ignored
            }
        }
        collect(c, end);
    }
}

void FrameDecoder::beginAtMarker(char marker) {
    collecting_ = true;
    openedByStart_ = false;
    statusMark_ = marker == kStatusMarker;
    rangeMark_ = marker == kRangeMarker;
    auxMark_ = marker == kAuxMarker;
    link_.setBraceMode(false);
    headerOffset_ = 0;
}

void FrameDecoder::beginAtStart(std::string_view block, std::size_t at) {
    collecting_ = true;
    openedByStart_ = true;
    if (at + 2 < block.size()) {
        const std::string_view code = block.substr(at + 1, 2);
        if (code == "06") {
            statusMark_ = true;
            headerOffset_ = kCodeHeaderOffset;
        } else if (code == "07") {
            auxMark_ = true;
            link_.setBraceMode(false);
            headerOffset_ = kCodeHeaderOffset;
        } else if (code == "14") {
            rangeMark_ = true;
            link_.setBraceMode(false);
            headerOffset_ = kCodeHeaderOffset;
        }
    }
}

void FrameDecoder::collect(char c, char end) {
    if (c == end) {
        buffer_[length_++] = c;
        completeFrame();
        forgetFrame();
        return;
    }
    // Always keep room for the end character; a frame that would not fit is
    // dropped without notice.
    if (length_ + 1 >= kFrameBufferSize) {
        forgetFrame();
        return;
    }
    buffer_[length_++] = c;
    if (c == kStatusMarker) statusMark_ = true;
}

void FrameDecoder::completeFrame() {
    const std::string_view frame(buffer_.data(), length_);
    // An error frame leaves the decoded values alone.
    if (openedByStart_ && frame.find(kErrorMarker) != std::string_view::npos) {
        const std::uint8_t bits = decodeErrorBits(frame);
        link_.values.storeError(bits, errorTextFor(bits));
        link_.events.ErrorReceived.set();
    } else {
        decodeMarkedFields(frame);
    }
    link_.traffic.frameReceived(frame);
    if (startsWith(frame, "<02")) link_.values.storeModeReply(decodeModeReply(frame));
    if (startsWith(frame, "<06")) link_.events.StatusReply.set();
}

void FrameDecoder::decodeMarkedFields(std::string_view frame) {
    if (statusMark_) applyStatusFrame(frame);
    if (rangeMark_) link_.values.storeRange(decodeRangeFrame(frame, headerOffset_));
    if (auxMark_) link_.values.storeAux(decodeAuxFrame(frame, headerOffset_));
}

void FrameDecoder::applyStatusFrame(std::string_view frame) {
    const StatusFrame s = decodeStatusFrame(frame, headerOffset_, link_.display);
    const bool changed = s.setPoint.value != link_.values.setPoint();
    link_.values.storeStatusFields(s);
    link_.values.ApplyStatusWord(s.statusWord);
    // Signalled only after the values are stored, so a waiter that wakes up
    // reads the new set point and status word.
    if (changed) link_.events.SetPointChanged.set();
    if (s.statusWord & kStatusPcControl)
        link_.events.RemoteStatus.set();
    else
        link_.events.LocalStatus.set();
}

// Marks belong to one frame: a mark left over from a dropped or error
// frame must not make the next frame decode as something it is not.
void FrameDecoder::forgetFrame() {
    collecting_ = false;
    length_ = 0;
    statusMark_ = rangeMark_ = auxMark_ = false;
    openedByStart_ = false;
}

}  // namespace zm
