#pragma once
// FingerStrokeArea ("FingerStrokeArea" in Dz.Order): an item that takes one finger's touch
// points as they come (never a mouse made of them, whose second press within the double-click
// time the platform may take for half of a double click and drop) and reports its stroke in the
// window's coordinates. While `holds` is true at the press, a Flickable around it may not take
// the stroke over once it moves; otherwise it may, and the stroke then ends in canceled(). The
// mouse passes through it. `maximumFlickSpeed` caps each reading of the finger's speed (pixels a
// second), as a Flickable caps its own at its maximumFlickVelocity (no cap while 0). GUI thread
// only.
#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <QVarLengthArray>

class QEventPoint;
class QTouchEvent;

namespace dz::ui {

class FingerStrokeArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool holds READ holds WRITE setHolds NOTIFY holdsChanged)
  Q_PROPERTY(qreal maximumFlickSpeed READ maximumFlickSpeed WRITE setMaximumFlickSpeed NOTIFY
                 maximumFlickSpeedChanged)

 public:
  explicit FingerStrokeArea(QQuickItem* parent = nullptr);

  bool holds() const { return holds_; }
  void setHolds(bool holds);
  qreal maximumFlickSpeed() const { return maximumFlickSpeed_; }
  void setMaximumFlickSpeed(qreal speed);

 signals:
  void holdsChanged();
  void maximumFlickSpeedChanged();
  // The finger's place in the window.
  void pressed(QPointF scenePosition);
  void moved(QPointF scenePosition);
  // `velocity`: the speed the finger lifted at along each axis of the window, in pixels a
  // second, read as a Flickable reads a finger's for its own flick: 0 along an axis where the
  // stroke would not flick a Flickable (the finger rested before it lifted, or moved too little
  // or too slowly that way).
  void released(QPointF scenePosition, QPointF velocity);
  // The stroke was taken over (by a Flickable around it) or broken off by the platform.
  void canceled();

 protected:
  void touchEvent(QTouchEvent* event) override;
  void touchUngrabEvent() override;

 private:
  void endStroke();
  QPointF flickVelocity(const QTouchEvent& event, const QEventPoint& lift) const;

  bool holds_ = false;
  qreal maximumFlickSpeed_ = 0;
  // The touch point of the stroke under way, -1 between strokes.
  int pointId_ = -1;
  // The stroke's start, the finger's speed at its last moves (the newest last) and the time of
  // its last move, in the platform's milliseconds.
  QPointF pressPosition_;
  QVarLengthArray<QPointF, 3> speeds_;
  quint64 lastMoveTime_ = 0;
};

}  // namespace dz::ui
