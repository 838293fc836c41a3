#pragma once
// CommerceUploadError: what the connector itself finds wrong with a queued change while it
// builds the mutations body. Compared by case and payload.
#include <exception>
#include <string>

namespace dz::services::connector {

class CommerceUploadError : public std::exception {
 public:
  enum class Kind {
    orderMissingItems,  // an order to be sent as a create or an edit has no item rows
  };

  static CommerceUploadError orderMissingItems(std::string orderId) {
    return CommerceUploadError(Kind::orderMissingItems, std::move(orderId));
  }

  Kind kind() const { return kind_; }
  const std::string& orderId() const { return orderId_; }

  // "orderMissingItems(<order id>)".
  const char* what() const noexcept override { return description_.c_str(); }

  friend bool operator==(const CommerceUploadError& a, const CommerceUploadError& b) {
    return a.kind_ == b.kind_ && a.orderId_ == b.orderId_;
  }

 private:
  CommerceUploadError(Kind kind, std::string orderId)
      : kind_(kind),
        orderId_(std::move(orderId)),
        description_("orderMissingItems(" + orderId_ + ")") {}

  Kind kind_;
  std::string orderId_;
  std::string description_;
};

}  // namespace dz::services::connector
