// The game's picture on the page: kept at its own 640x480 in a canvas of its own, and drawn into the shown
// canvas, which has a pixel for each device pixel it covers (layout.js says how many and where). The browser
// only copies it, so crisp stays crisp and sharp is the same on every browser.
import { HEIGHT, WIDTH, bandRows, gamePixel, pictureLayout } from './layout.js';

export class Picture {
  // `canvas`: the canvas shown; `stage`: the room it is laid out in.
  constructor(canvas, stage) {
    this.canvas = canvas;
    this.stage = stage;
    this.context = canvas.getContext('2d', { alpha: false });
    // The game's picture at its own size.
    this.own = document.createElement('canvas');
    this.own.width = WIDTH;
    this.own.height = HEIGHT;
    this.ownContext = this.own.getContext('2d', { alpha: false });
    // Sharp: the picture enlarged by a whole scale past the size shown, then smoothed down to it.
    this.enlarged = document.createElement('canvas');
    this.enlargedContext = this.enlarged.getContext('2d', { alpha: false });
    this.mode = 'crisp';
    this.windowScale = 0;
    this.scaling = 'crisp';
    // Nothing but black on the canvases, as they begin: drawing it again would change no pixel (a draw costs
    // milliseconds of the load, the first picture waiting behind it).
    this.blank = true;
  }

  layout() {
    const ratio = window.devicePixelRatio || 1;
    const room = this.stage.getBoundingClientRect();
    const fullscreen = document.fullscreenElement !== null && document.fullscreenElement !== undefined;
    const l = pictureLayout({ roomWidth: room.width, roomHeight: room.height, ratio, scaling: this.scaling,
                              fullscreen, windowScale: this.windowScale });
    this.mode = l.mode;
    this.windowScale = l.windowScale;
    if (l.enlarge && this.enlarged.width !== WIDTH * l.enlarge) {
      this.enlarged.width = WIDTH * l.enlarge;
      this.enlarged.height = HEIGHT * l.enlarge;
    }
    if (this.canvas.width !== l.width || this.canvas.height !== l.height) {
      this.canvas.width = l.width;
      this.canvas.height = l.height;
    }
    if (!this.blank) this.show();
    // Sized and placed by a transform: layout rounds lengths to 1/64 of a CSS pixel, which at three device
    // pixels a CSS pixel would lose a column; a transform keeps them exact.
    this.canvas.style.width = `${l.width}px`;
    this.canvas.style.height = `${l.height}px`;
    this.canvas.style.transform = `translate(${l.left}px, ${l.top}px) scale(${1 / ratio})`;
  }

  // The game's rows first .. first + rows - 1 from `rgba` (the whole picture's bytes), drawn at once.
  put(rgba, first, rows) {
    this.blank = false;
    this.ownContext.putImageData(new ImageData(rgba, WIDTH, HEIGHT), 0, 0, 0, first, WIDTH, rows);
    this.show(first, rows);
  }

  black() {
    if (this.blank) return;
    this.blank = true;
    this.ownContext.fillStyle = '#000';
    this.ownContext.fillRect(0, 0, WIDTH, HEIGHT);
    this.show();
  }

  // Draws rows first .. first + rows - 1 of the picture again (all of them unless told): the browser's work
  // for a frame grows with what is drawn, and most frames change a few rows.
  show(first = 0, rows = HEIGHT) {
    let source = this.own;
    if (this.mode === 'sharp') {
      // Whole pixels a game pixel: the band enlarges to exactly its own rows.
      const k = this.enlarged.height / HEIGHT;
      this.enlargedContext.imageSmoothingEnabled = false;
      this.enlargedContext.drawImage(this.own, 0, first, WIDTH, rows, 0, first * k, this.enlarged.width, rows * k);
      source = this.enlarged;
    }
    const context = this.context, { width, height } = this.canvas;
    context.imageSmoothingEnabled = this.mode !== 'crisp';
    context.imageSmoothingQuality = this.mode === 'smooth' ? 'high' : 'low';
    if (rows === HEIGHT || this.mode === 'smooth') {
      // Below one device pixel a game pixel each shown pixel blends many rows: no band of its own.
      context.drawImage(source, 0, 0, width, height);
      return;
    }
    // The whole picture drawn as always, but only over the band's device rows: the pixels come out as a
    // whole draw would make them.
    const { top, bottom } = bandRows(first, rows, height);
    context.save();
    context.beginPath();
    context.rect(0, top, width, bottom - top);
    context.clip();
    context.drawImage(source, 0, 0, width, height);
    context.restore();
  }

  // The game pixel under a pointer event.
  pixelAt(event) {
    return gamePixel(event.clientX, event.clientY, this.canvas.getBoundingClientRect());
  }

  dataUrl() {
    return this.own.toDataURL('image/png');
  }

  png() {
    return new Promise((resolve) => this.own.toBlob(resolve, 'image/png'));
  }
}

// A picture the game offers (a script's shot) as a PNG.
export function pngOf(rgba, width, height) {
  const shot = document.createElement('canvas');
  shot.width = width;
  shot.height = height;
  shot.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
  return new Promise((resolve) => shot.toBlob(resolve, 'image/png'));
}
