// What the page's charts share: an SVG drawn at its own size in CSS pixels (so its text is
// as large as the style sheet says, on a phone as on a projector), redrawn when it resizes
// or a font arrives, with axes of round numbers in pt-BR, a title, a legend, and its
// downloads as SVG and PNG. The smallest text of a chart is the SVG's own font size; the
// colours are its style sheet's custom properties (--chart-bar, --chart-line, ...), written
// into the drawing so that a download looks as the page does.
'use strict';

// A block of its own: its names stay out of the page's.
{
  const svgNs = 'http://www.w3.org/2000/svg';

  const colours = {
    back: '#000000', text: '#eeeeee', axis: '#aaaaaa', grid: '#333344', bar: '#5555ff',
    line: '#ffff55', trail: '#55ffff', band: '#55ffff', guess: '#ff55ff',
  };

  // An SVG element with its attributes.
  function shape(name, attributes = {}, text = null) {
    const element = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) {
      element.setAttribute(key, String(value));
    }
    if (text !== null) {
      element.textContent = text;
    }
    return element;
  }

  // Round steps for an axis from lo to hi with at most `most` ticks: 1, 2, 2,5 or 5 times a
  // power of ten; the ticks are the step's multiples inside [lo, hi].
  function roundTicks(lo, hi, most) {
    const span = Math.max(hi - lo, Number.EPSILON);
    const rough = span / Math.max(most, 1);
    const power = 10 ** Math.floor(Math.log10(rough));
    const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((s) => s >= rough) ?? 10 * power;
    const ticks = [];
    for (let k = Math.ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k) {
      ticks.push(Number((k * step).toPrecision(12)));
    }
    return {step, ticks};
  }

  // The decimals a step's multiples need: 2,5 needs one, 0,25 two.
  const decimalsOf = (step) => {
    for (let places = 0; places < 8; ++places) {
      if (Math.abs(Math.round(step * 10 ** places) - step * 10 ** places) < 1e-6) {
        return places;
      }
    }
    return 8;
  };
  const numberFormat = (places) => new Intl.NumberFormat(
      'pt-BR', {minimumFractionDigits: places, maximumFractionDigits: places});

  // What a drawing needs to know about its SVG: its size, its type and colours, and a way
  // to measure a text before it is drawn.
  class Drawing {
    constructor(svg) {
      const style = getComputedStyle(svg);
      this.id = svg.id;
      this.width = svg.clientWidth;
      this.height = svg.clientHeight;
      this.font = parseFloat(style.fontSize);
      this.family = style.fontFamily;
      this.colours = Object.fromEntries(Object.entries(colours).map(
          ([name, fallback]) => [name, style.getPropertyValue(`--chart-${name}`).trim() || fallback]));
      this.shapes = [];
      this.measure = document.createElement('canvas').getContext('2d');
    }

    textWidth(text, size = this.font, weight = 'normal') {
      this.measure.font = `${weight} ${size}px ${this.family}`;
      return this.measure.measureText(text).width;
    }

    add(element) {
      this.shapes.push(element);
      return element;
    }

    text(x, y, text, {size = this.font, anchor = 'start', colour = this.colours.text,
                      weight = 'normal', role = 'label'} = {}) {
      return this.add(shape('text', {
        x: x.toFixed(1), y: y.toFixed(1), 'font-size': size, 'text-anchor': anchor, fill: colour,
        'font-weight': weight, 'data-role': role,
      }, text));
    }

    // A title over as many lines as it takes, the words kept whole; returns where it ends.
    title(text, top) {
      const size = Math.round(this.font * 1.15);
      const room = this.width - this.font;
      let line = '';
      let y = top + size;
      for (const word of text.split(' ')) {
        const longer = line ? `${line} ${word}` : word;
        if (line && this.textWidth(longer, size, 'bold') > room) {
          this.text(this.font / 2, y, line, {size, weight: 'bold', role: 'title'});
          line = word;
          y += size * 1.2;
        } else {
          line = longer;
        }
      }
      this.text(this.font / 2, y, line, {size, weight: 'bold', role: 'title'});
      return y + size * 0.4;
    }

    // The legend's entries ({mark(x, y) that draws its sample, text}) in rows that fit;
    // returns where it ends.
    legend(entries, top) {
      const f = this.font;
      const sample = f * 1.6;
      let x = f / 2;
      let y = top + f * 1.2;
      for (const {mark, text} of entries) {
        const wide = sample + f * 0.4 + this.textWidth(text) + f;
        if (x > f / 2 && x + wide > this.width) {
          x = f / 2;
          y += f * 1.35;
        }
        mark(x, y - f * 0.35, sample);
        this.text(x + sample + f * 0.4, y, text, {role: 'legend'});
        x += wide;
      }
      return y + f * 0.5;
    }

    // A horizontal axis's ticks and labels (below the plot) and a vertical axis's (left of
    // it, with grid lines across), in the plot area {left, right, top, bottom}.
    axes(area, xAxis, yAxis) {
      const f = this.font;
      const {left, right, top, bottom} = area;
      for (const value of yAxis.ticks) {
        const y = yAxis.at(value);
        this.add(shape('line', {x1: left, x2: right, y1: y, y2: y, stroke: this.colours.grid,
                                'stroke-width': 1}));
        this.text(left - f * 0.4, y + f * 0.35, yAxis.label(value), {anchor: 'end',
                                                                     colour: this.colours.axis});
      }
      for (const value of xAxis.ticks) {
        const x = xAxis.at(value);
        this.add(shape('line', {x1: x, x2: x, y1: bottom, y2: bottom + f * 0.3,
                                stroke: this.colours.axis, 'stroke-width': 2}));
        this.text(x, bottom + f * 1.25, xAxis.label(value), {anchor: 'middle',
                                                             colour: this.colours.axis});
      }
      this.add(shape('path', {d: `M${left} ${top}V${bottom}H${right}`, fill: 'none',
                              stroke: this.colours.axis, 'stroke-width': 2}));
      this.text((left + right) / 2, bottom + f * 2.5, xAxis.title, {anchor: 'middle',
                                                                   role: 'axis-title'});
      this.text(left - f * 0.4, top - f * 0.5, yAxis.title, {role: 'axis-title'});
    }
  }

  // A chart: draw(drawing, data) fills a Drawing; the chart redraws at every change of size
  // and when fonts arrive, replacing its shapes at once, so nothing flickers.
  class Chart {
    #svg;
    #draw;
    #data = null;

    constructor(svg, draw) {
      this.#svg = svg;
      this.#draw = draw;
      new ResizeObserver(() => this.#redraw()).observe(svg);
      document.fonts?.addEventListener('loadingdone', () => this.#redraw());
    }

    get data() {
      return this.#data;
    }

    show(data) {
      this.#data = data;
      this.#redraw();
    }

    #redraw() {
      const svg = this.#svg;
      if (this.#data === null || svg.clientWidth === 0 || svg.clientHeight === 0) {
        return;
      }
      const drawing = new Drawing(svg);
      // Only the view box: a width or height on the page's SVG would fix its size there.
      svg.setAttribute('viewBox', `0 0 ${drawing.width} ${drawing.height}`);
      drawing.add(shape('rect', {width: drawing.width, height: drawing.height,
                                 fill: drawing.colours.back}));
      this.#draw(drawing, this.#data);
      svg.replaceChildren(...drawing.shapes);
    }
  }

  // The faces of `family` a download carries inside it (an SVG picture loads nothing of its
  // own), read from the page's font files; none when the page cannot read them (opened
  // from a folder).
  async function fontFaces(family) {
    const rules = [...document.styleSheets].flatMap((sheet) => {
      try {
        return [...sheet.cssRules].filter((rule) => rule instanceof CSSFontFaceRule)
            .map((rule) => ({rule, base: sheet.href ?? location.href}));
      } catch {
        return [];
      }
    });
    const faces = [];
    for (const {rule, base} of rules) {
      const name = rule.style.getPropertyValue('font-family').replaceAll('"', '').trim();
      const file = /url\("?([^")]+)"?\)/.exec(rule.style.getPropertyValue('src'))?.[1];
      if (name !== family || !file) {
        continue;
      }
      try {
        const bytes = new Uint8Array(await (await fetch(new URL(file, base))).arrayBuffer());
        let binary = '';
        for (let at = 0; at < bytes.length; at += 0x8000) {
          binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        }
        faces.push(`@font-face{font-family:"${name}";font-weight:${rule.style.getPropertyValue('font-weight')};` +
                   `src:url(data:font/ttf;base64,${btoa(binary)})}`);
      } catch {
        // the download falls back on the machine's fonts
      }
    }
    return faces.join('');
  }

  // The chart as an SVG file's text, its fonts inside.
  async function svgText(svg) {
    const copy = svg.cloneNode(true);
    copy.setAttribute('xmlns', svgNs);
    copy.setAttribute('width', svg.viewBox.baseVal.width);
    copy.setAttribute('height', svg.viewBox.baseVal.height);
    const families = getComputedStyle(svg).fontFamily;
    copy.setAttribute('font-family', families.replaceAll('"', "'"));
    const faces = await fontFaces(families.split(',')[0].replaceAll('"', '').trim());
    if (faces) {
      copy.prepend(shape('style', {}, faces));
    }
    return `<?xml version="1.0" encoding="UTF-8"?>\n${new XMLSerializer().serializeToString(copy)}\n`;
  }

  async function svgBlob(svg) {
    return new Blob([await svgText(svg)], {type: 'image/svg+xml'});
  }

  // The chart as a PNG at twice its size on the page.
  async function pngBlob(svg) {
    const url = URL.createObjectURL(await svgBlob(svg));
    try {
      const picture = new Image();
      picture.src = url;
      await picture.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 2 * svg.clientWidth;
      canvas.height = 2 * svg.clientHeight;
      canvas.getContext('2d').drawImage(picture, 0, 0, canvas.width, canvas.height);
      return await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    } finally {
      URL.revokeObjectURL(url);
    }
  }

  figurinhas.shared.chartKit = {Chart, shape, roundTicks, decimalsOf, numberFormat, svgBlob, pngBlob};
}
