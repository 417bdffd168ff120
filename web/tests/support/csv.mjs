// A CSV reader told its separator and its decimal mark, as a spreadsheet is when it opens a
// file: quoted cells, doubled quotes, CRLF or LF line ends, and a leading byte order mark.
export function parseCsv(text, {separator, decimal}) {
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  const body = text.startsWith('\ufeff') ? text.slice(1) : text;
  for (let at = 0; at < body.length; ++at) {
    const c = body[at];
    if (quoted) {
      if (c === '"' && body[at + 1] === '"') {
        cell += '"';
        ++at;
      } else if (c === '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === separator) {
      row.push(cell);
      cell = '';
    } else if (c === '\n' || c === '\r') {
      if (c === '\r' && body[at + 1] === '\n') {
        ++at;
      }
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
    } else {
      cell += c;
    }
  }
  if (cell !== '' || row.length > 0) {
    row.push(cell);
    rows.push(row);
  }
  // A cell that is a number written with this decimal mark (and no thousands mark) is read
  // as one, as the spreadsheet reads it.
  const number = new RegExp(`^-?\\d+(\\${decimal}\\d+)?$`);
  return rows.map((cells) => cells.map(
                      (text) => (number.test(text) ? Number(text.replace(decimal, '.')) : text)));
}
