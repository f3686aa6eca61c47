// Holds a file open for reading, as another program reading the page would,
// until its standard input ends: under Wine, a page that is open cannot be
// replaced, so cdlistpage writes it in place (wine_interrupt_test.py).
//
// usage: hold_open.exe FILE
#include <windows.h>

#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
