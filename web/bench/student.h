// One student of the sessions bench, as the page would be: signs in, opens
// the WebSocket, starts the test, answers three questions, goes back to the
// menu, and waits where the bench measures. Each student runs on a thread
// of its own with blocking calls, which keeps this file quick to compile.
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace zeb::web::bench {

// What the students and the measurement share.
struct Shared {
  std::string address = "127.0.0.1";
  unsigned short port = 0;
  std::string host;  // address:port, as the browser's Host header
  std::atomic<int> idle_at_menu{0};
  std::atomic<int> idle_in_test{0};
  std::atomic<int> finished{0};
  std::atomic<bool> release{false};       // the window at the menu is over: back into the test
  std::atomic<bool> release_test{false};  // the window on a question is over: leave
};

struct Result {
  bool ok = false;
  std::string error;
  std::vector<double> latencies_ms;  // key to the screen it brings
};

// The answers the keys leave in the score file.
extern const std::string kExpectedAnswers;

void student(int index, Shared& sh, Result& out);

}  // namespace zeb::web::bench
