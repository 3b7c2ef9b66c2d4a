#pragma once
// The run command shared by the main window and the measurement worker: the
// same value carries the window's requests (positive) and the worker's
// states (81 while sampling, negative once a run has ended).
namespace zm {

enum class RunCommand : int {
    Idle = 0,
    Measure = 80,
    Sampling = 81,
    ResistanceOnly = 85,
    Cancel = 90,
    Redraw = 100,
    AuxiliaryOff = 200,
    AuxiliaryOn = 201,

    Finished = -1,
    ResistanceError = -2,
    ErrorGt = -3,
    ErrorGr = -4,
    ErrorDi = -5,
    ErrorSc = -6,
    ErrorSf = -7,
    // "st" could not be delivered at the end of a polarity: the instrument
    // may still be streaming, so the run ends as a failure the operator sees.
    ErrorSt = -8,
    // While sampling, no block arrived for several time steps, or reading
    // the stream failed: the instrument is gone, silent or not streaming.
    ErrorRead = -9,
};

// The number of a run command as logs and the command-line tool's output
// write it.
constexpr int runCode(RunCommand command) { return static_cast<int>(command); }

// A state the worker rests in once a run has ended.
constexpr bool isFinal(RunCommand state) { return runCode(state) < 0; }
// A failure state: any final state except a normal finish.
constexpr bool isFailure(RunCommand state) { return runCode(state) < runCode(RunCommand::Finished); }

}  // namespace zm
