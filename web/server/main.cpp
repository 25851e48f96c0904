// zeb_serve: the suite in a web browser.
//   zeb_serve --course DIR --assets DIR [--listen ADDR:PORT] [options]
//   zeb_serve --class DIR --assets DIR --listen ADDR:PORT [options]
// Options: --fonts DIR, --progress TOOL, --grace SECONDS, --idle SECONDS,
// --max-sessions N.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "web/server/server.h"

namespace {

bool number(const char* s, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (end == s || *end != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: zeb_serve (--course DIR | --class DIR) --assets DIR [--listen ADDR:PORT]\n"
               "                 [--fonts DIR] [--progress TOOL] [--grace S] [--idle S] [--max-sessions N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zeb::web::Config c;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const char* v = argv[++i];
    long n = 0;
    if (a == "--course") {
      c.course_dir = v;
    } else if (a == "--class") {
      c.class_dir = v;
    } else if (a == "--assets") {
      c.assets_dir = v;
    } else if (a == "--fonts") {
      c.fonts_dir = v;
    } else if (a == "--progress") {
      c.progress_tool = v;
    } else if (a == "--listen") {
      std::string s = v;
      auto colon = s.rfind(':');
      if (colon == std::string::npos || !number(s.c_str() + colon + 1, 0, 65535, &n)) return usage();
      c.address = s.substr(0, colon);
      if (c.address.size() > 2 && c.address.front() == '[' && c.address.back() == ']')
        c.address = c.address.substr(1, c.address.size() - 2);
      c.port = static_cast<unsigned short>(n);
    } else if (a == "--grace" && number(v, 0, 86400, &n)) {
      c.grace_seconds = static_cast<int>(n);
    } else if (a == "--idle" && number(v, 0, 86400 * 7, &n)) {
      c.idle_seconds = static_cast<int>(n);
    } else if (a == "--max-sessions" && number(v, 1, 10000, &n)) {
      c.max_sessions = static_cast<int>(n);
    } else {
      return usage();
    }
  }
  if (c.course_dir.empty() == c.class_dir.empty() || c.assets_dir.empty()) return usage();
  return zeb::web::serve(c);
}
