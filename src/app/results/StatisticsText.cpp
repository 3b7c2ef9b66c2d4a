/*
 * Builds the statistics pane's plain text, one block per group. Each block has a header line with
 * the module count and the yield, then two lines for each figure, or "no values" when a figure has
 * no statistics. An unnamed group is shown as "(none)", and an empty group list gives only "no
 * modules".
 */
#include "app/results/StatisticsText.h"

namespace zm::app {

std::string statisticsText(const std::vector<GroupSummary>& groups, const NumberFormat& nf) {
    // A missing value prints as "-". A present one goes through formatFixed with the decimals
    // given at each use: 1 for yield, 4 for the figures, 2 for Cp and Cpk.
    auto shown = [&](const std::optional<double>& v, int decimals) {
        return v ? formatFixed(*v, 15, decimals, nf) : std::string("-");
    };
    std::string out;
    for (const GroupSummary& s : groups) {
        out += (s.group.empty() ? std::string("(none)") : s.group) + ": " + std::to_string(s.modules) + " modules, yield " +
               (s.yieldPercent ? shown(s.yieldPercent, 1) + " %" : std::string("- (nothing judged)")) + "\n";
        for (const FigureSummary& f : s.figures) {
            out += std::string("  ") + f.quantity + ": ";
            if (!f.statistics) {
                out += "no values\n";
                continue;
            }
            const FigureStatistics& st = *f.statistics;
            // Two lines a figure: the pane beside the chart stays narrow.
            out += "n " + std::to_string(st.count) + "  mean " + shown(st.mean, 4) + "  sd " + shown(st.standardDeviation, 4) +
                   "\n     min " + shown(st.minimum, 4) + "  max " + shown(st.maximum, 4) + "  Cp " + shown(st.cp, 2) + "  Cpk " +
                   shown(st.cpk, 2) + (f.capabilityNote.empty() ? "" : "  (" + f.capabilityNote + ")") + "\n";
        }
    }
    if (groups.empty()) out += "no modules\n";
    return out;
}

}  // namespace zm::app
