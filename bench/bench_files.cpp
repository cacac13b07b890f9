// Making the benchmark's files.
#include "bench/bench_files.h"

#include <fstream>
#include <stdexcept>

namespace bench {
namespace {

// Appended by hand to each line; the streams in these methods are opened binary, so the two bytes
// reach the disk unchanged.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kCheckedLines = 30;  // lines kept to check pages against

// Words for the text lines, so that consecutive lines (and pages) differ cell by cell as
// prose does, not only in a line number.
constexpr std::string_view kWords[] = {
    "the", "pager", "shows",   "a",    "plain",  "text", "file", "on",
    "an",  "exact", "replica", "of",   "screen", "with", "its",  "colours",
    "and", "key",   "bar",     "page", "lines",  "each", "row",
};

std::string textLine(std::size_t number, std::size_t width) {
    std::string line = "Line " + std::to_string(number) + ":";
    std::size_t word = number * 7;
    while (line.size() < width) {
        line += ' ';
        line += kWords[word++ % std::size(kWords)];
    }
    // Cuts the last word to fit, and also the prefix when `width` is smaller than it: at width 5
    // every line is just "Line ", with no number left.
    line.resize(width);
    return line;
}

// Lines split at CR (a LF after it belongs to the line end), as the pager reads a file.
std::vector<std::string> firstLines(const std::string& bytes, std::size_t& count) {
    std::vector<std::string> lines;
    std::string line;
    count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (lines.size() < kCheckedLines) lines.push_back(line);
            line.clear();
            ++count;
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += bytes[i];
        }
    }
    // Text after the last CR counts as a line, but a file that ends in a line end gets no extra
    // empty one.
    if (!line.empty()) {
        if (lines.size() < kCheckedLines) lines.push_back(line);
        ++count;
    }
    return lines;
}

}  // namespace

BenchFiles::BenchFiles() : dir_("pagerbench", std::filesystem::temp_directory_path()) {}

BenchFile BenchFiles::writeText(const std::string& name, std::size_t count, std::size_t width,
                                const std::string& description) {
    std::string bytes;
    for (std::size_t i = 1; i <= count; ++i) {
        bytes += textLine(i, width);
        bytes += kLineEnd;
    }
    dir_.write(name, bytes);
    BenchFile file{name, description, {}, 0, bytes.size()};
    // Fills in `lineCount` through the reference, replacing the 0 given above.
    file.lines = firstLines(bytes, file.lineCount);
    return file;
}

BenchFile BenchFiles::writeTwoWidths(const std::string& name, std::size_t longCount,
                                     std::size_t longWidth, std::size_t shortCount,
                                     std::size_t shortWidth, const std::string& description) {
    std::string bytes;
    // The numbering runs on from the long lines into the short ones.
    for (std::size_t i = 1; i <= longCount + shortCount; ++i) {
        bytes += textLine(i, i <= longCount ? longWidth : shortWidth);
        bytes += kLineEnd;
    }
    dir_.write(name, bytes);
    BenchFile file{name, description, {}, 0, bytes.size()};
    file.lines = firstLines(bytes, file.lineCount);
    return file;
}

BenchFile BenchFiles::copy(const std::filesystem::path& from, const std::string& name,
                           const std::string& description) {
    // Binary, so that the copy and its byte count match the source exactly.
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    dir_.write(name, bytes);
    BenchFile file{name, description, {}, 0, bytes.size()};
    file.lines = firstLines(bytes, file.lineCount);
    return file;
}

std::string BenchFiles::writeBytes(const std::string& name, const std::string& bytes) {
    dir_.write(name, bytes);
    return (dir_.path() / name).string();
}

BenchFile BenchFiles::writeShortLines(const std::string& name, std::size_t bytes,
                                      const std::string& description) {
    constexpr std::size_t kDigits = 8;
    constexpr std::size_t kLineBytes = kDigits + kLineEnd.size();
    constexpr std::size_t kBlock = 1 << 20;
    // Rounds down to whole lines: 25 bytes asked for gives 2 lines, 20 bytes.
    const std::size_t count = bytes / kLineBytes;
    std::ofstream out(dir_.path() / name, std::ios::binary);
    std::string block;
    // A block is written once it reaches kBlock, so it can exceed that by less than one line; the
    // extra room avoids a reallocation.
    block.reserve(kBlock + kLineBytes);
    // The line's number, counted up in its digits (a gigabyte of lines is 10^8 of them).
    char line[kLineBytes] = {'0', '0', '0', '0', '0', '0', '0', '0', '\r', '\n'};
    for (std::size_t i = 1; i <= count; ++i) {
        // Adds one from the right, carrying past each 9: "00000099" becomes "00000100". After
        // "99999999" the digits return to all zeros.
        for (std::size_t digit = kDigits; digit-- > 0;) {
            if (line[digit] != '9') {
                ++line[digit];
                break;
            }
            line[digit] = '0';
        }
        block.append(line, kLineBytes);
        // The second condition writes the last, partly filled block.
        if (block.size() >= kBlock || i == count) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    if (!out) throw std::runtime_error("cannot write " + (dir_.path() / name).string());
    // `lines` stays empty, so this file cannot go through learnScreens, which reads `lines.at(0)`.
    return BenchFile{name, description, {}, count, count * kLineBytes};
}

BenchFile BenchFiles::writeNulRun(const std::string& name, std::size_t nulBytes,
                                  const std::string& line, const std::string& description) {
    const std::filesystem::path path = dir_.path() / name;
    // resize_file needs an existing file, so an empty one is made first. Growing it supplies the
    // NULs without holding them in memory.
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, nulBytes);
    // Append mode keeps the NULs and puts the text after them; a plain output open would truncate
    // the file to nothing.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << line << kLineEnd;
    if (!out) throw std::runtime_error("cannot write " + path.string());
    // `lines` holds the text without its leading NULs, since pagerNulRunMs looks for that text on
    // the screen.
    return BenchFile{name, description, {line}, 1, nulBytes + line.size() + kLineEnd.size()};
}

}  // namespace bench
