#include "web/server/failure.h"

#include <boost/asio/error.hpp>
#include <cstdio>

namespace zeb::web {

void log_failure(const boost::system::error_code& ec, const char* what) {
  if (!ec || ec == boost::asio::error::operation_aborted) return;
  std::fprintf(stderr, "zeb serve: %s: %s\n", what, ec.message().c_str());
}

}  // namespace zeb::web
