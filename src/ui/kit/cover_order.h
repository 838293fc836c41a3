#pragma once
// CoverOrder: the stacking of full-screen covers ("CoverOrder" in Dz.Kit, used by
// CoverPresenter). A cover that opens goes above every cover opened before it, whatever the
// order they are declared in; a cover that closes keeps its place until it opens again, so it
// leaves above the covers it was over. GUI thread only.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace dz::ui {

class CoverOrder : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // How many covers are open.
  Q_PROPERTY(int openCount READ openCount NOTIFY changed)
  // The index of the open cover on top; -1 when none is open.
  Q_PROPERTY(int top READ top NOTIFY changed)

 public:
  using QObject::QObject;

  // Records that cover `cover` (its index among the presenter's covers) opened or closed.
  // Opening an open cover changes nothing.
  Q_INVOKABLE void setOpen(int cover, bool open);
  // The stacking depth of a cover: higher is nearer the rep; 0 for a cover never opened.
  Q_INVOKABLE int depth(int cover) const;

  int openCount() const;
  int top() const;

 signals:
  void changed();

 private:
  struct Cover {
    bool open = false;
    int depth = 0;
  };
  std::vector<Cover> covers_;
  int lastDepth_ = 0;
};

}  // namespace dz::ui
