/*
 * Saves and loads one cooler type's three integers and eight limits by walking two tables that
 * pair each stored name with the member it fills. Both directions map names through parameterKey,
 * so the Default type and every other type share one loop. A save is one IniFile::update, so it is
 * one atomic file replacement.
 */
#include "settings/MeasurementParameters.h"

#include <array>
#include <utility>

#include "settings/KeyAccess.h"

namespace zm::settings {
namespace {


// The eight limits in the order they are stored, with their field.
using LimitField = double ResultLimits::*;
// The member pointers let the loops read and write each field as values.*field without naming it.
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

// The three integers with their field; the keys of `Parameters` give the
// names and ranges.
using IntField = int MeasurementParameters::*;
constexpr std::array<std::pair<const IntKey*, IntField>, 3> kIntFields{{
    {&kIcur, &MeasurementParameters::currentMa},
    {&kTmeas, &MeasurementParameters::measuringTimeS},
    {&kT, &MeasurementParameters::timeStepMs},
}};

std::string keptText(double value) { return "the value in force (" + floatText(value, NumberFormat::invariant()) + ")"; }

}  // namespace

ParameterKey parameterKey(std::string_view typeId, std::string_view parameter) {
    // ("Big Cooler", "RMin") gives {"TECsParameter", "Big Cooler_RMin"}, while ("Default", "RMin")
    // gives {"Parameters", "RMin"}.
    if (typeId == kDefaultTypeId) return {std::string(kParameters), std::string(parameter)};
    return {std::string(kTECsParameter), std::string(typeId) + "_" + std::string(parameter)};
}

Outcome saveMeasurementParameters(const IniFile& file, std::string_view typeId,
                                       const MeasurementParameters& values, const NumberFormat& nf) {
    return file.update([&](IniDocument& doc) {
        for (const auto& [intKey, field] : kIntFields) {
            const ParameterKey key = parameterKey(typeId, intKey->name);
            writeInteger(doc, key.section, key.name, values.*field);
        }
        for (const auto& [name, field] : kLimitFields) {
            const ParameterKey key = parameterKey(typeId, name);
            writeFloat(doc, key.section, key.name, values.limits.*field, nf);
        }
    });
}

Result<LoadedParameters> loadMeasurementParameters(const IniFile& file, std::string_view typeId,
                                                   const MeasurementParameters& current) {
    const IniRead stored = file.read();
    if (stored.failed()) return Result<LoadedParameters>::failure(stored.error);
    // The values start as a copy of current, so any value that is missing or refused below keeps
    // its value in force.
    LoadedParameters loaded{current, {}};
    KeyReader read(stored.doc, loaded.warnings);
    MeasurementParameters& out = loaded.values;
    for (const auto& [intKey, field] : kIntFields) {
        const ParameterKey name = parameterKey(typeId, intKey->name);
        // The copy keeps the Parameters key's min, max and step, so every type's Icur, Tmeas and T
        // face the same range. Its section and name views point into `name`, which lives only
        // through this loop pass.
        IntKey key = *intKey;
        key.section = name.section;
        key.name = name.name;
        // The warning names the current value, not the key's declared default, as the value kept.
        out.*field = read.integer(key, current.*field, keptText(current.*field));
    }
    for (const auto& [limit, field] : kLimitFields) {
        const ParameterKey key = parameterKey(typeId, limit);
        // number gives nothing both for a missing text and for a refused one; either way the
        // copied value stays.
        if (const auto v = read.number(key.section, key.name, kLimitRange, keptText(current.limits.*field)))
            out.limits.*field = *v;
    }
    return loaded;
}

}  // namespace zm::settings
