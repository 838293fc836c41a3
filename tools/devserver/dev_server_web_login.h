#pragma once
// DevServerWebLogin: the development server's login page used as a person would use it, for
// tests that enrol a rep end to end: it opens the authorisation URL, chooses the rep in the form,
// submits it and hands back where the server redirects (the callback URL). Test-only.
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "engine/http/http_session.h"
#include "platform/web_login_session.h"
#include "services/auth/token_requests.h"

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
                                             Completion completion) {
    try {
      engine::http::HttpRequest get;
      get.url = url;
      const auto page = co_await http->send(get);
      if (page.response.status != 200) throw std::runtime_error("login page " + page.body);
      const boost::urls::url_view authorize(url);
      const auto query = [&](const char* name) {
        return std::string((*authorize.params().find(name)).value);
      };
      engine::http::HttpRequest post;
      post.method = "POST";
      boost::urls::url action(authorize);
      action.remove_query();
      post.url = std::string(action.buffer());
      post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
      post.body = services::auth::formEncode({{"rep", rep},
                                              {"client_id", query("client_id")},
                                              {"redirect_uri", query("redirect_uri")},
                                              {"code_challenge", query("code_challenge")},
                                              {"state", query("state")}});
      const auto answer = co_await http->send(post);
      completion(answer.response.header("Location").value_or(""));
    } catch (const std::exception& error) {
      completion(platform::WebLoginError{2, error.what()});
    }
  }

  boost::asio::any_io_executor executor_;
  std::shared_ptr<engine::http::HttpSession> http_;
  std::string rep_;
};

}  // namespace dz::devserver
