/*
 * Reads the start-up settings out of one parsed settings document and writes the exit settings
 * back. loadStartupSettings reads the file once. When the read fails, it returns the defaults with
 * only the error set. Otherwise one KeyReader, which collects warnings into the result, feeds
 * readGeneral, the base lookup, readParameters and the reference temperature, in that order.
 * saveExitSettings runs writeGeneral, writeParameters, the reference temperature and, optionally,
 * the thermostat sections inside a single file.update callback. The coefficient-mode helpers
 * convert between three digits of text and three flags.
 */
#include "settings/AppSettings.h"

#include <cmath>

#include "settings/BaseList.h"
#include "settings/KeyAccess.h"
#include "settings/ThermostatSettings.h"
#include "settings/UserFolder.h"
#include "vocabulary/Tool.h"

namespace zm::settings {
namespace {

// The stored limits beside their checks, with their field.
using LimitField = double ResultLimits::*;
// The read loop and the write loop both walk this one table, so each limit key is always paired
// with the same ResultLimits field and written in table order.
constexpr std::array<std::pair<std::string_view, LimitField>, 8> kStoredLimits{{
    {kCheckRMin, &ResultLimits::rMin},
    {kCheckRMax, &ResultLimits::rMax},
    {kCheckDTMin, &ResultLimits::dTMin},
    {kCheckDTMax, &ResultLimits::dTMax},
    {kCheckZMin, &ResultLimits::zMin},
    {kCheckZMax, &ResultLimits::zMax},
    {kCheckTcMin, &ResultLimits::timeMin},
    {kCheckTcMax, &ResultLimits::timeMax},
}};

GeneralSettings readGeneral(KeyReader& read) {
    GeneralSettings g;
    g.codeSiteEnabled = read(kCodeSiteEnabled);
    g.manualMode = read(kManualMode);
    g.defBase = read(kDefBase);
    g.coolerType = read(kCoolerType);
    g.mode = read(kMode);
    g.corrMode = read(kCorrMode);
    const std::string coeffMode = read(kCoeffMode);
    // An incomplete text is still parsed, and the warning names the text actually used: "10" gives
    // flags {1, 0, 1}, reported as "101".
    if (!isCompleteCoeffMode(coeffMode))
        read.warn(kCoeffMode.section, kCoeffMode.name, coeffMode, "is not three digits",
                  coeffModeText(parseCoeffMode(coeffMode)));
    g.coeffFlags = parseCoeffMode(coeffMode);
    g.autoSaveHistory = read(kAutoSaveHistory);
    g.autoAddHistory = read(kAutoAddHistory);
    g.autoLoadTec = read(kAutoLoadTec);
    g.printStatistics = read(kPrintStatistics);
    g.batch = read(kBatch);
    g.operatorName = read(kOperator);
    g.clearSerialsAfterRun = read(kClearSerialsAfterRun);
    g.resultsDatabase = read(kResultsDatabase);
    return g;
}

ParameterSettings readParameters(KeyReader& read) {
    ParameterSettings p;
    p.currentMa = read(kIcur);
    p.measuringTimeS = read(kTmeas);
    p.timeStepMs = read(kT);
    p.checkR = read(kCheckR);
    p.checkZ = read(kCheckZ);
    p.checkDT = read(kCheckDT);
    p.checkTc = read(kCheckTc);
    // A limit the reader returns nothing for leaves its field at the value ResultLimits starts
    // with.
    for (const auto& [name, field] : kStoredLimits)
        if (const auto v = read.number(kParameters, name, kLimitRange, "0")) p.limits.*field = *v;
    p.timerHeaterSec = read(kTimerHeaterSec);
    p.timerFanSec = read(kTimerFanSec);
    p.timerSetpointSec = read(kTimerSetpointSec);
    p.activeTool = read(kActiveTool);
    // The polarity values are derived, so they are set only after the heater timer and the active
    // tool have been read: polarity time copies the heater timer, and the check is on only for the
    // heater's tool code.
    p.checkPolarityTime = p.timerHeaterSec;
    p.checkPolarity = p.activeTool == toolCode(Tool::Heater);
    // Read only to report a value the key cannot hold: the values in force
    // follow the tools, and the exit save writes them over the stored ones.
    read.boolean(kCheckPolarity, p.checkPolarity);
    read.integer(kCheckPolarityTime, p.checkPolarityTime, std::to_string(p.checkPolarityTime));
    return p;
}

// Writes every GeneralSettings field except resultsDatabase, which is not among the keys written.
void writeGeneral(IniDocument& doc, const GeneralSettings& g) {
    write(doc, kDefBase, g.defBase);
    write(doc, kCodeSiteEnabled, g.codeSiteEnabled);
    write(doc, kAutoSaveHistory, g.autoSaveHistory);
    write(doc, kAutoAddHistory, g.autoAddHistory);
    write(doc, kAutoLoadTec, g.autoLoadTec);
    write(doc, kPrintStatistics, g.printStatistics);
    write(doc, kCoolerType, g.coolerType);
    write(doc, kMode, g.mode);
    write(doc, kCorrMode, g.corrMode);
    write(doc, kManualMode, g.manualMode);
    // The flags go back as text, so a stored "10" becomes "101" after the exit save.
    write(doc, kCoeffMode, coeffModeText(g.coeffFlags));
    write(doc, kBatch, g.batch);
    write(doc, kOperator, g.operatorName);
    write(doc, kClearSerialsAfterRun, g.clearSerialsAfterRun);
}

void writeParameters(IniDocument& doc, const ParameterSettings& p, const NumberFormat& nf) {
    write(doc, kIcur, p.currentMa);
    write(doc, kTmeas, p.measuringTimeS);
    write(doc, kT, p.timeStepMs);
    write(doc, kCheckPolarity, p.checkPolarity);
    write(doc, kCheckR, p.checkR);
    write(doc, kCheckZ, p.checkZ);
    write(doc, kCheckDT, p.checkDT);
    write(doc, kCheckTc, p.checkTc);
    // Limits go through writeFloat with the caller's number format, unlike the integer and boolean
    // keys.
    for (const auto& [name, field] : kStoredLimits) writeFloat(doc, kParameters, name, p.limits.*field, nf);
    write(doc, kCheckPolarityTime, p.checkPolarityTime);
    write(doc, kTimerHeaterSec, p.timerHeaterSec);
    write(doc, kTimerFanSec, p.timerFanSec);
    write(doc, kTimerSetpointSec, p.timerSetpointSec);
    write(doc, kActiveTool, p.activeTool);
}

}  // namespace

// Runs the whole start-up load just to take one field; a file that cannot be read yields the
// field's default.
std::string configuredResultsServer(const std::string& userFolder) {
    const IniFile file(resolveUserFile(userFolder, kSettingsFileName).path);
    return loadStartupSettings(file).general.resultsDatabase;
}

StartupSettings loadStartupSettings(const IniFile& file) {
    StartupSettings s;
    const IniRead stored = file.read();
    // Returning here keeps every value at its default and the warnings empty, with only the error
    // set.
    if (stored.failed()) {
        s.problems.error = stored.error;
        return s;
    }
    const IniDocument& doc = stored.doc;
    KeyReader read(doc, s.problems.warnings);
    s.general = readGeneral(read);
    // Needs defBase, so readGeneral must run first; a name without an entry gives the default base
    // file.
    s.baseFile = baseFileName(doc, s.general.defBase);
    s.baseNames = doc.keys(kListTECBASE);
    s.parameters = readParameters(read);
    // Stored as integer tenths: 203 gives 20.3 °C.
    s.referenceTemperature = read(kRefChoice) / 10.0;
    return s;
}

Outcome saveExitSettings(const IniFile& file, const GeneralSettings& general,
                              const ParameterSettings& parameters, double referenceTemperature,
                              const NumberFormat& nf, const ThermostatSettings* thermostat) {
    // All sections are written inside one update callback, so either they all reach the file
    // together or none do.
    return file.update([&](IniDocument& doc) {
        writeGeneral(doc, general);
        writeParameters(doc, parameters, nf);
        write(doc, kRefChoice, referenceTemperatureTenths(referenceTemperature));
        if (thermostat) writeThermostatSettings(doc, *thermostat, nf);
    });
}

// Each of the first three characters that is a digit sets its flag; anything else keeps 1. ""
// gives {1, 1, 1}, "1x0" gives {1, 1, 0}, "2" gives {2, 1, 1}, and "1010" gives {1, 0, 1} because
// extra characters are ignored.
std::array<short, 3> parseCoeffMode(std::string_view text) {
    std::array<short, 3> flags{1, 1, 1};
    for (std::size_t i = 0; i < flags.size() && i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') flags[i] = static_cast<short>(text[i] - '0');
    return flags;
}

bool isCompleteCoeffMode(std::string_view text) {
    // Only the first three characters are checked, so "012abc" counts as complete.
    if (text.size() < 3) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string coeffModeText(const std::array<short, 3>& flags) {
    std::string out;
    // Each flag's decimal text is appended, so a flag outside 0–9 makes the result longer than
    // three characters.
    for (short f : flags) out += std::to_string(f);
    return out;
}

int referenceTemperatureTenths(double celsius) {
    // A value typed or spun to one decimal may sit a hair below its tenth
    // (20.3 * 10 = 202.99999...); settle that before truncating.
    const double tenths = std::round(celsius * 10.0 * 1e6) / 1e6;
    // Non-finite or huge values fall back to the stored default, which keeps the int conversion in
    // range.
    if (!std::isfinite(tenths) || std::fabs(tenths) > 1e9) return kRefChoice.fallback;
    // Truncates toward zero: 20.37 gives 203, and -0.25 gives -2.
    return static_cast<int>(std::trunc(tenths));
}

}  // namespace zm::settings
