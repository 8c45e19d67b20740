/*
 * Passes a program to platform_run and hands back its status and output.
 */
#include "run_program.h"

#include "os_process.h"

program_result run_program(const std::vector<std::string>& argv, const std::string& input) {
  process_result__ run = platform_run(argv, stderr_mode::inherit, std::string(), input, true);
  return program_result{run.status, run.output};
}
