#pragma once
// WebPageProbe: runs script in the page of a QML WebEngineView and reads back its result, for
// tests. The page hands the result back through its title (JSON after a marker), which the
// view reports. Pumps the given ScreenWindow while it waits. GUI thread only.
#include <QJsonDocument>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

#include <optional>

#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

class WebPageProbe {
 public:
  WebPageProbe(ScreenWindow& window, QObject* webView) : window_(window), view_(webView) {}

  // The JSON value of `expression` in the page (a promise's value when it is one), or nullopt
  // when the page did not answer within the wait. A thrown error reads as "error: ...".
  std::optional<QVariant> evaluate(const QString& expression) {
    const QString marker = QStringLiteral("#probe%1:").arg(++count_);
    run(QStringLiteral("Promise.resolve((function () { try { return (%1); } catch (e) { return "
                       "'error: ' + e; } })()).then(function (v) { document.title = '%2' + "
                       "JSON.stringify(v === undefined ? null : v); })")
            .arg(expression, marker));
    QString title;
    const bool answered = window_.waitFor([&] {
      title = view_->property("title").toString();
      return title.startsWith(marker);
    });
    if (!answered) return std::nullopt;
    const QByteArray json = QStringLiteral("[%1]").arg(title.mid(marker.size())).toUtf8();
    return QJsonDocument::fromJson(json).toVariant().toList().value(0);
  }

  // Runs `statement` in the page without waiting for anything.
  void run(const QString& statement) {
    QMetaObject::invokeMethod(view_, "runJavaScript", Q_ARG(QString, statement));
  }

 private:
  ScreenWindow& window_;
  QObject* view_;
  int count_ = 0;
};

}  // namespace dz::ui::testing
