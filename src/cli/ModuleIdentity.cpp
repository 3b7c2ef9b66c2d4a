/*
 * Reads serial assignments, from --serial or from a file of lines, into the per-channel slots of a
 * ModuleIdentity. Both routes end in setSerial, which checks the channel, the length and line
 * breaks, then stores or clears the slot. A later assignment to the same channel replaces an
 * earlier one. A file is applied line by line and stops at the first bad line, keeping the lines
 * before it.
 */
#include "cli/ModuleIdentity.h"

#include <sstream>

#include "common/AtomicFile.h"
#include "common/NumberFormat.h"

namespace zm::cli {

namespace {

// Serials come from people and barcode scanners: a sane length, one line.
constexpr std::size_t kMaxSerialLength = 200;

Outcome setSerial(ModuleIdentity& identity, const std::string& channelText, std::string serial) {
    const auto channel = parseInteger(channelText);
    if (!channel || *channel < 1 || *channel > kChannelCount)
        return Outcome::failure("a serial's channel must be 1 to 10, not \"" + channelText + "\"");
    if (serial.size() > kMaxSerialLength) return Outcome::failure("the serial of channel " + channelText + " is too long");
    if (serial.find_first_of("\r\n") != std::string::npos)
        return Outcome::failure("the serial of channel " + channelText + " holds a line break");
    // Channels count from 1 and slots from 0, so "5" fills serials[4].
    auto& slot = identity.serials[static_cast<std::size_t>(*channel - 1)];
    // An empty serial clears the slot, so "5=" removes a serial set earlier.
    if (serial.empty()) slot.reset();
    else slot = std::move(serial);
    return Outcome::success();
}

}  // namespace

Outcome addSerial(ModuleIdentity& identity, const std::string& assignment) {
    // The split is at the first '=', so the serial itself may hold '=': "5=A=B" gives the serial
    // "A=B".
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) return Outcome::failure("--serial takes CHANNEL=SERIAL, not \"" + assignment + "\"");
    return setSerial(identity, assignment.substr(0, equals), assignment.substr(equals + 1));
}

Outcome addSerialsFromFile(ModuleIdentity& identity, const std::string& path) {
    const FileText file = readWholeFile(path);
    if (file.status != FileText::Status::Ok)
        return Outcome::failure("cannot read \"" + path + "\"" + (file.error.empty() ? "" : ": " + file.error));
    std::istringstream lines(file.text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Drops the CR of CRLF files before any other parsing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto start = line.find_first_not_of(" \t");
        // A '#' starts a comment only as the first non-blank character.
        if (start == std::string::npos || line[start] == '#') continue;
        const auto gap = line.find_first_of(" \t", start);
        const std::string channel = line.substr(start, gap == std::string::npos ? std::string::npos : gap - start);
        const auto serialStart = gap == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", gap);
        // The channel runs up to the first blank. The rest, with trailing blanks cut, is the
        // serial and keeps its inner spaces: "  3  AB 12 \r" gives channel "3" and serial "AB 12".
        // A line with a channel only clears that channel.
        std::string serial = serialStart == std::string::npos ? std::string() : line.substr(serialStart);
        while (!serial.empty() && (serial.back() == ' ' || serial.back() == '\t')) serial.pop_back();
        // The line number counts from 1 and includes blank and comment lines, so it matches the
        // line an editor shows.
        if (Outcome o = setSerial(identity, channel, serial); !o)
            return Outcome::failure(path + " line " + std::to_string(number) + ": " + o.error());
    }
    return Outcome::success();
}

}  // namespace zm::cli
