#include "web/server/roster.h"

#include <sodium.h>

#include <algorithm>

namespace zeb::web {

const Person* Roster::find(std::string_view id) const {
  for (const Person& p : people)
    if (p.id == id) return &p;
  return nullptr;
}

bool valid_id(std::string_view id) {
  if (id.empty() || id.size() > 32) return false;
  auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!plain(id[0])) return false;
  return std::all_of(id.begin(), id.end(), [&](char c) { return plain(c) || c == '_' || c == '-'; });
}

namespace {

std::vector<std::string_view> fields(std::string_view line, std::size_t max) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size() && out.size() < max) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size()) break;
    if (out.size() + 1 == max) {
      std::string_view rest = line.substr(at);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
      out.push_back(rest);
      break;
    }
    std::size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

std::optional<Roster> parse_roster(std::string_view text, std::string* error) {
  Roster roster;
  int number = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto f = fields(line, 4);
    if (f.empty() || f[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      if (error) *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    if (f[0] != "student" && f[0] != "teacher") return fail("starts with neither student nor teacher");
    if (f.size() < 3) return fail("needs an id and a password hash");
    if (!valid_id(f[1])) return fail("the id '" + std::string(f[1]) + "' is not 1-32 of a-z 0-9 _ -");
    if (f[2].substr(0, 10) != "$argon2id$") return fail("the hash is not one that zeb roster writes");
    if (roster.find(f[1])) return fail("the id '" + std::string(f[1]) + "' comes twice");
    Person p;
    p.teacher = f[0] == "teacher";
    p.id = f[1];
    p.hash = f[2];
    if (f.size() > 3) p.name = f[3];
    roster.people.push_back(std::move(p));
  }
  return roster;
}

std::string roster_line(const Person& p) {
  std::string line = (p.teacher ? "teacher " : "student ") + p.id + " " + p.hash;
  if (!p.name.empty()) line += " " + p.name;
  return line;
}

std::string hash_password(std::string_view password) {
  if (sodium_init() < 0) return {};
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return out;
}

bool verify_password(const std::string& hash, std::string_view password) {
  if (sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::chrono::seconds Throttle::delay_after(int failures) {
  if (failures < 3) return std::chrono::seconds(0);
  int shift = std::min(failures - 3, 9);
  return std::chrono::seconds(std::min(1 << shift, 300));
}

std::chrono::seconds Throttle::wait(const std::string& key, Clock::time_point now) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || it->second.until <= now) return std::chrono::seconds(0);
  auto left = std::chrono::ceil<std::chrono::seconds>(it->second.until - now);
  return left;
}

void Throttle::failed(const std::string& key, Clock::time_point now) {
  if (entries_.size() > 100000) entries_.clear();  // a flood of new keys must not eat memory
  Entry& e = entries_[key];
  ++e.failures;
  e.until = now + delay_after(e.failures);
}

void Throttle::succeeded(const std::string& key) { entries_.erase(key); }

}  // namespace zeb::web
