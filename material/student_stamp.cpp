#include "material/student_stamp.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/pc.h"

namespace zeb::material {

const WholeFile kStampFile{kStampFileName, ".ss_zeb.who.saving-", static_cast<off_t>(kLongestStamp + 2)};

std::string new_student_stamp() {
  const pc::DateTime now = pc::date_time();
  char text[40];
  // The process tells apart two name entries of the same second.
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%x", now.year % 10000, now.month % 100,
                now.day % 100, now.hour % 100, now.minute % 100, now.second % 100,
                static_cast<unsigned>(getpid()) & 0xFFFFu);
  return text;
}

bool valid_stamp(std::string_view stamp) {
  if (stamp.size() > kLongestStamp) return false;
  for (char c : stamp)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
      return false;
  return true;
}

std::string read_student_stamp() {
  std::string text;
  if (!read_small_file(kStampFile, text)) return {};
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  else if (!text.empty() && text.back() == '\n') text.pop_back();
  else return {};
  return valid_stamp(text) ? text : std::string();
}

bool write_student_stamp(std::string_view stamp) {
  if (!valid_stamp(stamp) || !may_replace(kStampFile)) return false;
  // A student known by the name alone has no stamp.
  if (stamp.empty()) return unlink(kStampFileName) == 0 || errno == ENOENT;
  remove_stale_temps(kStampFile);
  const std::string text = std::string(stamp) + "\n";
  const Piece piece{text.data(), static_cast<int>(text.size())};
  return write_whole_file(kStampFile, &piece, 1) == WriteResult::kDone;
}

}  // namespace zeb::material
