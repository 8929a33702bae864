// A warning on purpose (an unused variable, in -Wall): where warnings are
// errors this file must not compile. Built only by scripts/test's check.
int KovPlantedWarning() {
  int unused;
  return 0;
}
