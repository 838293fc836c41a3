// Opens the one web channel of a page's top frame, in the app's own script world (the page's
// scripts never see it), and hands its objects to each of the app's scripts in that world once
// it is open. A second channel on the same transport would take its messages.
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
