// The settings folder (/persist) lives in the browser's storage (IndexedDB through IDBFS).
// Before main runs, the stored files are copied in. Afterwards every change to a file there
// marks the folder dirty, and a sync at most kPersistPeriodMs later copies it out; hiding or
// leaving the page syncs at once. What a reload can lose is in docs/web.md.
var kPersistPeriodMs = 100;
var persistState = { dirty: false, syncing: false, syncs: 0, failures: 0 };

function persistNode(target) {
  try {
    if (typeof target === 'number') target = FS.getStream(target);
    if (target && typeof target === 'object' && target.node) return target.path && target.node;
    if (typeof target === 'string') return FS.lookupPath(target).node;
  } catch (e) {}
  return null;
}

function persistInside(target) {
  var path = typeof target === 'string' ? target : (persistNode(target) && FS.getPath(persistNode(target)));
  return typeof path === 'string' && path.indexOf('/persist/') === 0;
}

// IDBFS copies a file only when its time stamp changed since the last sync; MEMFS stamps in
// whole milliseconds, so two writes in one millisecond around a sync would look like one. Every
// change moves the stamp forward instead.
function persistWrap(name) {
  var original = FS[name];
  FS[name] = function (target) {
    var inside = persistInside(target);
    var node = inside ? persistNode(target) : null;
    var before = node ? node.timestamp : 0;
    var result = original.apply(this, arguments);
    if (inside) {
      node = node || persistNode(target);
      if (node) node.timestamp = Math.max(Date.now(), before + 1);
      persistState.dirty = true;
    }
    return result;
  };
}

function persistSync() {
  if (persistState.syncing || !persistState.dirty) return;
  persistState.dirty = false;
  persistState.syncing = true;
  FS.syncfs(false, function (err) {
    persistState.syncing = false;
    if (err) {
      persistState.dirty = true;  // tried again on the next tick
      persistState.failures++;
      console.warn('wobble: the settings could not be saved in the browser: ' + err);
      return;
    }
    persistState.syncs++;
  });
}

// True while a change has not reached the browser's storage yet.
Module.wobbleUnsaved = function () { return persistState.dirty || persistState.syncing; };

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('persist');
  FS.syncfs(true, function (err) {
    if (err) console.warn('wobble: the saved settings could not be read: ' + err);
    // Deletions and renames change the folder; the unlink and rename of a node outside it do not.
    ['write', 'truncate', 'ftruncate', 'unlink', 'rename'].forEach(persistWrap);
    setInterval(persistSync, kPersistPeriodMs);
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') persistSync();
    });
    window.addEventListener('pagehide', persistSync);
    removeRunDependency('persist');
  });
});
