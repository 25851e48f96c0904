// The one report of an asynchronous step that failed: a line on standard
// error, so that whoever runs the server can see why a session or a
// connection ended. The server's own cancellations are not failures.
#pragma once
#include <boost/system/error_code.hpp>

namespace zeb::web {

void log_failure(const boost::system::error_code& ec, const char* what);

}  // namespace zeb::web
