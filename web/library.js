// The browser calls of the web backend (linked with --js-library), each
// declared extern "C" where it is used: WebAudio.cpp, WebHapticDevice.cpp,
// WebWindow.cpp and WebMain.cpp. Under Node (the command built for it) there
// is no page: each answers that it has nothing.
mergeInto(LibraryManager.library, {
  // The page's sound output; its rate, 0 when there is none.
  web_audio_open__deps: ['malloc'],
  web_audio_open: function(frames) {
    if (typeof AudioContext === 'undefined' && typeof webkitAudioContext === 'undefined') return 0;
    if (!Module.throngAudio) {
      var Context = typeof AudioContext !== 'undefined' ? AudioContext : webkitAudioContext;
      var context;
      try {
        context = new Context();
      } catch (e) {
        return 0;
      }
      var node = context.createScriptProcessor(frames, 0, 2);
      var buffer = _malloc(frames * 4);
      node.onaudioprocess = function(e) {
        var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
        var n = Math.min(left.length, frames);
        Module['_throng_web_audio_fill'](buffer, n);
        var samples = HEAP16.subarray(buffer >> 1, (buffer >> 1) + 2 * n);
        for (var i = 0; i < n; ++i) {
          left[i] = samples[2 * i] / 32768;
          right[i] = samples[2 * i + 1] / 32768;
        }
      };
      node.connect(context.destination);
      Module.throngAudio = {context: context, node: node};
      // A page's sound may only start from the player's gesture.
      var resume = function() {
        if (context.state !== 'running') context.resume();
      };
      ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, {capture: true});
      });
    }
    return Module.throngAudio.context.sampleRate | 0;
  },

  web_audio_close: function() {
    if (Module.throngAudio) Module.throngAudio.context.suspend();
  },

  web_audio_resume: function() {
    var a = Module.throngAudio;
    if (a && a.context.state === 'suspended' && navigator.userActivation && navigator.userActivation.hasBeenActive)
      a.context.resume();
  },

  // navigator.vibrate, where the browser has it; whether it took the pulse.
  web_vibrate: function(ms) {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
    try {
      return navigator.vibrate(ms) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  web_has_page: function() {
    return (typeof document !== 'undefined' && document.getElementById('canvas')) ? 1 : 0;
  },

  // The page's address asks for each frame to stay readable (tests).
  web_keep_frames: function() {
    return (typeof location !== 'undefined' && /[?&]keep-frames\b/.test(location.search)) ? 1 : 0;
  },

  // A parameter of the page's address, malloc'd; null when absent.
  web_query__deps: ['malloc'],
  web_query: function(name) {
    if (typeof location === 'undefined') return 0;
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
  },

  // What the settings store wrote, into localStorage (web/pre.js).
  web_persist: function() {
    if (Module.throngPersist) Module.throngPersist();
  },

  // Nothing to play: the page says so.
  web_refused: function() {
    if (Module.throngRefused) Module.throngRefused();
  },

  // The first frame is due: the loading bar goes.
  web_ready: function() {
    if (Module.throngReady) Module.throngReady();
  },
});
