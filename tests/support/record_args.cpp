// Stands in for a program the runner starts. Writes its working folder and its arguments,
// one per line, to the file named by RECORD_FILE; copies its standard input to standard
// output; writes "to-stderr" to standard error; "--long N" prints a line of N x's;
// "--exit N" ends with status N.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
  if (const char* file = std::getenv("RECORD_FILE")) {
    std::ofstream out(file, std::ios::app);
    char here[4096];
    out << "cwd=" << (getcwd(here, sizeof here) ? here : "") << '\n';
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  int status = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--long") == 0) std::cout << std::string(std::atoi(argv[i + 1]), 'x') << '\n';
    if (std::strcmp(argv[i], "--exit") == 0) status = std::atoi(argv[i + 1]);
  }
  std::cerr << "to-stderr\n";
  std::cout << std::cin.rdbuf();
  std::cout.flush();
  return status;
}
