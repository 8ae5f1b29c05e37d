// The picture's size and place, in whole device pixels, and the pointer's way back to the game's pixels: the
// arithmetic alone (picture.js draws by it), so that it is tested without a browser.
//
// Crisp: the largest whole scale, each game pixel a square of device pixels, when it fills enough of the room;
// otherwise (and always with Fit) "sharp": enlarged by whole pixels past the size wanted, then smoothed down to
// fill the room, so that no row or column is ever dropped. Below one device pixel a game pixel it is
// smoothed. Fullscreen always shows the picture larger than the window did.

export const WIDTH = 640, HEIGHT = 480;
// A whole scale is kept while it fills at least this share of the room; else the picture fills it.
export const CRISP_FILL = 0.75;

// room: the room's size in CSS pixels; ratio: device pixels a CSS pixel; scaling: 'crisp' or 'fit';
// windowScale: the scale the picture had outside fullscreen (0 before any), device pixels a game pixel.
// Returns the picture's size in device pixels, its place in CSS pixels from the room's corner, how it is drawn
// ('crisp', 'sharp' or 'smooth'), the whole scale a sharp picture is enlarged by first, and the window's scale
// from now on.
export function pictureLayout({ roomWidth, roomHeight, ratio = 1, scaling = 'crisp', fullscreen = false,
                                windowScale = 0 }) {
  const deviceWidth = Math.max(Math.floor(roomWidth * ratio), 1);
  const deviceHeight = Math.max(Math.floor(roomHeight * ratio), 1);
  const fit = Math.min(deviceWidth / WIDTH, deviceHeight / HEIGHT);
  const whole = Math.floor(fit);
  let crisp = scaling === 'crisp' && whole >= 1 && whole / fit >= CRISP_FILL;
  if (crisp && fullscreen && whole <= windowScale && fit > windowScale) crisp = false;
  // The side that fills the room fills it to its last pixel: 480 * (1018 / 480) is 1017.9999999999999.
  const scaled = (side) => Math.max(Math.floor(side * fit + 1e-9), 1);
  const width = crisp ? WIDTH * whole : scaled(WIDTH);
  const height = crisp ? HEIGHT * whole : scaled(HEIGHT);
  const mode = crisp ? 'crisp' : fit < 1 ? 'smooth' : 'sharp';
  return {
    width, height, mode,
    left: Math.floor((deviceWidth - width) / 2) / ratio,
    top: Math.floor((deviceHeight - height) / 2) / ratio,
    enlarge: mode === 'sharp' ? Math.ceil(fit) : 0,
    windowScale: fullscreen ? windowScale : crisp ? whole : fit,
  };
}

// The device rows of a canvas `canvasHeight` high that show picture rows first .. first + rows - 1, with a row
// of the picture either side (which smoothing blends in).
export function bandRows(first, rows, canvasHeight) {
  const scale = canvasHeight / HEIGHT;
  return {
    top: Math.max(Math.floor((first - 1) * scale), 0),
    bottom: Math.min(Math.ceil((first + rows + 1) * scale), canvasHeight),
  };
}

// The game pixel under a point of the page (CSS pixels), the picture shown in `rect`; a point outside is
// taken to the nearest edge.
export function gamePixel(clientX, clientY, rect) {
  const x = Math.floor((clientX - rect.left) * WIDTH / rect.width);
  const y = Math.floor((clientY - rect.top) * HEIGHT / rect.height);
  return [Math.min(Math.max(x, 0), WIDTH - 1), Math.min(Math.max(y, 0), HEIGHT - 1)];
}
