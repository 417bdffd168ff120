// The form a pupil joins the class with: a nickname and the class code (already there when
// the page was opened from the QR code's address, ?turma=CODE). The nickname and the code
// are checked here by the server's own rules first, so that the pupil hears them before
// asking; the same form, with a cancel, changes this pupil's nickname.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const {element, codeInAddress} = figurinhas.classroom.kit;

  // The nickname rules the server applies: trimmed, single spaces, composed (NFC), 1 to
  // `longest` characters, none invisible.
  function nicknameRefusal(typed, longest) {
    if (/[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Co}\p{Cn}]/u.test(typed)) {
      return 'O apelido não pode ter caracteres invisíveis ou de controle.';
    }
    const shown = typed.trim().replace(/\s+/gu, ' ').normalize('NFC');
    if (shown === '') {
      return 'O apelido não pode ficar em branco.';
    }
    return [...shown].length > longest ? `O apelido pode ter no máximo ${longest} caracteres.` : '';
  }

  const joinWords = 'Escolha um apelido (não precisa ser o seu nome) e digite o código da turma ' +
      'que está no quadro.';
  const renameWords = 'Escolha o seu novo apelido: as suas execuções continuam suas. Se você é ' +
      'outra pessoa, use “Sou outro aluno”.';

  class JoinForm {
    // onJoin({nickname, code}) once both pass the rules; onCancel() leaves a change of name.
    constructor(limits, onJoin, onCancel) {
      this.limits = limits;
      // Room for accents typed as separate marks; the rules count composed characters.
      this.nickname = element('input', {
        id: 'classroom-nickname', maxlength: String(4 * limits.nicknameLength),
        autocomplete: 'nickname', 'aria-describedby': 'classroom-join-refusal', required: '',
      });
      this.code = element('input', {
        id: 'classroom-code', maxlength: String(limits.codeLength), autocomplete: 'off',
        autocapitalize: 'characters', spellcheck: 'false',
        'aria-describedby': 'classroom-join-refusal', required: '',
      });
      this.words = element('p', {id: 'classroom-join-words'});
      this.refusal = element('p', {id: 'classroom-join-refusal', class: 'refusal', role: 'alert'});
      this.refusal.hidden = true;
      this.button = element('button', {type: 'submit', id: 'classroom-join-button'});
      this.cancel = element('button', {type: 'button', id: 'classroom-join-cancel'}, 'Cancelar');
      this.cancel.addEventListener('click', onCancel);
      this.codeField = element('div', {class: 'field'},
                               element('label', {for: 'classroom-code'}, 'Código da turma'), this.code);
      this.form = element(
          'form', {id: 'classroom-join', novalidate: ''}, this.words,
          element('div', {class: 'fields'},
                  element('div', {class: 'field'},
                          element('label', {for: 'classroom-nickname'}, 'Apelido'), this.nickname),
                  this.codeField),
          this.refusal, element('div', {class: 'actions'}, this.button, this.cancel));
      this.form.addEventListener('submit', (event) => {
        event.preventDefault();
        this.#submit(onJoin);
      });
    }

    // The form to join (renaming: to change this pupil's nickname), with a refusal to say.
    show({nickname = '', code = '', renaming = false, refusal = ''} = {}) {
      this.form.hidden = false;
      this.renaming = renaming;
      this.words.textContent = renaming ? renameWords : joinWords;
      this.button.textContent = renaming ? 'Trocar apelido' : 'Entrar na turma';
      this.cancel.hidden = !renaming;
      this.codeField.hidden = renaming;
      this.nickname.value = nickname;
      this.code.value = renaming ? code : codeInAddress() ?? code;
      this.refuse(refusal);
      (this.nickname.value && !this.code.value ? this.code : this.nickname).focus({preventScroll: true});
    }

    hide() {
      this.form.hidden = true;
    }

    refuse(text, field = this.code) {
      this.refusal.textContent = text;
      this.refusal.hidden = text === '';
      field.setAttribute('aria-invalid', String(text !== ''));
    }

    #submit(onJoin) {
      const nickname = this.nickname.value.trim();
      const code = this.code.value.trim().toUpperCase();
      const refusal = nicknameRefusal(nickname, this.limits.nicknameLength);
      if (refusal) {
        this.refuse(refusal, this.nickname);
        this.nickname.focus();
        return;
      }
      const {codeLength} = this.limits;
      if (!new RegExp(`^[A-Z0-9]{${codeLength}}$`).test(code)) {
        this.refuse(`O código da turma tem ${codeLength} letras e algarismos: veja-o no quadro.`);
        this.code.focus();
        return;
      }
      onJoin({nickname, code});
    }
  }

  figurinhas.classroom.JoinForm = JoinForm;
}
