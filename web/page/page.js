// The page around the program: keys typed on the canvas go to the program, its pictures
// come onto the canvas, and figurinhasTest.page holds the state the browser tests wait on.
//
// A run that ends on the picture is told once, as the event 'figurinhas:run' on document,
// for whoever follows the runs (the laboratory's record, the text mirror, the class panel):
//   detail.report       the run's report as the program printed it: the five values
//                       (albumSize, packSize, gluedCount, packLimit, packPrice in
//                       hundredths) and the results (packsBought, totalCost, newCount,
//                       repeatedCount, missingCount, albumComplete)
//   detail.replayState  the generator's state the run began from (64 hex digits), which
//                       replays it; null when the program gave none
//
// figurinhas.page lets the page's other scripts (the key strip, the text mirror) follow the
// pictures and the program's pauses. Module is the program's own name for this side of it:
// its C++ (src/platform/web/BrowserPage.cpp) calls the functions given there.
'use strict';

// A block of its own, so that no name clashes with the program's script.
{
  const canvas = document.getElementById('page');
  const hint = document.getElementById('hint');
  const endedPanel = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const restartButton = document.getElementById('restart');
  const context = canvas.getContext('2d', {willReadFrequently: true});
  const picture = context.createImageData(canvas.width, canvas.height);
  const query = new URLSearchParams(location.search);

  // idle: the program waits for a key with nothing pending; pollPoints: how far it has come
  // at its last pause; keyTakenAt: the poll point at which it took the last key typed;
  // queued: keys typed and not yet taken.
  const state = {
    ready: false,
    idle: false,
    ended: false,
    status: null,
    output: [],
    pollPoints: 0,
    keyTakenAt: 0,
    queued: 0,
  };
  figurinhasTest.page = state;
  const errors = [];
  const typed = [];

  // Listeners of the page's other scripts: idle(), taken(key code, as takeKey gives it),
  // ended(message); picture() is the page the program showed last.
  const listeners = {idle: [], taken: [], ended: []};
  const tell = (kind, ...args) => listeners[kind].forEach((listener) => listener(...args));
  const pageHooks = figurinhas.page;
  pageHooks.canvas = canvas;
  pageHooks.state = state;
  pageHooks.picture = () => picture.data;
  pageHooks.on = (kind, listener) => listeners[kind].push(listener);
  // Gives the picture the keyboard (as a click on it does).
  pageHooks.focus = () => canvas.focus();
  // From now on each run begins from the generator state deal() gives (64 hex digits, or
  // '' for none): a class server's, so that no page picks its runs. A ?seed= in the address
  // is the pupil's choice and keeps the program's own generator.
  let dealState = () => '';
  pageHooks.dealStatesWith = (deal) => {
    dealState = deal;
  };

  // Keys map by position, as in the window: a key's code whatever Shift says. A key without
  // a character is queued as 65536 + its scan code (BrowserPage.cpp).
  const extended = 65536;
  pageHooks.f1 = extended + 59;
  // Tab is not among them: it moves the keyboard out of the picture, as on any page (the
  // program drops it on the form, and on the title it would leave the screen unasked).
  const keyCodes = {
    Enter: 13,
    NumpadEnter: 13,
    Escape: 27,
    Space: 32,
    Backspace: 8,
    F11: extended + 133,
    F12: extended + 134,
    ArrowUp: extended + 72,
    ArrowLeft: extended + 75,
    ArrowRight: extended + 77,
    ArrowDown: extended + 80,
    // The keypad's 8, 4, 6 and 2 are the arrows.
    Numpad8: extended + 72,
    Numpad4: extended + 75,
    Numpad6: extended + 77,
    Numpad2: extended + 80,
  };
  for (let n = 0; n <= 9; ++n) {
    keyCodes['Digit' + n] = 48 + n;
  }
  for (let n = 1; n <= 10; ++n) {
    keyCodes['F' + n] = extended + 58 + n;
  }
  for (const letter of 'abcdefghijklmnopqrstuvwxyz') {
    keyCodes['Key' + letter.toUpperCase()] = letter.charCodeAt(0);
  }
  // Punctuation and the keypad's operators: the character of the key without Shift.
  const characters = {
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    IntlBackslash: '\\', IntlRo: '/', Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',',
    Period: '.', Slash: '/', NumpadDivide: '/', NumpadMultiply: '*', NumpadSubtract: '-',
    NumpadAdd: '+', NumpadEqual: '=', NumpadComma: ',',
  };
  for (const [code, character] of Object.entries(characters)) {
    keyCodes[code] = character.charCodeAt(0);
  }
  // The keypad's other digits and its point type when the keyboard gives their character
  // (Num Lock on); otherwise they are Home, Page Up, the middle key, End, Page Down, Insert
  // and Delete, keys without one.
  const numLockKeys = {
    Numpad7: ['7', 71], Numpad9: ['9', 73], Numpad5: ['5', 76], Numpad1: ['1', 79],
    Numpad3: ['3', 81], Numpad0: ['0', 82], NumpadDecimal: ['.', 83],
  };
  function keyCode(event) {
    const numLockKey = numLockKeys[event.code];
    if (numLockKey === undefined) {
      return keyCodes[event.code];
    }
    const [character, scan] = numLockKey;
    return event.key?.length === 1 ? character.charCodeAt(0) : extended + scan;
  }
  // Reload, full screen and the developer tools stay the browser's as well.
  const sharedWithBrowser = new Set(['F5', 'F11', 'F12']);

  // A browser may refuse full screen (no user gesture, a frame); the picture simply stays.
  function toggleFullScreen() {
    const change =
        document.fullscreenElement ? document.exitFullscreen() : canvas.requestFullscreen?.();
    change?.catch(() => {});
  }

  // Once the program has ended, Enter or a tap on the picture starts it again.
  const startAgain = () => location.reload();

  canvas.addEventListener('keydown', (event) => {
    if (state.ended && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      event.preventDefault();
      startAgain();
      return;
    }
    if (state.ended || event.ctrlKey || event.metaKey) {
      return;
    }
    if (event.altKey) {
      // Alt+Enter is the display's own key, as in the window; it never reaches the program.
      if (event.code === 'Enter' || event.code === 'NumpadEnter') {
        event.preventDefault();
        toggleFullScreen();
      }
      return;
    }
    const key = keyCode(event);
    if (key === undefined) {
      return;
    }
    if (!sharedWithBrowser.has(event.code)) {
      event.preventDefault();
    }
    typed.push(key);
    state.queued = typed.length;
    state.idle = false;
  });

  function showHint() {
    hint.hidden = state.ended || (state.ready && document.activeElement === canvas);
  }
  canvas.addEventListener('focus', showHint);
  canvas.addEventListener('blur', showHint);
  canvas.addEventListener('click', () => canvas.focus());
  endedPanel.addEventListener('click', startAgain);
  restartButton.addEventListener('click', (event) => {
    event.stopPropagation();
    startAgain();
  });

  function showEnd(message) {
    state.ended = true;
    state.idle = false;
    endedText.textContent = message;
    endedPanel.hidden = false;
    showHint();
    restartButton.focus();
    tell('ended', message);
  }

  function programArguments() {
    const args = [];
    for (const name of ['speed', 'seed']) {
      if (query.has(name)) {
        args.push('--' + name, query.get(name));
      }
    }
    if (query.has('report')) {
      args.push('--report');
    }
    return args;
  }

  window.Module = {
    arguments: programArguments(),
    print(line) {
      state.output.push(line);
      console.log(line);
    },
    printErr(line) {
      errors.push(line);
      console.error(line);
    },
    showPicture(rgba) {
      picture.data.set(rgba);
      context.putImageData(picture, 0, 0);
    },
    takeKey(pollPoint) {
      if (typed.length === 0) {
        return -1;
      }
      state.keyTakenAt = pollPoint;
      const key = typed.shift();
      state.queued = typed.length;
      tell('taken', key);
      return key;
    },
    showProgress(pollPoint) {
      state.pollPoints = pollPoint;
    },
    setIdle(idle) {
      state.idle = idle;
      if (idle) {
        tell('idle');
      }
    },
    dealtState() {
      return query.has('seed') ? '' : dealState() ?? '';
    },
    runReported(line) {
      const {replayState = null, ...report} = JSON.parse(line);
      document.dispatchEvent(new CustomEvent('figurinhas:run', {detail: {report, replayState}}));
    },
    programEnded(status) {
      state.status = status;
      showEnd(status === 0 ? 'O programa terminou.' : 'O programa parou: ' + errors.join(' '));
    },
    onRuntimeInitialized() {
      state.ready = true;
      hint.textContent = 'Clique ou toque na imagem para usar o teclado.';
      showHint();
    },
    onAbort(what) {
      state.status = -1;
      showEnd('O programa parou: ' + (errors.join(' ') || what));
    },
  };

  canvas.focus();
}
