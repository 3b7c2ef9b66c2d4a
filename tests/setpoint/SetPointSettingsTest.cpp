// The thermostat's set points as the settings file stores them: a line that
// is no number is skipped and named, the others load.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "settings/IniFile.h"
#include "settings/ThermostatSettings.h"

namespace zm::settings {
namespace {

TEST(SetPointSettings, ALineThatIsNoNumberIsSkippedNamedAndTheOthersLoad) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zm-setpoints-" + std::to_string(::getpid()) + ".ini");
    {
        std::ofstream out(path);
        out << "[KT8800]\nEnabled=1\n[SetPoints]\nS1=25\nS2=abc\nS3=-12,5\n";
    }
    const ThermostatSettings loaded = loadThermostatSettings(IniFile(path.string()), 2);
    std::filesystem::remove(path);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.setPoints, (std::vector<double>{25, -12.5}));
    EXPECT_EQ(loaded.skipped, (std::vector<std::string>{"SetPoints: line 2 (S2=abc) is not a number and was skipped"}));
}

}  // namespace
}  // namespace zm::settings
