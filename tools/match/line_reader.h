// Lines read from an input through one fixed buffer. A line too large for the memory left
// is read to its end and dropped, and the caller is told so; the lines after it are read as
// usual (a stream of requests goes on after one that does not fit).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "tools/match/system.h"

namespace vantello::tools {

class LineTooLarge : public std::runtime_error {
  public:
    LineTooLarge() : std::runtime_error("a line does not fit in memory") {}
};

class LineReader {
  public:
    explicit LineReader(sys::InputFile& input);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its "\n" (the last line may lack it); nullopt at the end.
    // Throws LineTooLarge (the line is consumed), std::runtime_error on a read error.
    std::optional<std::string> Next();

  private:
    bool Fill();  // false at the end of input
    sys::InputFile& input_;
    std::string buffer_;
    std::size_t start_ = 0, end_ = 0;
};

}  // namespace vantello::tools
