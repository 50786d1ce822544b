// Reads the answer to a Range request for some byte ranges of one file and
// hands each delivered byte to `write` at its offset in the file. The answer is
// 206 with either one part (its Content-Range header) or a
// multipart/byteranges body, whose parts may come in any order and may join
// requested ranges. Anything else (a 200, a part outside the file, a total
// size that is not the file's, a body cut short, more bytes than the requested
// span or more multipart framing than its parts need) is an error with a
// Turkish text; the caller then fetches the whole file. Feed the body in pieces
// of any size; memory stays bounded by one header line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "delta/range_plan.h"

namespace dl {

class RangeResponseReader {
 public:
  // False stops the reading (the writer has its own reason). Of the `size`
  // bytes, `asked` were requested and `beyond` lie between requested ranges
  // (a server may join ranges, sending the bytes between them too), both
  // counting only bytes no earlier part delivered: a part the server repeats
  // is written again but adds nothing to either.
  using Write = std::function<bool(uint64_t offset, const uint8_t* data, size_t size, uint64_t asked, uint64_t beyond)>;

  RangeResponseReader(std::vector<ByteRange> requested, uint64_t fileSize, Write write);

  // The response head. False (with `error`) when it is no usable answer.
  bool Start(uint32_t status, std::string_view contentType, std::string_view contentRange, std::string& error);
  bool Feed(const uint8_t* data, size_t size, std::string& error);
  // True only when every requested byte was delivered and the body ended cleanly.
  bool Finish(std::string& error);

  uint64_t bytesWritten() const { return written_; }

 private:
  enum class State { Preamble, Headers, Body, AfterBody, Done };

  bool BeginPart(std::string_view contentRange, std::string& error);
  bool TakeLine(const uint8_t*& data, size_t& size, std::string& line, bool& complete, std::string& error);
  void EndPart();
  // How many of the `length` bytes from `first` on some requested range asks for.
  uint64_t RequestedWithin(uint64_t first, uint64_t length) const;
  // Of the `length` bytes from `first`, the ones no earlier piece delivered,
  // split into asked and beyond; marks them all delivered.
  void TakeFresh(uint64_t first, uint64_t length, uint64_t& asked, uint64_t& beyond);

  std::vector<ByteRange> requested_;
  std::vector<bool> covered_;
  uint64_t fileSize_;
  Write write_;
  bool multipart_ = false;
  std::string boundary_;  // "--" + the boundary parameter
  State state_ = State::Preamble;
  std::string line_;
  std::string partRange_;
  uint64_t partOffset_ = 0;
  uint64_t partLeft_ = 0;
  ByteRange part_;
  uint64_t written_ = 0;
  std::map<uint64_t, uint64_t> delivered_;  // first byte -> end, apart and not touching
  uint64_t span_ = 0;     // from the first requested byte to the last: the most a server may send
  uint64_t framing_ = 0;  // bytes outside the parts: preamble, delimiters, part headers, epilogue
  uint64_t framingLimit_ = 0;
};

// A part's Content-Range (ParseContentRangeValue) as a range of a file of
// known size. False when it is no such value or its total is "*".
bool ReadContentRange(std::string_view value, ByteRange& range, uint64_t& total);

}  // namespace dl
