#pragma once
// Where the start's time and memory go. With KOV_START_TRACE naming a file,
// each stage of the start appends a line to it: milliseconds since the
// process was created, resident and committed MiB so far, the number of
// modules loaded, and the stage's name. Without it a stage costs one test of
// a flag read once.
void StartTraceStage(const wchar_t* stage) noexcept;
