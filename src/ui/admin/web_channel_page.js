// Opens the page's one web channel (a second one on the same transport would take its messages)
// and hands its objects to each of the web view's page scripts once it is open.
(function () {
  if (window.__dzChannelObjects) return;
  var objects = null;
  var waiting = [];
  window.__dzChannelObjects = function (callback) {
    if (objects) callback(objects); else waiting.push(callback);
  };
  if (typeof QWebChannel !== 'function' || !window.qt || !window.qt.webChannelTransport) return;
  new QWebChannel(window.qt.webChannelTransport, function (channel) {
    objects = channel.objects;
    waiting.splice(0).forEach(function (callback) { callback(objects); });
  });
})();
