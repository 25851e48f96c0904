// Small pure helpers of the web server: request targets, cookies, forms,
// HTML escaping. Kept apart so tests and the fuzz target reach them.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zeb::web {

// "%41+b" -> "A b"; nullopt for a broken escape.
std::optional<std::string> url_decode(std::string_view s);
// "a=1&b=2" -> {a:1, b:2}; nullopt when malformed. Later keys do not
// override earlier ones.
std::optional<std::map<std::string, std::string>> parse_form(std::string_view body);
// The path of a target ("/ws?x=1" -> "/ws") and the value of one query key.
std::string_view target_path(std::string_view target);
std::optional<std::string> query_value(std::string_view target, std::string_view key);
// The value of one cookie in a Cookie header.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);
std::string html_escape(std::string_view s);
// Constant-time equality, for tokens.
bool same_secret(std::string_view a, std::string_view b);
// A new random token of `bytes` random bytes, in hex.
std::string random_token(std::size_t bytes = 32);

}  // namespace zeb::web
