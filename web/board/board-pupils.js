// The pupils' table of the board: in the order the teacher picks, under their nicknames or,
// with "Ocultar apelidos", as "Aluno 1", "Aluno 2"... (numbered as they first appear on this
// board, so a number stays with its pupil while the board is open), and the count of the
// rows the table's box does not show ("e mais 12 alunos").
'use strict';

// A block of its own: its names stay out of the page's.
{
  const board = figurinhas.board;
  const whole = new Intl.NumberFormat('pt-BR');

  class PupilNames {
    #numbers = new Map();

    number(pupil) {
      if (!this.#numbers.has(pupil.pupil)) {
        this.#numbers.set(pupil.pupil, this.#numbers.size + 1);
      }
      return this.#numbers.get(pupil.pupil);
    }

    // Every pupil numbered in the server's order before any is shown.
    meet(pupils) {
      pupils.forEach((pupil) => this.number(pupil));
    }

    shown(pupil, hidden) {
      return hidden ? `Aluno ${this.number(pupil)}` : String(pupil.nickname);
    }
  }

  const byName = (names, hidden) => (a, b) => (hidden ?
      names.number(a) - names.number(b) :
      String(a.nickname).localeCompare(String(b.nickname), 'pt-BR', {sensitivity: 'base'}));
  const meanOf = (pupil) => (Number.isFinite(pupil.meanPacks) ? pupil.meanPacks : Infinity);
  const orders = {
    name: () => 0,
    runs: (a, b) => b.runs - a.runs,
    mean: (a, b) => meanOf(a) - meanOf(b),
  };

  // The pupils in the order picked (name, runs or mean), ties by the names shown.
  function pupilsInOrder(pupils, order, names, hidden) {
    const first = orders[order] ?? orders.name;
    const then = byName(names, hidden);
    return [...pupils].sort((a, b) => first(a, b) || then(a, b));
  }

  // The rows of the box's table below what the box shows.
  function rowsBelow(box) {
    const bottom = box.getBoundingClientRect().bottom;
    return [...box.querySelectorAll('tbody tr')].filter(
        (row) => row.getBoundingClientRect().bottom > bottom + 1).length;
  }

  const moreText = (n) => (n === 0 ? '' : `e mais ${whole.format(n)} ${n === 1 ? 'aluno' : 'alunos'}`);

  Object.assign(board, {PupilNames, pupilsInOrder, rowsBelow, moreText});
}
