#pragma once
// DevServerWebLogin: the development server's login page used as a person would use it, for
// tests that enrol a rep end to end: it opens the authorisation URL, chooses the rep in the form,
// submits it and hands back where the server redirects (the callback URL). Test-only.
#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "engine/http/http_session.h"
#include "platform/web_login_session.h"

namespace dz::devserver {

// The login page as a person would use it: open the authorisation URL, choose the rep in the
// form, submit it, and hand back where the server redirects (the callback URL).
class DevServerWebLogin : public platform::WebLoginSession {
 public:
  DevServerWebLogin(boost::asio::any_io_executor executor,
                    std::shared_ptr<engine::http::HttpSession> http, std::string rep)
      : executor_(std::move(executor)), http_(std::move(http)), rep_(std::move(rep)) {}

  bool start(const std::string& url, const std::string&, Completion completion) override {
    boost::asio::co_spawn(executor_, follow(http_, url, rep_, std::move(completion)),
                          boost::asio::detached);
    return true;
  }

 private:
  static boost::asio::awaitable<void> follow(std::shared_ptr<engine::http::HttpSession> http,
                                             std::string url, std::string rep,
                                             Completion completion);

  boost::asio::any_io_executor executor_;
  std::shared_ptr<engine::http::HttpSession> http_;
  std::string rep_;
};

}  // namespace dz::devserver
