// The run's recording, once a run has ended: downloaded as a file, or shared as a link that replays it
// (link.js); and a recording dropped onto the page, read to be played.
import { SCRIPT_BOUND, SCRIPT_BOUND_TEXT, latin1Bytes, latin1Text } from './bytes.js';
import { download, stamp } from './download.js';
import { encodeRun } from './link.js';
import { pageText } from './texts.js';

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

  share() {
    if (!this.recording) return Promise.resolve();
    const made = encodeRun(this.recording.text).then((fragment) => `${location.origin}${location.pathname}#${fragment}`);
    // Copying is asked for within the click, the link to follow: a browser that lets a page copy only while the
    // click lasts (WebKit) refuses a copy asked for once the link is made.
    let copied;
    try {
      copied = typeof ClipboardItem === 'function' && navigator.clipboard.write
        ? navigator.clipboard.write([new ClipboardItem({
          'text/plain': made.then((link) => new Blob([link], { type: 'text/plain' })),
        })])
        : made.then((link) => navigator.clipboard.writeText(link));
    } catch (error) {
      copied = Promise.reject(error);  // no clipboard at all (a page that is not a secure context)
    }
    copied.catch(() => {});  // looked at below
    return made.then(async (link) => {
      this.link = link;
      try {
        await copied;
        this.messages.say(pageText('linkCopied', { length: link.length }));
      } catch (error) {
        this.messages.say(pageText('linkNotCopied'), { link });
      }
    });
  }
}

// The text of a dropped file, to be played as an input script; throws an Error that says why it cannot be.
export async function droppedScript(file) {
  if (file.size > SCRIPT_BOUND) throw new Error(pageText('droppedTooLarge', { name: file.name, bound: SCRIPT_BOUND_TEXT }));
  return latin1Text(new Uint8Array(await file.arrayBuffer()));
}
