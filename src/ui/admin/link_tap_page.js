// The page half of the link tap report. It runs in every frame of every page from the moment the
// frame's document is made, in a script world of the app's own: the page's scripts share the
// document with it but none of its variables, its console, its timers or its message ports.
//
// It notes every click the browser marks trusted (the rep's own tap, or Enter on a focused link;
// never a page script's click) that is the link's own activation: the first <a> or <area> with an
// address, or SVG <a> (href or xlink:href), along the click's path through open shadow trees, with
// nothing before it on that path that takes the click for itself (a label forwards it to its
// control, a summary opens its details, a form control acts as itself), not in editable content,
// and without a modifier key (Alt downloads, Shift and Ctrl ask for other windows). Its address
// is the one the engine resolves as the click begins, before any listener of the page has run.
//
// The click must also come from the rep's press on that very link: the press (a trusted primary
// pointer's press, or Enter) is noted as it begins, with the link it lands on by the same rule and
// that link's address, and a click counts only while that press is being handled, on the same link
// with the same address, and when the press's release brought it: the engine stamps a click with
// the time of the release (of the mouse button, or of the finger whose tap it is) that made it, and
// a click it makes later for anything else (a label's) with a later time. Each press gets a token
// of this script's own as it begins, and the app is told of it at once, before anything the press
// brings can reach the app: every later report for the press names it, so that the app pairs each
// report with that press alone, however long the page kept the press waiting. A press no document
// received (one the engine dropped before the view's first page came, or while a busy page was
// being replaced) is never noted anywhere, and so counts for nothing. A press ends once its release
// (or Enter) has been handled, clicks included, and the script then says so to the app, naming it;
// a later press, in this window or in any frame of its origin, ends it too: a press the page kept
// waiting (a touch whose events it cancelled) lends itself to no later click. A click the engine
// forwards (a label's to the control it names, of whatever kind: an input, a button, an <output>, a
// <meter>, a <progress>, a form-associated custom element; a form's to its default button on Enter)
// starts on the control, not where the rep pressed, and so is not the link's own activation, even
// when the control sits inside a link; so is any trusted click that comes when no press of the rep
// is being handled.
//
// One act of the rep, a click or a double (or triple) click or tap, opens one address at most. The
// engine counts the clicks of an act itself (a click's detail: 1, 2, 3 within the platform's
// double-click time and distance), and that count alone tells the acts apart: a click that counts
// one more than the click before it, in this window or in a frame of its origin, belongs to that
// click's act; any other begins an act of its own. Only the first link an act activates is
// reported.
//
// Once the click has been dispatched to the page, the address is reported when the link's own
// navigation went on with it: the page did not cancel the click, the link kept its address all
// through it, and the engine began the navigation to that address in the link's frame as the
// rep's own (the navigate event of that frame, marked user-initiated, not cancelled). A link that
// opens in another window or frame (a target), or in a frame the engine sends no navigate events
// to (an opaque origin, a frame's first empty document), has no such event here: there the
// link's own navigation, or the new window it asks for, is left to the engine alone. Either way
// the report comes after the navigation it goes with; the web view matches it to that one and to
// no later navigation. It holds nothing back: the link's own navigation goes on to the web view,
// which refuses it when it leaves the start host and opens it outside only with this report.
//
// A link the page may not open leaves the page where it was: its own click is cancelled here when
// the engine cannot read its address (a port out of range) or the address is of a scheme other
// than the web's ("about:", "data:", "mailto:" ...), so that no page takes the admin page's place
// and nothing is handed to other programs. The engine commits addresses of those schemes itself,
// without asking the app: so every navigation of a frame towards one (a link the script cannot
// see, in a closed shadow root; a form; a page's script) is cancelled at its navigate event, in
// every frame that has them, before it begins. A "javascript:" address runs in the page, as the
// page asked; it is no navigation and has no navigate event. When its result replaces the top
// document, the new document tells the app (see below), which brings the page back.
//
// Frames the page makes itself (an about:blank frame it fills by script, a srcdoc frame) share the
// page's origin: each frame this script runs in watches such frames of its own as well, from the
// moment they are inserted (before the page's script that inserted one can listen in it), and again
// whenever their document changes, they load or the rep's focus moves, since a page that rewrites a
// frame's document (document.open) also removes what listened on it. One click is reported once,
// however many of this world's watchers see it.
//
// The reports are console messages that begin with a key the app made for this web view and put
// into this script alone: "<key> press <token>" as a press begins, "<key> link <token> <address>"
// for a link, "<key> handled <token>" once a press has been handled, and "<key> document
// <address>" when a top document is made. A press's report goes out as the press begins; the
// reports of its link and its end go out in the order of the page's events that made them, once
// the event's task is over. The page cannot read that key,
// nor see the app world's console, so it can neither forge a report nor learn from one; the same
// holds in a frame of another origin (another port, a sandboxed frame), which the top frame's web
// channel does not reach.
(function () {
  var reportKey = '@LINK_REPORT_KEY@';
  var XLINK = 'http://www.w3.org/1999/xlink';
  var SVG = 'http://www.w3.org/2000/svg';
  var HTML = 'http://www.w3.org/1999/xhtml';
  // Marks an event taken by a watcher of this world: every frame's copy of this script shares the
  // event's object in this world, and the page's world never sees it.
  var taken = '__dzLinkTap' + reportKey;
  // What the rep is doing in a window and the frames of its origin inside it, kept on the highest
  // of them this world reaches (where every watcher of this world in them finds it): the press
  // being handled, {token, link, address, released, ending} (released: the engine's time of its
  // release, once it came), and the act of the last click, {count, opened}.
  var stateOf = '__dzLinkState' + reportKey;
  // The tokens of this script's presses: its own random part, and a count.
  var tokenWords = new Uint32Array(2);
  crypto.getRandomValues(tokenWords);
  var tokenStem = tokenWords[0].toString(16) + tokenWords[1].toString(16) + '.';
  var tokens = 0;
  // The clicks whose dispatch is not over yet, oldest first, each reported (or not) once it is.
  var pending = [];
  // Work that waits for the end of the task at hand: a message of this world's own port runs after
  // it, and the page can neither post to it nor cancel it. The first message to come does all the
  // work queued so far, in order, with what that work queues in turn, before any other task of the
  // page (a timer it set during the same task) can run.
  var queued = [];
  var after = new MessageChannel();
  // The documents whose changes this script observes.
  var observed = new WeakSet();
  after.port1.onmessage = function () {
    while (queued.length > 0) queued.shift()();
  };
  function later(work) {
    queued.push(work);
    after.port2.postMessage(0);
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

  // The link whose own activation the click is, as the engine sees it when the click begins:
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

  // The state of the rep's presses and acts that `view` shares with the frames of its origin around
  // it.
  function stateFor(view) {
    var holder = view;
    try {
      while (holder !== holder.top && holder.parent.document) holder = holder.parent;
    } catch (error) {
      // A frame of another origin lies above: the state is kept below it.
    }
    if (!holder[stateOf]) holder[stateOf] = {press: null, act: null};
    return holder[stateOf];
  }

  // The rep's press begins in `view`: it is noted with a token of its own and the link it lands
  // on, if any, and the app is told at once. The press before it is over.
  function beginPress(view, event) {
    var state = stateFor(view);
    if (state.press) finishPress(state, state.press);
    var link = ownLink(event);
    var token = tokenStem + (++tokens);
    state.press = {token: token, link: link && link.valid ? link.node : null,
                   address: link ? link.address : '', released: null, ending: false};
    console.log(reportKey + ' press ' + token);
  }

  // The press is over once the task at hand is (the clicks its release brings come within it),
  // and once the reports of those clicks have gone, the app is told it has been handled.
  function finishPress(state, press) {
    if (press.ending) return;
    press.ending = true;
    later(function () {
      if (state.press === press) state.press = null;
      later(function () { console.log(reportKey + ' handled ' + press.token); });
    });
  }

  // The press's release (or its Enter) is being dispatched in `view`.
  function endPress(view) {
    var state = stateFor(view);
    if (state.press) finishPress(state, state.press);
  }

  // The rep's press being handled in `view` when `link` is the one it landed on, with the address
  // it had then, and its release brought `click`; else null. A key's press brings its click within
  // its own key press.
  function pressedOn(view, link, click) {
    var press = stateFor(view).press;
    if (!press || press.link !== link.node || press.address !== link.address) return null;
    return press.released === null || press.released === click.timeStamp ? press : null;
  }

  // The act the trusted click `event` belongs to: that of the click before it when the engine
  // counts this one as the next of the same double or triple click, else a new one.
  function actOf(view, event) {
    var state = stateFor(view);
    var count = event.detail;
    if (!(count > 1 && state.act && state.act.count === count - 1)) {
      state.act = {count: 0, opened: false};
    }
    state.act.count = count;
    return state.act;
  }

  function onPointerDown(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (event.isPrimary && event.button === 0) beginPress(event.currentTarget, event);
  }

  // The primary pointer's release: the time the engine gives it, and the clicks it brings.
  function onPointerUp(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    var press = stateFor(event.currentTarget).press;
    if (event.isPrimary && event.button === 0 && press && !press.ending) {
      press.released = event.timeStamp;
    }
  }

  // The release of a mouse press, or of a finger's tap (its mouse events come with its click).
  function onMouseUp(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (event.button === 0) endPress(event.currentTarget);
  }

  // A finger's press the engine took for a scroll or a gesture of its own brings no click.
  function onPointerCancel(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (event.isPrimary) endPress(event.currentTarget);
  }

  // Enter activates the focused link within its own key press.
  function onKeyDown(event) {
    if (!event.isTrusted || event[taken]) return;
    event[taken] = true;
    if (event.key !== 'Enter' || event.repeat || event.isComposing) return;
    beginPress(event.currentTarget, event);
    endPress(event.currentTarget);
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

  function reportable(click) {
    if (click.event.defaultPrevented) return false;
    // The address the link holds now, and no change of it in between.
    var changed = click.watcher.takeRecords().length > 0 || click.changed;
    click.watcher.disconnect();
    var now = resolved(click.link.node, hrefOf(click.link.node) || '');
    if (changed || !now.valid || now.address !== click.address) return false;
    if (click.heard) return click.navigation !== null && !click.navigation.defaultPrevented;
    return true;
  }

  function onClick(event) {
    if (!event.isTrusted || event.button !== 0 || event[taken]) return;
    event[taken] = true;
    var view = event.currentTarget;
    var link = ownLink(event);
    var click = {event: event, link: null, address: '', press: null, act: actOf(view, event),
                 navigation: null, heard: false, watcher: null, changed: false};
    var press = link ? pressedOn(view, link, event) : null;
    if (link) {
      if (!link.valid || !/^(https?|javascript):/i.test(link.address)) {
        event.preventDefault();
      } else if (/^https?:/i.test(link.address) && press) {
        click.link = link;
        click.press = press.token;
        click.address = link.address;
        click.heard = navigationHeard(link.node);
        click.watcher = new MutationObserver(function () { click.changed = true; });
        // Its address only ("href", or SVG's "xlink:href"): a page may restyle a tapped link.
        click.watcher.observe(link.node, {attributes: true, attributeFilter: ['href']});
      }
    }
    pending.push(click);
    later(function () {
      var done = pending.shift();
      if (done && done.link && !done.act.opened && reportable(done)) {
        done.act.opened = true;
        console.log(reportKey + ' link ' + done.press + ' ' + done.address);
      }
    });
    // A finger's tap whose mouse events the page cancelled brings its click alone.
    endPress(view);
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
        !event.downloadRequest && event.destination && event.destination.url === click.address) {
      click.navigation = event;
    }
  }

  // Watches the clicks of `view`, and of every frame of its own origin inside it. Adding the same
  // listener again changes nothing, so this may run as often as it likes. A frame the page adds is
  // watched as it is inserted, before the page's script that inserted it goes on, so that no
  // listener of the page's comes before this script's there. The view's document is observed too:
  // a document the page rewrites is watched again as soon as the page's script that did it has
  // run, before any input of the rep can reach it.
  function watch(view) {
    view.addEventListener('DOMNodeInserted', onInserted, true);
    view.addEventListener('pointerdown', onPointerDown, true);
    view.addEventListener('pointerup', onPointerUp, true);
    view.addEventListener('mouseup', onMouseUp, true);
    view.addEventListener('pointercancel', onPointerCancel, true);
    view.addEventListener('keydown', onKeyDown, true);
    view.addEventListener('click', onClick, true);
    view.addEventListener('load', onFrameLoad, true);
    view.addEventListener('blur', onBlur, true);
    if (view.navigation) view.navigation.addEventListener('navigate', onNavigate);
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

  // The engine tells of a node inserted into a watched document as the insertion is made, while
  // the page's script that made it waits: the frames in it, already made, are watched at once.
  function onInserted(event) {
    var node = event.target;
    if (!node || node.nodeType !== 1) return;
    var frames = node.localName === 'iframe' || node.localName === 'frame'
        ? [node] : node.querySelectorAll('iframe, frame');
    for (var i = 0; i < frames.length; ++i) {
      var child = null;
      try {
        if (frames[i].contentWindow && frames[i].contentWindow.document) {
          child = frames[i].contentWindow;
        }
      } catch (error) {
        // A frame of another origin runs this script itself.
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
  // A top document is made: the app knows which navigation of its own brought it, if any.
  if (window === window.top) console.log(reportKey + ' document ' + location.href);
})();
