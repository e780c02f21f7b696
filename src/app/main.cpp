#include <cstdio>

int main() {
  std::puts("busparking");
  return 0;
}
