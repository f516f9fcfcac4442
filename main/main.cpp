// The program entry. The application shell does not exist yet, so the program can only say so.
#include <cstdio>

int main() {
  std::puts("Vantorel41: the game cannot play yet; only its foundation library is built.");
  return 0;
}
