// The page around the game: the loading bar, the messages, the game's files
// kept in IndexedDB, and a recording to replay (?replay=URL). The game itself
// is the emscripten build (index.js, index.wasm, index.data).
/* global ENV, FS, IDBFS, addRunDependency, removeRunDependency */
'use strict';

var Module = (function () {
  var params = new URLSearchParams(window.location.search);
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var percent = document.getElementById('percent');
  var message = document.getElementById('message');
  // The player's folders (settings, high scores): kept in the browser.
  var home = '/home/web_user';

  function showMessage(text) {
    loading.hidden = true;
    message.textContent = text;
    message.hidden = false;
  }

  var args = ['--data-dir', '/data', '--scale', '1'];
  var replay = params.get('replay');
  if (replay) {
    args.push('--replay', '/tmp/replay.rec');
    var speed = params.get('speed');
    if (speed !== null && /^[0-9]+(\.[0-9]+)?$/.test(speed)) {
      args.push('--replay-speed', speed);
    }
    if (params.has('headless')) {
      args.push('--headless');
    }
  }

  var keeping = false;
  var keepAgain = false;
  function startKeeping() {
    keeping = true;
    var upTo = module.keepsAsked;
    FS.syncfs(false, function (err) {
      keeping = false;
      if (err) {
        console.warn('The high scores and settings could not be kept: ' + err);
      }
      module.filesKept++;
      module.keptUpTo = upTo;
      if (keepAgain) {
        keepAgain = false;
        startKeeping();
      }
    });
  }
  var module = {
    canvas: canvas,
    arguments: args,
    output: [],   // what the game printed, a line each (a replay's report)
    filesKept: 0,  // copies of the player's folders into IndexedDB finished
    keepsAsked: 0, // saves that asked for a copy
    keptUpTo: 0,   // the saves the last finished copy holds
    ended: false,
    exitCode: null,
    print: function (line) {
      module.output.push(line);
      console.log(line);
    },
    printErr: function (line) {
      console.warn(line);
    },
    setStatus: function (text) {
      // "Downloading data... (done/total)" while the data loads.
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) {
        var p = Math.floor(100 * Number(m[1]) / Number(m[2]));
        fill.style.width = p + '%';
        percent.textContent = 'Loading ' + p + '%';
      } else if (!text) {
        loading.hidden = true;
      }
    },
    preRun: [function () {
      if (params.has('last-frame')) {
        ENV.TUMBAROO_LAST_FRAME = '/tmp/last-frame.pam';  // a test compares its pixels
      }
      FS.mount(IDBFS, {}, home);
      addRunDependency('player-files');
      FS.syncfs(true, function (err) {
        if (err) {
          console.warn('The saved high scores and settings could not be read: ' + err);
        }
        try {
          var settings = FS.readFile(home + '/.config/tumbaroo/settings.ini', { encoding: 'utf8' });
          if (/^\s*scaling\s*=\s*sharp\s*$/m.test(settings)) {
            canvas.classList.add('sharp');
          }
        } catch (e) { /* no settings yet */ }
        removeRunDependency('player-files');
      });
      if (replay) {
        addRunDependency('replay');
        fetch(replay).then(function (r) {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        }).then(function (bytes) {
          FS.writeFile('/tmp/replay.rec', new Uint8Array(bytes));
          removeRunDependency('replay');
        }).catch(function (e) {
          showMessage('The recording ' + replay + ' could not be loaded (' + e.message + ').');
        });
      }
    }],
    // The game has saved a file: its folders go to IndexedDB at once, one
    // copy at a time (a reload during one keeps the copy before it whole).
    keepFiles: function () {
      module.keepsAsked++;
      if (keeping) {
        keepAgain = true;
        return;
      }
      startKeeping();
    },
    onRuntimeInitialized: function () {
      loading.hidden = true;
      canvas.focus();
    },
    onExit: function (code) {
      module.ended = true;
      module.exitCode = code;
      if (!replay) {
        showMessage('The game has ended. Reload the page to play again.');
      }
    },
    onAbort: function (what) {
      if (typeof WebAssembly !== 'object') {
        return;  // the message that says why is already shown
      }
      showMessage('The game stopped because of an error (' + what + '). Reload the page to start again.');
    }
  };

  // Keys and clicks go to the game once it has the page's focus.
  canvas.addEventListener('mousedown', function () { canvas.focus(); });

  // Leaving the page (another tab, the window left) is the game window's
  // loss of focus, which pauses a game; coming back, its return.
  var focused = true;
  function tellFocus(now) {
    if (now === focused || typeof module._tumbaroo_page_focus !== 'function' || module.ended) {
      return;
    }
    focused = now;
    module._tumbaroo_page_focus(now ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { tellFocus(!document.hidden); });
  window.addEventListener('blur', function () { tellFocus(false); });
  window.addEventListener('focus', function () { tellFocus(!document.hidden); });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('This browser cannot run WebAssembly, which the game needs. ' +
                'Any current version of Firefox, Chrome, Edge or Safari can.');
    module.noInitialRun = true;
    module.preRun = [];
    module.instantiateWasm = function () { return {}; };
  } else if (!(window.AudioContext || window.webkitAudioContext)) {
    document.getElementById('keys').insertAdjacentText(
      'afterbegin', 'This browser has no Web Audio: the game plays without sound. ');
  }
  return module;
})();
