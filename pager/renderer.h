// The renderer: the only code that writes the screen to the terminal. It keeps what the
// terminal shows and sends only the cells of the model that differ (and a few unchanged ones
// between them, where writing them again is shorter than moving the cursor), each update built
// in one buffer and written at once, with standard sequences only: cursor position (CUP), colours
// (SGR, sent only when the attribute changes), erase in display (ED) and cursor visibility
// (DECTCEM). Every character byte goes out as its code page 437 glyph, so no byte of a file
// ever reaches the terminal as a control. A terminal smaller than 80x25 shows a one-line
// notice instead of a clipped screen; the screen comes back when it is large enough.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pager/screen_model.h"
#include "platform/palette.h"

namespace pager {

struct TerminalSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

class Renderer {
  public:
    // fd: the terminal to write to, or -1 for a renderer that only builds its updates.
    Renderer(int fd, pc::ColourMode mode);

    // --- Building (no writing; what render() and finish() send) ---
    // The bytes that make a terminal of `size` show the model; empty when nothing changed.
    std::string update(const ScreenModel& model, TerminalSize size);
    // The bytes of the end: the cursor to the model's cursor (below the notice on a small
    // terminal) and shown, the colours reset to the terminal's own.
    std::string ending(const ScreenModel& model, TerminalSize size);
    // Forget what the terminal shows, so that the next update draws every written cell again
    // and sets the colours and the cursor's visibility anew.
    void invalidate();

    // --- Writing to the terminal ---
    TerminalSize terminalSize() const;  // 80x25 when the terminal does not say
    void render(const ScreenModel& model);
    void finish(const ScreenModel& model);
    void bell();  // byte 7, for a terminal that is standard output
    // Writes bytes as they are; only for the console's own plain texts (the error report).
    void writeRaw(std::string_view bytes);

  private:
    struct Shown {
        Cell cell;
        bool known = false;
    };

    void forgetCells();  // what invalidate() forgets of the cells and the cursor's place
    void bridgeGap(std::string& out, const ScreenModel& model, int row, int column);
    void drawCell(std::string& out, int row, int column, Cell cell);
    void moveTo(std::string& out, int row, int column);
    void eraseDisplay(std::string& out);
    void showNotice(std::string& out, TerminalSize size);
    void write(const std::string& bytes);

    int fd_;
    pc::ColourMode mode_;
    std::array<std::array<Shown, kScreenColumns>, kScreenRows> shown_{};
    std::optional<std::uint8_t> attribute_;  // the terminal's colours; none: unknown
    int cursorRow_ = 0;                      // the terminal's cursor; 0: unknown
    int cursorColumn_ = 0;
    bool cursorHidden_ = false;
    bool outsideCleared_ = false;         // the first whole-screen clear also erases beyond 80x25
    std::optional<TerminalSize> notice_;  // the size a notice was shown for
    std::optional<std::uint64_t> shownVersion_;
    TerminalSize shownSize_;
    bool failed_ = false;  // a write to the terminal failed: it is gone, nothing more is sent
};

}  // namespace pager
