#include "results/ResultsSchema.h"

#include <string>

#include "results/ResultsQueries.h"

namespace zm {

namespace {

// Version 1: a run, the limits in force, a row per present module and the
// verdict of each check on it.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE run (
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  started_utc TEXT NOT NULL,
  ended_utc TEXT NOT NULL,
  host TEXT NOT NULL,
  instrument TEXT NOT NULL,
  program_version TEXT NOT NULL,
  operator TEXT NOT NULL,
  batch TEXT,
  cooler_type TEXT NOT NULL,
  cooler_record TEXT NOT NULL,
  mode TEXT NOT NULL,
  tool TEXT NOT NULL,
  current_ma INTEGER NOT NULL,
  measuring_time_s INTEGER NOT NULL,
  time_step_ms INTEGER NOT NULL,
  reference_temperature REAL,
  ambient_temperature REAL,
  correction_mode TEXT NOT NULL,
  correction_coefficient REAL,
  set_point REAL,
  sweep_id TEXT,
  imported INTEGER NOT NULL DEFAULT 0,
  end_state INTEGER NOT NULL,
  end_text TEXT NOT NULL
);
CREATE TABLE run_limit (
  run_id INTEGER NOT NULL REFERENCES run(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  quantity TEXT NOT NULL,
  lower REAL,
  upper REAL,
  PRIMARY KEY (run_id, position)
);
CREATE TABLE module (
  id INTEGER PRIMARY KEY,
  run_id INTEGER NOT NULL REFERENCES run(id) ON DELETE CASCADE,
  channel INTEGER NOT NULL,
  serial TEXT,
  valid INTEGER NOT NULL,
  r_measured REAL, r_reference REAL,
  dtmax_minus REAL, dtmax_plus REAL, dtmax_mean REAL,
  z_minus REAL, z_plus REAL, z_mean REAL,
  tau_minus REAL, tau_plus REAL, tau_mean REAL,
  fit_minus_a REAL, fit_minus_vr REAL, fit_minus_residual REAL,
  fit_plus_a REAL, fit_plus_vr REAL, fit_plus_residual REAL,
  passed INTEGER,
  polarity_correct INTEGER,
  correction_coefficient REAL,
  UNIQUE (run_id, channel)
);
CREATE TABLE module_check (
  module_id INTEGER NOT NULL REFERENCES module(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  quantity TEXT NOT NULL,
  passed INTEGER NOT NULL,
  PRIMARY KEY (module_id, position)
);
)sql";

// Version 2: indexes for finding modules by date, type, batch and serial.
constexpr std::string_view kVersion2 = R"sql(
CREATE INDEX run_by_start ON run(started_utc);
CREATE INDEX run_by_type ON run(cooler_type, started_utc);
CREATE INDEX run_by_batch ON run(batch, started_utc);
CREATE INDEX run_by_sweep ON run(sweep_id);
CREATE INDEX module_by_serial ON module(serial);
)sql";

// Version 3: the figures of each run summed up over its modules, beside the
// limits in force, so that statistics over a million modules read a tenth as
// many rows and no limits. The runs stored before are summed up here; later
// runs as they are stored.
constexpr std::string_view kVersion3 = R"sql(
CREATE TABLE run_figures (
  run_id INTEGER PRIMARY KEY REFERENCES run(id) ON DELETE CASCADE,
  modules INTEGER NOT NULL, judged INTEGER NOT NULL, passed INTEGER NOT NULL,
  r_count INTEGER NOT NULL, r_mean REAL, r_squares REAL, r_min REAL, r_max REAL,
  r_set INTEGER, r_lower REAL, r_upper REAL,
  dtmax_count INTEGER NOT NULL, dtmax_mean REAL, dtmax_squares REAL, dtmax_min REAL, dtmax_max REAL,
  dtmax_set INTEGER, dtmax_lower REAL, dtmax_upper REAL,
  z_count INTEGER NOT NULL, z_mean REAL, z_squares REAL, z_min REAL, z_max REAL,
  z_set INTEGER, z_lower REAL, z_upper REAL,
  tau_count INTEGER NOT NULL, tau_mean REAL, tau_squares REAL, tau_min REAL, tau_max REAL,
  tau_set INTEGER, tau_lower REAL, tau_upper REAL
);
)sql";

}  // namespace

const std::vector<std::string_view>& resultsMigrations() {
    static const std::string version3 = std::string(kVersion3) + runFiguresInsertSql("TRUE") + ";\n";
    static const std::vector<std::string_view> steps{kVersion1, kVersion2, version3};
    return steps;
}

}  // namespace zm
