#include "settings/MeasurementParameters.h"

#include <array>
#include <utility>

#include "settings/IniValues.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {
namespace {

constexpr std::string_view kIcurName = kIcur.name, kTmeasName = kTmeas.name, kTName = kT.name;

// The eight limits in the order they are stored, with their field.
using LimitField = double ResultLimits::*;
constexpr std::array<std::pair<std::string_view, LimitField>, 8> kLimitFields{{
    {kRMin, &ResultLimits::rMin},
    {kRMax, &ResultLimits::rMax},
    {kDTMin, &ResultLimits::dTMin},
    {kDTMax, &ResultLimits::dTMax},
    {kZMin, &ResultLimits::zMin},
    {kZMax, &ResultLimits::zMax},
    {kTimeMin, &ResultLimits::timeMin},
    {kTimeMax, &ResultLimits::timeMax},
}};

using IntField = int MeasurementParameters::*;
constexpr std::array<std::pair<std::string_view, IntField>, 3> kIntFields{{
    {kIcurName, &MeasurementParameters::currentMa},
    {kTmeasName, &MeasurementParameters::measuringTimeS},
    {kTName, &MeasurementParameters::timeStepMs},
}};

}  // namespace

ParameterKey parameterKey(std::string_view typeId, std::string_view parameter) {
    if (typeId == kDefaultTypeId) return {std::string(kParameters), std::string(parameter)};
    return {std::string(kTECsParameter), std::string(typeId) + "_" + std::string(parameter)};
}

WriteOutcome saveMeasurementParameters(const IniFile& file, std::string_view typeId,
                                       const MeasurementParameters& values, const NumberFormat& nf) {
    return file.update([&](IniDocument& doc) {
        for (const auto& [name, field] : kIntFields) {
            const ParameterKey key = parameterKey(typeId, name);
            writeInteger(doc, key.section, key.name, values.*field);
        }
        for (const auto& [name, field] : kLimitFields) {
            const ParameterKey key = parameterKey(typeId, name);
            writeFloat(doc, key.section, key.name, values.limits.*field, nf);
        }
    });
}

MeasurementParameters loadMeasurementParameters(const IniFile& file, std::string_view typeId,
                                                const MeasurementParameters& current) {
    const IniDocument doc = file.load();
    MeasurementParameters out = current;
    for (const auto& [name, field] : kIntFields) {
        const ParameterKey key = parameterKey(typeId, name);
        out.*field = readInteger(doc, key.section, key.name, current.*field);
    }
    for (const auto& [name, field] : kLimitFields) {
        const ParameterKey key = parameterKey(typeId, name);
        out.limits.*field = readFloat(doc, key.section, key.name, current.limits.*field);
    }
    return out;
}

}  // namespace zm::settings
