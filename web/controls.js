// The bar's controls, in one table: for each button of index.html's bar (by its id), when it is shown, what
// it says while the page is as `facts` tells, and what it does. The bar follows the facts at every change of
// the run's state and of what the page has (a FACE.DAT, a recording, a video being made).
//
// facts: { state (run_state.js), playable (the game's code and data are loaded), scaling ('crisp' or 'fit'),
// faceDat, recording (the last ended run has one), video (the browser can make videos), noVideo (why it cannot,
// when it cannot), videoOn (one is being made) }.
// `page` (page.js) has what the controls act on: the runner (run.js), the picture (picture.js), the messages
// (messages.js), the sharing (sharing.js), and the page's own doings below. What the controls say is texts.js's.
import { pageText } from './texts.js';

const scalingWord = (facts) => pageText(facts.scaling === 'crisp' ? 'crisp' : 'fit');

export const CONTROLS = [
  { id: 'fullscreen', act: (page) => page.toggleFullscreen() },
  { id: 'scaling', act: (page) => page.toggleScaling(),
    says: (f) => scalingWord(f), name: (f) => pageText('scaling', { mode: scalingWord(f) }) },
  { id: 'screenshot', act: (page) => page.screenshot() },
  { id: 'choose', act: (page) => page.chooseFolder() },
  { id: 'facedat', shown: (f) => f.faceDat, act: (page) => page.downloadFaceDat() },
  // Where the browser cannot record, the button says so instead of offering it.
  { id: 'video', act: (page) => page.toggleVideo(),
    says: (f) => pageText(!f.video ? 'noVideo' : f.videoOn ? 'stopVideo' : 'video'), active: (f) => f.videoOn,
    disabled: (f) => !f.video, tip: (f) => (f.video ? null : pageText('noVideoTip', { why: f.noVideo })) },
  { id: 'recording', shown: (f) => f.recording && f.state === 'ended', act: (page) => page.sharing.download() },
  { id: 'share', shown: (f) => f.recording && f.state === 'ended', act: (page) => page.sharing.share() },
  { id: 'pause', shown: (f) => f.state === 'running' || f.state === 'paused',
    act: (page) => page.runner.setPaused(page.runner.state !== 'paused'),
    says: (f) => pageText(f.state === 'paused' ? 'goOn' : 'pause'), active: (f) => f.state === 'paused' },
  // A page that failed with the game loaded (an input script that did not come, say) can still be played.
  { id: 'again', shown: (f) => f.state === 'ended' || f.state === 'paused' || (f.state === 'failed' && f.playable),
    act: (page) => page.playAgain(), says: (f) => pageText(f.state === 'failed' ? 'playGame' : 'again') },
];

// Each control as the facts have it: { id, shown, says (null: as index.html has it), name, active, disabled,
// tip (its title; null: as index.html has it) }.
export function controlsFor(facts) {
  return CONTROLS.map((c) => ({
    id: c.id,
    shown: c.shown ? Boolean(c.shown(facts)) : true,
    says: c.says ? c.says(facts) : null,
    name: c.name ? c.name(facts) : null,
    active: c.active ? Boolean(c.active(facts)) : false,
    disabled: c.disabled ? Boolean(c.disabled(facts)) : false,
    tip: c.tip ? c.tip(facts) : null,
  }));
}

export class Bar {
  constructor(page) {
    this.buttons = new Map();
    this.titles = new Map();  // as index.html has them
    for (const control of CONTROLS) {
      const button = document.getElementById(control.id);
      button.addEventListener('click', () => control.act(page));
      this.buttons.set(control.id, button);
      this.titles.set(control.id, button.title);
    }
  }

  show(facts) {
    for (const c of controlsFor(facts)) {
      const button = this.buttons.get(c.id);
      button.hidden = !c.shown;
      // A button with an icon says its words in a span of its own, which a narrow bar leaves to screen readers.
      const words = button.querySelector('.words') || button;
      if (c.says !== null && words.textContent !== c.says) words.textContent = c.says;
      if (c.name !== null) button.setAttribute('aria-label', c.name);
      button.classList.toggle('active', c.active);
      button.disabled = c.disabled;
      button.title = c.tip === null ? this.titles.get(c.id) : c.tip;
    }
  }
}
