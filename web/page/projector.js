// Modo projetor: the picture as large as the screen allows, the laboratory below it in type
// that reads from the back of a classroom (page.css, html.projector). The button switches it;
// ?projetor in the address starts the page in it.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const toggle = document.getElementById('projector-toggle');
  function project(on) {
    document.documentElement.classList.toggle('projector', on);
    toggle.setAttribute('aria-pressed', String(on));
  }
  toggle.addEventListener('click', () => project(toggle.getAttribute('aria-pressed') !== 'true'));
  project(new URLSearchParams(location.search).has('projetor'));
}
