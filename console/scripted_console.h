// The scripted console: keys from a token script on standard input, a fake
// clock, and screen dumps in a plain-text form that tests compare.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::pc::script {

// Exit code of a program whose key script ran out while it waited.
constexpr int kScriptEndExit = 86;

enum class TokenKind { kKey, kClock, kDump };

struct Token {
  TokenKind kind = TokenKind::kKey;
  uint16_t key = 0;       // kKey
  uint32_t seconds = 0;   // kClock
};

// One word of a script ("Enter", "a", "+30s", "key:3B00", "dump") to its
// tokens; a quoted text is one token per character. nullopt when unknown.
std::optional<std::vector<Token>> parse_word(std::string_view word);

// The screen as the dump shows it: 25 rows of UTF-8 glyphs, then the
// attributes; or the picture and the label grid in mode 4.
std::string dump_text(std::string_view reason);

// Queues the keys of a script before anything is read from standard input
// (for harnesses that run the program code in their own process).
void feed(std::string_view words);

}  // namespace zeb::pc::script
