#pragma once
// TurnCoalescer: one run of a view-model's redraw per event-loop turn, however many app-state
// notifications ask for it during the turn. One tap often changes several published properties,
// and each notifies on its own; the view redraws once, after the turn.
//
// request() marks the redraw due and posts one run to the owner's thread (queued on the owner,
// so it is dropped with it); the run calls `redraw` only if it is still due. done() records a
// redraw made directly meanwhile, which then stands for the posted one; runIfDue() makes the
// due redraw now. GUI thread only.
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace dz::ui {

class TurnCoalescer {
 public:
  TurnCoalescer(QObject* owner, std::function<void()> redraw)
      : owner_(owner), redraw_(std::move(redraw)) {}
  TurnCoalescer(const TurnCoalescer&) = delete;
  TurnCoalescer& operator=(const TurnCoalescer&) = delete;

  void request() {
    due_ = true;
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        owner_,
        [this] {
          posted_ = false;
          runIfDue();
        },
        Qt::QueuedConnection);
  }

  void done() { due_ = false; }

  void runIfDue() {
    if (!due_) return;
    due_ = false;
    redraw_();
  }

  bool due() const { return due_; }

 private:
  QObject* owner_;
  std::function<void()> redraw_;
  bool due_ = false;
  bool posted_ = false;
};

}  // namespace dz::ui
