// The page half of the link tap bridge. It runs in every frame of every page, in a script world
// of the app's own: the page's scripts share the document with it but none of its variables, so
// they can neither reach the web channel nor call the report below. A click the browser marks
// trusted (the user's own input, never a page script's click) on a link that leaves the frame's
// host is held back here and reported to the app, which opens it outside when the rep's tap on
// the view went with it. Every other click is left to the page and to the web view's navigation
// policy, which cancels a page script's navigation to another host.
//
// The channel answers the top frame alone, so a frame hands its report to the top frame's copy
// of this script (window.__dzReportLinkTap, visible only in this world and only to frames of the
// top frame's origin).
(function () {
  var report;
  if (window.top === window) {
    var bridge = null;
    var queued = [];
    report = function (href) {
      if (bridge) bridge.linkClicked(href); else queued.push(href);
    };
    window.__dzReportLinkTap = report;
    if (window.__dzChannelObjects) {
      window.__dzChannelObjects(function (objects) {
        bridge = objects.linkTaps || null;
        if (bridge) queued.splice(0).forEach(report);
      });
    }
  } else {
    report = function (href) {
      var top;
      try {
        top = window.top.__dzReportLinkTap;
      } catch (error) {
        return;  // a frame of another origin: its taps open nothing
      }
      if (typeof top === 'function') top(href);
    };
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
