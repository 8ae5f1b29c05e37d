// A video of a canvas: everything it shows from start() to stop(), at the canvas's own size, in the first type
// the browser's MediaRecorder offers (WebM where it can, else MP4); frames come only when the canvas is drawn,
// so a still picture costs nothing.
const TYPES = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm', 'video/mp4;codecs=avc1', 'video/mp4'];
// A recorder that never says it has stopped has nothing to give.
const STOP_BOUND_MS = 5000;

export class VideoRecorder {
  constructor(canvas) {
    this.canvas = canvas;
    this.recorder = null;
    this.chunks = [];
    this.started = null;
  }

  // The type this browser records in, or null where it records none.
  static type() {
    if (typeof MediaRecorder !== 'function' || typeof HTMLCanvasElement.prototype.captureStream !== 'function') return null;
    return TYPES.find((t) => MediaRecorder.isTypeSupported(t)) || null;
  }

  static supported() {
    return VideoRecorder.type() !== null;
  }

  // A video file's extension, for its type.
  static extension(type) {
    return /^video\/mp4/.test(type) ? 'mp4' : 'webm';
  }

  get recording() {
    return this.recorder !== null;
  }

  // Throws where the browser will not record after all; then nothing is being recorded.
  start() {
    const stream = this.canvas.captureStream();
    this.mimeType = VideoRecorder.type();
    const recorder = new MediaRecorder(stream, { mimeType: this.mimeType });
    this.chunks = [];
    recorder.ondataavailable = (event) => {
      if (event.data && event.data.size) this.chunks.push(event.data);
    };
    recorder.start();
    this.recorder = recorder;
    this.started = new Date();
  }

  // Resolves with the video as a Blob of its type (empty when the browser recorded nothing).
  stop() {
    const recorder = this.recorder;
    this.recorder = null;
    if (!recorder) return Promise.resolve(null);
    return new Promise((resolve) => {
      const finish = () => {
        clearTimeout(bound);
        for (const track of recorder.stream.getTracks()) track.stop();
        resolve(new Blob(this.chunks, { type: (recorder.mimeType || this.mimeType).split(';')[0] }));
      };
      const bound = setTimeout(finish, STOP_BOUND_MS);
      recorder.onstop = finish;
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
