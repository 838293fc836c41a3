// The page half of the link tap report. It runs in every frame of every page from the moment the
// frame's document is made, in a script world of the app's own: the page's scripts share the
// document with it but none of its variables, its console, its timers or its message ports.
//
// It notes every click the browser marks trusted (the rep's own tap, or Enter on a focused link;
// never a page script's click). The link the click activates is taken when the click begins,
// before any listener of the page has run: the first <a> or <area> with an address, or SVG <a>
// (href or xlink:href), along the click's path through open shadow trees, with its address as
// the engine resolves it then. An element that is no link then (text, a button inside an <a>
// without an address) reports nothing, whatever the page writes into the document afterwards.
// Once the click has been dispatched to the page, unless the page cancelled it, that address is
// reported. It holds nothing back: the link's own navigation goes on to the web view, which
// refuses it when it leaves the start host and opens it outside only when this report of the
// same address goes with it.
//
// A link whose address the engine cannot read (a port out of range) can navigate nowhere: its
// click is cancelled here, so that the page stays where it was.
//
// Frames the page makes itself (an about:blank frame it fills by script, a srcdoc frame) share
// the page's origin: each frame this script runs in watches such frames of its own as well, from
// the moment they are added, and again whenever their document changes, they load or the rep's
// focus moves, since a page that rewrites a frame's document (document.open) also removes what
// listened on it. One click is reported once, however many of this world's watchers see it.
//
// The report is a console message that begins with a key the app made for this web view and put
// into this script alone. The page cannot read that key, nor see the app world's console, so it
// can neither forge a report nor learn from one; the same holds in a frame of another origin
// (another port, a sandboxed frame), which the top frame's web channel does not reach.
(function () {
  var reportKey = '@LINK_REPORT_KEY@';
  var XLINK = 'http://www.w3.org/1999/xlink';
  var SVG = 'http://www.w3.org/2000/svg';
  var HTML = 'http://www.w3.org/1999/xhtml';
  // Marks a click taken by a watcher of this world: every frame's copy of this script shares the
  // event's object in this world, and the page's world never sees it.
  var taken = '__dzLinkTap' + reportKey;
  // The address of each click, reported once its dispatch is over: a message of this world's own
  // port runs after the click's task, and the page can neither post to it nor cancel it.
  var pending = [];
  var after = new MessageChannel();
  // The documents whose changes this script observes.
  var observed = new WeakSet();
  after.port1.onmessage = function () {
    var click = pending.shift();
    if (click && !click.event.defaultPrevented) console.log(reportKey + ' ' + click.address);
  };

  // The link the click activates, as the engine sees it when the click begins: {node, address,
  // valid}, or null when the click hit no link. Elements of other frames' documents are known by
  // their names, as their interfaces belong to those frames.
  function activatedLink(path) {
    for (var i = 0; i < path.length; ++i) {
      var node = path[i];
      if (!node || node.nodeType !== 1) continue;
      var name = node.localName;
      if (node.namespaceURI === HTML && (name === 'a' || name === 'area')) {
        if (!node.hasAttribute('href')) continue;
        return resolved(node, node.getAttribute('href'));
      }
      if (node.namespaceURI === SVG && name === 'a') {
        var href = node.getAttribute('href');
        if (href === null) href = node.getAttributeNS(XLINK, 'href');
        if (href === null) continue;
        return resolved(node, href);
      }
    }
    return null;
  }

  function resolved(node, href) {
    try {
      return {node: node, address: new URL(href, node.baseURI).href, valid: true};
    } catch (error) {
      return {node: node, address: '', valid: false};
    }
  }

  function onClick(event) {
    if (!event.isTrusted || event.button !== 0 || event[taken]) return;
    event[taken] = true;
    var link = activatedLink(event.composedPath());
    if (!link) return;
    if (!link.valid) {
      event.preventDefault();
      return;
    }
    if (!/^https?:/.test(link.address)) return;
    pending.push({event: event, address: link.address});
    after.port2.postMessage(0);
  }

  // Watches the clicks of `view`, and of every frame of its own origin inside it. Adding the same
  // listener again changes nothing, so this may run as often as it likes. The view's document is
  // observed too: a frame the page adds, or a document the page rewrites, is watched (again) as
  // soon as the page's script that did it has run, before any input of the rep can reach it.
  function watch(view) {
    view.addEventListener('click', onClick, true);
    view.addEventListener('load', onFrameLoad, true);
    view.addEventListener('blur', onBlur, true);
    var shown = view.document;
    if (!observed.has(shown)) {
      observed.add(shown);
      new MutationObserver(function () { watch(view); })
          .observe(shown, {childList: true, subtree: true});
    }
    for (var i = 0; i < view.frames.length; ++i) {
      var child = null;
      try {
        // A frame of another origin runs this script itself; reading its document throws.
        if (view.frames[i].document) child = view.frames[i];
      } catch (error) {
      }
      if (child) watch(child);
    }
  }

  function onFrameLoad(event) {
    var target = event.target;
    if (target && target.nodeType === 1 && (target.localName === 'iframe' ||
                                             target.localName === 'frame')) {
      if (target.contentWindow) watch(target.contentWindow);
    }
  }

  // The focus leaves a window, on its way into a frame or elsewhere: this script's own window and
  // its frames are watched afresh before the click that moved the focus comes.
  function onBlur() {
    watch(window);
  }

  watch(window);
})();
