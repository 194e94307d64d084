#include "view/console/video.h"

#include <string_view>
#include <vector>

namespace kvt {
namespace {

// The bytes that select a key code; every other byte is passed over.
struct KeyByte {
  unsigned char byte;
  int code;
};
constexpr KeyByte kKeyBytes[] = {
    {13, kEnter}, {0x50, kDown}, {0x51, kPgDn}, {0x4B, kLeft}, {0x4D, kRight},
    {0x48, kUp},  {0x49, kPgUp}, {0x3B, kF1},   {0x3F, kF5},   {0x40, kF6},
};

// How long the rest of a key's sequence may take to arrive.
constexpr int kSequenceWaitMs = 50;
// How often the idle work is looked at.
constexpr int kIdleMs = 250;

constexpr char kCtrlC = 0x03;
constexpr int kCtrlZ = 0x1A;

// "画面を 80 x 9 以上に広げてください"
constexpr std::string_view kTooSmall =
    "\x89\xe6\x96\xca\x82\xf0 80 x 9 \x88\xc8\x8f\xe3\x82\xc9\x8dL\x82\xb0\x82\xc4\x82\xad\x82\xbe"
    "\x82\xb3\x82\xa2";

}  // namespace

Video::Video(Device* device, std::unique_ptr<KeyDecoder> keys)
    : device_(device), keys_(std::move(keys)), screen_(std::make_unique<Screen>(1, 1)) {}

void Video::get_mode() { device_->save(); }

void Video::ret_mode() { device_->restore(); }

void Video::get_hixy() {
  cols_ = screen_->cols();
  bottom_row_ = screen_->rows() - 1;
}

void Video::cls() {
  int cols = 0;
  int rows = 0;
  device_->measure(&cols, &rows);
  screen_ = std::make_unique<Screen>(cols, rows);
  device_->enter();
}

void Video::go_xy(int x, int y) { screen_->set_cursor(x, y); }

void Video::scroll(Scroll direction, int n) {
  if (n <= 0) return;
  screen_->scroll(2, bottom_row_ - 6, direction == Scroll::kUp ? n : -n);
}

void Video::cursoroff() { screen_->set_cursor_visible(false); }

void Video::cursoron() { screen_->set_cursor_visible(true); }

int Video::get_crt() const {
  const int x = screen_->cursor_x();
  const int y = screen_->cursor_y();
  if (x < 0 || y < 0 || x >= screen_->cols() || y >= screen_->rows()) return 0;
  return screen_->at(x, y).ch;
}

void Video::refresh() { device_->show(*screen_); }

void Video::fill_keys() {
  std::vector<Key> keys;
  while (keys.empty()) {
    refresh();
    std::string bytes;
    const int timeout = keys_->pending() ? kSequenceWaitMs : idle_ ? kIdleMs : -1;
    switch (device_->wait(timeout, &bytes)) {
      case Device::Input::kBytes:
        keys_->feed(bytes, &keys);
        break;
      case Device::Input::kTimeout:
        if (keys_->pending()) {
          keys_->flush(&keys);
        } else if (idle_ && !too_small_ && !idle_()) {
          idle_ = nullptr;
        }
        break;
      case Device::Input::kResized:
        relayout();
        break;
      case Device::Input::kClosed:
        throw TerminalClosed();
    }
    for (const Key& k : keys) {
      if (k.dos == std::string_view(&kCtrlC, 1)) throw Interrupted();
    }
    if (too_small_) keys.clear();
  }
  for (Key& k : keys) pending_.push_back(std::move(k));
}

void Video::relayout() {
  int cols = 0;
  int rows = 0;
  device_->measure(&cols, &rows);
  if (!too_small_) laid_out_ = std::move(screen_);
  screen_ = std::make_unique<Screen>(cols, rows);
  too_small_ = cols < kMinColumns || rows < kMinRows;
  if (too_small_) {
    for (size_t i = 0; i < kTooSmall.size(); ++i)
      screen_->put(static_cast<int>(i), 0, Cell{static_cast<uint8_t>(kTooSmall[i]), kNormalAttr});
    screen_->set_cursor_visible(false);
    return;
  }
  cols_ = cols;
  bottom_row_ = rows - 1;
  const std::unique_ptr<Screen> before = std::move(laid_out_);
  screen_->set_cursor(before->cursor_x(), before->cursor_y());
  screen_->set_cursor_visible(before->cursor_visible());
  for (const Painter& paint : layers_) paint(*before);
}

Video::Layer::Layer(Video& video, Painter paint)
    : video_(video), at_(video.layers_.insert(video.layers_.end(), std::move(paint))) {}

Video::Layer::~Layer() { video_.layers_.erase(at_); }

void Video::suspend() {
  device_->suspend();
  relayout();
}

Key Video::next_key() {
  if (pending_.empty()) fill_keys();
  Key k = std::move(pending_.front());
  pending_.pop_front();
  k.dos.erase(0, taken_);
  taken_ = 0;
  return k;
}

int Video::getch() {
  for (;;) {
    if (pending_.empty()) fill_keys();
    const Key& k = pending_.front();
    if (taken_ < k.dos.size()) {
      const auto c = static_cast<unsigned char>(k.dos[taken_++]);
      if (taken_ == k.dos.size()) {
        pending_.pop_front();
        taken_ = 0;
      }
      return c;
    }
    pending_.pop_front();  // a key without bytes
    taken_ = 0;
  }
}

int Video::key_code(int byte) {
  for (const KeyByte& k : kKeyBytes) {
    if (k.byte == byte) return k.code;
  }
  return -1;
}

int Video::keyget() {
  for (;;) {
    const int c = getch();
    if (c == kCtrlZ) suspend();
    const int code = key_code(c);
    if (code >= 0) return code;
  }
}

}  // namespace kvt
