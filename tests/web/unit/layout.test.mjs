// The picture's size and place (web/layout.js), worked out by hand from its rule: crisp at the largest whole
// scale while it fills three quarters of the room, else sharp (whole pixels, then smoothed) filling it, smooth
// below one device pixel a game pixel; fullscreen never keeps the window's scale when it could show more.
import assert from 'node:assert/strict';
import test from 'node:test';
import { bandRows, gamePixel, pictureLayout } from '../../../web/layout.js';

const CASES = [
  { what: 'a desktop: crisp at 2, black round it',
    room: { roomWidth: 1400, roomHeight: 1018 },
    want: { mode: 'crisp', width: 1280, height: 960, left: 60, top: 29, enlarge: 0, windowScale: 2 } },
  { what: 'the same with Fit: sharp, filling the height',
    room: { roomWidth: 1400, roomHeight: 1018, scaling: 'fit' },
    want: { mode: 'sharp', width: 1357, height: 1018, left: 21, top: 0, enlarge: 3 } },
  { what: 'a laptop: 1x would fill too little, so sharp at 1.43',
    room: { roomWidth: 1280, roomHeight: 688 },
    want: { mode: 'sharp', width: 917, height: 688, left: 181, top: 0, enlarge: 2 } },
  { what: 'a room smaller than the picture: smooth',
    room: { roomWidth: 600, roomHeight: 468 },
    want: { mode: 'smooth', width: 600, height: 450, left: 0, top: 9, enlarge: 0 } },
  { what: 'the smallest room of a device pixel a game pixel: crisp at 1',
    room: { roomWidth: 640, roomHeight: 480 },
    want: { mode: 'crisp', width: 640, height: 480, left: 0, top: 0, windowScale: 1 } },
  { what: 'a row less: smooth',
    room: { roomWidth: 640, roomHeight: 479 },
    want: { mode: 'smooth', width: 638, height: 479, left: 1, top: 0 } },
  { what: 'two device pixels a CSS pixel: 320x240 CSS pixels are 640x480 device pixels',
    room: { roomWidth: 320, roomHeight: 240, ratio: 2 },
    want: { mode: 'crisp', width: 640, height: 480, left: 0, top: 0 } },
  { what: 'a phone upright: the whole width, in device pixels, placed in CSS pixels',
    room: { roomWidth: 390, roomHeight: 700, ratio: 3 },
    want: { mode: 'sharp', width: 1170, height: 877, left: 0, top: 611 / 3, enlarge: 2 } },
  { what: 'a window crisp at 1 ...',
    room: { roomWidth: 800, roomHeight: 600 },
    want: { mode: 'crisp', width: 640, height: 480, windowScale: 1 } },
  { what: '... in fullscreen as large: not kept at 1, it fills the screen, and the window\'s scale stays',
    room: { roomWidth: 800, roomHeight: 600, fullscreen: true, windowScale: 1 },
    want: { mode: 'sharp', width: 800, height: 600, windowScale: 1 } },
  { what: 'fullscreen where a larger whole scale fills enough: crisp at it',
    room: { roomWidth: 1400, roomHeight: 1018, fullscreen: true, windowScale: 1 },
    want: { mode: 'crisp', width: 1280, height: 960, windowScale: 1 } },
];

test('the picture in every room', () => {
  for (const { what, room, want } of CASES) {
    const got = pictureLayout(room);
    for (const key of Object.keys(want)) assert.equal(got[key], want[key], `${what}: ${key}`);
  }
});

test('a band of rows and the device rows that show it', () => {
  assert.deepEqual(bandRows(10, 5, 960), { top: 18, bottom: 32 }, 'at 2x, a row either side');
  assert.deepEqual(bandRows(0, 3, 960), { top: 0, bottom: 8 }, 'none above the top');
  assert.deepEqual(bandRows(475, 5, 960), { top: 948, bottom: 960 }, 'none below the bottom');
  assert.deepEqual(bandRows(100, 1, 1018), { top: 209, bottom: 217 }, 'at 2.12x, whole device rows round it');
});

test('the game pixel under a point', () => {
  const rect = { left: 60, top: 29, width: 1280, height: 960 };
  assert.deepEqual(gamePixel(60, 29, rect), [0, 0]);
  assert.deepEqual(gamePixel(60 + 201, 29 + 101, rect), [100, 50]);
  assert.deepEqual(gamePixel(60 + 1279.9, 29 + 959.9, rect), [639, 479]);
  assert.deepEqual(gamePixel(10, 5, rect), [0, 0], 'outside: the nearest edge');
  assert.deepEqual(gamePixel(1400, 1000, rect), [639, 479], 'outside: the nearest edge');
});
