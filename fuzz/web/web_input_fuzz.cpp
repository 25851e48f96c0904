// The first byte picks the reader; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/web_frames.h"
#include "web/server/http_util.h"
#include "web/server/roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      auto form = zeb::web::parse_form(in);
      if (form)
        for (const auto& [k, v] : *form) zeb::web::html_escape(k + v);
      break;
    }
    case 1:
      zeb::web::target_path(in);
      zeb::web::query_value(in, "token");
      zeb::web::cookie_value(in, "zeb_session");
      break;
    case 2: {
      std::string error;
      auto r = zeb::web::parse_roster(in, &error);
      if (r)
        for (const auto& p : r->people) {
          if (!zeb::web::valid_id(p.id)) __builtin_trap();  // the server builds paths from these
          zeb::web::roster_line(p);
        }
      break;
    }
    case 3:
      zeb::pc::web::page_key(in);
      break;
  }
  return 0;
}
