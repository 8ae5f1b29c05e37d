// The run's recording, once a run has ended: downloaded as a file, or shared as a link that replays it
// (link.js); and a recording dropped onto the page, read to be played.
import { SCRIPT_BOUND, SCRIPT_BOUND_TEXT, latin1Bytes, latin1Text } from './bytes.js';
import { download, stamp } from './download.js';
import { encodeRun } from './link.js';

export class Sharing {
  constructor(messages) {
    this.messages = messages;
    this.recording = null;  // the last ended run's: { text, started }
    this.link = null;       // the last link made
  }

  // The recording the game wrote as the run ended.
  keep(bytes, started) {
    this.recording = { text: latin1Text(bytes), started };
  }

  download() {
    if (!this.recording) return;
    download(new Blob([latin1Bytes(this.recording.text)], { type: 'text/plain' }),
             `ri3plus-${stamp(this.recording.started)}.txt`);
  }

  async share() {
    if (!this.recording) return;
    this.link = `${location.origin}${location.pathname}#${await encodeRun(this.recording.text)}`;
    try {
      await navigator.clipboard.writeText(this.link);
      this.messages.say(`The link to this run is copied (${this.link.length} characters). ` +
                        'Whoever opens it watches this run.');
    } catch (error) {
      this.messages.say(`The link to this run (the browser would not copy it):\n${this.link}`);
    }
  }
}

// The text of a dropped file, to be played as an input script; throws an Error that says why it cannot be.
export async function droppedScript(file) {
  if (file.size > SCRIPT_BOUND) throw new Error(`${file.name} is larger than a recording can be (${SCRIPT_BOUND_TEXT}).`);
  return latin1Text(new Uint8Array(await file.arrayBuffer()));
}
