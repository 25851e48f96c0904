// Beast compiled once for the whole tree: whatever links zeb_beast is built
// with BOOST_BEAST_SEPARATE_COMPILATION and sees its declarations only.
#include <utility>  // Asio's headers use std::exchange without it

#include <boost/beast/src.hpp>
