#!/bin/sh
# How ctest runs every test program (see kov_test in cmake/Kov.cmake):
#   run-test.sh ENTRY COMMAND [ARGS...]
# COMMAND is the program, or Wine's launcher and the program. The program's
# exit code alone does not show that it ran all its tests: a process that
# ends in the middle with 0 (exit(0) in a test, or a Wine process whose
# wineserver went away, which Wine ends with 0) would pass. So the program
# writes GoogleTest's XML report, which it does only after its last test,
# and an entry passes only with exit code 0 and a complete report of at
# least one test.
entry=$1
shift
dir=kov-test-results
report=$dir/$entry.xml
mkdir -p "$dir"
rm -f "$report"
# The path is relative: a Windows program under Wine reads it against its
# working folder, which is this one.
"$@" "--gtest_output=xml:$report"
rc=$?
if [ $rc -ne 0 ]; then
  # ctest says only "Failed": the code tells a failed test (1) from a
  # program that never ran or crashed (a Windows exception's code is cut to
  # its low byte by Wine).
  echo "[run-test] $entry ended with exit code $rc" >&2
  exit $rc
fi
if [ ! -f "$report" ] || ! grep -q '</testsuites>' "$report"; then
  echo "[run-test] $entry ended with exit code 0 before its last test: GoogleTest wrote no report ($PWD/$report)" >&2
  exit 1
fi
tests=$(sed -n 's/^<testsuites tests="\([0-9]*\)".*/\1/p' "$report")
if [ "${tests:-0}" -eq 0 ]; then
  echo "[run-test] $entry ran no test" >&2
  exit 1
fi
exit 0
