// The player's own folder of data files: only the files the game reads, found by name in any letter case, in
// the chosen folder or the one folder inside it that holds them; each read no further than the game reads.
import { pageText } from './texts.js';

// No reader of the game takes more than this from the start of a data file (a text picture, the largest, takes
// 107 KiB): a file is read no further, and the game still sees its whole length.
const FILE_BOUND = 128 * 1024;

// `table`: data.json's, whose names are the files the game reads; without it every picture, text picture and
// font file is taken. Files are the browser's (name, webkitRelativePath, size). Returns { folder, files }, or
// null when no file of the game is there.
export function pickFiles(chosen, table) {
  const needed = table ? new Set(table.files.map((f) => f.name.toUpperCase())) : null;
  const isNeeded = (name) => (needed ? needed.has(name.toUpperCase()) : /\.(SPR|BSP|FNT)$/i.test(name));
  const folders = new Map();  // folder path -> files of the game in it
  for (const file of chosen) {
    const path = file.webkitRelativePath || file.name;
    const folder = path.slice(0, path.lastIndexOf('/') + 1);
    if (!isNeeded(file.name)) continue;
    if (!folders.has(folder)) folders.set(folder, []);
    folders.get(folder).push(file);
  }
  let best = null;
  for (const [folder, files] of folders) {
    const depth = folder.split('/').length;
    if (!best || files.length > best.files.length || (files.length === best.files.length && depth < best.depth))
      best = { folder, files, depth };
  }
  if (!best) return null;
  // Names that differ only in letter case: an exact match wins, as the game's own look-up does.
  const byName = new Map();
  for (const file of best.files) {
    const key = file.name.toUpperCase();
    const exact = table && table.files.some((f) => f.name === file.name);
    if (!byName.has(key) || exact) byName.set(key, file);
  }
  return { folder: best.folder.replace(/\/$/, ''), files: [...byName.values()] };
}

// The files' bytes, [{ name, bytes, size }]; `reading(n)` before the n-th.
export async function readFiles(files, reading) {
  const read = [];
  for (const file of files) {
    reading(read.length + 1);
    try {
      const bytes = new Uint8Array(await file.slice(0, Math.min(file.size, FILE_BOUND)).arrayBuffer());
      read.push({ name: file.name, bytes, size: file.size });
    } catch (error) {
      throw new Error(pageText('fileNotRead', { name: file.name, why: error.message || error.name || error }));
    }
  }
  return read;
}
