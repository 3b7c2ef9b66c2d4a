#pragma once
// Where the instruments are found on this machine. The FTDI chips are opened
// by the description they report; section `Devices` may map a description
// to a serial device path instead, one key per mapping:
//   [Devices]
//   Port1=THERMOSTAT KT8800=/dev/ttyUSB0
#include <string>
#include <vector>

#include "settings/IniFile.h"

namespace zm::settings {

struct PortMapping {
    std::string description;
    std::string path;
};

// Mappings of keys "Port1", "Port2", ... in file order; a value without "="
// or with an empty side is skipped.
std::vector<PortMapping> loadPortMappings(const IniFile& file);

// The path mapped to a description, empty when none.
std::string mappedPort(const std::vector<PortMapping>& mappings, std::string_view description);

}  // namespace zm::settings
