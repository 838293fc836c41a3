#include "ui/order/finger_stroke_area.h"

#include <QEventPoint>
#include <QInputDevice>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace dz::ui {

namespace {

// What a Qt Quick Flickable asks of a finger's stroke before it flicks on at the lift: the
// speeds of its last three moves, averaged; a lift within a tenth of a second of the last move
// (a finger that rests first stops the content where it is); more than 15 pixels from the press
// and more than 75 pixels a second along the axis.
constexpr qsizetype kSpeedSamples = 3;
constexpr quint64 kRestBeforeLiftMs = 100;
constexpr qreal kFlickThreshold = 15;
constexpr qreal kMinimumFlickSpeed = 75;

}  // namespace

FingerStrokeArea::FingerStrokeArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptTouchEvents(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

void FingerStrokeArea::setHolds(bool holds) {
  if (holds_ == holds) return;
  holds_ = holds;
  emit holdsChanged();
}

void FingerStrokeArea::setMaximumFlickSpeed(qreal speed) {
  if (maximumFlickSpeed_ == speed) return;
  maximumFlickSpeed_ = speed;
  emit maximumFlickSpeedChanged();
}

void FingerStrokeArea::touchEvent(QTouchEvent* event) {
  bool ours = false;
  for (const QEventPoint& point : event->points()) {
    if (pointId_ == -1 && point.state() == QEventPoint::State::Pressed) {
      // The first finger down starts the stroke; a second finger is not this stroke's.
      pointId_ = point.id();
      pressPosition_ = point.scenePosition();
      speeds_.clear();
      lastMoveTime_ = event->timestamp();
      setKeepTouchGrab(holds_);
      ours = true;
      emit pressed(point.scenePosition());
      continue;
    }
    if (point.id() != pointId_) continue;
    ours = true;
    switch (point.state()) {
      case QEventPoint::State::Updated: {
        // The platform's speed of the point (measured by the device, or by Qt from the
        // point's times and places), in the window's axes: the window is never rotated.
        QPointF speed = point.velocity().toPointF();
        if (maximumFlickSpeed_ > 0) {
          speed.setX(std::clamp(speed.x(), -maximumFlickSpeed_, maximumFlickSpeed_));
          speed.setY(std::clamp(speed.y(), -maximumFlickSpeed_, maximumFlickSpeed_));
        }
        if (speeds_.size() == kSpeedSamples) speeds_.erase(speeds_.begin());
        speeds_.append(speed);
        lastMoveTime_ = event->timestamp();
        emit moved(point.scenePosition());
        break;
      }
      case QEventPoint::State::Released: {
        pointId_ = -1;
        setKeepTouchGrab(false);
        const QPointF velocity = flickVelocity(*event, point);
        emit released(point.scenePosition(), velocity);
        break;
      }
      default:
        break;
    }
  }
  event->setAccepted(ours);
}

QPointF FingerStrokeArea::flickVelocity(const QTouchEvent& event, const QEventPoint& lift) const {
  if (speeds_.isEmpty() || event.timestamp() - lastMoveTime_ >= kRestBeforeLiftMs) return {};
  QPointF velocity;
  if (event.device() != nullptr &&
      event.device()->capabilities().testFlag(QInputDevice::Capability::Velocity)) {
    velocity = lift.velocity().toPointF();
  } else {
    for (const QPointF& speed : speeds_) velocity += speed;
    velocity /= static_cast<qreal>(speeds_.size());
  }
  const QPointF travel = lift.scenePosition() - pressPosition_;
  if (std::abs(velocity.x()) <= kMinimumFlickSpeed || std::abs(travel.x()) <= kFlickThreshold) {
    velocity.setX(0);
  }
  if (std::abs(velocity.y()) <= kMinimumFlickSpeed || std::abs(travel.y()) <= kFlickThreshold) {
    velocity.setY(0);
  }
  return velocity;
}

void FingerStrokeArea::touchUngrabEvent() { endStroke(); }

void FingerStrokeArea::endStroke() {
  if (pointId_ == -1) return;
  pointId_ = -1;
  setKeepTouchGrab(false);
  emit canceled();
}

}  // namespace dz::ui
