// A video of a canvas: a WebM of everything it shows from start() to stop(), at the canvas's own size; frames
// come only when the canvas is drawn, so a still picture costs nothing.
export class VideoRecorder {
  constructor(canvas) {
    this.canvas = canvas;
    this.recorder = null;
    this.chunks = [];
    this.started = null;
  }

  static supported() {
    return typeof MediaRecorder === 'function' && typeof HTMLCanvasElement.prototype.captureStream === 'function';
  }

  get recording() {
    return this.recorder !== null;
  }

  start() {
    const stream = this.canvas.captureStream();
    const types = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'];
    const mimeType = types.find((t) => MediaRecorder.isTypeSupported(t));
    this.chunks = [];
    this.started = new Date();
    this.recorder = new MediaRecorder(stream, mimeType ? { mimeType } : {});
    this.recorder.ondataavailable = (event) => {
      if (event.data && event.data.size) this.chunks.push(event.data);
    };
    this.recorder.start();
  }

  // Resolves with the video as a Blob.
  stop() {
    const recorder = this.recorder;
    this.recorder = null;
    if (!recorder) return Promise.resolve(null);
    return new Promise((resolve) => {
      recorder.onstop = () => {
        for (const track of recorder.stream.getTracks()) track.stop();
        resolve(new Blob(this.chunks, { type: 'video/webm' }));
      };
      // The video's last frame is the last one drawn: a picture that stood still until now would end it early
      // and show for no time at all. Touch one pixel (the same colour again), so that the canvas gives one more
      // frame of it, at the next frame the page paints (or soon, in a tab that paints none).
      const context = this.canvas.getContext('2d');
      context.putImageData(context.getImageData(0, 0, 1, 1), 0, 0);
      const painted = new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      Promise.race([painted, new Promise((r) => setTimeout(r, 250))]).then(() => recorder.stop());
    });
  }
}
