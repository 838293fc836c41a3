#include "ui/order/finger_stroke_area.h"

#include <QEventPoint>
#include <QTouchEvent>

namespace dz::ui {

FingerStrokeArea::FingerStrokeArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptTouchEvents(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

void FingerStrokeArea::setHolds(bool holds) {
  if (holds_ == holds) return;
  holds_ = holds;
  emit holdsChanged();
}

void FingerStrokeArea::touchEvent(QTouchEvent* event) {
  bool ours = false;
  for (const QEventPoint& point : event->points()) {
    if (pointId_ == -1 && point.state() == QEventPoint::State::Pressed) {
      // The first finger down starts the stroke; a second finger is not this stroke's.
      pointId_ = point.id();
      setKeepTouchGrab(holds_);
      ours = true;
      emit pressed(point.scenePosition());
      continue;
    }
    if (point.id() != pointId_) continue;
    ours = true;
    switch (point.state()) {
      case QEventPoint::State::Updated:
        emit moved(point.scenePosition());
        break;
      case QEventPoint::State::Released:
        pointId_ = -1;
        setKeepTouchGrab(false);
        emit released(point.scenePosition());
        break;
      default:
        break;
    }
  }
  event->setAccepted(ours);
}

void FingerStrokeArea::touchUngrabEvent() { endStroke(); }

void FingerStrokeArea::endStroke() {
  if (pointId_ == -1) return;
  pointId_ = -1;
  setKeepTouchGrab(false);
  emit canceled();
}

}  // namespace dz::ui
