// The page half of the document scan bridge: one per page, in the page's main frame.
(function () {
  var scanId = 0;
  var inflight = null;
  var bypass = false;
  var bridge = null;
  var queued = [];

  function post(message) {
    if (bridge) bridge.scanDocument(message); else queued.push(message);
  }

  if (window.__dzChannelObjects) {
    window.__dzChannelObjects(function (objects) {
      bridge = objects.scanBridge || null;
      if (!bridge) return;
      bridge.fillScannedFile.connect(function (id, base64, mime, name) {
        var answer;
        try {
          answer = window.__fillScannedFile(id, base64, mime, name);
        } catch (error) {
          answer = Promise.reject(error);
        }
        Promise.resolve(answer).then(function (filled) {
          bridge.fillCompleted(id, filled === false ? false : true);
        }, function () {
          bridge.fillCompleted(id, false);
        });
      });
      queued.splice(0).forEach(post);
    });
  }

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
