#pragma once
// What zmeter-cli sweep prints on stdout: per set point what its
// measurement gave, and the results table of the run (the rows the report
// draws), as text or JSON. Each set point is printed as soon as it is
// complete, so an end by force loses no set point already measured; the
// rest follows at the end.
#include <cstddef>
#include <string>

#include "cli/SweepRun.h"

namespace zm::cli {

class SweepPrinter {
public:
    explicit SweepPrinter(bool json) : json_(json) {}

    // Once the thermostat has identified itself.
    void start(const std::string& thermostatIdentification);
    // The set points of `soFar` up to `row` that are not printed yet.
    void setPointsUpTo(const SweepOutcome& soFar, std::size_t row);
    // Everything not printed yet, and the end of the document.
    void finish(const SweepOutcome& outcome);

private:
    void setPoint(const SweepOutcome& outcome, std::size_t row);

    bool json_;
    bool started_ = false;
    std::size_t printed_ = 0;      // set points printed
    bool textHeaderDone_ = false;  // the results table's header (text)
};

}  // namespace zm::cli
