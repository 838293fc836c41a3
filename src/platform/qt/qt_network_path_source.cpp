/*
 * Turns Qt's reachability into yes-or-no path updates: start() subscribes to changes, then reports
 * the current state before it returns.
 */
#include "platform/qt/qt_network_path_source.h"

#include <QObject>

namespace dz::platform {

// The connected lambda has no context object, so the connection would outlive this source and keep
// calling onUpdate unless it is cut here.
QtNetworkPathSource::~QtNetworkPathSource() { QObject::disconnect(connection_); }

bool QtNetworkPathSource::isSatisfied(QNetworkInformation::Reachability reachability) {
  using R = QNetworkInformation::Reachability;
  return reachability != R::Disconnected && reachability != R::Local;
}

void QtNetworkPathSource::start(std::function<void(bool satisfied)> onUpdate) {
  if (!QNetworkInformation::loadDefaultBackend()) return;
  auto* information = QNetworkInformation::instance();
  if (!information) return;
  connection_ = QObject::connect(information, &QNetworkInformation::reachabilityChanged,
                                 [onUpdate](QNetworkInformation::Reachability reachability) {
                                   onUpdate(isSatisfied(reachability));
                                 });
  onUpdate(isSatisfied(information->reachability()));
}

}  // namespace dz::platform
