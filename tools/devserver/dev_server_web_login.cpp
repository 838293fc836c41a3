/*
 * Plays one sign-in as a coroutine: a GET of the authorisation URL, which must answer 200, then a
 * form POST to the same address without its query. The POST carries the rep and the parameters
 * read back from that query, and its Location header goes to the completion. A standard exception
 * on the way reaches the completion as a WebLoginError instead.
 */
#include "devserver/dev_server_web_login.h"

#include <stdexcept>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "services/auth/token_requests.h"

namespace dz::devserver {

// The arguments are taken by value because start() detaches the coroutine and returns, so the
// caller's own strings may be gone before it ends.
boost::asio::awaitable<void> DevServerWebLogin::follow(
    std::shared_ptr<engine::http::HttpSession> http, std::string url, std::string rep,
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

}  // namespace dz::devserver
