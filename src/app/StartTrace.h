#pragma once
// Where the start's time and memory go. With KOV_START_TRACE naming a file,
// each stage of the start appends a line to it: milliseconds since the
// process was created and of processor time used, resident and committed
// MiB so far, the number of modules loaded, the events counted so far (and
// the milliseconds spent handling them), and the stage's name. Without it a
// stage costs one test of a flag read once.
#include <functional>

struct TMessage;

void StartTraceStage(const wchar_t* stage) noexcept;
// Whether the trace is being written.
bool StartTraceOn() noexcept;

// Events the trace counts (since the process began), printed on each line.
enum class TStartCount { InspectorLayouts, InspectorPaints, DocumentLayouts, DocumentPaints, Count_ };

// Window procedures that count a window's resizes and paints as `layouts`
// and `paints` (Count_: not counted) before handing each message on to `old`.
std::function<void(TMessage&)> StartTraceCountingProc(std::function<void(TMessage&)> old, TStartCount layouts,
                                                      TStartCount paints);
