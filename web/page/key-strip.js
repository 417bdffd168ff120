// The keys on the screen, for a phone or a tablet (and for anyone who asks for them): each
// button sends the picture the very key events the keyboard sends (page.js takes them as
// it takes typed keys), so the program, and what it draws, cannot tell them apart. A tap on
// the title screen leaves it, as a key would.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {canvas, state} = figurinhas.page;
  const screen = () => figurinhas.page.screen?.();
  const strip = document.getElementById('key-strip');
  const toggle = document.getElementById('key-strip-toggle');

  // One button per key: its label, what a screen reader says, and the keyboard's event.
  const keys = [
    ...'1234567890'.split('').map((digit) => ({label: digit, code: `Digit${digit}`, key: digit})),
    {label: '←', name: 'Seta para a esquerda', code: 'ArrowLeft', key: 'ArrowLeft'},
    {label: '→', name: 'Seta para a direita', code: 'ArrowRight', key: 'ArrowRight'},
    {label: 'Espaço', code: 'Space', key: ' ', wide: true},
    {label: 'Enter', code: 'Enter', key: 'Enter', wide: true},
    {label: 'Esc', code: 'Escape', key: 'Escape'},
    {label: 'Recomeçar', name: 'Recomeçar (F1)', code: 'F1', key: 'F1', wide: true},
  ];

  // keydown then keyup on the picture, as a key pressed and let go.
  function press({code, key}) {
    for (const type of ['keydown', 'keyup']) {
      canvas.dispatchEvent(
          new KeyboardEvent(type, {code, key, bubbles: true, cancelable: true, composed: true}));
    }
  }

  // For another concern that types into the picture as a pupil would (the class panel).
  figurinhas.page.press = press;

  for (const key of keys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = key.label;
    button.dataset.code = key.code;
    button.classList.toggle('wide', key.wide === true);
    if (key.name) {
      button.setAttribute('aria-label', key.name);
    }
    button.addEventListener('click', () => press(key));
    strip.append(button);
  }

  function show(shown) {
    strip.hidden = !shown;
    toggle.setAttribute('aria-pressed', String(shown));
  }
  toggle.addEventListener('click', () => show(strip.hidden));
  const touch = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  show(touch);

  // On the title screen a tap on the picture is the key that leaves it (a mouse's click
  // only gives the picture the keyboard).
  canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'mouse' && !state.ended && screen() === 'title') {
      press({code: 'Space', key: ' '});
    }
  });
}
