#include "thermostat/FrameDecoder.h"

#include <string>

#include "thermostat/FrameFields.h"

namespace zm {
namespace {

constexpr char kStatusMarker = '$';
constexpr char kRangeMarker = '#';
constexpr char kAuxMarker = '@';
constexpr char kAngleOpen = '<';
constexpr char kBraceOpen = '{';
constexpr char kAngleEnd = ';';
constexpr char kBraceEnd = '}';
constexpr std::string_view kErrorMarker = "<ERROR-";
constexpr int kCodeHeaderOffset = 2;  // the two digits of "<06", "<07", "<14"

bool isMarker(char c) { return c == kStatusMarker || c == kRangeMarker || c == kAuxMarker; }
bool isOpener(char c) { return c == kAngleOpen || c == kBraceOpen || isMarker(c); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

void FrameDecoder::feedBlock(const std::uint8_t* bytes, std::size_t count) {
    const std::string_view block(reinterpret_cast<const char*>(bytes), count);
    for (const char c : block) {
        if (c == kBraceOpen) link_.setBraceMode(true);
        // No reply holds an opening character inside it, so one seen while
        // collecting means the frame before it was cut short: start over.
        if (isOpener(c))
            begin(c);
        else if (!collecting_)
            continue;  // bytes outside frames are ignored
        collect(c);
    }
}

void FrameDecoder::begin(char opener) {
    forgetFrame();
    collecting_ = true;
    opener_ = opener;
    if (!isMarker(opener)) return;  // the code is read when the frame is complete
    statusMark_ = opener == kStatusMarker;
    rangeMark_ = opener == kRangeMarker;
    auxMark_ = opener == kAuxMarker;
    link_.setBraceMode(false);
    headerOffset_ = 0;
}

void FrameDecoder::collect(char c) {
    const char end = opener_ == kBraceOpen ? kBraceEnd : kAngleEnd;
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
}

void FrameDecoder::completeFrame() {
    const std::string_view frame(buffer_.data(), length_);
    const bool openedByStart = opener_ == kAngleOpen || opener_ == kBraceOpen;
    // An error frame leaves the decoded values alone.
    if (openedByStart && frame.find(kErrorMarker) != std::string_view::npos) {
        const std::uint8_t bits = decodeErrorBits(frame);
        link_.values.storeErrorFrame(bits, errorTextFor(bits));
        link_.events.errorReceived.set();
        link_.events.FrameDecoded.set();
    } else {
        if (openedByStart) recogniseCode(frame);
        decodeMarkedFields(frame);
    }
    link_.traffic.frameReceived(frame);
    if (startsWith(frame, "<02")) link_.values.storeModeReply(decodeModeReply(frame));
    if (startsWith(frame, "<06")) link_.events.statusReply.set();
}

// The code after "<" or "{" is looked at once the whole frame is there: a
// block may end anywhere, also right after the opening character.
void FrameDecoder::recogniseCode(std::string_view frame) {
    const std::string_view code = frame.substr(1, 2);
    if (code == "06") {
        statusMark_ = true;
    } else if (code == "07") {
        auxMark_ = true;
        link_.setBraceMode(false);
    } else if (code == "14") {
        rangeMark_ = true;
        link_.setBraceMode(false);
    } else {
        return;
    }
    headerOffset_ = kCodeHeaderOffset;
}

void FrameDecoder::decodeMarkedFields(std::string_view frame) {
    if (statusMark_) applyStatusFrame(frame);
    if (rangeMark_) link_.values.storeRange(decodeRangeFrame(frame, headerOffset_));
    if (auxMark_) link_.values.storeAux(decodeAuxFrame(frame, headerOffset_));
}

void FrameDecoder::applyStatusFrame(std::string_view frame) {
    const StatusFrame s = decodeStatusFrame(frame, headerOffset_, link_.display);
    link_.values.storeStatusFields(s);
    link_.values.noteStatusFrame(s.statusWordRead);
    link_.values.applyStatusWord(s.statusWord, s.statusWordRead);
    // Signalled only after the values are stored, so a waiter that wakes up
    // reads the new status word.
    if (s.statusWord & kStatusPcControl)
        link_.events.remoteStatus.set();
    else
        link_.events.localStatus.set();
    link_.events.FrameDecoded.set();
}

// Marks belong to one frame: a mark left over from a dropped or error
// frame must not make the next frame decode as something it is not.
void FrameDecoder::forgetFrame() {
    collecting_ = false;
    opener_ = 0;
    length_ = 0;
    statusMark_ = rangeMark_ = auxMark_ = false;
    headerOffset_ = 0;
}

}  // namespace zm
