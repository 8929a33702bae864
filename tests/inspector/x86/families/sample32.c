/* A small program whose compiled code (with the static C runtime) serves as
   real 32-bit code for the length-only comparison. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  double v[64];
  for (int i = 0; i < 64; ++i)
    v[i] = sin(i * 0.7) * exp(-i / (double)(argc + 3)) + sqrt((double)i);
  qsort(v, 64, sizeof v[0], compare);
  char buf[256];
  snprintf(buf, sizeof buf, "%s %f %g %lld", argc > 0 ? argv[0] : "", v[3], v[60], (long long)(v[10] * 1e6));
  printf("%s %zu\n", buf, strlen(buf));
  return 0;
}
