#include "converter/progress.h"

namespace kvt {

void ProgressCount::show(size_t l) {
  console_->go_xy(10, 12);
  // "処理済み %5zu 行": the count in five columns at least, a larger one in more
  console_->print(strprintf("\x8f\x88\x97\x9d\x8d\xcf\x82\xdd %5zu \x8d\x73", l));
  shown_ = l;
}

void ProgressCount::finish(size_t w) {
  if (shown_on_terminal_ && w > 0 && shown_ != w - 1) show(w - 1);
}

}  // namespace kvt
