// The viewer's screen and keyboard services.
//
// They keep the screen model and read the keyboard; the terminal sees the
// model whenever the viewer waits for a key.
#pragma once

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>

#include "view/console/keys.h"
#include "view/terminal/device.h"
#include "view/terminal/screen.h"

namespace kvt {

// Key codes that keyget returns.
enum KeyCode : int {
  kEnter = 0,
  kDown = 2,
  kPgDn = 3,
  kLeft = 4,
  kRight = 6,
  kUp = 8,
  kPgUp = 9,
  kF1 = 11,
  kF5 = 15,
  kF6 = 16,
};

// The smallest screen the layout fits: the line counter ends in column 79,
// and the text window needs a row.
constexpr int kMinColumns = 80;
constexpr int kMinRows = 9;

// Thrown when the terminal goes away while the viewer waits for a key.
struct TerminalClosed : std::runtime_error {
  TerminalClosed() : std::runtime_error("terminal closed") {}
};

// Thrown when the user presses Ctrl-C: the viewer ends as on F1.
struct Interrupted : std::runtime_error {
  Interrupted() : std::runtime_error("interrupted") {}
};

class Video {
 public:
  Video(Device* device, std::unique_ptr<KeyDecoder> keys);

  // Saves the terminal's state and takes the keyboard (raw, no echo).
  void get_mode();
  // Gives the saved state back: the user's screen, cursor and input modes.
  void ret_mode();
  // Takes the screen size into cols() and bottom_row().
  void get_hixy();
  // Switches to the viewer's display: the alternate screen, blank, in raw
  // input, the cursor shown as a block. The screen model takes the size the
  // terminal has now.
  void cls();
  // Moves the cursor to column x of row y.
  void go_xy(int x, int y);
  enum class Scroll { kUp, kDown };
  // Moves the text window's rows (rows 2 .. bottom_row() - 6) up or down by
  // n rows, blanking the rows that come free in kNormalAttr.
  void scroll(Scroll direction, int n);
  void cursoroff();
  void cursoron();
  // The byte in the cell under the cursor; 0 off the screen.
  int get_crt() const;
  // Waits for a key that has a code and returns it; Ctrl-Z suspends meanwhile.
  int keyget();
  // The key code that byte selects, or -1.
  static int key_code(int byte);
  // Gives the terminal back until the shell continues the viewer, then lays
  // the screen out again.
  void suspend();
  // One byte of the keyboard's stream, waiting for it.
  int getch();
  // The rest of the next key press or typed character, waiting for it.
  Key next_key();
  // The text buffer that the row output writes into.
  Screen* dosv_getvramadr() { return screen_.get(); }

  // The number of columns, and the number of the bottom row (one less than
  // the number of rows), as get_hixy() took them.
  int cols() const { return cols_; }
  int bottom_row() const { return bottom_row_; }
  Screen& screen() { return *screen_; }
  const Screen& screen() const { return *screen_; }
  Device& device() { return *device_; }
  // Shows the model on the terminal now.
  void refresh();

  // What draws one part of the screen: called, bottom layer first, on a new
  // blank screen of the terminal's new size, with the screen as it stood
  // before. A layer lives as long as the part it draws is on screen.
  using Painter = std::function<void(const Screen& before)>;
  class Layer {
   public:
    Layer(Video& video, Painter paint);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

   private:
    Video& video_;
    std::list<Painter>::iterator at_;
  };

  // Work to look at now and then while no key comes: called about four
  // times a second until it returns false.
  void set_idle(std::function<bool()> idle) { idle_ = std::move(idle); }

 private:
  void fill_keys();
  // The terminal changed its size: a screen of the new size, drawn by the layers.
  void relayout();

  Device* device_;
  std::unique_ptr<KeyDecoder> keys_;
  std::unique_ptr<Screen> screen_;
  std::deque<Key> pending_;
  size_t taken_ = 0;  // bytes of pending_.front() already delivered by getch
  int cols_ = 0;
  int bottom_row_ = 0;
  std::list<Painter> layers_;
  std::function<bool()> idle_;
  // While the terminal is smaller than the layout, keys are dropped and one
  // line asks for a larger window.
  bool too_small_ = false;
  std::unique_ptr<Screen> laid_out_;  // the last screen of a usable size, while too small
};

}  // namespace kvt
