// zeb_roster: adds a student or the teacher to a class roster, or changes
// a password. The password is read from standard input (asked twice, not
// echoed, on a terminal); only its salted hash is written.
//   zeb_roster ROSTER student|teacher ID [FULL NAME...]
// Or lists the roster's student ids, one a line, for the launcher that
// lays out their course directories:
//   zeb_roster ids ROSTER
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "web/server/roster.h"

namespace {

std::string read_password(const char* prompt) {
  bool tty = isatty(0);
  struct termios saved {};
  if (tty) {
    std::fprintf(stderr, "%s", prompt);
    tcgetattr(0, &saved);
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(0, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    tcsetattr(0, TCSANOW, &saved);
    std::fprintf(stderr, "\n");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The students of a roster that the server would accept as it is.
int list_student_ids(const std::string& path) {
  std::string error;
  auto roster = zeb::web::parse_roster(read_all(path), &error);
  if (!roster) {
    std::fprintf(stderr, "zeb roster: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  for (const zeb::web::Person& p : roster->people)
    if (!p.teacher) std::printf("%s\n", p.id.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "ids") return list_student_ids(argv[2]);
  if (argc < 4 || (std::string(argv[2]) != "student" && std::string(argv[2]) != "teacher")) {
    std::fprintf(stderr, "usage: zeb roster ROSTER student|teacher ID [FULL NAME...]\n");
    return 2;
  }
  zeb::web::Person p;
  p.teacher = std::string(argv[2]) == "teacher";
  p.id = argv[3];
  for (int i = 4; i < argc; ++i) p.name += (i > 4 ? " " : "") + std::string(argv[i]);
  if (!zeb::web::valid_id(p.id)) {
    std::fprintf(stderr, "zeb roster: an id is 1-32 of a-z 0-9 _ -, starting with a letter or digit\n");
    return 2;
  }
  std::string path = argv[1];
  std::string text = read_all(path);
  std::string error;
  auto roster = zeb::web::parse_roster(text, &error);
  if (!roster) {
    std::fprintf(stderr, "zeb roster: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::string password = read_password("Password: ");
  if (isatty(0) && read_password("Again: ") != password) {
    std::fprintf(stderr, "zeb roster: the two passwords differ\n");
    return 1;
  }
  if (password.size() < 6) {
    std::fprintf(stderr, "zeb roster: a password needs at least 6 characters\n");
    return 1;
  }
  p.hash = zeb::web::hash_password(password);
  if (p.hash.empty()) {
    std::fprintf(stderr, "zeb roster: hashing failed (too little memory?)\n");
    return 1;
  }
  // The other lines stay as they are, comments included.
  std::string out;
  bool replaced = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    auto one = zeb::web::parse_roster(line, nullptr);
    if (one && one->people.size() == 1 && one->people[0].id == p.id) {
      if (p.name.empty()) p.name = one->people[0].name;
      line = zeb::web::roster_line(p);
      replaced = true;
    }
    out += line + "\n";
  }
  if (!replaced) out += zeb::web::roster_line(p) + "\n";
  std::string tmp = path + ".new";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << out;
    o.flush();
    if (!o) {
      std::fprintf(stderr, "zeb roster: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::perror("zeb roster");
    return 1;
  }
  std::fprintf(stderr, "zeb roster: %s %s %s\n", replaced ? "changed" : "added", argv[2], p.id.c_str());
  return 0;
}
