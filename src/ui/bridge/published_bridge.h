#pragma once
// PublishedBridge: turns the app state's published values into Qt properties of a view-model.
//
// A view-model keeps one PublishedBridge. `bind` mirrors one published value, converted to what
// QML reads, into a Bridged<Q> member and emits the view-model's NOTIFY signal exactly when the
// converted value changes (the app state notifies on every assignment, also of an equal value;
// QML sees only real changes). `watch` calls a function after any assignment of any of the given
// values, for properties derived from several of them. Every connection ends with the bridge,
// so a view-model that is destroyed is never called again.
//
// Main executor (the Qt GUI thread) only, like the app state itself.
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "engine/async/published.h"

namespace dz::ui {

// A value QML reads through a property of a view-model; written only by PublishedBridge or by
// the view-model's own refresh functions through assign().
template <typename Q>
class Bridged {
 public:
  Bridged() = default;
  explicit Bridged(Q initial) : value_(std::move(initial)) {}
  const Q& value() const { return value_; }
  operator const Q&() const { return value_; }  // NOLINT: read like the value itself

  // Stores `value`; true when it differs from the previous one (the caller then notifies).
  bool assign(Q value) {
    if (value == value_) return false;
    value_ = std::move(value);
    return true;
  }

 private:
  Q value_{};
};

class PublishedBridge {
 public:
  explicit PublishedBridge(QObject* owner) : owner_(owner) {}
  PublishedBridge(const PublishedBridge&) = delete;
  PublishedBridge& operator=(const PublishedBridge&) = delete;

  // Mirrors `convert(source)` into `target` now (without notifying) and after every assignment
  // of `source`, emitting `notify` on the owner when the mirrored value changed.
  template <typename T, typename Q, typename Convert, typename Owner>
  void bind(Bridged<Q>& target, const engine::Published<T>& source, Convert convert,
            Owner* owner, void (Owner::*notify)()) {
    target.assign(convert(source.get()));
    QPointer<QObject> guard(owner);
    connections_.emplace_back(source.observe([&target, convert, guard, owner, notify](const T& v) {
      if (guard.isNull()) return;
      if (target.assign(convert(v))) (owner->*notify)();
    }));
  }

  // The same without a conversion.
  template <typename T, typename Owner>
  void bind(Bridged<T>& target, const engine::Published<T>& source, Owner* owner,
            void (Owner::*notify)()) {
    bind(target, source, [](const T& v) { return v; }, owner, notify);
  }

  // Calls `changed` after every assignment of any of `sources`, while the owner lives.
  template <typename... Ts>
  void watch(std::function<void()> changed, const engine::Published<Ts>&... sources) {
    (connect(changed, sources), ...);
  }

  // Drops every connection: nothing is mirrored or called from now on.
  void disconnectAll() { connections_.clear(); }

 private:
  template <typename T>
  void connect(const std::function<void()>& changed, const engine::Published<T>& source) {
    QPointer<QObject> guard(owner_);
    connections_.emplace_back(source.observe([changed, guard](const T&) {
      if (!guard.isNull()) changed();
    }));
  }

  QPointer<QObject> owner_;
  std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace dz::ui
