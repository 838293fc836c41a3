// The page half of the document scan bridge: one per page, in the page's main frame and in the
// page's own script world, where the page's window.__fillScannedFile and
// window.__openNativeFilePicker belong. It has no channel to the app: its scan requests and the
// answers to fills go, as DOM events on the document, to the scan relay, which runs in the app's
// own world and holds the channel (document_scan_relay.js).
(function () {
  var scanId = 0;
  var inflight = null;
  var bypass = false;

  function post(message) {
    document.dispatchEvent(new CustomEvent('dzscanrequest', { detail: JSON.stringify(message) }));
  }

  // The app's delivery of a scan: into the page's __fillScannedFile, whose answer goes back.
  document.addEventListener('dzscanfill', function (event) {
    var fill;
    try {
      fill = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    function answer(filled) {
      document.dispatchEvent(new CustomEvent('dzscanfilled', {
        detail: JSON.stringify({ scanId: fill.scanId, filled: filled })
      }));
    }
    var result;
    try {
      result = window.__fillScannedFile(fill.scanId, fill.base64, fill.mime, fill.name);
    } catch (error) {
      result = Promise.reject(error);
    }
    Promise.resolve(result).then(function (filled) {
      answer(filled === false ? false : true);
    }, function () {
      answer(false);
    });
  });

  document.addEventListener('click', function (event) {
    var target = event.target;
    var input = target && typeof target.closest === 'function'
        ? target.closest('input[type=file]') : null;
    if (!input) return;
    if (bypass) {
      bypass = false;
      return;
    }
    if (!window.__documentScanEnabled) return;
    var accept = input.getAttribute('accept') || '';
    if (accept.toLowerCase().indexOf('csv') !== -1) return;
    event.preventDefault();
    event.stopPropagation();
    scanId += 1;
    var id = scanId;
    inflight = { id: id, input: input };
    post({ accept: accept, scanId: id });
  }, true);

  window.__fillScannedFile = function (id, base64, mime, name) {
    if (!inflight || inflight.id !== id) return false;
    var input = inflight.input;
    inflight = null;
    // A fetch of a data URL decodes off the page's thread, so a large scan does not stall it.
    return fetch('data:' + mime + ';base64,' + base64)
      .then(function (response) { return response.blob(); })
      .then(function (blob) {
        var file = new File([blob], name, { type: mime });
        var transfer = new DataTransfer();
        transfer.items.add(file);
        input.files = transfer.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
        return true;
      })
      .catch(function () { return false; });
  };

  window.__openNativeFilePicker = function (id) {
    if (!inflight || (id !== null && id !== undefined && id !== inflight.id)) return;
    var input = inflight.input;
    inflight = null;
    if (typeof input.showPicker === 'function') {
      try {
        input.showPicker();
        return;
      } catch (error) {
        // The user activation has lapsed; try a click.
      }
    }
    bypass = true;
    input.click();
  };
})();
