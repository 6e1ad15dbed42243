// The floor of a headless start: a C++ program that starts, writes one line and ends.
#include <cstdio>

int main() {
  std::puts("ok");
  return 0;
}
