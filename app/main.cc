#include <string>
#include <vector>

#include "app/driver.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  const Host host = posix_host();
  const int status = run_program(std::vector<std::string>(argv, argv + argc), host);
  flush_standard_output();
  return status;
}
