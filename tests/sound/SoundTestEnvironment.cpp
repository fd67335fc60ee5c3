// Every sound test runs on OpenAL Soft's null driver, which needs no sound
// hardware: set before the first OpenAL call of the process.
#include <cstdlib>

namespace {
struct NullDriver {
  NullDriver() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
  }
} const g_nullDriver;
}  // namespace
