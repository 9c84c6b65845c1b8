// Runs before the game's main(): the saved progress from localStorage into
// the program's /data folder, and the copy back after each frame.
//
// The settings store writes /data/settings.json atomically (a temporary
// file renamed over it); each file that matters is kept as one
// localStorage item, so what the browser keeps is always one whole write.
// A damaged file the store put aside is kept the same way, as on a desktop's
// disk. Bytes are kept as one character each, so nothing is lost in the text.
var throngStorePrefix = 'throng:data/';
var throngKept = /^settings\.json(\.damaged-\d+)?$/;
var throngSeen = {};
var throngWarned = false;

function throngSignature(path) {
  var st = FS.stat(path);
  return st.ino + ':' + st.size + ':' + (st.mtime && st.mtime.getTime ? st.mtime.getTime() : st.mtime);
}

function throngStorage() {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch (e) {
    // Storage turned off (a private window with strict settings).
    return null;
  }
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  var storage = throngStorage();
  if (!storage) {
    console.warn('throng: no localStorage here: progress is kept for this visit only');
    return;
  }
  for (var i = 0; i < storage.length; ++i) {
    var key = storage.key(i);
    if (key.indexOf(throngStorePrefix) !== 0) continue;
    var name = key.slice(throngStorePrefix.length);
    if (!throngKept.test(name)) continue;
    var text = storage.getItem(key);
    var bytes = new Uint8Array(text.length);
    for (var j = 0; j < text.length; ++j) bytes[j] = text.charCodeAt(j) & 255;
    FS.writeFile('/data/' + name, bytes);
    throngSeen[name] = throngSignature('/data/' + name);
  }
});

Module['throngPersist'] = function() {
  var storage = throngStorage();
  if (!storage) return;
  var names = FS.readdir('/data').filter(function(n) { return throngKept.test(n); });
  var present = {};
  names.forEach(function(name) {
    present[name] = true;
    var sig = throngSignature('/data/' + name);
    if (throngSeen[name] === sig) return;
    var bytes = FS.readFile('/data/' + name);
    var text = '';
    for (var i = 0; i < bytes.length; i += 4096)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    try {
      storage.setItem(throngStorePrefix + name, text);
      throngSeen[name] = sig;
    } catch (e) {
      // Full or refused: kept in memory, tried again after the next write.
      if (!throngWarned) console.warn('throng: the browser refused to keep the progress: ' + e);
      throngWarned = true;
    }
  });
  Object.keys(throngSeen).forEach(function(name) {
    if (present[name]) return;
    storage.removeItem(throngStorePrefix + name);
    delete throngSeen[name];
  });
};
