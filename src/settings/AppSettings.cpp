#include "settings/AppSettings.h"

#include <cmath>

#include "settings/BaseList.h"
#include "settings/KeyAccess.h"

namespace zm::settings {
namespace {

GeneralSettings readGeneral(const IniDocument& doc) {
    GeneralSettings g;
    g.codeSiteEnabled = read(doc, kCodeSiteEnabled);
    g.manualMode = read(doc, kManualMode);
    g.defBase = read(doc, kDefBase);
    g.coolerType = read(doc, kCoolerType);
    g.mode = read(doc, kMode);
    g.corrMode = read(doc, kCorrMode);
    g.coeffFlags = parseCoeffMode(read(doc, kCoeffMode));
    g.autoSaveHistory = read(doc, kAutoSaveHistory);
    g.autoAddHistory = read(doc, kAutoAddHistory);
    g.autoLoadTec = read(doc, kAutoLoadTec);
    g.printStatistics = read(doc, kPrintStatistics);
    return g;
}

ParameterSettings readParameters(const IniDocument& doc) {
    ParameterSettings p;
    p.currentMa = read(doc, kIcur);
    p.measuringTimeS = read(doc, kTmeas);
    p.timeStepMs = read(doc, kT);
    p.checkR = read(doc, kCheckR);
    p.checkZ = read(doc, kCheckZ);
    p.checkDT = read(doc, kCheckDT);
    p.checkTc = read(doc, kCheckTc);
    p.timerHeaterSec = read(doc, kTimerHeaterSec);
    p.timerFanSec = read(doc, kTimerFanSec);
    p.timerSetpointSec = read(doc, kTimerSetpointSec);
    p.activeTool = read(doc, kActiveTool);
    p.checkPolarityTime = p.timerHeaterSec;
    p.checkPolarity = p.activeTool == 1;
    return p;
}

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
    write(doc, kCoeffMode, coeffModeText(g.coeffFlags));
}

void writeParameters(IniDocument& doc, const ParameterSettings& p) {
    write(doc, kIcur, p.currentMa);
    write(doc, kTmeas, p.measuringTimeS);
    write(doc, kT, p.timeStepMs);
    writeBool(doc, kParameters, kCheckPolarity, p.checkPolarity);
    write(doc, kCheckR, p.checkR);
    write(doc, kCheckZ, p.checkZ);
    write(doc, kCheckDT, p.checkDT);
    write(doc, kCheckTc, p.checkTc);
    writeInteger(doc, kParameters, kCheckPolarityTime, p.checkPolarityTime);
    write(doc, kTimerHeaterSec, p.timerHeaterSec);
    write(doc, kTimerFanSec, p.timerFanSec);
    write(doc, kTimerSetpointSec, p.timerSetpointSec);
    write(doc, kActiveTool, p.activeTool);
}

}  // namespace

StartupSettings loadStartupSettings(const IniFile& file) {
    const IniDocument doc = file.load();
    StartupSettings s;
    s.general = readGeneral(doc);
    s.baseFile = baseFileName(doc, s.general.defBase);
    s.parameters = readParameters(doc);
    s.referenceTemperature = kStartReferenceTemperature;
    return s;
}

double loadReferenceTemperature(const IniFile& file) { return read(file.load(), kRefChoice) / 10.0; }

WriteOutcome saveExitSettings(const IniFile& file, const GeneralSettings& general,
                              const ParameterSettings& parameters, double referenceTemperature) {
    return file.update([&](IniDocument& doc) {
        writeGeneral(doc, general);
        writeParameters(doc, parameters);
        write(doc, kRefChoice, referenceTemperatureTenths(referenceTemperature));
    });
}

std::array<short, 3> parseCoeffMode(std::string_view text) {
    std::array<short, 3> flags{1, 1, 1};
    for (std::size_t i = 0; i < flags.size() && i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') flags[i] = static_cast<short>(text[i] - '0');
    return flags;
}

std::string coeffModeText(const std::array<short, 3>& flags) {
    std::string out;
    for (short f : flags) out += std::to_string(f);
    return out;
}

int referenceTemperatureTenths(double celsius) {
    // A value typed or spun to one decimal may sit a hair below its tenth
    // (20.3 * 10 = 202.99999...); settle that before truncating.
    const double tenths = std::round(celsius * 10.0 * 1e6) / 1e6;
    if (!std::isfinite(tenths) || std::fabs(tenths) > 1e9) return kRefChoice.fallback;
    return static_cast<int>(std::trunc(tenths));
}

}  // namespace zm::settings
