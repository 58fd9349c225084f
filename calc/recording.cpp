/*
 * Reads a measured recording, a text table whose header row names its columns, and feeds its
 * samples one by one to a MeasuredCounter. open() must come first: it opens the file, passes over
 * a byte order mark and any blank and '#' lines, takes the separator from the header and finds the
 * columns by name. count() then reads every data row through a fixed buffer that fill() refills
 * and next_line() cuts into lines. quick_row() reads an ordinary row in place, and a row it
 * declines is read again field by field with split(), unquote() and number(), which also word the
 * refusals. Faults come back as a message naming the file, line and column, or as an empty string.
 */
#include "recording.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "study.hpp"

namespace vorta::calc {

namespace {

// This is 1,048,576 bytes; next_line() reports a line that fills the whole buffer without a line
// end as a fault.
constexpr std::size_t kBufferSize = 1 << 20;  // also the longest line read

constexpr std::string_view kColumnsHint =
    "pojmenujte sloupce time_s, torque_Nm, speed_rpm (volitelne gear, vehicle_speed_kmh nebo distance_km)";

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The fields of a line: a quoted field may hold the separator and doubled quotes. `out` keeps
// the fields (a quoted one as it stands, quotes included), `unquote` takes them off.
void split(std::string_view line, char separator, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t from = 0;
  while (true) {
    std::size_t end = from;
    // A field opening with a quote runs to its closing quote, passing over doubled quotes, and
    // then ends at the next separator, so any text after the closing quote stays in the field; an
    // unclosed quote takes the rest of the line.
    if (end < line.size() && line[end] == '"') {
      ++end;
      while (end < line.size()) {
        if (line[end] == '"' && end + 1 < line.size() && line[end + 1] == '"')
          end += 2;
        else if (line[end] == '"')
          break;
        else
          ++end;
      }
      end = line.find(separator, end);
    } else {
      const void* hit = std::memchr(line.data() + from, separator, line.size() - from);
      end = hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
    }
    // The last field ends the line: an empty line gives one empty field, and a separator at the
    // end gives a last empty field.
    if (end == std::string_view::npos) {
      out.push_back(line.substr(from));
      return;
    }
    out.push_back(line.substr(from, end - from));
    from = end + 1;
  }
}

std::string unquote(std::string_view field) {
  // The field is trimmed, and one that both opens and closes with a quote loses them, with each
  // doubled quote inside becoming one, so "a""b" gives a"b; anything else comes back trimmed as it
  // stands.
  field = trim(field);
  if (field.size() < 2 || field.front() != '"' || field.back() != '"') return std::string(field);
  std::string text;
  for (std::size_t n = 1; n + 1 < field.size(); ++n) {
    text += field[n];
    if (field[n] == '"' && field[n + 1] == '"') ++n;
  }
  return text;
}

// A plain decimal ("-12.5", "600") of at most 15 digits: its digits as a whole number are exact
// in a double, and so is the power of ten it is divided by, so that the one division gives the
// correctly rounded value, as the full reading would. Most fields of a recording are such.
bool plain_decimal(std::string_view field, double& value) {
  // Indexed by the count of decimals, which is at most 15 once the digit count has been checked.
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = field.data();
  const char* const end = p + field.size();
  const bool negative = p != end && *p == '-';
  if (negative || (p != end && *p == '+')) ++p;
  std::uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (; p != end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      ++count;
      // decimals stays -1 until a point or comma is seen and then counts the digits after it; a
      // second point or comma, a blank or any other character refuses the field.
      if (decimals >= 0) ++decimals;
    } else if ((c == '.' || c == ',') && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  // More than 15 digits is refused before the value is used, so digits that overflowed on the way
  // are never read. Worked: "-12.5" gives digits 125 and decimals 1, so 125/10 = 12.5, negated;
  // "12." gives 12.
  if (count == 0 || count > 15) return false;
  const double whole = static_cast<double>(digits);
  value = decimals > 0 ? whole / kTens[decimals] : whole;
  if (negative) value = -value;
  return true;
}

// A number of a field: a decimal point, or a decimal comma where the comma separates nothing.
bool number(std::string_view field, double& value) {
  // The fast reading comes first; otherwise the trimmed field, at most 64 characters, is copied
  // with each comma turned into a point and read with std::from_chars.
  if (plain_decimal(field, value)) return true;
  field = trim(field);
  if (field.empty() || field.size() > 64) return false;
  char copy[64];
  std::size_t n = 0;
  for (char c : field) copy[n++] = c == ',' ? '.' : c;
  const char* first = copy;
  // from_chars takes no leading '+', so it is skipped here.
  if (*first == '+') ++first;
  const auto [end, fault] = std::from_chars(first, copy + n, value);
  // The whole field must be consumed, and infinities and NaN, which from_chars reads, are refused.
  return fault == std::errc() && end == copy + n && std::isfinite(value);
}

std::string shown(double value) {
  // The shortest text that reads back as the same double, for use in messages.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

Recording::~Recording() {
  // The descriptor is closed only when open() got one.
  if (fd_ >= 0) ::close(fd_);
}

std::string Recording::at(std::int64_t line, int column) const {
  // Builds the place of a fault as a message prefix: the file and line, then the column under its
  // header name when it is a known column, or else its field number, both counted from 1. A
  // negative column stops at the line, which also keeps columns absent from the layout from
  // matching.
  std::string text = file_prefix(file_) + "radek " + std::to_string(line);
  if (column < 0) return text + ": ";
  static constexpr const char* kNames[] = {"time_s", "torque_Nm", "speed_rpm", "gear", "vehicle_speed_kmh",
                                           "distance_km"};
  const int places[] = {layout_.time, layout_.torque, layout_.speed, layout_.gear, layout_.vehicle_speed,
                        layout_.distance};
  for (std::size_t k = 0; k < std::size(places); ++k)
    if (places[k] == column) return text + ", sloupec " + kNames[k] + " (" + std::to_string(column + 1) + ". pole): ";
  return text + ", pole " + std::to_string(column + 1) + ": ";
}

bool Recording::fill() {
  // Moving the unread bytes to the front shifts every offset, so complete_ is reset for
  // quick_row() to find again, and views handed out earlier into the buffer are no longer valid.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    complete_ = 0;
  }
  // Reads once into the free space, looping only to retry after EINTR. A read fault or the end of
  // the file sets eof_; at the end the result says whether unread bytes remain, and a full buffer
  // reads nothing and returns true.
  while (end_ < buffer_.size()) {
    const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0) {
      if (errno == EINTR) continue;
      read_fault_ = std::strerror(errno);
      eof_ = true;
      return false;
    }
    if (got == 0) {
      eof_ = true;
      return end_ > 0;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
  }
  return true;
}

// The next line without its end; false at the end of the file (or a line longer than the buffer,
// told by read_fault_).
bool Recording::next_line(std::string_view& line) {
  while (true) {
    // A line end in the unread bytes gives the line; a carriage return before it is dropped, and
    // line_ counts the line.
    const void* hit = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (hit != nullptr) {
      const auto stop = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = stop + 1;
      ++line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    // At the end of the file the rest, which has no line end, is the last line.
    if (eof_) {
      if (begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ++line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    // The buffer is full from its start and holds no line end, so the line is longer than the
    // buffer.
    if (begin_ == 0 && end_ == buffer_.size()) {
      read_fault_ = "radek " + std::to_string(line_ + 1) + " je delsi nez " + std::to_string(kBufferSize) + " bajtu";
      return false;
    }
    // Otherwise more is read and the search starts over; a read fault sets eof_, so the loop then
    // ends.
    fill();
  }
}

// A row read in place at begin_, in one pass, as nearly every recording writes it: plain
// decimals, read to the value plain_decimal() gives, no quotes, no blanks, at least the fields
// the columns need, and its line end in the buffer (so the scan stops at it without a bound of
// its own). False, and nothing taken, where anything else stands: the row is then read field by
// field with the full rules, which also word its refusal.
bool Recording::quick_row(std::vector<double>& values, std::string_view& gear) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // complete_ marks the byte after the last line end in the buffer, so a row starting before it is
  // sure to meet a line end, where every scan below stops. With no line end in the unread bytes
  // the row is left to next_line(), which reads more.
  if (begin_ >= complete_) {
    const void* last = ::memrchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (last == nullptr) return false;
    complete_ = static_cast<std::size_t>(static_cast<const char*>(last) - buffer_.data()) + 1;
  }
  const char separator = layout_.separator;
  // A decimal comma where the comma does not separate the fields.
  const char point = separator == ',' ? '.' : ',';
  const char* p = buffer_.data() + begin_;
  // A comment line goes to the full reading, which passes it over.
  if (*p == '#') return false;
  // Only the fields up to the last known column are read; roles_, set by count(), says which of
  // them hold numbers and which holds the gear.
  const std::size_t needed = roles_.size();
  for (std::size_t c = 0; c < needed; ++c) {
    if (roles_[c] == Role::Number) {
      const bool negative = *p == '-';
      p += negative;
      std::uint64_t digits = 0;
      const char* const first = p;
      // Subtracting in unsigned arithmetic turns any character below '0' into a huge value, so one
      // comparison with 10 tests for a digit, and the scan stops at the line end as it does at any
      // other non-digit.
      for (std::uint64_t d; (d = static_cast<std::uint64_t>(static_cast<unsigned char>(*p)) - '0') < 10; ++p)
        digits = digits * 10 + d;
      std::ptrdiff_t count = p - first, decimals = 0;
      if (*p == '.' || *p == point) {
        const char* const fraction = ++p;
        for (std::uint64_t d; (d = static_cast<std::uint64_t>(static_cast<unsigned char>(*p)) - '0') < 10; ++p)
          digits = digits * 10 + d;
        decimals = p - fraction;
        count += decimals;
      }
      // Worked: "600" gives digits 600 and decimals 0; "-12,5" with ';' as the separator gives
      // 125/10, negated, -12.5. A field with no digit, or with more than 15, declines the row.
      if (count == 0 || count > 15) return false;
      double value = static_cast<double>(digits);
      if (decimals > 0) value /= kTens[decimals];
      values[c] = negative ? -value : value;
    } else {
      if (*p == '"') return false;
      const char* const from = p;
      while (!field_end_[static_cast<unsigned char>(*p)]) ++p;
      if (roles_[c] == Role::Gear) gear = std::string_view(from, static_cast<std::size_t>(p - from));
    }
    // Every field but the last needed one must be followed by the separator; a line end there
    // means too few fields, which the full reading then reports.
    if (c + 1 < needed && *p++ != separator) return false;
  }
  if (*p == separator) {
    // The fields after the last one needed are passed over.
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(buffer_.data() + complete_ - p)));
  } else {
    // Otherwise the row must end here, with an optional carriage return.
    if (*p == '\r') ++p;
    if (*p != '\n') return false;
  }
  // The row is taken only now, so a declined row leaves begin_ and line_ as they were.
  begin_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
  ++line_;
  return true;
}

std::string Recording::open() {
  // Opening without blocking keeps the open of a FIFO from waiting for a writer; after the check
  // for a regular file, reads are made blocking again.
  fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return file_prefix(file_) + "soubor zaznamu nelze cist (" + std::strerror(errno) + ")";
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
    return file_prefix(file_) + "soubor zaznamu nelze cist (neni to obycejny soubor)";
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The buffer is allocated only here, so count() works only after open().
  buffer_.resize(kBufferSize);
  std::string_view line;
  while (next_line(line)) {
    // A UTF-8 byte order mark is taken off the first line, and blank lines and '#' lines before
    // the header are passed over.
    if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!trim(line).empty() && line.front() != '#') break;
    // Cleared so that, when the file ends before any header, line is empty and the missing header
    // is reported.
    line = {};
  }
  // A read fault or an overlong line is reported before the missing header.
  if (!read_fault_.empty()) return file_prefix(file_) + "soubor zaznamu nelze cist (" + read_fault_ + ")";
  if (trim(line).empty()) return file_prefix(file_) + "zaznam nema radek zahlavi; " + std::string(kColumnsHint);
  layout_.header_line = line_;
  // The separator is the first of ';', tab and '|' that the header holds, tried in that order, and
  // ',' otherwise, so a header with both ';' and tabs splits at ';'.
  layout_.separator = ',';
  for (char candidate : {';', '\t', '|'})
    if (line.find(candidate) != std::string_view::npos) {
      layout_.separator = candidate;
      break;
    }
  std::vector<std::string_view> fields;
  split(line, layout_.separator, fields);
  layout_.columns = static_cast<int>(fields.size());
  std::string names;
  const std::pair<const char*, int*> known[] = {{"time_s", &layout_.time},
                                                {"torque_Nm", &layout_.torque},
                                                {"speed_rpm", &layout_.speed},
                                                {"gear", &layout_.gear},
                                                {"vehicle_speed_kmh", &layout_.vehicle_speed},
                                                {"distance_km", &layout_.distance}};
  // Messages about the header name its line but no column.
  const std::string head = at(line_, -1);
  // Header names are compared exactly after unquote(), and unknown columns are ignored. A known
  // name found twice is refused, which relies on the positions of columns not yet seen being
  // negative.
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const std::string name = unquote(fields[c]);
    names += (names.empty() ? "" : ", ") + name;
    for (const auto& [word, place] : known)
      if (name == word) {
        if (*place >= 0) return head + "sloupec " + name + " je v zahlavi dvakrat; ponechte jen jeden";
        *place = static_cast<int>(c);
      }
  }
  // time_s, torque_Nm and speed_rpm must be present, and the message lists the names the header
  // has.
  for (const auto& [word, place] : known) {
    if (*place >= 0 || std::string_view(word) == "gear" || std::string_view(word) == "vehicle_speed_kmh" ||
        std::string_view(word) == "distance_km")
      continue;
    return head + "zahlavi nema sloupec " + word + " (ma " + names + "); " + std::string(kColumnsHint);
  }
  return {};
}

std::string Recording::count(MeasuredCounter& counter, const GearNames& gears, std::vector<RecordingGap>& gaps) {
  std::vector<std::string_view> fields;
  std::string_view line;
  // The gear of the row before, which most rows repeat.
  std::string last_gear = "\x01";
  // The stage that goes with last_gear; -1 stands for an empty gear field.
  int last_stage = -1;
  bool any = false;
  double previous_time = 0.0, previous_distance = 0.0;
  std::int64_t previous_line = 0;
  // The distance source decides which of the vehicle speed and distance fields must hold a number;
  // an optional field left empty reads as kNoValue.
  const bool odometer = counter.shaft().distance == DistanceSource::Odometer;
  const bool speedometer = counter.shaft().distance == DistanceSource::VehicleSpeed;
  // needed is one past the highest known column in use; absent columns are negative and so do not
  // raise it.
  const int needed = std::max({layout_.time, layout_.torque, layout_.speed, layout_.gear, layout_.vehicle_speed,
                               layout_.distance}) + 1;
  roles_.assign(static_cast<std::size_t>(needed), Role::Other);
  for (int column : {layout_.time, layout_.torque, layout_.speed, layout_.vehicle_speed, layout_.distance})
    if (column >= 0) roles_[static_cast<std::size_t>(column)] = Role::Number;
  if (layout_.gear >= 0) roles_[static_cast<std::size_t>(layout_.gear)] = Role::Gear;
  field_end_ = {};
  // field_end_ marks the bytes that end a text field in quick_row().
  for (char end : {layout_.separator, '\n', '\r'}) field_end_[static_cast<unsigned char>(end)] = true;
  std::vector<double> values(roles_.size());
  while (true) {
    MeasuredSample sample;
    std::string_view raw_gear;
    // The fast reading comes first; when it declines, next_line() takes the same row and the full
    // rules read it.
    if (quick_row(values, raw_gear)) {
      sample.time_s = values[static_cast<std::size_t>(layout_.time)];
      sample.torque_Nm = values[static_cast<std::size_t>(layout_.torque)];
      sample.speed_rpm = values[static_cast<std::size_t>(layout_.speed)];
      if (layout_.vehicle_speed >= 0) sample.vehicle_speed_kmh = values[static_cast<std::size_t>(layout_.vehicle_speed)];
      if (layout_.distance >= 0) sample.distance_km = values[static_cast<std::size_t>(layout_.distance)];
    } else {
      if (!next_line(line)) break;
      // Field by field: quotes, blanks, other spellings of numbers, and the refusals.
      if (line.empty() || line.front() == '#' || trim(line).empty()) continue;
      split(line, layout_.separator, fields);
      // A row must reach the last needed column; past that, more fields than the header has, or
      // fewer, are accepted.
      if (static_cast<int>(fields.size()) < needed)
        return at(line_, -1) + std::to_string(fields.size()) + " pole misto " + std::to_string(layout_.columns) +
               "; kazdy radek ma tolik poli jako zahlavi (oddelovac '" +
               (layout_.separator == '\t' ? std::string("tab") : std::string(1, layout_.separator)) + "')";
      // Reads one numeric column: a number, or an empty field as kNoValue where the column is
      // optional. Otherwise the message says whether the value is missing or is not a number, and
      // it mentions the decimal comma only where ',' is not the separator.
      auto read = [&](int column, double& value, bool required) -> std::string {
        const std::string_view field = fields[static_cast<std::size_t>(column)];
        if (number(field, value)) return {};
        if (!required && trim(field).empty()) {
          value = kNoValue;
          return {};
        }
        if (trim(field).empty()) return at(line_, column) + "chybi hodnota; doplnte ji nebo radek vynechte";
        return at(line_, column) + "'" + std::string(trim(field)) + "' neni cislo; zapiste cislo s desetinnou teckou" +
               (layout_.separator != ',' ? std::string(" nebo carkou") : std::string()) + " (napr. 12.5)";
      };
      if (std::string e = read(layout_.time, sample.time_s, true); !e.empty()) return e;
      if (std::string e = read(layout_.torque, sample.torque_Nm, true); !e.empty()) return e;
      if (std::string e = read(layout_.speed, sample.speed_rpm, true); !e.empty()) return e;
      if (layout_.vehicle_speed >= 0)
        if (std::string e = read(layout_.vehicle_speed, sample.vehicle_speed_kmh, !speedometer); !e.empty()) return e;
      if (layout_.distance >= 0)
        if (std::string e = read(layout_.distance, sample.distance_km, odometer); !e.empty()) return e;
      if (layout_.gear >= 0) raw_gear = fields[static_cast<std::size_t>(layout_.gear)];
    }
    // The gear text is looked up only when it differs from the row before. An empty gear gives
    // stage -1, and an unknown one stops the reading with a message listing the vehicle's labels:
    // names that are empty or not all digits, with a stage of 0 or more.
    if (layout_.gear >= 0) {
      const std::string_view raw = raw_gear;
      if (raw != last_gear) {
        const std::string gear = unquote(raw);
        if (gear.empty()) {
          last_stage = -1;
        } else {
          const auto found = std::ranges::find(gears, gear, &std::pair<std::string, int>::first);
          if (found == gears.end()) {
            std::string admitted;
            for (const auto& [name, stage] : gears)
              if (stage >= 0 && (name.empty() || name.find_first_not_of("0123456789") != std::string::npos))
                admitted += (admitted.empty() ? "" : ", ") + name;
            return at(line_, layout_.gear) + "stupen '" + gear + "' vozidlo nema; zapiste stitek stupne (" + admitted +
                   "), cislo rychlosti od nejpomalejsi (1, 2, ...), N nebo 0 pro neutral, nebo nechte prazdne";
          }
          last_stage = found->second;
        }
        // Copied into a string, since raw points into the buffer, which fill() moves.
        last_gear.assign(raw);
      }
      sample.stage = last_stage;
    }
    // TimeNotRising and DistanceFalling stop the reading with the previous row's value and line; a
    // Gap is listed while fewer than kGapsListed are listed, and the row is still taken.
    switch (counter.add(sample)) {
      case SampleStep::TimeNotRising:
        return at(line_, layout_.time) + "cas " + shown(sample.time_s) + " s neni pozdejsi nez " + shown(previous_time) +
               " s na radku " + std::to_string(previous_line) + "; radky musi jit po sobe s rostoucim casem";
      case SampleStep::DistanceFalling:
        return at(line_, layout_.distance) + "draha klesla z " + shown(previous_distance) + " na " +
               shown(sample.distance_km) + " km (radek " + std::to_string(previous_line) +
               "); draha musi neklesat (pocitadlo vynulovane uprostred: zaznam rozdelte)";
      case SampleStep::Gap:
        if (gaps.size() < kGapsListed) gaps.push_back({line_, previous_time, sample.time_s});
        break;
      case SampleStep::First:
      case SampleStep::Counted: break;
    }
    // These are what the next row's messages compare against.
    any = true;
    previous_time = sample.time_s;
    previous_distance = sample.distance_km;
    previous_line = line_;
  }
  // A read fault or an overlong line ends the loop just as the end of the file does, so it is told
  // apart here, before the check for rows.
  if (!read_fault_.empty()) return file_prefix(file_) + "soubor zaznamu nelze cist (" + read_fault_ + ")";
  if (!any) return file_prefix(file_) + "zaznam nema pod zahlavim (radek " + std::to_string(layout_.header_line) +
                   ") zadny radek dat; doplnte vzorky time_s, torque_Nm, speed_rpm";
  return {};
}

}  // namespace vorta::calc
