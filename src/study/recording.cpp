#include "study/recording.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>

#include "study/number_text.hpp"
#include "study/ordered_pool.hpp"
#include "study/study.hpp"

namespace vorta::study {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;  // also the longest line read
// Read past the end of a stretch at a time, for the line under way there.
constexpr std::size_t kPastLimit = 512;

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
      end = hit == nullptr ? std::string_view::npos
                           : static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
    }
    if (end == std::string_view::npos) {
      out.push_back(line.substr(from));
      return;
    }
    out.push_back(line.substr(from, end - from));
    from = end + 1;
  }
}

std::string unquote(std::string_view field) {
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
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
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
      if (decimals >= 0) ++decimals;
    } else if ((c == '.' || c == ',') && decimals < 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (count == 0 || count > 15) return false;
  const double whole = static_cast<double>(digits);
  value = decimals > 0 ? whole / kTens[decimals] : whole;
  if (negative) value = -value;
  return true;
}

// A number of a field: a decimal point, or a decimal comma where the comma separates nothing.
bool number(std::string_view field, double& value) {
  if (plain_decimal(field, value)) return true;
  field = trim(field);
  if (field.empty() || field.size() > 64) return false;
  char copy[64];
  std::size_t n = 0;
  for (char c : field) copy[n++] = c == ',' ? '.' : c;
  const char* first = copy;
  if (*first == '+') ++first;
  const auto [end, fault] = std::from_chars(first, copy + n, value);
  return fault == std::errc() && end == copy + n && std::isfinite(value);
}

// A time step in its shortest form without an exponent: "0.000001".
std::string shortest_text(double value) {
  char text[kMaxDoubleText];
  return std::string(text, write_shortest(text, value));
}

std::string shown(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

Recording::Recording(std::string file) : file_(std::move(file)) {}

Recording::~Recording() {
  if (fd_ >= 0) ::close(fd_);
}

std::string Recording::at(std::int64_t line, int column) const {
  std::string text = file_prefix(file_) + "radek " + std::to_string(line);
  if (column < 0) return text + ": ";
  static constexpr const char* kNames[] = {"time_s", "torque_Nm",         "speed_rpm",
                                           "gear",   "vehicle_speed_kmh", "distance_km"};
  const int places[] = {layout_.time, layout_.torque,        layout_.speed,
                        layout_.gear, layout_.vehicle_speed, layout_.distance};
  for (std::size_t k = 0; k < std::size(places); ++k)
    if (places[k] == column) return text + ", sloupec " + kNames[k] + " (" + std::to_string(column + 1) + ". pole): ";
  return text + ", pole " + std::to_string(column + 1) + ": ";
}

// One stretch of the file read through a buffer of fixed size: lines, and rows read in place.
class Recording::Cursor {
 public:
  Cursor(const Recording& recording, std::vector<char>& buffer) : recording_(recording), buffer_(buffer) {
    buffer_.resize(kBufferSize);
  }

  /// Reads the lines that begin at `from` or later and before `limit`; the line under way at
  /// `from`, unless `from` begins one, is the stretch before's. `line` is the number of the
  /// line before the first.
  void start(std::int64_t from, std::int64_t limit, bool at_line_start, std::int64_t line);
  /// Where the next line begins in the file.
  std::int64_t offset() const { return base_ + static_cast<std::int64_t>(begin_); }
  bool before_limit() const { return offset() < limit_; }
  bool next_line(std::string_view& line);
  bool quick_row(std::vector<double>& values, std::string_view& gear);
  std::int64_t line() const { return line_; }
  const std::string& fault() const { return read_fault_; }

 private:
  bool fill();

  const Recording& recording_;
  std::vector<char>& buffer_;
  std::int64_t base_ = 0;  ///< the file offset of the buffer's first byte
  std::int64_t limit_ = 0;
  std::size_t begin_ = 0, end_ = 0;
  std::size_t complete_ = 0;  ///< the end of the last whole line in the buffer
  bool eof_ = false;
  std::int64_t line_ = 0;
  std::string read_fault_;
};

void Recording::Cursor::start(std::int64_t from, std::int64_t limit, bool at_line_start, std::int64_t line) {
  base_ = at_line_start ? from : from - 1;
  limit_ = limit;
  begin_ = end_ = complete_ = 0;
  eof_ = false;
  line_ = line;
  read_fault_.clear();
  if (at_line_start) return;
  // Past the end of the line the byte before `from` belongs to.
  while (true) {
    const void* hit = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (hit != nullptr) {
      begin_ = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) + 1;
      return;
    }
    begin_ = end_;
    if (eof_ || !before_limit()) return;
    fill();
  }
}

bool Recording::Cursor::fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    base_ += static_cast<std::int64_t>(begin_);
    end_ -= begin_;
    begin_ = 0;
    complete_ = 0;
  }
  while (end_ < kBufferSize) {
    // Up to the stretch's limit and a little beyond, for the line under way there; more only
    // if that line is longer.
    const std::int64_t at = base_ + static_cast<std::int64_t>(end_);
    std::size_t wanted = kBufferSize - end_;
    if (limit_ - at < static_cast<std::int64_t>(wanted))
      wanted = std::min(wanted, static_cast<std::size_t>(std::max<std::int64_t>(limit_ - at, 0)) + kPastLimit);
    const ssize_t got = ::pread(recording_.fd_, buffer_.data() + end_, wanted, static_cast<off_t>(at));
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
// told by fault()).
bool Recording::Cursor::next_line(std::string_view& line) {
  while (true) {
    const void* hit = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (hit != nullptr) {
      const auto stop = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = stop + 1;
      ++line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    if (eof_) {
      if (begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);
      begin_ = end_;
      ++line_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    if (begin_ == 0 && end_ == kBufferSize) {
      read_fault_ = "radek " + std::to_string(line_ + 1) + " je delsi nez " + std::to_string(kBufferSize) + " bajtu";
      return false;
    }
    fill();
  }
}

// A row read in place at begin_, in one pass, as nearly every recording writes it: plain
// decimals, read to the value plain_decimal() gives, no quotes, no blanks, at least the fields
// the columns need, and its line end in the buffer (so the scan stops at it without a bound of
// its own). False, and nothing taken, where anything else stands: the row is then read field by
// field with the full rules, which also word its refusal.
bool Recording::Cursor::quick_row(std::vector<double>& values, std::string_view& gear) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (begin_ >= complete_) {
    const void* last = ::memrchr(buffer_.data() + begin_, '\n', end_ - begin_);
    if (last == nullptr) return false;
    complete_ = static_cast<std::size_t>(static_cast<const char*>(last) - buffer_.data()) + 1;
  }
  const RecordingLayout& layout = recording_.layout_;
  const char separator = layout.separator;
  // A decimal comma where the comma does not separate the fields.
  const char point = separator == ',' ? '.' : ',';
  const char* p = buffer_.data() + begin_;
  if (*p == '#') return false;
  const std::vector<Role>& roles = recording_.roles_;
  const std::size_t needed = roles.size();
  for (std::size_t c = 0; c < needed; ++c) {
    if (roles[c] == Role::Number) {
      const bool negative = *p == '-';
      p += negative;
      std::uint64_t digits = 0;
      const char* const first = p;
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
      if (count == 0 || count > 15) return false;
      double value = static_cast<double>(digits);
      if (decimals > 0) value /= kTens[decimals];
      values[c] = negative ? -value : value;
    } else {
      if (*p == '"') return false;
      const char* const from = p;
      while (!recording_.field_end_[static_cast<unsigned char>(*p)]) ++p;
      if (roles[c] == Role::Gear) gear = std::string_view(from, static_cast<std::size_t>(p - from));
    }
    if (c + 1 < needed && *p++ != separator) return false;
  }
  if (*p == separator) {
    // The fields after the last one needed are passed over.
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(buffer_.data() + complete_ - p)));
  } else {
    if (*p == '\r') ++p;
    if (*p != '\n') return false;
  }
  begin_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
  ++line_;
  return true;
}

std::string Recording::open() {
  fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return file_prefix(file_) + "soubor zaznamu nelze cist (" + std::strerror(errno) + ")";
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
    return file_prefix(file_) + "soubor zaznamu nelze cist (neni to obycejny soubor)";
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  size_ = static_cast<std::int64_t>(info.st_size);
  buffers_.resize(1);
  Cursor cursor(*this, buffers_[0]);
  cursor.start(0, std::numeric_limits<std::int64_t>::max(), true, 0);
  std::string_view line;
  while (cursor.next_line(line)) {
    if (cursor.line() == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (!trim(line).empty() && line.front() != '#') break;
    line = {};
  }
  if (!cursor.fault().empty()) return file_prefix(file_) + "soubor zaznamu nelze cist (" + cursor.fault() + ")";
  if (trim(line).empty()) return file_prefix(file_) + "zaznam nema radek zahlavi; " + std::string(kColumnsHint);
  layout_.header_line = cursor.line();
  data_from_ = cursor.offset();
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
  const std::string head = at(cursor.line(), -1);
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const std::string name = unquote(fields[c]);
    names += (names.empty() ? "" : ", ") + name;
    for (const auto& [word, place] : known)
      if (name == word) {
        if (*place >= 0) return head + "sloupec " + name + " je v zahlavi dvakrat; ponechte jen jeden";
        *place = static_cast<int>(c);
      }
  }
  for (const auto& [word, place] : known) {
    if (*place >= 0 || std::string_view(word) == "gear" || std::string_view(word) == "vehicle_speed_kmh" ||
        std::string_view(word) == "distance_km")
      continue;
    return head + "zahlavi nema sloupec " + word + " (ma " + names + "); " + std::string(kColumnsHint);
  }
  return {};
}

// A stretch of the recording counted on its own: its count, its first and last sample and where
// they stand, its lines, its first gaps, and the refusal that ended it.
struct Recording::Stretch {
  explicit Stretch(const MeasuredShaft& shaft) : counter(shaft) {}
  MeasuredCounter counter;
  bool any = false;  ///< a sample was counted
  MeasuredSample first;
  std::int64_t first_line = 0, last_line = 0;
  double last_time = 0.0, last_distance = 0.0;
  std::int64_t lines = 0;  ///< lines read, notes and blank ones included
  std::vector<RecordingGap> gaps;
  std::string error;
};

namespace {

// The range of each recorded quantity: a row outside it is refused, so that no sum of a count can
// overflow and every figure a count gives is a finite number. The signs of the speeds are not
// used: a shaft turning backwards counts its revolutions alike. Each range but the distance's is
// symmetric about 0.
struct ColumnRange {
  double least, most;
  const char* text;
};
constexpr ColumnRange kTimeRange{-1e9, 1e9, "-1e9 .. 1e9 s"};
constexpr ColumnRange kTorqueRange{-1e6, 1e6, "-1e6 .. 1e6 N.m"};
constexpr ColumnRange kSpeedRange{-30000.0, 30000.0, "-30000 .. 30000 1/min"};
constexpr ColumnRange kVehicleSpeedRange{-500.0, 500.0, "-500 .. 500 km/h"};
constexpr ColumnRange kDistanceRange{0.0, 1e7, "0 .. 1e7 km"};

// The refusal of a sample that does not follow the one before it.
std::string out_of_order(const std::string& place, SampleStep step, const MeasuredSample& sample, double previous_time,
                         double previous_distance, std::int64_t previous_line) {
  if (step == SampleStep::TimeNotRising)
    return place + "cas " + shown(sample.time_s) + " s neni pozdejsi nez " + shown(previous_time) + " s na radku " +
           std::to_string(previous_line) + "; radky musi jit po sobe s rostoucim casem";
  if (step == SampleStep::StepTooShort)
    return place + "cas " + shown(sample.time_s) + " s je jen " + shown(sample.time_s - previous_time) + " s po " +
           shown(previous_time) + " s na radku " + std::to_string(previous_line) +
           "; vzorky musi jit po sobe nejmene po " + shortest_text(kLeastTimeStep_s) + " s";
  return place + "draha klesla z " + shown(previous_distance) + " na " + shown(sample.distance_km) + " km (radek " +
         std::to_string(previous_line) + "); draha musi neklesat (pocitadlo vynulovane uprostred: zaznam rozdelte)";
}

}  // namespace

// The rows of one stretch as samples: a plain row read in one pass where it lies, any other field
// by field with the full rules, the gear by its spelling, every value within its range. A row that
// cannot be taken ends the stretch with its refusal.
class Recording::Rows {
 public:
  Rows(const Recording& recording, Cursor& cursor, const GearNames& gears, DistanceSource distance)
      : recording_(recording),
        layout_(recording.layout_),
        cursor_(cursor),
        gears_(gears),
        values_(recording.roles_.size()),
        odometer_(distance == DistanceSource::Odometer),
        speedometer_(distance == DistanceSource::VehicleSpeed) {}

  /// The next row's sample; false at the end of the stretch, or at a row refused (refusal()).
  bool next(MeasuredSample& sample);
  std::string& refusal() { return refusal_; }

 private:
  enum class Read : std::uint8_t { Row, PassedOver, Ended };
  Read read_fields(MeasuredSample& sample, std::string_view& raw_gear);
  std::string read_number(int column, double& value, bool required) const;
  bool in_range(const MeasuredSample& sample);
  bool refuse_out_of_range(const MeasuredSample& sample);
  bool take_gear(std::string_view raw, MeasuredSample& sample);
  bool new_gear(std::string_view raw);

  const Recording& recording_;
  const RecordingLayout& layout_;
  Cursor& cursor_;
  const GearNames& gears_;
  std::vector<double> values_;
  std::vector<std::string_view> fields_;
  std::string last_gear_ = "\x01";  // the gear of the row before, which most rows repeat
  int last_stage_ = -1;
  bool odometer_, speedometer_;
  std::string refusal_;
};

inline bool Recording::Rows::next(MeasuredSample& sample) {
  while (cursor_.before_limit()) {
    sample = MeasuredSample{};
    std::string_view raw_gear;
    if (cursor_.quick_row(values_, raw_gear)) {
      sample.time_s = values_[static_cast<std::size_t>(layout_.time)];
      sample.torque_Nm = values_[static_cast<std::size_t>(layout_.torque)];
      sample.speed_rpm = values_[static_cast<std::size_t>(layout_.speed)];
      if (layout_.vehicle_speed >= 0)
        sample.vehicle_speed_kmh = values_[static_cast<std::size_t>(layout_.vehicle_speed)];
      if (layout_.distance >= 0) sample.distance_km = values_[static_cast<std::size_t>(layout_.distance)];
    } else if (const Read read = read_fields(sample, raw_gear); read == Read::PassedOver) {
      continue;
    } else if (read == Read::Ended) {
      return false;
    }
    return in_range(sample) && (layout_.gear < 0 || take_gear(raw_gear, sample));
  }
  return false;
}

// A row read field by field: quotes, blanks, other spellings of numbers, and the refusals.
Recording::Rows::Read Recording::Rows::read_fields(MeasuredSample& sample, std::string_view& raw_gear) {
  std::string_view line;
  if (!cursor_.next_line(line)) return Read::Ended;
  if (line.empty() || line.front() == '#' || trim(line).empty()) return Read::PassedOver;
  split(line, layout_.separator, fields_);
  if (fields_.size() < values_.size()) {
    refusal_ = recording_.at(cursor_.line(), -1) + std::to_string(fields_.size()) + " pole misto " +
               std::to_string(layout_.columns) + "; kazdy radek ma tolik poli jako zahlavi (oddelovac '" +
               (layout_.separator == '\t' ? std::string("tab") : std::string(1, layout_.separator)) + "')";
    return Read::Ended;
  }
  const std::tuple<int, double*, bool> numbers[] = {{layout_.time, &sample.time_s, true},
                                                    {layout_.torque, &sample.torque_Nm, true},
                                                    {layout_.speed, &sample.speed_rpm, true},
                                                    {layout_.vehicle_speed, &sample.vehicle_speed_kmh, !speedometer_},
                                                    {layout_.distance, &sample.distance_km, odometer_}};
  for (const auto& [column, value, required] : numbers)
    if (column >= 0)
      if (refusal_ = read_number(column, *value, required); !refusal_.empty()) return Read::Ended;
  if (layout_.gear >= 0) raw_gear = fields_[static_cast<std::size_t>(layout_.gear)];
  return Read::Row;
}

std::string Recording::Rows::read_number(int column, double& value, bool required) const {
  const std::string_view field = fields_[static_cast<std::size_t>(column)];
  if (number(field, value)) return {};
  if (!required && trim(field).empty()) {
    value = kNoValue;
    return {};
  }
  const std::string place = recording_.at(cursor_.line(), column);
  if (trim(field).empty()) return place + "chybi hodnota; doplnte ji nebo radek vynechte";
  return place + "'" + std::string(trim(field)) + "' neni cislo; zapiste cislo s desetinnou teckou" +
         (layout_.separator != ',' ? std::string(" nebo carkou") : std::string()) + " (napr. 12.5)";
}

// Every value of the row within the range of its quantity; an empty cell of a column that may
// have one (NaN) is no value. Every row of a sound recording passes these few comparisons.
inline bool Recording::Rows::in_range(const MeasuredSample& sample) {
  return (std::fabs(sample.time_s) <= kTimeRange.most && std::fabs(sample.torque_Nm) <= kTorqueRange.most &&
          std::fabs(sample.speed_rpm) <= kSpeedRange.most &&
          !(std::fabs(sample.vehicle_speed_kmh) > kVehicleSpeedRange.most) &&
          !(sample.distance_km < kDistanceRange.least || sample.distance_km > kDistanceRange.most)) ||
         refuse_out_of_range(sample);
}

// The refusal of the first value of the row out of its range; false.
bool Recording::Rows::refuse_out_of_range(const MeasuredSample& sample) {
  const std::tuple<int, double, const ColumnRange&> checked[] = {
      {layout_.time, sample.time_s, kTimeRange},
      {layout_.torque, sample.torque_Nm, kTorqueRange},
      {layout_.speed, sample.speed_rpm, kSpeedRange},
      {layout_.vehicle_speed, sample.vehicle_speed_kmh, kVehicleSpeedRange},
      {layout_.distance, sample.distance_km, kDistanceRange}};
  for (const auto& [column, value, range] : checked)
    if (column >= 0 && !(value >= range.least && value <= range.most) && !std::isnan(value)) {
      refusal_ = recording_.at(cursor_.line(), column) + "hodnota " + shown(value) + " mimo povoleny rozsah (" +
                 range.text + "); zkontrolujte jednotku sloupce";
      break;
    }
  return false;
}

// The stage of the row's gear, looked up once for a run of rows with the same spelling.
inline bool Recording::Rows::take_gear(std::string_view raw, MeasuredSample& sample) {
  if (raw != last_gear_ && !new_gear(raw)) return false;
  sample.stage = last_stage_;
  return true;
}

bool Recording::Rows::new_gear(std::string_view raw) {
  {
    const std::string gear = unquote(raw);
    if (gear.empty()) {
      last_stage_ = -1;
    } else {
      const auto found = std::ranges::find(gears_, gear, &std::pair<std::string, int>::first);
      if (found == gears_.end()) {
        std::string admitted;
        for (const auto& [name, stage] : gears_)
          if (stage >= 0 && (name.empty() || name.find_first_not_of("0123456789") != std::string::npos))
            admitted += (admitted.empty() ? "" : ", ") + name;
        refusal_ = recording_.at(cursor_.line(), layout_.gear) + "stupen '" + gear +
                   "' vozidlo nema; zapiste stitek stupne (" + admitted +
                   "), cislo rychlosti od nejpomalejsi (1, 2, ...), N nebo 0 pro neutral, nebo nechte prazdne";
        return false;
      }
      last_stage_ = found->second;
    }
    last_gear_.assign(raw);
  }
  return true;
}

void Recording::count_stretch(Cursor& cursor, Stretch& stretch, const GearNames& gears) const {
  const std::int64_t line_before = cursor.line();
  Rows rows(*this, cursor, gears, stretch.counter.shaft().distance);
  MeasuredSample sample;
  while (rows.next(sample))
    if (!count_sample(stretch, sample, cursor.line())) return;
  if (!rows.refusal().empty()) {
    stretch.error = std::move(rows.refusal());
    return;
  }
  stretch.lines = cursor.line() - line_before;
  if (!cursor.fault().empty())
    stretch.error = file_prefix(file_) + "soubor zaznamu nelze cist (" + cursor.fault() + ")";
}

void Recording::refuse_step(Stretch& stretch, SampleStep step, const MeasuredSample& sample, std::int64_t line) const {
  stretch.error = out_of_order(at(line, step == SampleStep::DistanceFalling ? layout_.distance : layout_.time), step,
                               sample, stretch.last_time, stretch.last_distance, stretch.last_line);
}

inline bool Recording::count_sample(Stretch& stretch, const MeasuredSample& sample, std::int64_t line) const {
  switch (const SampleStep step = stretch.counter.add(sample)) {
    case SampleStep::TimeNotRising:
    case SampleStep::StepTooShort:
    case SampleStep::DistanceFalling: refuse_step(stretch, step, sample, line); return false;
    case SampleStep::Gap:
      if (stretch.gaps.size() < kGapsListed) stretch.gaps.push_back({line, stretch.last_time, sample.time_s});
      break;
    case SampleStep::First:
      stretch.first = sample;
      stretch.first_line = line;
      break;
    case SampleStep::Counted: break;
  }
  stretch.any = true;
  stretch.last_time = sample.time_s;
  stretch.last_distance = sample.distance_km;
  stretch.last_line = line;
  return true;
}

// The columns a row is read up to, and what each of them is.
void Recording::prepare_columns() {
  const int needed =
      std::max({layout_.time, layout_.torque, layout_.speed, layout_.gear, layout_.vehicle_speed, layout_.distance}) +
      1;
  roles_.assign(static_cast<std::size_t>(needed), Role::Other);
  for (int column : {layout_.time, layout_.torque, layout_.speed, layout_.vehicle_speed, layout_.distance})
    if (column >= 0) roles_[static_cast<std::size_t>(column)] = Role::Number;
  if (layout_.gear >= 0) roles_[static_cast<std::size_t>(layout_.gear)] = Role::Gear;
  field_end_ = {};
  for (char end : {layout_.separator, '\n', '\r'}) field_end_[static_cast<unsigned char>(end)] = true;
}

void Recording::count_one(const Stretches& stretches, std::int64_t k, std::int64_t line_before, Stretch& stretch,
                          const GearNames& gears) {
  // A buffer for each stretch read at once, taken and given back by the threads.
  std::vector<char> buffer;
  {
    const std::lock_guard lock(buffers_mutex_);
    if (!buffers_.empty()) {
      buffer = std::move(buffers_.back());
      buffers_.pop_back();
    }
  }
  Cursor cursor(*this, buffer);
  cursor.start(stretches.from(k), stretches.limit(k), k == 0, line_before);
  count_stretch(cursor, stretch, gears);
  const std::lock_guard lock(buffers_mutex_);
  buffers_.push_back(std::move(buffer));
}

// The stretches joined in the order of the file: the next to join, the line before its first,
// and the last sample joined so far.
struct Recording::Joined {
  Joined(MeasuredCounter& into, std::vector<RecordingGap>& listed, std::int64_t header_line)
      : counter(into), gaps(listed), line_base(header_line) {}
  MeasuredCounter& counter;
  std::vector<RecordingGap>& gaps;
  std::int64_t next = 0, line_base = 0;
  double last_time = 0.0, last_distance = 0.0;
  std::int64_t last_line = 0;
  bool any = false;
  std::string error;
};

// Joins the next stretch to the count, or ends the count with its refusal. A refusal within a
// later stretch has its lines counted from the stretch: that stretch is read again, now that the
// lines before it are known, for the message to name its line in the file.
void Recording::join(Joined& joined, Stretch& stretch, const Stretches& stretches, const GearNames& gears) {
  const std::int64_t k = joined.next++;
  const std::int64_t shift = k == 0 ? 0 : joined.line_base;
  if (stretch.any && joined.any) {
    const SampleStep step = joined.counter.append(stretch.counter, stretch.first);
    const std::int64_t first_line = stretch.first_line + shift;
    if (step == SampleStep::TimeNotRising || step == SampleStep::StepTooShort || step == SampleStep::DistanceFalling) {
      joined.error = out_of_order(at(first_line, step == SampleStep::DistanceFalling ? layout_.distance : layout_.time),
                                  step, stretch.first, joined.last_time, joined.last_distance, joined.last_line);
      return;
    }
    if (step == SampleStep::Gap && joined.gaps.size() < kGapsListed)
      joined.gaps.push_back({first_line, joined.last_time, stretch.first.time_s});
  } else if (stretch.any) {
    joined.counter.append(stretch.counter, stretch.first);
  }
  if (!stretch.error.empty()) {
    joined.error = stretch.error;
    if (k == 0) return;
    Stretch again(stretch.counter.shaft());
    count_one(stretches, k, joined.line_base, again, gears);
    if (!again.error.empty()) joined.error = again.error;
    return;
  }
  for (const RecordingGap& gap : stretch.gaps)
    if (joined.gaps.size() < kGapsListed) joined.gaps.push_back({gap.line + shift, gap.from_s, gap.to_s});
  if (stretch.any) {
    joined.any = true;
    joined.last_time = stretch.last_time;
    joined.last_distance = stretch.last_distance;
    joined.last_line = stretch.last_line + shift;
  }
  joined.line_base += stretch.lines;
}

std::string Recording::count(MeasuredCounter& counter, const GearNames& gears, std::vector<RecordingGap>& gaps,
                             unsigned threads, std::int64_t stretch_bytes) {
  prepare_columns();
  // The stretches begin every `stretch_bytes` from the first line after the header; the last
  // one reads to the end of the file as it is then.
  stretch_bytes = std::max<std::int64_t>(stretch_bytes, 1);
  const Stretches stretches{data_from_, stretch_bytes,
                            std::max<std::int64_t>(1, (size_ - data_from_ + stretch_bytes - 1) / stretch_bytes)};
  // The shaft as the stretches' counts take it, apart from the count they are joined to.
  const MeasuredShaft shaft = counter.shaft();
  Joined joined(counter, gaps, layout_.header_line);
  // Counted a few stretches ahead of the joining, in as many threads as given; the first
  // stretch of the file knows its line numbers, the others count theirs from 0.
  using Counted = std::optional<Stretch>;
  const std::function<Counted(std::size_t)> count_stretch_k = [&](std::size_t k) {
    Counted stretch(std::in_place, shaft);
    count_one(stretches, static_cast<std::int64_t>(k), k == 0 ? layout_.header_line : 0, *stretch, gears);
    return stretch;
  };
  const std::function<void(Counted&)> join_next = [&](Counted& stretch) { join(joined, *stretch, stretches, gears); };
  run_in_order(static_cast<std::size_t>(stretches.count), std::max(threads, 1u), count_stretch_k, join_next, {},
               [&] { return !joined.error.empty(); });
  if (!joined.error.empty()) return joined.error;
  if (!joined.any)
    return file_prefix(file_) + "zaznam nema pod zahlavim (radek " + std::to_string(layout_.header_line) +
           ") zadny radek dat; doplnte vzorky time_s, torque_Nm, speed_rpm";
  return {};
}

}  // namespace vorta::study
