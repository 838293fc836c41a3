// The app's half of the document scan bridge inside the page: one per page, in the top frame and
// in the app's own script world, where the web channel lives. It carries the page script's scan
// requests (DOM events from document_scan_page.js) to the bridge, and the bridge's deliveries
// back to the page script and the page's answers to the bridge. Only these three messages cross
// between the worlds; the channel and its other objects stay out of the page's reach.
(function () {
  var bridge = null;
  var queued = [];

  function detailOf(event) {
    try {
      return JSON.parse(event.detail);
    } catch (error) {
      return null;
    }
  }

  function forward(send) {
    if (bridge) send(bridge); else queued.push(send);
  }

  if (window.__dzChannelObjects) {
    window.__dzChannelObjects(function (objects) {
      bridge = objects.scanBridge || null;
      if (!bridge) return;
      bridge.fillScannedFile.connect(function (id, base64, mime, name) {
        document.dispatchEvent(new CustomEvent('dzscanfill', {
          detail: JSON.stringify({ scanId: id, base64: base64, mime: mime, name: name })
        }));
      });
      queued.splice(0).forEach(function (send) { send(bridge); });
    });
  }

  document.addEventListener('dzscanrequest', function (event) {
    var message = detailOf(event);
    forward(function (to) { to.scanDocument(message); });
  });

  document.addEventListener('dzscanfilled', function (event) {
    var answer = detailOf(event);
    if (!answer) return;
    forward(function (to) { to.fillCompleted(answer.scanId, answer.filled); });
  });
})();
