#pragma once
// The history printed in these tests: three blocks of twenty modules whose
// R values tell the modules apart.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "history/HistoryTable.h"

// "1.001" ... "1.060": every module's R tells which row it is.
inline std::string resistance(int module) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", 1.0 + module * 0.001);
    return text;
}

// Three blocks of twenty modules; `marked` are module indices (1..60).
inline zm::HistoryTable threeBlocks(const std::set<int>& marked) {
    std::vector<zm::HistoryCells> rows;
    int module = 0;
    for (int block = 1; block <= 3; ++block) {
        rows.push_back(zm::HistoryCells{"", "#Batch block " + std::to_string(block) + "  Ambient T [C] = 22.0"});
        for (int i = 0; i < 20; ++i) {
            ++module;
            rows.push_back(zm::HistoryCells{"", resistance(module), "70.00", "71.00", "70.50", "2.50", "2.60", "2.55",
                                        "9.00", "9.10", "9.05", "OK", "1.00000"});
        }
    }
    zm::HistoryTable table;
    table.replaceRows(rows);
    module = 0;
    for (int r = 1; r < table.rowCount(); ++r)
        if (!table.row(r).isHeader() && marked.count(++module)) table.row(r).mark = 1;
    return table;
}

