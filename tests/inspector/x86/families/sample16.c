/* Freestanding C compiled as 16-bit code (gcc -m16): real 16-bit code for
   the length-only comparison. */
static int table[64];
static unsigned char buffer[256];

int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

/* Each step computes s * 33 + byte, wrapping as unsigned: bytes 1 and 2 give 1, then 35. With n of
   0 nothing is read. */
unsigned checksum(const unsigned char* p, unsigned n) {
  unsigned s = 0;
  while (n--)
    s = (s << 5) + s + *p++;
  return s;
}

/* The index wraps at 64, so from i = 57 on the loop reads table[0] to table[6], which this call
   has already rewritten. */
void fill(int k) {
  for (int i = 0; i < 64; ++i)
    table[i] = i * k + (table[(i + 7) & 63] >> 3);
}

long long mul64(long long a, long long b) { return a * b / 7; }

double poly(double x) { return ((3.0 * x + 2.0) * x - 1.0) * x + 0.5; }

int parse(const char* s) {
  int sign = 1, v = 0;
  if (*s == '-') {
    sign = -1;
    ++s;
  }
  while (*s >= '0' && *s <= '9')
    v = v * 10 + (*s++ - '0');
  return sign * v;
}

void reverse(unsigned char* p, int n) {
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    unsigned char t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
}

/* The halving relies on ascending order. An empty range gives -1. */
int search(const int* a, int n, int key) {
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (a[mid] == key)
      return mid;
    if (a[mid] < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

/* k must be 1 to 31, as a shift by 32 is undefined. */
unsigned rotate(unsigned x, int k) { return (x << k) | (x >> (32 - k)); }

int run(int k) {
  fill(k);
  for (int i = 0; i < 256; ++i)
    buffer[i] = (unsigned char)(i * 13 + k);
  /* The reversal has to come before the checksum, which depends on byte order. */
  reverse(buffer, 256);
  return (int)checksum(buffer, 256) + search(table, 64, k) + parse("-123") + (int)rotate(k, 5) +
         (int)mul64(k, 99) + (int)poly(k) + fib(k & 7);
}
