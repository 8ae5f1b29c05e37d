// The canvas's label for screen readers: the scene shown, and the grade at the result, from the scenes the
// game begins and the files it opens.

const SCENES = {
  StartupChecks: 'the start-up checks', Fonts: 'the start-up checks', Logo: "the maker's logo", Intro: 'the title',
  Backdrop: 'the title', FaceShapeBoard: 'the face shape board', SelectionBoard2: 'the hair board',
  SelectionBoard3: 'the eyes board', SelectionBoard4: 'the nose board', SelectionBoard5: 'the mouth board',
  SelectionBoard6: 'the extras board', ShadedFace: 'your outline, shaded', Result: 'the result',
  Farewell: 'the farewell',
};

function sceneWords(name) {
  return SCENES[name] || name.replace(/([a-z])([A-Z0-9])/g, '$1 $2').toLowerCase();
}

export class SceneLabel {
  constructor() {
    this.scene = '';
    this.grade = '';
  }

  clear() {
    this.scene = '';
    this.grade = '';
  }

  // A trace event of the game's; true when the label changed.
  traced(event, detail) {
    if (event === 'begin') {
      this.scene = detail;
      this.grade = '';  // the grade is opened once the result has begun
      return true;
    }
    const grade = event === 'open' && /^LV([A-E])\.SPR$/i.exec(detail);
    if (!grade) return false;
    this.grade = grade[1].toUpperCase();
    return true;
  }

  text() {
    let label = "The game's screen";
    if (this.scene) label += `: ${sceneWords(this.scene)}`;
    if (this.grade) label += `, grade ${this.grade}`;
    return label;
  }
}
