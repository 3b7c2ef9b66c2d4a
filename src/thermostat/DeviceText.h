#pragma once
// Text that came from the thermostat, made safe to show and to log: the
// device speaks ASCII, so anything else on the line is noise or a fault and
// must neither drive a terminal nor break a log line.
#include <string>
#include <string_view>

namespace zm {

// Printable ASCII stays as it is, except the backslash, which is doubled.
// Carriage return, line feed and tab become "\r", "\n" and "\t"; every
// other byte below the blank, DEL and every byte from 0x80 up become "\x"
// with two upper-case hexadecimal digits.
std::string escapeDeviceText(std::string_view bytes);

}  // namespace zm
