// "Usar os valores da rodada": the round's five values typed into the picture's form, key by
// key, as the pupil would type them (Left to the first field, then for each field Space, its
// digits and Right), so that the program's own form takes and checks them. Typing them by
// hand still works the same.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {values} = figurinhas.classroom.kit;
  const page = figurinhas.page;
  const key = (code, typed) => ({code, key: typed});
  const left = key('ArrowLeft', 'ArrowLeft');
  const right = key('ArrowRight', 'ArrowRight');
  const space = key('Space', ' ');
  const digit = (d) => key(`Digit${d}`, d);

  // The keys that put the round's values into the form, from whichever field is selected.
  function keysFor(round) {
    const typed = values.flatMap(({key: name}) => [
      space, ...String(round[name]).split('').map(digit), right,
    ]);
    return [...values.map(() => left), ...typed];
  }

  // The program takes a key when it waits for one: each key goes once it waits again (an
  // arrow that came while it was still busy with a digit would be dropped, as typed).
  const waiting = [];
  page.on('idle', () => waiting.splice(0).forEach((resume) => resume()));
  const nextWait = () => new Promise((resume) => waiting.push(resume));
  let typing = false;

  // Types the values; resolves with '' when done, or why it cannot be done now.
  async function typeRoundValues(round) {
    if (page.state.ended) {
      return 'o programa terminou: toque na imagem para começar de novo e tente outra vez';
    }
    const screen = page.state.ready ? page.screen?.() : 'none';
    // The title and the closing screen each lead to the form by a key of their own.
    const before = {title: [space], closing: [key('Enter', 'Enter')], form: []}[screen];
    if (before === undefined) {
      return 'a imagem ainda não mostra o formulário';
    }
    if (typing || !page.state.idle || page.state.queued > 0) {
      return 'espere a execução terminar e toque de novo';
    }
    typing = true;
    try {
      for (const pressed of [...before, ...keysFor(round)]) {
        const taken = nextWait();
        page.press(pressed);
        await taken;
        if (page.state.ended) {
          return 'o programa terminou antes de receber todos os valores';
        }
      }
      return '';
    } finally {
      typing = false;
    }
  }

  figurinhas.classroom.typeRoundValues = typeRoundValues;
}
