// Asio compiled once for the whole tree: whatever links zeb_beast is built
// with BOOST_ASIO_SEPARATE_COMPILATION and sees its declarations only. Apart
// from Beast's, so that neither file is long to compile.
#include <utility>  // Asio's headers use std::exchange without it

#include <boost/asio/impl/src.hpp>
