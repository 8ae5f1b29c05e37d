// What the page says: a panel of its own below the picture for messages (never over the game), a line for
// the loading's progress, and one announcement a stage for screen readers.
import { pageText } from './texts.js';

export class Messages {
  // `resized()`: the panel came or went, so the picture's room changed.
  constructor(resized) {
    const $ = (id) => document.getElementById(id);
    this.panel = $('messages');
    this.text = $('message');
    this.builtin = $('builtin');
    this.progressLine = $('progress');
    this.announcer = $('announce');
    this.announced = '';
    this.resized = resized;
    this.offersBuiltin = () => false;
    $('dismiss').addEventListener('click', () => this.clear());
  }

  // `offerBuiltin`: with the button that goes back to the built-in data, when the page has it. `link`: shown
  // after the text in a field the player can select whole, which wraps however narrow the screen.
  say(text, { error = false, offerBuiltin = false, link = null } = {}) {
    this.text.textContent = text;
    if (link !== null) {
      const field = document.createElement('textarea');
      field.className = 'link';
      field.readOnly = true;
      field.value = link;
      field.rows = 4;
      field.setAttribute('aria-label', pageText('linkField'));
      const selectAll = () => field.select();
      field.addEventListener('focus', selectAll);
      field.addEventListener('click', selectAll);
      this.text.append(field);
    }
    this.panel.classList.toggle('error', error);
    this.builtin.hidden = !(offerBuiltin && this.offersBuiltin());
    this.panel.hidden = false;
    this.resized();
  }

  clear() {
    if (this.panel.hidden) return;
    this.panel.hidden = true;
    this.text.textContent = '';
    this.resized();
  }

  get shown() {
    return this.panel.hidden ? null : this.text.textContent;
  }

  progress(text) {
    this.progressLine.textContent = text;
  }

  announce(stage) {
    if (stage === this.announced) return;
    this.announced = stage;
    this.announcer.textContent = stage;
  }
}
