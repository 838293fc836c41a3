// The page half of the link tap report. It runs in every frame of every page from the moment the
// frame's document is made, in a script world of the app's own: the page's scripts share the
// document with it but none of its variables, its console or its timers.
//
// It notes every click the browser marks trusted (the rep's own tap, or Enter on a focused link;
// never a page script's click), and once the click has been dispatched to the page, unless the
// page cancelled it, reports the link it activated: an <a> or <area>, or an SVG <a> (href or
// xlink:href), found along the click's path through open shadow trees. It holds nothing back:
// the link's own navigation goes on to the web view, which refuses it when it leaves the start
// host and opens it outside only when this report of the same address goes with it.
//
// The report is a console message that begins with a key the app made for this web view and put
// into this script alone. The page cannot read that key, nor see the app world's console, so it
// can neither forge a report nor learn from one; the same holds in a frame of another origin
// (another port, a sandboxed frame), which the top frame's web channel does not reach.
(function () {
  var reportKey = '@LINK_REPORT_KEY@';

  // The address the link in `path` leads to, or null when the click hit no link.
  function linkAddress(path) {
    for (var i = 0; i < path.length; ++i) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        if (node.hasAttribute('href')) return node.href;
      } else if (node instanceof SVGAElement) {
        var href = node.href ? node.href.animVal : '';
        if (!href) continue;
        try {
          return new URL(href, node.baseURI).href;
        } catch (error) {
          return null;
        }
      }
    }
    return null;
  }

  window.addEventListener('click', function (event) {
    if (!event.isTrusted || event.button !== 0) return;
    var path = event.composedPath();
    // After the page's own listeners and the click's default action: a click the page cancelled
    // navigates nowhere and reports nothing.
    setTimeout(function () {
      if (event.defaultPrevented) return;
      var address = linkAddress(path);
      if (address && /^https?:/.test(address)) console.log(reportKey + ' ' + address);
    }, 0);
  }, true);
})();
