// What the page keeps in the browser's storage, which every tab of the page shares: FACE.DAT as the game last
// wrote it, and the choice of scaling. Storage may be turned off or full: then a value lives as long as the
// page.
const FACE_KEY = 'ri3plus:FACE.DAT';
const SCALING_KEY = 'ri3plus:scaling';

function read(key) {
  try {
    return localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

// Whether it was kept: storage full or turned off, the page still has it, as long as it is open.
function write(key, value) {
  try {
    localStorage.setItem(key, value);
    return true;
  } catch (e) {
    return false;
  }
}

export const storedScaling = () => (read(SCALING_KEY) === 'fit' ? 'fit' : 'crisp');
export const storeScaling = (scaling) => write(SCALING_KEY, scaling);

// FACE.DAT, and the other tabs of the page, to tell the player whose FACE.DAT the storage keeps.
// `changedByOther(text)` is called when another tab writes it (or clears it: null).
export class FaceDatStore {
  constructor(changedByOther) {
    this.text = read(FACE_KEY);
    this.otherTabs = new Set();
    const tabId = Math.random().toString(36).slice(2);
    const tabs = typeof BroadcastChannel === 'function' ? new BroadcastChannel('ri3plus') : null;
    if (tabs) {
      tabs.onmessage = ({ data }) => {
        if (!data || data.from === tabId) return;
        if (data.kind === 'hello') tabs.postMessage({ kind: 'here', from: tabId });
        if (data.kind === 'bye') this.otherTabs.delete(data.from);
        else this.otherTabs.add(data.from);
      };
      tabs.postMessage({ kind: 'hello', from: tabId });
      window.addEventListener('pagehide', () => tabs.postMessage({ kind: 'bye', from: tabId }));
    }
    window.addEventListener('storage', (event) => {
      if (event.key !== FACE_KEY) return;
      this.text = event.newValue;
      changedByOther(this.text);
    });
  }

  // Keeps `text`: { kept (false: only as long as the page is open), replacedOther (it replaced one that
  // another open tab may have written) }.
  keep(text) {
    const replaced = read(FACE_KEY);
    this.text = text;
    const kept = write(FACE_KEY, text);
    return { kept, replacedOther: kept && this.otherTabs.size > 0 && replaced !== null && replaced !== text };
  }
}
