#include "delta/range_response.h"

#include <algorithm>
#include <cstring>

#include "base/content_range.h"
#include "base/text.h"

namespace dl {
namespace {

// A multipart header line longer than this is no answer to our request.
constexpr size_t kLongestLine = 4096;
// What a multipart answer may spend outside its parts: a preamble and an
// epilogue, and a delimiter and headers per part (about a hundred bytes at
// common servers). Beyond that a server is sending something else.
constexpr uint64_t kFramingAllowance = 64 * 1024;
constexpr uint64_t kFramingPerPart = 1024;
const char kTooLong[] = "aralık yanıtı istenenden uzun";

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The boundary parameter of a multipart/byteranges type; empty when it is another type.
std::string BoundaryOf(std::string_view contentType) {
  const size_t semicolon = contentType.find(';');
  if (!EqualsNoCase(TrimSpaces(contentType.substr(0, semicolon)), "multipart/byteranges")) return {};
  for (size_t at = semicolon; at != std::string_view::npos;) {
    const size_t next = contentType.find(';', at + 1);
    std::string_view parameter = TrimSpaces(contentType.substr(at + 1, next - at - 1));
    at = next;
    if (!StartsWithNoCase(parameter, "boundary=")) continue;
    parameter.remove_prefix(9);
    if (parameter.size() >= 2 && parameter.front() == '"' && parameter.back() == '"')
      parameter = parameter.substr(1, parameter.size() - 2);
    if (parameter.empty() || parameter.size() > 70) return {};
    return std::string(parameter);
  }
  return {};
}

}  // namespace

bool ReadContentRange(std::string_view value, ByteRange& range, uint64_t& total) {
  ContentRangeValue read;
  if (!ParseContentRangeValue(value, read) || read.total < 0) return false;
  range = {read.first, read.last - read.first + 1};
  total = static_cast<uint64_t>(read.total);
  return true;
}

RangeResponseReader::RangeResponseReader(std::vector<ByteRange> requested, uint64_t fileSize, Write write)
    : requested_(std::move(requested)),
      covered_(requested_.size(), false),
      fileSize_(fileSize),
      write_(std::move(write)),
      framingLimit_(kFramingAllowance + kFramingPerPart * requested_.size()) {
  if (!requested_.empty()) {
    uint64_t first = requested_.front().first;
    uint64_t end = requested_.front().end();
    for (const ByteRange& range : requested_) {
      first = std::min(first, range.first);
      end = std::max(end, range.end());
    }
    span_ = end - first;
  }
}

bool RangeResponseReader::Start(uint32_t status, std::string_view contentType, std::string_view contentRange,
                                std::string& error) {
  if (status != 206) {
    error = status == 200 ? "sunucu aralık isteğini yok saydı (200: bütün dosya)"
                          : "aralık isteğine beklenmeyen yanıt (HTTP " + std::to_string(status) + ")";
    return false;
  }
  const std::string boundary = BoundaryOf(contentType);
  if (!boundary.empty()) {
    multipart_ = true;
    boundary_ = "--" + boundary;
    state_ = State::Preamble;
    return true;
  }
  state_ = State::Body;
  return BeginPart(contentRange, error);
}

bool RangeResponseReader::BeginPart(std::string_view contentRange, std::string& error) {
  uint64_t total = 0;
  if (!ReadContentRange(contentRange, part_, total)) {
    error = "aralık yanıtında Content-Range okunamadı";
    return false;
  }
  if (total != fileSize_) {
    error = "aralık yanıtı başka boyda bir dosyanın (" + std::to_string(total) + " bayt, beklenen " +
            std::to_string(fileSize_) + ")";
    return false;
  }
  partOffset_ = part_.first;
  partLeft_ = part_.length;
  return true;
}

uint64_t RangeResponseReader::RequestedWithin(uint64_t first, uint64_t length) const {
  uint64_t inside = 0;
  for (const ByteRange& range : requested_) {
    const uint64_t from = std::max(first, range.first);
    const uint64_t to = std::min(first + length, range.end());
    if (from < to) inside += to - from;
  }
  return inside;
}

void RangeResponseReader::TakeFresh(uint64_t first, uint64_t length, uint64_t& asked, uint64_t& beyond) {
  asked = 0;
  beyond = 0;
  const uint64_t end = first + length;
  // The gaps of [first, end) between delivered spans are fresh.
  auto next = delivered_.upper_bound(first);
  uint64_t at = first;
  if (next != delivered_.begin()) at = std::max(at, std::min(end, std::prev(next)->second));
  while (at < end) {
    const uint64_t gapEnd = next != delivered_.end() ? std::min(end, std::max(at, next->first)) : end;
    if (gapEnd > at) {
      const uint64_t inside = RequestedWithin(at, gapEnd - at);
      asked += inside;
      beyond += gapEnd - at - inside;
    }
    if (next == delivered_.end() || next->first >= end) break;
    at = std::max(at, next->second);
    ++next;
  }
  // Joined with the spans it touches, so one part streaming in stays one span.
  uint64_t low = first;
  uint64_t high = end;
  auto span = delivered_.upper_bound(first);
  if (span != delivered_.begin() && std::prev(span)->second >= first) --span;
  while (span != delivered_.end() && span->first <= high) {
    low = std::min(low, span->first);
    high = std::max(high, span->second);
    span = delivered_.erase(span);
  }
  delivered_[low] = high;
}

void RangeResponseReader::EndPart() {
  // A part counts for each requested range it holds whole; servers may join ranges.
  for (size_t i = 0; i < requested_.size(); ++i)
    if (requested_[i].first >= part_.first && requested_[i].end() <= part_.end()) covered_[i] = true;
}

// Appends bytes up to and including a line feed to `line`; `complete` when the
// line feed came. The line is returned without CR LF.
bool RangeResponseReader::TakeLine(const uint8_t*& data, size_t& size, std::string& line, bool& complete,
                                   std::string& error) {
  const auto* feed = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  const size_t take = feed != nullptr ? static_cast<size_t>(feed - data) + 1 : size;
  line.append(reinterpret_cast<const char*>(data), take);
  data += take;
  size -= take;
  if (line.size() > kLongestLine) {
    error = "aralık yanıtında çok uzun bir satır";
    return false;
  }
  framing_ += take;
  if (framing_ > framingLimit_) {
    error = kTooLong;
    return false;
  }
  complete = feed != nullptr;
  if (complete) {
    line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return true;
}

bool RangeResponseReader::Feed(const uint8_t* data, size_t size, std::string& error) {
  while (size > 0) {
    switch (state_) {
      case State::Body: {
        if (partLeft_ == 0) {
          if (!multipart_) {
            error = kTooLong;
            return false;
          }
          state_ = State::AfterBody;
          continue;
        }
        const size_t take = static_cast<size_t>(std::min<uint64_t>(partLeft_, size));
        // Parts repeated or beyond what was asked would otherwise stream on
        // for as long as the server likes.
        if (written_ + take > span_) {
          error = kTooLong;
          return false;
        }
        uint64_t asked = 0;
        uint64_t beyond = 0;
        TakeFresh(partOffset_, take, asked, beyond);
        if (!write_(partOffset_, data, take, asked, beyond)) {
          error = "aralık yazılamadı";
          return false;
        }
        partOffset_ += take;
        partLeft_ -= take;
        written_ += take;
        data += take;
        size -= take;
        if (partLeft_ == 0) EndPart();
        break;
      }
      case State::Preamble:
      case State::AfterBody: {
        bool complete = false;
        if (!TakeLine(data, size, line_, complete, error)) return false;
        if (!complete) break;
        const std::string line = std::move(line_);
        line_.clear();
        // The body's CR LF before a delimiter arrives as an empty line; a preamble may say anything.
        if (line.empty() || (state_ == State::Preamble && line != boundary_ && line != boundary_ + "--")) break;
        if (line == boundary_ + "--") {
          state_ = State::Done;
        } else if (line == boundary_) {
          state_ = State::Headers;
          partRange_.clear();
        } else {
          error = "aralık yanıtının parça sınırı bozuk";
          return false;
        }
        break;
      }
      case State::Headers: {
        bool complete = false;
        if (!TakeLine(data, size, line_, complete, error)) return false;
        if (!complete) break;
        const std::string line = std::move(line_);
        line_.clear();
        if (!line.empty()) {
          if (StartsWithNoCase(line, "content-range:")) partRange_ = line.substr(14);
          break;
        }
        if (!BeginPart(partRange_, error)) return false;
        state_ = State::Body;
        if (partLeft_ == 0) EndPart();
        break;
      }
      case State::Done:
        // Anything after the closing delimiter is an epilogue: ignored, up to a limit.
        framing_ += size;
        if (framing_ > framingLimit_) {
          error = kTooLong;
          return false;
        }
        return true;
    }
  }
  return true;
}

bool RangeResponseReader::Finish(std::string& error) {
  const bool ended = multipart_ ? state_ == State::Done : state_ == State::Body && partLeft_ == 0;
  if (!ended) {
    error = "aralık yanıtı yarıda kesildi";
    return false;
  }
  if (std::find(covered_.begin(), covered_.end(), false) != covered_.end()) {
    error = "aralık yanıtı istenen baytların hepsini getirmedi";
    return false;
  }
  return true;
}

}  // namespace dl
