// What the page says: a panel of its own below the picture for messages (never over the game), a line for
// the loading's progress, and one announcement a stage for screen readers.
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

  // `offerBuiltin`: with the button that goes back to the built-in data, when the page has it.
  say(text, { error = false, offerBuiltin = false } = {}) {
    this.text.textContent = text;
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
