// Test mode: the driver that walks the forty questions, the question screen
// with its clock, and the status window through which both speak.
#pragma once
#include <cstdint>

namespace zeb::test_mode {

// Kinds of the status window.
enum StatusKind : int {
  kStatusCounts = 0,
  kStatusCompleted = 1,
  kStatusFirstQuestion = 2,
  kStatusLastQuestion = 3,
  kStatusExpired = 4,
};

// Runs the whole program; never returns.
[[noreturn]] void run();

}  // namespace zeb::test_mode
