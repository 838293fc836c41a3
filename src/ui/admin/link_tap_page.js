// The page half of the link tap report. It runs in every frame of every page from the moment the
// frame's document is made, in a script world of the app's own: the page's scripts share the
// document with it but none of its variables, its console, its timers or its message ports. It
// tells the app what the rep did; the app (LinkOpenings) decides what opens.
//
// Presses. A trusted primary pointer's press (a mouse button's, a finger's, a pen's), or Enter, is
// noted as it begins, in the window whose document received it, under a token of this script's
// own, with the link it lands on (see ownLink) and that link's address, and the app is told at
// once ("press"), before anything the press brings can reach it. A press no document received
// (one the engine dropped before the view's first page came, or while a busy page was being
// replaced) is never noted, and so counts for nothing.
//
// Clicks. The engine stamps a click with the time of the release that made it (of the mouse
// button, the finger whose tap it is, or Enter's key press), and hands a window a press's events
// in any order with other presses' (a busy page gets two taps as: pointerdown a, pointerup a,
// pointerdown b, pointerup b, then mouseup a, click a, mouseup b, click b). So a trusted click is
// paired with the press of its window released at its time and by its pointer, and with no other:
// a press no click pairs with (a touch the page cancelled) lends itself to nothing later, since no
// later click has its time; a click the engine makes later for anything else (a label's to its
// control) has a later time. The presses released before the paired one are over too: their
// clicks, if any, came first.
//
// Every trusted primary click is reported once its dispatch is over ("click"), with the engine's
// count of it (its detail: 1, 2, 3 within a double or triple click or tap, 0 for Enter), the time
// of its press and of its release (as times since the epoch, so that the app compares them across
// frames of any origin, whose scripts share nothing), and the press it is paired with. It carries
// the address of a link when it was that link's own activation: the click's path reaches the link
// (the first <a> or <area> with an address, or SVG <a>, through open shadow trees) with nothing
// before it that takes the click for itself (a label, a summary, a form control), not in editable
// content, without a modifier key (Alt downloads, Shift and Ctrl ask for other windows), by the
// press that landed on that same link with the same address; and once the dispatch is over, the
// page did not cancel the click, the link kept its address all through it, and the engine began
// the navigation to that address in the link's frame as the rep's own (the navigate event of that
// frame, marked user-initiated, not cancelled). A link that opens in another window or frame (a
// target), or in a frame the engine sends no navigate events to (an opaque origin, a frame's first
// empty document), has no such event here: there its navigation, or the new window it asks for,
// is left to the engine alone. Either way the report comes after the navigation it goes with. A
// press that ends without a click (cancelled, or before a later click's) is reported "handled".
//
// A link the page may not open leaves the page where it was: its own click is cancelled here when
// the engine cannot read its address (a port out of range) or the address is of a scheme other
// than the web's ("about:", "data:", "mailto:" ...), so that no page takes the admin page's place
// and nothing is handed to other programs. The engine commits addresses of those schemes itself,
// without asking the app: so every navigation of a frame towards one (a link the script cannot
// see, in a closed shadow root; a form; a page's script) is cancelled at its navigate event, in
// every frame that has them, before it begins. A "javascript:" address runs in the page, as the
// page asked; it is no navigation and has no navigate event. When its result replaces the top
// document, the new document tells the app ("document"), which brings the page back.
//
// Frames the page makes itself (an about:blank frame it fills by script, a srcdoc frame) share the
// page's origin and may run no script of their own: each window this script watches has the
// frames of its origin watched too, from the moment they are inserted (before the page's script
// that inserted one can listen in it). Only what changed is looked at: a document's frames once,
// as it is first watched, then only the nodes added to it. A page that rewrites a document
// (document.open) removes what listened on it: the document's observer puts it back. One click is
// reported once, however many of this world's watchers see it.
//
// The reports are console messages that begin with a key the app made for this web view and put
// into this script alone: "<key> press <token>", "<key> click <token or -> <count> <pressed at>
// <released at>[ <address>]", "<key> handled <token>" and "<key> document <address>". They go out
// in the order of the page's events that made them, a click's once its event's task is over. The
// page cannot read that key, nor see the app world's console, so it can neither forge a report nor
// learn from one; the same holds in a frame of another origin.
(function () {
  var reportKey = '@LINK_REPORT_KEY@';
  var XLINK = 'http://www.w3.org/1999/xlink';
  var SVG = 'http://www.w3.org/2000/svg';
  var HTML = 'http://www.w3.org/1999/xhtml';
  // Marks an event taken by a watcher of this world: every frame's copy of this script shares the
  // event's object in this world, and the page's world never sees it.
  var taken = '__dzLinkTap' + reportKey;
  // The presses a window's document received that are not over, oldest first, kept on the window
  // (where every watcher of this world finds them): {token, pointer, link, address, at, released}.
  var pressesKey = '__dzLinkPresses' + reportKey;
  // Presses a window keeps at most; older ones end.
  var mostPresses = 16;
  // The tokens of this script's presses: its own random part, and a count.
  var tokenWords = new Uint32Array(2);
  crypto.getRandomValues(tokenWords);
  var tokenStem = tokenWords[0].toString(16) + tokenWords[1].toString(16) + '.';
  var tokens = 0;
  // The clicks whose dispatch is not over yet, oldest first, each reported once it is.
  var pending = [];
  // Work that waits for the end of the task at hand: a message of this world's own port runs after
  // it, and the page can neither post to it nor cancel it. The first message to come does all the
  // work queued so far, in order, with what that work queues in turn.
  var queued = [];
  var after = new MessageChannel();
  after.port1.onmessage = function () {
    while (queued.length > 0) queued.shift()();
  };
  function later(work) {
    queued.push(work);
    after.port2.postMessage(0);
  }
  function report(text) {
    console.log(reportKey + ' ' + text);
  }

  // Elements that take a click passing through them for their own activation.
  var takers = {label: 1, summary: 1, button: 1, input: 1, select: 1, textarea: 1, option: 1,
                optgroup: 1, datalist: 1};

  // The address a link element names, or null when it is no link.
  function hrefOf(node) {
    var name = node.localName;
    if (node.namespaceURI === HTML && (name === 'a' || name === 'area')) {
      return node.getAttribute('href');
    }
    if (node.namespaceURI === SVG && name === 'a') {
      var href = node.getAttribute('href');
      return href === null ? node.getAttributeNS(XLINK, 'href') : href;
    }
    return null;
  }

  // The link whose own activation the event is, as the engine sees it when the event begins:
  // {node, address, valid}, or null. Elements of other frames' documents are known by their
  // names, as their interfaces belong to those frames.
  function ownLink(event) {
    if (event.altKey || event.ctrlKey || event.shiftKey || event.metaKey) return null;
    var path = event.composedPath();
    for (var i = 0; i < path.length; ++i) {
      var node = path[i];
      if (!node || node.nodeType !== 1) continue;
      if (node.isContentEditable || node.ownerDocument.designMode === 'on') return null;
      var href = hrefOf(node);
      if (href !== null) return editableAround(node) ? null : resolved(node, href);
      if (node.namespaceURI === HTML && takers[node.localName] === 1) return null;
    }
    return null;
  }

  // True when the link lies inside editable content (an SVG link has no flag of its own).
  function editableAround(node) {
    for (var at = node.parentNode; at; at = at.parentNode) {
      if (at.nodeType === 1 && at.isContentEditable) return true;
    }
    return false;
  }

  function resolved(node, href) {
    try {
      return {node: node, address: new URL(href, node.baseURI).href, valid: true};
    } catch (error) {
      return {node: node, address: '', valid: false};
    }
  }

  // The time of `event` in `view` since the epoch, in milliseconds, the same in every frame.
  function timeOf(view, event) {
    return (view.performance.timeOrigin + event.timeStamp).toFixed(3);
  }

  function pressesOf(view) {
    if (!view[pressesKey]) view[pressesKey] = [];
    return view[pressesKey];
  }

  // The rep's press begins in `view`; a key's is released as it begins.
  function beginPress(view, event, pointer, released) {
    var link = ownLink(event);
    var presses = pressesOf(view);
    var token = tokenStem + (++tokens);
    presses.push({token: token, pointer: pointer, link: link && link.valid ? link.node : null,
                  address: link ? link.address : '', at: timeOf(view, event),
                  released: released});
    report('press ' + token);
    if (presses.length > mostPresses) endPresses(presses.splice(0, 1));
  }

  // Presses over without a click: the app hears it once the reports before are out.
  function endPresses(ended) {
    if (ended.length === 0) return;
    later(function () {
      for (var i = 0; i < ended.length; ++i) report('handled ' + ended[i].token);
    });
  }

  // The press of `view` whose release brought the click `event`, or null; it and the presses
  // before it are over.
  function takePress(view, event) {
    var presses = pressesOf(view);
    for (var i = 0; i < presses.length; ++i) {
      var press = presses[i];
      // A release the page never got (a press on the view's scroll bar) pairs only the newest.
      var released = press.released === null ? i === presses.length - 1 : press.released === event.timeStamp;
      if (released && press.pointer === event.pointerId) {
        endPresses(presses.splice(0, i + 1).slice(0, i));
        return press;
      }
    }
    return null;
  }

  function onPointerDown(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (event.isPrimary && event.button === 0) {
      beginPress(event.currentTarget, event, event.pointerId, null);
    }
  }

  // The primary pointer's release: the time its click will carry.
  function onPointerUp(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (!event.isPrimary || event.button !== 0) return;
    var presses = pressesOf(event.currentTarget);
    for (var i = presses.length - 1; i >= 0; --i) {
      if (presses[i].pointer === event.pointerId && presses[i].released === null) {
        presses[i].released = event.timeStamp;
        return;
      }
    }
  }

  // A press the engine took for a scroll or a gesture of its own brings no click.
  function onPointerCancel(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    var presses = pressesOf(event.currentTarget);
    for (var i = presses.length - 1; i >= 0; --i) {
      if (presses[i].pointer === event.pointerId && presses[i].released === null) {
        endPresses(presses.splice(i, 1));
        return;
      }
    }
  }

  // Enter activates the focused link within its own key press, with the key press's time.
  function onKeyDown(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (event.key !== 'Enter' || event.repeat || event.isComposing) return;
    beginPress(event.currentTarget, event, -1, event.timeStamp);
  }

  // Whether the link's navigation is heard here: it navigates its own frame (no target), whose
  // navigate events the engine sends (none in an opaque-origin document, such as a sandboxed
  // frame's, nor in a frame's first empty document, which the page may fill).
  function navigationHeard(node) {
    var target = node.getAttribute('target');
    if (target === null) {
      var base = node.ownerDocument.querySelector('base[target]');
      target = base ? base.getAttribute('target') : '';
    }
    target = target.trim().toLowerCase();
    if (target !== '' && target !== '_self') return false;
    var view = node.ownerDocument.defaultView;
    return !!(view && view.navigation && view.navigation.currentEntry);
  }

  // Whether the link's own activation went on, once the click's dispatch is over.
  function activated(click) {
    if (click.event.defaultPrevented) return false;
    // The address the link holds now, and no change of it in between.
    var changed = click.watcher.takeRecords().length > 0 || click.changed;
    click.watcher.disconnect();
    var now = resolved(click.link.node, hrefOf(click.link.node) || '');
    if (changed || !now.valid || now.address !== click.link.address) return false;
    if (click.heard) return click.navigation !== null && !click.navigation.defaultPrevented;
    return true;
  }

  function onClick(event) {
    if (!event.isTrusted || event.button !== 0 || event[taken]) return;
    event[taken] = true;
    var view = event.currentTarget;
    var press = takePress(view, event);
    var link = ownLink(event);
    var click = {event: event, press: press, released: timeOf(view, event), link: null,
                 navigation: null, heard: false, watcher: null, changed: false};
    if (link && (!link.valid || !/^(https?|javascript):/i.test(link.address))) {
      event.preventDefault();
    } else if (link && /^https?:/i.test(link.address) && press && press.link === link.node &&
               press.address === link.address) {
      click.link = link;
      click.heard = navigationHeard(link.node);
      click.watcher = new MutationObserver(function () { click.changed = true; });
      // Its address only ("href", or SVG's "xlink:href"): a page may restyle a tapped link.
      click.watcher.observe(link.node, {attributes: true, attributeFilter: ['href']});
    }
    pending.push(click);
    later(function () {
      var done = pending.shift();
      var address = done.link && activated(done) ? ' ' + done.link.address : '';
      report('click ' + (done.press ? done.press.token : '-') + ' ' + done.event.detail + ' ' +
             (done.press ? done.press.at : done.released) + ' ' + done.released + address);
    });
  }

  // A navigation begins in a watched window: when it is the link navigation of the click being
  // dispatched (the same address, started by the rep's activation, no download), the click
  // notes it. A navigation a page's script starts is never marked user-initiated.
  function onNavigate(event) {
    // Another document of a scheme other than the web's would take this one's place.
    var destination = event.destination;
    if (destination && !destination.sameDocument && !/^https?:/i.test(destination.url) &&
        event.cancelable) {
      event.preventDefault();
      return;
    }
    // The click being dispatched is the newest: older ones may still wait for their reports.
    var click = pending[pending.length - 1];
    if (click && click.link && !click.navigation && event.userInitiated &&
        !event.downloadRequest && destination && destination.url === click.link.address) {
      click.navigation = event;
    }
  }

  // A frame element was inserted, its document loaded: its window is watched.
  function watchFrame(element) {
    var child = null;
    try {
      // A frame of another origin runs this script itself; reading its document throws.
      if (element.contentWindow && element.contentWindow.document) child = element.contentWindow;
    } catch (error) {
    }
    if (child) watch(child);
  }

  // Watches the frames in `node`, itself included.
  function watchFramesIn(node) {
    if (!node || (node.nodeType !== 1 && node.nodeType !== 9 && node.nodeType !== 11)) return;
    if (node.localName === 'iframe' || node.localName === 'frame') {
      watchFrame(node);
      return;
    }
    var frames = node.querySelectorAll('iframe, frame');
    for (var i = 0; i < frames.length; ++i) watchFrame(frames[i]);
  }

  // The engine tells of a node inserted into a watched document as the insertion is made, while
  // the page's script that made it waits: the frames in it, already made, are watched at once.
  function onInserted(event) {
    watchFramesIn(event.target);
  }

  // A frame of a watched document has loaded a document, which may have taken the place of the one
  // watched (the engine replaces a frame's first empty document, the page may write another).
  function onFrameLoad(event) {
    var target = event.target;
    if (target && (target.localName === 'iframe' || target.localName === 'frame')) {
      watchFrame(target);
    }
  }

  var listeners = {
    DOMNodeInserted: onInserted, pointerdown: onPointerDown, pointerup: onPointerUp,
    pointercancel: onPointerCancel, keydown: onKeyDown, click: onClick,
  };
  // The documents whose changes this script observes.
  var observed = new WeakSet();

  // Watches the events of `view`, and the frames of its own origin inside it. Adding the same
  // listener again changes nothing, so this may run as often as it likes.
  function watch(view) {
    for (var type in listeners) view.addEventListener(type, listeners[type], true);
    if (view.navigation) view.navigation.addEventListener('navigate', onNavigate);
    var shown = view.document;
    // A frame's load event reaches its document, not its window.
    shown.addEventListener('load', onFrameLoad, true);
    if (observed.has(shown)) return;
    observed.add(shown);
    // A document the page rewrites is watched again as soon as the page's script that did it has
    // run, before any input of the rep can reach it; frames it holds now are watched.
    new MutationObserver(function (records) {
      watch(view);
      for (var i = 0; i < records.length; ++i) {
        var added = records[i].addedNodes;
        for (var j = 0; j < added.length; ++j) watchFramesIn(added[j]);
      }
    }).observe(shown, {childList: true, subtree: true});
    watchFramesIn(shown);
  }

  watch(window);
  // A top document is made: the app knows which navigation of its own brought it, if any.
  if (window === window.top) report('document ' + location.href);
})();
