#pragma once
// QtNetworkPathSource: NetworkPathSource over QNetworkInformation. Updates arrive on the Qt
// main thread (the serial context of this source). Where Qt has no reachability backend the
// source never reports, so readers keep the initial "reachable".
//
// Create, start and destroy it on the Qt main thread, with a QCoreApplication running.
#include <QMetaObject>
#include <QNetworkInformation>

#include "platform/network_path.h"

namespace dz::platform {

class QtNetworkPathSource final : public NetworkPathSource {
 public:
  QtNetworkPathSource() = default;
  ~QtNetworkPathSource() override;
  QtNetworkPathSource(const QtNetworkPathSource&) = delete;
  QtNetworkPathSource& operator=(const QtNetworkPathSource&) = delete;

  void start(std::function<void(bool satisfied)> onUpdate) override;

  // Whether a reachability counts as a satisfied path: anything but disconnected or
  // local-only. An unknown state counts as satisfied, so work is not held back by a backend
  // that cannot tell.
  static bool isSatisfied(QNetworkInformation::Reachability reachability);

 private:
  QMetaObject::Connection connection_;
};

}  // namespace dz::platform
