// The page's one namespace. Each concern's scripts put what they offer the others under its
// own name: figurinhas.page (the picture), figurinhas.lab (the laboratory),
// figurinhas.classroom (the class panel), figurinhas.board (the teacher's board, on its own
// page) and figurinhas.shared (what more than one uses).
// What the browser tests wait on is under figurinhasTest, which no script of the page reads.
// The scripts are classic ones (web/README.md says why), each a block of its own, so that
// these two are the only names they share; Module is the program's own (page/page.js).
'use strict';

globalThis.figurinhas = {page: {}, lab: {}, classroom: {}, board: {}, shared: {}};
globalThis.figurinhasTest = {};
