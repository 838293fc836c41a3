// The page half of the link tap bridge: one per page, in the page's main frame. A click the
// browser marks trusted (the user's own input, never a page script's click) on a link that
// leaves the page's host is held back here and reported to the app, which opens it outside when
// the rep's tap on the view went with it. Every other click is left to the page and to the web
// view's navigation policy, which cancels a page script's navigation to another host.
(function () {
  var bridge = null;
  var queued = [];

  function report(href) {
    if (bridge) bridge.linkClicked(href); else queued.push(href);
  }

  if (window.__dzChannelObjects) {
    window.__dzChannelObjects(function (objects) {
      bridge = objects.linkTaps || null;
      if (bridge) queued.splice(0).forEach(report);
    });
  }

  window.addEventListener('click', function (event) {
    if (!event.isTrusted || event.button !== 0) return;
    var target = event.target;
    var link = target && typeof target.closest === 'function'
        ? target.closest('a[href], area[href]') : null;
    if (!link) return;
    var url;
    try {
      url = new URL(link.getAttribute('href'), document.baseURI);
    } catch (error) {
      return;
    }
    if (url.protocol === location.protocol && url.hostname === location.hostname) return;
    event.preventDefault();
    report(url.href);
  }, true);
})();
