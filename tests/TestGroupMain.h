#pragma once
// The programs linked into one test executable (generated per group by
// cmake/Kov.cmake): a program's name and its source files' names, separated
// by '|'.
struct KovGroupProgram {
  const char* name;
  const char* files;
};
extern const KovGroupProgram kKovGroupPrograms[];
extern const int kKovGroupProgramCount;
