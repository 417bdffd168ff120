// The class panel: who the pupil is, the round the class is on (or that none is open), the
// connection, and what happened to the latest run. Where the laboratory sits beside the
// picture the panel heads the laboratory; where it sits below (a phone, a portrait
// screen) the panel goes above the picture, so that the join form, the round's values and
// the run notes are on the first screen.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {element, values, shownValue, plural} = figurinhas.classroom.kit;
  // The layouts in which the laboratory is below the picture (page.css says the same).
  const stacked = matchMedia('(max-width: 60rem), (orientation: portrait)');

  const closedWords = 'A rodada foi fechada pelo professor; suas execuções ficam no seu caderno. ' +
      'Quando ele abrir outra, ela aparece aqui.';
  const waitingWords = 'Aguardando a próxima rodada: quando o professor abrir uma, ela aparece ' +
      'aqui. Enquanto isso, suas execuções ficam no seu caderno.';

  class ClassPanel {
    // actions: {join, cancelRename, rename, otherPupil, useValues}
    constructor(limits, actions) {
      this.join = new figurinhas.classroom.JoinForm(limits, actions.join, actions.cancelRename);
      this.who = element('span', {id: 'classroom-who-text'});
      const button = (id, text, action) => {
        const made = element('button', {type: 'button', id}, text);
        made.addEventListener('click', action);
        return made;
      };
      this.whoLine = element('p', {id: 'classroom-who'}, this.who, ' ',
                             button('classroom-change', 'Trocar apelido', actions.rename), ' ',
                             button('classroom-other', 'Sou outro aluno', actions.otherPupil));
      this.roundTitle = element('h3', {id: 'classroom-round-title'});
      this.roundValues = element('dl', {id: 'classroom-values', class: 'classroom-values'});
      this.useValues = button('classroom-use-values', 'Usar os valores da rodada', actions.useValues);
      this.roundState = element('p', {id: 'classroom-closed', class: 'classroom-warning', role: 'status'});
      // The class's guess form goes in here, under the round (its own script fills it).
      this.guess = element('section', {id: 'class-guess'});
      this.guess.hidden = true;
      this.round = element('div', {id: 'classroom-round', 'aria-labelledby': 'classroom-round-title'},
                           this.roundTitle, this.roundValues,
                           element('div', {class: 'actions'}, this.useValues), this.roundState,
                           this.guess);
      this.connection = element('p', {id: 'classroom-connection', role: 'status'});
      this.note = element('p', {id: 'classroom-note', role: 'status'});
      this.note.hidden = true;
      this.section = element(
          'section', {id: 'classroom', 'aria-labelledby': 'classroom-title'},
          element('h2', {id: 'classroom-title'}, 'Turma'), this.join.form, this.whoLine,
          this.round, this.connection, this.note);
    }

    attach() {
      document.head.append(element('link', {rel: 'stylesheet', href: 'classroom-client.css'}));
      const place = () => {
        if (stacked.matches) {
          const picture = document.getElementById('picture');
          picture.parentElement.insertBefore(this.section, picture);
        } else {
          figurinhas.lab.addPanel(this.section);
        }
      };
      place();
      stacked.addEventListener('change', place);
    }

    askToJoin(details) {
      this.join.show(details);
      this.whoLine.hidden = true;
    }

    joined({nickname, code}) {
      this.join.hide();
      this.whoLine.hidden = false;
      this.who.textContent = `Você é ${nickname} na turma ${code}.`;
    }

    // The open round, or null; `closed`: a round this page followed has just closed.
    showRound(round, closed) {
      const open = round?.open === true;
      this.roundTitle.textContent = open ? `Rodada ${round.id}: digite estes valores na imagem` :
                                           'Nenhuma rodada aberta';
      this.roundValues.replaceChildren(...(open ? values : []).map(({key, label}) => element(
          'div', {}, element('dt', {}, label), element('dd', {}, shownValue(key, round[key])))));
      this.roundValues.hidden = !open;
      this.useValues.hidden = !open;
      this.roundState.hidden = open;
      this.roundState.textContent = closed ? closedWords : waitingWords;
    }

    showConnection(online, pending, sent) {
      const total = plural(sent, 'execução enviada', 'execuções enviadas');
      const waiting = plural(pending, 'envio espera', 'envios esperam');
      const later = pending === 1 ? 'será enviado' : 'serão enviados';
      this.connection.classList.toggle('classroom-warning', !online);
      if (online) {
        this.connection.textContent =
            `Conectado à turma: ${total} desta página${pending > 0 ? `; ${waiting}` : ''}.`;
      } else {
        this.connection.textContent = 'Sem conexão com o servidor da turma. ' +
            (pending > 0 ? `${waiting} aqui e ${later} quando ele voltar; nada se perde.` :
                           'As próximas execuções esperam aqui até ele voltar.');
      }
    }

    say(text) {
      this.note.textContent = this.note.textContent === text ? `${text}\u00a0` : text;
      this.note.hidden = false;
    }
  }

  figurinhas.classroom.ClassPanel = ClassPanel;
}
